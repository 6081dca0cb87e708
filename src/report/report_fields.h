#pragma once

// The named fields of a configuration as the report shows them: label and
// value in the user's language, access codes only as set or not set.

#include "settings/field_table.h"

#include <QString>
#include <vector>

namespace r52 {

class TGLanguage;

struct TReportField {
    QString name;    // as `r52cli show` names it
    QString label;   // empty: no setting of the user's (device information, derived values)
    QString subject; // what the label is about ("Test report", "IN3"); may be empty
    QString value;   // as the pages show it; "set" / "not set" for a code
    bool secret = false;
};

// Every field of ListFields, in its order.
[[nodiscard]] std::vector<TReportField> ReportFields(const TConfigView& view, TGLanguage& lang);

} // namespace r52
