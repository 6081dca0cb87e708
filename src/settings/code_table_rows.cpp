/*
 * Moves the code table between the item model grid, row structs and device entries.
 * CodeTableRowsOf reads every grid row. CollectCodeTableEntries keeps the rows in use and narrows
 * their values to bytes. RowsOfEntries and FillCodeTable go the other way; SetCodeTableCid keeps
 * the z column in step with the CID, and PostCodeTableRow fills defaults. FormatCodeValue and
 * ParseCodeValue convert grid values to and from decimal or hexadecimal text.
 */
#include "settings/code_table_rows.h"

#include "settings/memory_tables.h"

#include <QStandardItemModel>

namespace r52 {

namespace {

namespace ctl = code_table_layout;

QString Field(const QAbstractItemModel& table, int row, int column) {
    return table.data(table.index(row, column)).toString();
}

// PELO is text; whatever is no number goes to the device as 0.
uint8_t PeloByte(const QString& pelo) {
    bool ok = false;
    const int value = pelo.trimmed().toInt(&ok);
    // Only the low 8 bits are kept, e.g. "300" gives 44 and "-1" gives 255; "abc" gives 0.
    return ok ? static_cast<uint8_t>(value & 0xFF) : 0;
}

} // namespace

QString RestoreMark(const QString& cid) {
    return cid.endsWith(u'z') ? QStringLiteral("+z") : QString();
}

bool CodeTableRowInUse(const TCodeTableRow& row) {
    return !row.cid.isEmpty() && row.uni.isValid();
}

std::vector<TCodeTableRow> CodeTableRowsOf(const QAbstractItemModel& table) {
    std::vector<TCodeTableRow> rows;
    rows.reserve(static_cast<std::size_t>(table.rowCount()));
    for (int r = 0; r < table.rowCount(); ++r) {
        TCodeTableRow row;
        // The row number comes from the Num column, not from the loop index.
        row.num = table.data(table.index(r, code_col::Num)).toInt();
        row.cid = Field(table, r, code_col::CID);
        const QVariant uni = table.data(table.index(r, code_col::UNI));
        // An empty cell counts as no UNI. Otherwise it would read as UNI 0 and put the row in use.
        if (uni.isValid() && !uni.toString().isEmpty())
            row.uni = uni.toInt();
        row.pelo = Field(table, r, code_col::PELO);
        rows.push_back(row);
    }
    return rows;
}

std::vector<CodeTableEntry> CollectCodeTableEntries(const QAbstractItemModel& table) {
    std::vector<CodeTableEntry> entries;
    for (const TCodeTableRow& row : CodeTableRowsOf(table)) {
        if (!CodeTableRowInUse(row))
            continue;
        // The CID is converted to Latin-1 and cut to 9 bytes. The UNI keeps its low 8 bits, e.g.
        // 257 goes out as 1.
        entries.push_back({row.cid.toLatin1().left(ctl::CidSize),
                           static_cast<uint8_t>(row.uni.toInt() & 0xFF), PeloByte(row.pelo)});
    }
    return entries;
}

std::vector<TCodeTableRow> RowsOfEntries(std::span<const CodeTableEntry> entries) {
    std::vector<TCodeTableRow> rows;
    int num = 1;
    for (const CodeTableEntry& e : entries)
        rows.push_back({num++, QString::fromLatin1(e.cid), int{e.uni}, QString::number(e.pelo)});
    return rows;
}

void FillCodeTable(QStandardItemModel& table, std::span<const CodeTableEntry> entries) {
    // The loop runs over the grid's rows, so entries beyond the last grid row are not shown.
    for (int r = 0; r < table.rowCount(); ++r) {
        const auto p = static_cast<std::size_t>(r);
        if (p < entries.size()) {
            SetCodeTableCid(table, r, QString::fromLatin1(entries[p].cid));
            table.setData(table.index(r, code_col::UNI), int{entries[p].uni});
            table.setData(table.index(r, code_col::PELO), QString::number(entries[p].pelo));
        } else {
            for (int column : {code_col::CID, code_col::UNI, code_col::PELO, code_col::z})
                table.setData(table.index(r, column), QVariant());
        }
        // Only rows with a CID get defaults, so the cleared rows stay empty.
        PostCodeTableRow(table, r);
    }
}

void SetCodeTableCid(QStandardItemModel& table, int row, const QString& cid) {
    const QString text = cid.left(static_cast<qsizetype>(ctl::CidSize));
    // The mark is taken from the cut text, so a "z" that was cut off gives no mark. An empty CID
    // is stored as no value, so the cell shows empty.
    table.setData(table.index(row, code_col::CID), text.isEmpty() ? QVariant() : QVariant(text));
    const QString mark = RestoreMark(text);
    table.setData(table.index(row, code_col::z), mark.isEmpty() ? QVariant() : QVariant(mark));
}

void PostCodeTableRow(QStandardItemModel& table, int row) {
    if (Field(table, row, code_col::CID).isEmpty())
        return;
    if (Field(table, row, code_col::PELO).isEmpty())
        table.setData(table.index(row, code_col::PELO), QStringLiteral("0"));
    if (Field(table, row, code_col::UNI).isEmpty())
        table.setData(table.index(row, code_col::UNI), 0);
}

QString FormatCodeValue(int value, bool hex) {
    return hex ? QString::number(value, 16).toUpper() : QString::number(value);
}

QVariant ParseCodeValue(const QString& text, bool hex) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    const int value = t.toInt(&ok, hex ? 16 : 10);
    // Empty text gives no value, but unreadable text gives 0: in hex, "G1" becomes 0.
    return ok ? value : 0;
}

} // namespace r52
