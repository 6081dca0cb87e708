#pragma once

// The sheet of per-device values that provisioning applies to a template: CSV
// text with a header, one row per device. The column "device.serial" names the
// device; every other column is a settings field as `r52cli set` names it. The
// whole sheet is checked against the template before any device is touched.

#include "settings/field_setter.h"
#include "settings/field_table.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace r52 {

inline constexpr const char* SheetSerialColumn = "device.serial";

// CSV records (RFC 4180: comma-separated, fields in double quotes may hold
// commas, line breaks and doubled quotes; CR LF or LF ends a record). `rows`
// holds each record's row number as a spreadsheet shows it (the first record
// is row 1). Blank lines are skipped. `error` is set (and nothing else) when
// the text is not UTF-8 or a quote is misplaced.
struct TCsvText {
    std::vector<QStringList> records;
    std::vector<int> rows;
    QString error;
};
[[nodiscard]] TCsvText ParseCsv(const QByteArray& bytes);

// One CSV record: fields quoted where they must be, ended by CR LF.
[[nodiscard]] QByteArray CsvRecord(const QStringList& fields);

// What is wrong with a sheet. `row` 0 means the sheet as a whole.
struct TSheetProblem {
    int row = 0;
    QString column;
    QString value;
    QString reason;
};
// "row 3, column network1.accountId, value "ZZ": allowed: ..." (row 0: the reason).
[[nodiscard]] QString SheetProblemText(const TSheetProblem& problem);

struct TSheetRow {
    int row = 0;
    uint32_t serial = 0;
    std::vector<TFieldAssignment> cells; // the non-empty cells but the serial
    TSettingsImage settings;             // the template with the cells applied
};

struct TProvisionSheet {
    QStringList columns;
    std::vector<TSheetRow> rows;

    // The row of the device, or null.
    [[nodiscard]] const TSheetRow* Find(uint32_t serial) const;
};

// Reads the sheet and applies each row to `templ` (whose settings are left as
// they were) with the checks of SetFields; `defaults` as SetFields takes it.
// An empty cell keeps the template's value. Refused: text that is no CSV,
// a header without "device.serial", a column named twice or naming no
// settable field, a row of another width, a serial that is missing, no
// number or given twice, and every refused cell. Returns every problem found;
// `out` is filled only when there is none.
[[nodiscard]] std::vector<TSheetProblem> LoadProvisionSheet(const QByteArray& bytes,
                                                            TConfigView& templ,
                                                            const TConfigDataModule* defaults,
                                                            TProvisionSheet& out);

} // namespace r52
