/*
 * Defines the field layouts of the five in-memory tables and the eight device events, with helpers
 * that reach table cells by field name. CreateTable writes each field's name as a column header
 * and its size under SizeRole. SetFieldValue reads that size back to decide whether to store an
 * int or to cut text, so the limits hold only for writes made through it. Field lookups scan the
 * headers afresh on every call. TMemoryTables builds all the tables, fills the on/off list and the
 * code numbering, and hangs the frequency filter on FrequencyTable.
 */
#include "settings/memory_tables.h"

#include "settings/config_data_module.h"
#include "settings/frequency_filter.h"

namespace r52 {
namespace {

// The order of each array must match the column constants in the header: input_col::type is 1, and
// "type" is the second entry here.
constexpr TTableField InputFields[] = {
    {"input", false, 20},        {"type", true, 0},           {"timeout", true, 0},
    {"eventCode1", false, 20},   {"restoreCode1", false, 20}, {"eventCode2", false, 20},
    {"restoreCode2", false, 20},
};

constexpr TTableField EventCodesFields[] = {
    {"event", false, 30},        {"typeEvents", false, 20},
    {"timeout", false, 20},      {"eventCode1", false, 20},
    {"restoreCode1", false, 20}, {"eventCode2", false, 20},
    {"restoreCode2", false, 20}, {"id", true, 0},
    {"isOn", false, 20},
};

constexpr TTableField OnOffFields[] = {
    {"id", true, 0},
    {"fieldName", false, 30},
    {"dataBit", true, 0},
};

constexpr TTableField CodeFields[] = {
    {"Num", true, 0}, {"UNI", true, 0}, {"CID", false, 9}, {"PELO", false, 9}, {"z", false, 3},
};

constexpr TTableField FrequencyFields[] = {
    {"Id", true, 0},
    {"RFcode", false, 20},
    {"Frequency", false, 20},
};

// Each entry holds id, key, dataBit, enableByte and hasRestore. Bits are unique within a byte:
// errorCode and mciErrorCode both use 32, but in bytes 0 and 1.
constexpr TEventInfo Events[] = {
    {1, "test", 1, 0, false},          {2, "lowBatteryCode", 2, 0, true},
    {3, "SleepModeCode", 4, 0, false}, {4, "ParametersChangedCode", 8, 0, false},
    {5, "specialCode", 16, 0, false},  {6, "errorCode", 32, 0, false},
    {7, "mciErrorCode", 32, 1, true},  {8, "centralUnitCode", 64, 1, true},
};

// Stored on the horizontal header, not on cells.
constexpr int SizeRole = Qt::UserRole;

} // namespace

std::span<const TTableField> InputTableFields() {
    return InputFields;
}
std::span<const TTableField> EventCodesTableFields() {
    return EventCodesFields;
}
std::span<const TTableField> OnOffTableFields() {
    return OnOffFields;
}
std::span<const TTableField> CodeTableFields() {
    return CodeFields;
}
std::span<const TTableField> FrequencyTableFields() {
    return FrequencyFields;
}
QStringList InputTypeNames() {
    return {QStringLiteral("None"), QStringLiteral("NC"), QStringLiteral("NO"),
            QStringLiteral("EOL")};
}

std::span<const TEventInfo, 8> EventList() {
    return Events;
}

std::unique_ptr<QStandardItemModel> CreateTable(std::span<const TTableField> fields) {
    // The table starts with zero rows; callers add rows with AppendEmptyRow.
    auto table = std::make_unique<QStandardItemModel>(0, static_cast<int>(fields.size()));
    for (int c = 0; c < static_cast<int>(fields.size()); ++c) {
        const TTableField& f = fields[static_cast<std::size_t>(c)];
        table->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(f.name));
        // Integer fields carry size 0, so the role also tells the field's type.
        table->setHeaderData(c, Qt::Horizontal, f.size, SizeRole);
    }
    return table;
}

