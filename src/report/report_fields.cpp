/*
 * Turns the output of ListFields into report fields, in the same order. Each field gets a
 * translated label and, when it has one, a subject. The three access-code fields show only "set"
 * or "not set". Other booleans become translated Yes or No. A number that has a sibling field with
 * its words is shown by those words instead.
 */
#include "report/report_fields.h"

#include "i18n/g_language.h"

#include <array>

namespace r52 {

namespace {

// A number and the field that says it as the page shows it.
struct Shown {
    const char* field;
    const char* words;
};

// Each pair names a number field and the sibling field, under the same stem, that says it in
// words.
constexpr std::array<Shown, 4> ShownAs = {{
    {"accountId", "accountIdText"},
    {"protocol", "protocolName"},
    {"panelType", "panelName"},
    {"mci.speedCode", "mci.speedBaud"},
}};

bool IsSecret(const QString& name) {
    // Only these three exact names are secret. Any other field's value is shown as it is.
    return name == u"settings.adminCode" || name == u"settings.userCode" || name == u"accessCode";
}

const TNamedField* FindField(const std::vector<TNamedField>& fields, const QString& name) {
    for (const TNamedField& f : fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

// The words beside a number (a protocol's name), when the table has them.
QString ShownValue(const TNamedField& field, const std::vector<TNamedField>& fields,
                   TGLanguage& lang) {
    if (field.value.isBool())
        return lang.Translate(field.value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No"));
    const QString text = FieldText(field.value);
    for (const Shown& shown : ShownAs) {
        // The suffix must include the dot. For example, "settings.network1.protocol" matches,
        // giving the stem "settings.network1." and the lookup "settings.network1.protocolName".
        if (!field.name.endsWith(u'.' + QLatin1String(shown.field)))
            continue;
        const QString stem = field.name.left(field.name.size() - qstrlen(shown.field));
        const TNamedField* words = FindField(fields, stem + QLatin1String(shown.words));
        const QString said = words != nullptr ? FieldText(words->value) : QString();
        // Empty words, or words equal to the number, fall through to the number text.
        if (!said.isEmpty() && said != text)
            return said;
    }
    return text;
}

QString LabelText(const TFieldLabel& label, TGLanguage& lang, QString& subject) {
    // An empty key gives an empty label, which DeviceTable later drops. The subject is set only
    // when the label has one, and it is translated only when subjectIsKey is set.
    if (label.key.isEmpty())
        return {};
    if (label.subject.isEmpty())
        return lang.Translate(label.key);
    subject = label.subjectIsKey ? lang.Translate(label.subject) : label.subject;
    return lang.Translate(label.key, {subject});
}

} // namespace

std::vector<TReportField> ReportFields(const TConfigView& view, TGLanguage& lang) {
    const std::vector<TNamedField> fields = ListFields(view);
    std::vector<TReportField> out;
    out.reserve(fields.size());
    for (const TNamedField& f : fields) {
        TReportField r{f.name, {}, {}, {}, IsSecret(f.name)};
        r.label = LabelText(f.label, lang, r.subject);
        if (r.secret)
            r.value =
                lang.Translate(FieldText(f.value).isEmpty() ? QStringLiteral("reportCodeNotSet")
                                                            : QStringLiteral("reportCodeSet"));
        else
            r.value = ShownValue(f, fields, lang);
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace r52
