#pragma once

// The configuration report: every setting of a configuration in the user's
// words and language, grouped as the pages group them, with the values that
// differ from the protocol's factory defaults marked. Access codes never
// appear, only whether one is set. The report is plain data; report_html
// turns it into a document.

#include "settings/code_table_block.h"
#include "settings/config_data_module.h"
#include "settings/field_table.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace r52 {

class TGLanguage;

struct TReportCell {
    QString text;
    bool marked = false; // differs from the factory default
    QString field;       // the named field shown, when the cell shows one
    friend bool operator==(const TReportCell&, const TReportCell&) = default;
};

// A titled table; the first cell of a row names the setting.
struct TReportTable {
    QString title;
    QStringList header;
    std::vector<std::vector<TReportCell>> rows;
};

struct TConfigReport {
    QString title;
    QStringList intro; // where it comes from and when it was made
    std::vector<TReportTable> tables;
    QString legend; // what a mark means, or why nothing could be marked
    int markedCount = 0;
};

// What a report is made of. `defaults`: the default-codes catalogue (null or
// empty: nothing can be marked); `codeTable`: the CID to UNI table when one is
// loaded (null: left out).
struct TReportSource {
    const TConfigView* view = nullptr;
    const TConfigDataModule* defaults = nullptr;
    const std::vector<CodeTableEntry>* codeTable = nullptr;
    QString origin; // a file name or a port
    QDateTime madeAt;
};

// The report in the language `lang` has chosen.
[[nodiscard]] TConfigReport BuildConfigReport(const TReportSource& source, TGLanguage& lang);

} // namespace r52
