#pragma once

// The rules of CodeTable rows (the in-memory CID to UNI table): which rows
// the device gets, how entries go into rows and back, the restore mark and
// the values' display in decimal or hexadecimal.

#include "settings/code_table_block.h"

#include <QString>
#include <QVariant>
#include <span>
#include <vector>

class QAbstractItemModel;
class QStandardItemModel;

namespace r52 {

// One row of the table as stored.
struct TCodeTableRow {
    int num = 0;  // 1..300
    QString cid;  // Contact-ID text; a trailing "z" marks the restore variant
    QVariant uni; // integer, or invalid when empty
    QString pelo; // a number kept as text, or empty
    friend bool operator==(const TCodeTableRow&, const TCodeTableRow&) = default;
};

// The mark the z column shows for `cid`: "+z" when it ends in "z".
[[nodiscard]] QString RestoreMark(const QString& cid);

// A row is in use, and so goes to the device and to files, when it has a CID
// and a UNI code.
[[nodiscard]] bool CodeTableRowInUse(const TCodeTableRow& row);

[[nodiscard]] std::vector<TCodeTableRow> CodeTableRowsOf(const QAbstractItemModel& table);

// The rows in use in table order as entries: UNI and PELO as their low 8
// bits, an empty PELO (or one that is no number) as 0.
[[nodiscard]] std::vector<CodeTableEntry> CollectCodeTableEntries(const QAbstractItemModel& table);

// Entries as packed table rows: row i + 1 holds entry i.
[[nodiscard]] std::vector<TCodeTableRow> RowsOfEntries(std::span<const CodeTableEntry> entries);

// Fills the rows from the first with `entries` and clears every row after
// them (CID, UNI, PELO and the mark). The row numbers stay.
void FillCodeTable(QStandardItemModel& table, std::span<const CodeTableEntry> entries);

// Stores a CID text (cut to 9 characters) and the restore mark that goes with it.
void SetCodeTableCid(QStandardItemModel& table, int row, const QString& cid);

// What posting a row does: with a CID, an empty PELO becomes "0" and an
// empty UNI becomes 0.
void PostCodeTableRow(QStandardItemModel& table, int row);

// A UNI or PELO value as the grid shows it: decimal, or hexadecimal in upper
// case without leading zeros.
[[nodiscard]] QString FormatCodeValue(int value, bool hex);
// Typed text back to a value: empty text gives an invalid (empty) value, text
// that is no number gives 0.
[[nodiscard]] QVariant ParseCodeValue(const QString& text, bool hex);

} // namespace r52
