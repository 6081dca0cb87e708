#pragma once

#include <QStandardItemModel>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <span>

namespace r52 {

class TConfigDataModule;
class TFrequencyFilter;

// One field of an in-memory table: its name (the column header), whether it
// holds integers or text, and for text the largest size kept.
struct TTableField {
    const char* name;
    bool isInteger;
    int size; // characters kept; 0 for integers
};

// Column numbers, named as the fields.
namespace input_col {
inline constexpr int input = 0, type = 1, timeout = 2, eventCode1 = 3, restoreCode1 = 4,
                     eventCode2 = 5, restoreCode2 = 6;
} // namespace input_col
namespace event_col {
inline constexpr int event = 0, typeEvents = 1, timeout = 2, eventCode1 = 3, restoreCode1 = 4,
                     eventCode2 = 5, restoreCode2 = 6, id = 7, isOn = 8;
} // namespace event_col
namespace onoff_col {
inline constexpr int id = 0, fieldName = 1, dataBit = 2;
} // namespace onoff_col
namespace code_col {
inline constexpr int Num = 0, UNI = 1, CID = 2, PELO = 3, z = 4;
} // namespace code_col
namespace frequency_col {
inline constexpr int Id = 0, RFcode = 1, Frequency = 2;
} // namespace frequency_col

[[nodiscard]] std::span<const TTableField> InputTableFields();
[[nodiscard]] std::span<const TTableField> EventCodesTableFields();
[[nodiscard]] std::span<const TTableField> OnOffTableFields();
[[nodiscard]] std::span<const TTableField> CodeTableFields();
[[nodiscard]] std::span<const TTableField> FrequencyTableFields();

inline constexpr int CodeTableRows = 300;
inline constexpr int MaxInputRows = 5; // inputs the settings data holds per network

// An event of the device: its number, key (language key, default-codes key and
// data node stem), its on/off bit, which enable byte holds it (0 first, 1
// second) and whether it has a restore code.
struct TEventInfo {
    int id;
    const char* key;
    int dataBit;
    int enableByte;
    bool hasRestore;
};
[[nodiscard]] std::span<const TEventInfo, 8> EventList();

// The input types as the grid and the input editor name them, by stored number.
[[nodiscard]] QStringList InputTypeNames();

// Text written in a restore column of an event without a restore code.
inline constexpr const char* NoRestoreCode = "-";

// A table with one column per field, header texts the field names; the size
// of a text field is kept under Qt::UserRole of its header.
[[nodiscard]] std::unique_ptr<QStandardItemModel> CreateTable(std::span<const TTableField> fields);

// Field access by name (names compare without regard to case). -1 / invalid
// when there is no such field or row.
[[nodiscard]] int FieldColumn(const QAbstractItemModel& table, const QString& name);
[[nodiscard]] QVariant FieldValue(const QAbstractItemModel& table, int row, const QString& name);
// Text is cut to the field's size; an integer field takes the value as an int,
// or empty when it is none. False when field or row is missing.
bool SetFieldValue(QStandardItemModel& table, int row, const QString& name, const QVariant& value);
// Appends a row with every field empty; returns its number.
int AppendEmptyRow(QStandardItemModel& table);
// First row whose field equals `value` (compared as text), or -1.
[[nodiscard]] int LocateRow(const QAbstractItemModel& table, const QString& name,
                            const QVariant& value);

// onOffTable emptied and filled with the eight events.
void FillOnOffTable(QStandardItemModel& onOff);
// EventCodesTable emptied and given one row per event: translated name, "No",
// restore codes "-", the id.
void FillEventRows(QStandardItemModel& eventCodes,
                   const std::function<QString(const QString&)>& translate);
// The input rows of the connected device: five for the model "R52C", else
// the catalogue's "inC".
[[nodiscard]] int DeviceInputRows(const TConfigDataModule& catalogue);

// InputTable emptied and given `count` rows "IN1".. with type 0, delay 0,
// network 1 codes "0" and empty network 2 codes.
void ResetInputRows(QStandardItemModel& inputs, int count);

// The five tables of the main window, with their initial rows: the code table
// numbered 1..300, the event list in onOffTable, the others empty.
class TMemoryTables {
public:
    TMemoryTables();
    ~TMemoryTables();
    TMemoryTables(const TMemoryTables&) = delete;
    TMemoryTables& operator=(const TMemoryTables&) = delete;

    [[nodiscard]] QStandardItemModel& InputTable() { return *input_; }
    [[nodiscard]] QStandardItemModel& EventCodesTable() { return *eventCodes_; }
    [[nodiscard]] QStandardItemModel& onOffTable() { return *onOff_; }
    [[nodiscard]] QStandardItemModel& CodeTable() { return *code_; }
    [[nodiscard]] QStandardItemModel& FrequencyTable() { return *frequency_; }
    // The view of FrequencyTable that the RF code combos list.
    [[nodiscard]] TFrequencyFilter& FrequencyFilter() { return *filter_; }

private:
    std::unique_ptr<QStandardItemModel> input_;
    std::unique_ptr<QStandardItemModel> eventCodes_;
    std::unique_ptr<QStandardItemModel> onOff_;
    std::unique_ptr<QStandardItemModel> code_;
    std::unique_ptr<QStandardItemModel> frequency_;
    std::unique_ptr<TFrequencyFilter> filter_;
};

} // namespace r52