// Case-insensitive, so "rfcode" finds "RFcode"; the first matching header wins.
int FieldColumn(const QAbstractItemModel& table, const QString& name) {
    for (int c = 0; c < table.columnCount(); ++c) {
        const QString header = table.headerData(c, Qt::Horizontal).toString();
        if (header.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

QVariant FieldValue(const QAbstractItemModel& table, int row, const QString& name) {
    const int column = FieldColumn(table, name);
    // Out-of-range rows return an invalid value instead of reading an invalid index.
    if (column < 0 || row < 0 || row >= table.rowCount())
        return {};
    return table.data(table.index(row, column));
}

bool SetFieldValue(QStandardItemModel& table, int row, const QString& name, const QVariant& value) {
    const int column = FieldColumn(table, name);
    if (column < 0 || row < 0 || row >= table.rowCount())
        return false;
    // A size of 0 marks an integer field, as CreateTable recorded it.
    const int size = table.headerData(column, Qt::Horizontal, SizeRole).toInt();
    QVariant stored;
    if (size == 0) {
        bool ok = false;
        // "12" becomes 12; "abc" or an invalid value fails the conversion, leaving stored invalid,
        // so the cell is cleared.
        const int n = value.toInt(&ok);
        if (ok)
            stored = n;
    } else if (value.isValid()) {
        // A 25-character value in a 20-character field keeps its first 20. An invalid value clears
        // the cell.
        stored = value.toString().left(size);
    }
    return table.setData(table.index(row, column), stored);
}

int AppendEmptyRow(QStandardItemModel& table) {
    QList<QStandardItem*> items;
    for (int c = 0; c < table.columnCount(); ++c)
        items.append(new QStandardItem());
    table.appendRow(items);
    return table.rowCount() - 1;
}

int LocateRow(const QAbstractItemModel& table, const QString& name, const QVariant& value) {
    const int column = FieldColumn(table, name);
    if (column < 0)
        return -1;
    // Compared as text, so the int 5 finds a cell holding 5 or "5". Empty cells are skipped.
    const QString wanted = value.toString();
    for (int r = 0; r < table.rowCount(); ++r) {
        const QVariant cell = table.data(table.index(r, column));
        if (cell.isValid() && cell.toString() == wanted)
            return r;
    }
    return -1;
}

void FillOnOffTable(QStandardItemModel& onOff) {
    onOff.removeRows(0, onOff.rowCount());
    // Rows follow the order of Events, ids 1 to 8.
    for (const TEventInfo& e : Events) {
        const int row = AppendEmptyRow(onOff);
        SetFieldValue(onOff, row, QStringLiteral("id"), e.id);
        SetFieldValue(onOff, row, QStringLiteral("fieldName"), QString::fromLatin1(e.key));
        SetFieldValue(onOff, row, QStringLiteral("dataBit"), e.dataBit);
    }
}

void FillEventRows(QStandardItemModel& eventCodes,
                   const std::function<QString(const QString&)>& translate) {
    eventCodes.removeRows(0, eventCodes.rowCount());
    // typeEvents shows the translated text, while isOn keeps the untranslated "No".
    const QString no = QStringLiteral("No");
    for (const TEventInfo& e : Events) {
        const int row = AppendEmptyRow(eventCodes);
        SetFieldValue(eventCodes, row, QStringLiteral("event"),
                      translate(QString::fromLatin1(e.key)));
        SetFieldValue(eventCodes, row, QStringLiteral("typeEvents"), translate(no));
        SetFieldValue(eventCodes, row, QStringLiteral("restoreCode1"), NoRestoreCode);
        SetFieldValue(eventCodes, row, QStringLiteral("restoreCode2"), NoRestoreCode);
        SetFieldValue(eventCodes, row, QStringLiteral("id"), e.id);
        SetFieldValue(eventCodes, row, QStringLiteral("isOn"), no);
    }
}

void ResetInputRows(QStandardItemModel& inputs, int count) {
    inputs.removeRows(0, inputs.rowCount());
    for (int i = 1; i <= count; ++i) {
        const int row = AppendEmptyRow(inputs);
        // Rows are named IN1 to INcount; a count of 0 or less leaves the table empty.
        SetFieldValue(inputs, row, QStringLiteral("input"), QStringLiteral("IN%1").arg(i));
        SetFieldValue(inputs, row, QStringLiteral("type"), 0);
        SetFieldValue(inputs, row, QStringLiteral("timeout"), 0);
        // Only network 1 codes are set; the eventCode2 and restoreCode2 cells stay empty.
        SetFieldValue(inputs, row, QStringLiteral("eventCode1"), QStringLiteral("0"));
        SetFieldValue(inputs, row, QStringLiteral("restoreCode1"), QStringLiteral("0"));
    }
}

TMemoryTables::TMemoryTables()
    : input_(CreateTable(InputFields)), eventCodes_(CreateTable(EventCodesFields)),
      onOff_(CreateTable(OnOffFields)), code_(CreateTable(CodeFields)),
      frequency_(CreateTable(FrequencyFields)), filter_(std::make_unique<TFrequencyFilter>()) {
    FillOnOffTable(*onOff_);
    // Num 1 to 300; the other fields stay empty.
    for (int n = 1; n <= CodeTableRows; ++n)
        SetFieldValue(*code_, AppendEmptyRow(*code_), QStringLiteral("Num"), n);
    filter_->setSourceModel(frequency_.get());
}

// Defined here, where TFrequencyFilter is complete, because the header only declares it and
// unique_ptr must see the full type to destroy it.
TMemoryTables::~TMemoryTables() = default;

int DeviceInputRows(const TConfigDataModule& catalogue) {
    // "R52C" gets MaxInputRows (5) whatever input count the catalogue gives.
    return catalogue.Model() == QLatin1String("R52C") ? MaxInputRows : catalogue.InputCount();
}

} // namespace r52
