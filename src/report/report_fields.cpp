#include "report/report_fields.h"

#include "i18n/g_language.h"

namespace r52 {

std::vector<TReportField> ReportFields(const TConfigView& view, TGLanguage& lang) {
    const std::vector<TNamedField> fields = ListFields(view);
    std::vector<TReportField> out;
    out.reserve(fields.size());
    for (const TNamedField& f : fields) {
        TReportField r{f.name, {}, {}, FieldDisplayText(f, lang), f.secret};
        // The report has a column per network: labels go without it.
        if (f.userSetting && !f.label.key.isEmpty()) {
            r.label = LabelText(f.label, lang, false);
            if (!f.label.subject.isEmpty())
                r.subject =
                    f.label.subjectIsKey ? lang.Translate(f.label.subject) : f.label.subject;
        }
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace r52
