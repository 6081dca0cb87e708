// Every field r52cli show names, in the user's words: its label and its value
// as the pages show it, in each language of the build's language file.
#include "config_sample.h"
#include "i18n/g_language.h"
#include "i18n/language_choice_store.h"
#include "settings/change_list.h"
#include "settings/field_table.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

namespace r52 {
namespace {

using test::OpenParts;
using test::SampleParts;
using test::SampleSettings;

// The texts of one language of the compiled language file.
std::unique_ptr<TGLanguage> Language(const QString& name) {
    // Each language object reads the compiled language file from the build's binary directory,
    // with the language fixed to the given name by the choice store.
    auto lang = std::make_unique<TGLanguage>(std::make_shared<FixedLanguageChoiceStore>(name));
    lang->SetProgramDirectory(QStringLiteral(R52_BIN_DIR));
    // These checks are EXPECTs, so a failed load still returns the object, and the tests that use
    // it then report the wrong texts.
    EXPECT_EQ(lang->LoadLanguageFile().status, LanguageLoadStatus::Loaded);
    EXPECT_EQ(lang->CurrentLanguage(), name);
    return lang;
}

// The sample with a value of each kind the pages show in words.
TSettingsImage WordySettings() {
    TSettingsImage s = SampleSettings();
    // The two frequencies are shown in different forms: 868300000 as "868.300 E1" and 868312500 as
    // "868.3125 MHz".
    s.SetRadioFrequency(ReportingNetwork::Net1, 868300000);
    s.SetRadioFrequency(ReportingNetwork::Net2, 868312500);
    s.SetRadioPower(ReportingNetwork::Net1, 2);
    s.SetIdentification(ReportingNetwork::Net1, 2);
    s.SetSpeedCode(1);
    s.SetRadioKey(ReportingNetwork::Net1, 0xC0FFEE);
    s.SetTestMode(1);
    // Input index 2 is IN3, and its type 3 is shown as EOL.
    InputEntry in3 = s.Input(ReportingNetwork::Net1, 2);
    in3.type = 3;
    s.SetInput(ReportingNetwork::Net1, 2, in3);
    return s;
}

std::vector<TNamedField> WordyFields() {
    return ListFields(MakeConfigView(OpenParts(SampleParts(WordySettings()))));
}

const TNamedField& Field(const std::vector<TNamedField>& fields, const char* name) {
    const TNamedField* field = FindField(fields, QString::fromLatin1(name));
    EXPECT_NE(field, nullptr) << name;
    // When the name is missing, a static empty field is returned, so the failed EXPECT does not
    // lead to a null dereference.
    static const TNamedField none;
    return field != nullptr ? *field : none;
}

// "?key?" is what the engine gives for a key the file lacks.
const QRegularExpression kMissingKey(QStringLiteral("\\?[A-Za-z0-9]+\\?"));

TEST(FieldLabels, EveryFieldOfShow_HasALabelAndAShownValueInEveryLanguage) {
    const auto fields = WordyFields();
    for (const QString& language : {QStringLiteral("English"), QStringLiteral("Deutsch")}) {
        const auto lang = Language(language);
        QSet<QString> labels;
        for (const TNamedField& f : fields) {
            SCOPED_TRACE((language + u' ' + f.name).toStdString());
            // Every field needs a label key before its label can be looked up in a language.
            ASSERT_FALSE(f.label.key.isEmpty());
            const QString label = FieldLabelText(f, *lang);
            // A missing key, an unfilled %s placeholder, or the internal name used as the label
            // would all mean the text was never translated.
            EXPECT_FALSE(label.contains(kMissingKey)) << label.toStdString();
            EXPECT_FALSE(label.contains(QLatin1String("%s"))) << label.toStdString();
            EXPECT_NE(label, f.name);
            // Two settings of one label would read as one in every list.
            EXPECT_FALSE(labels.contains(label)) << label.toStdString();
            labels.insert(label);
            const QString shown = FieldDisplayText(f, *lang);
            EXPECT_FALSE(shown.contains(kMissingKey)) << shown.toStdString();
        }
    }
}

TEST(FieldLabels, Values_AreShownAsThePagesShowThem) {
    const auto fields = WordyFields();
    const auto en = Language(QStringLiteral("English"));
    const auto de = Language(QStringLiteral("Deutsch"));
    const struct {
        const char* name;
        const char* label;
        const char* english;
        const char* german;
    } cases[] = {
        {"settings.network1.accountId", "Network 1 Account ID", "1A2B", "1A2B"},
        {"settings.network2.accountId", "Network 2 Account ID", "777", "777"},
        {"settings.network1.protocol", "Network 1 Protocol", "CIDNET", "CIDNET"},
        {"settings.network1.codeKind", "Network 1 Code kind of the protocol", "Contact ID",
         "Contact ID"},
        {"settings.network2.codeKind", "Network 2 Code kind of the protocol",
         "4 hexadecimal digits", "4 Hexadezimalziffern"},
        {"settings.network1.codes.test.event", "Network 1 Test report: event code", "E602 00 000",
         "E602 00 000"},
        {"settings.network2.codes.test.event", "Network 2 Test report: event code", "12AB", "12AB"},
        {"settings.network1.inputs.IN3.type", "Network 1 IN3: input type", "EOL", "EOL"},
        {"settings.network1.rf", "Network 1 RF channel", "868.300 E1", "868.300 E1"},
        {"settings.network2.rf", "Network 2 RF channel", "868.3125 MHz", "868.3125 MHz"},
        {"settings.network1.power", "Network 1 Transmit power", "1.5 W", "1.5 W"},
        {"settings.network1.radioKey", "Network 1 VEK-3 radio key", "C0FFEE", "C0FFEE"},
        {"settings.network1.identification", "Network 1 Identification", "Serial no. + Account ID",
         "Seriennr. + Account-ID"},
        {"settings.network1.on", "Network 1 On", "No", "Nein"},
        {"settings.rights.accountId", "The user may change: Account ID", "Yes", "Ja"},
        {"settings.testMode", "Test mode", "Yes", "Ja"},
        {"settings.panelType", "Alarm panel", "Generic panel", "Generic panel"},
        {"settings.mci.speedCode", "Speed (baud)", "1200", "1200"},
        {"settings.dateStamp", "Date of last change", "2026-12-01", "2026-12-01"},
        {"settings.adminCode", "Administrator code", "set", "gesetzt"},
        {"accessCode", "Access code saved with the file", "set", "gesetzt"},
        {"device.serial", "Serial number", "52004711", "52004711"},
    };
    // Labels are checked in English only, and shown values in both languages. Numbers, codes and
    // catalogue names read the same in both; only words such as Yes, No and set change.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TNamedField& f = Field(fields, c.name);
        EXPECT_EQ(FieldLabelText(f, *en), QString::fromUtf8(c.label));
        EXPECT_EQ(FieldDisplayText(f, *en), QString::fromUtf8(c.english));
        EXPECT_EQ(FieldDisplayText(f, *de), QString::fromUtf8(c.german));
    }
    // This German label combines the network number, the input name and the translated field text.
    EXPECT_EQ(FieldLabelText(Field(fields, "settings.network2.inputs.IN3.restore"), *de),
              QString::fromUtf8("Netz 2 IN3: Rückstellcode"));
}

// No output shows an access code unless asked for by name: neither the JSON
// nor the bytes of the settings hold it.
TEST(FieldLabels, AccessCodes_AreSecretAndHiddenFromTheJsonAndTheRawBytes) {
    const auto fields = WordyFields();
    for (const char* name : {"accessCode", "settings.adminCode", "settings.userCode"}) {
        SCOPED_TRACE(name);
        // All three codes must be flagged as secret.
        EXPECT_TRUE(Field(fields, name).secret);
    }
    // By default, secret fields come out as null in the JSON. With the second argument true, the
    // administrator code appears as its text.
    const QJsonObject hidden = FieldsToJson(fields);
    EXPECT_TRUE(hidden.value("settings").toObject().value("adminCode").isNull());
    EXPECT_TRUE(hidden.value("accessCode").isNull());
    EXPECT_EQ(FieldsToJson(fields, true).value("settings").toObject().value("adminCode"),
              QJsonValue("1234"));
    const QString raw = FieldText(Field(fields, "settings.raw").value);
    // The raw hex dump must not contain the hex form of either code, so the codes' bytes do not
    // leak through settings.raw.
    EXPECT_FALSE(raw.contains(QString::fromLatin1(QByteArray("1234").toHex())));
    EXPECT_FALSE(raw.contains(QString::fromLatin1(QByteArray("5678").toHex())));
}

TEST(FieldLabels, ChangeLine_SaysLabelsAndShownValuesAndNeverACode) {
    TConfigView device = MakeConfigView(OpenParts(SampleParts()));
    TSettingsImage next = device.settings;
    next.SetAccountId(ReportingNetwork::Net1, 0x1A2C);
    (void)next.SetAdminCode("4321");
    const auto en = Language(QStringLiteral("English"));
    QStringList lines;
    // ListSettingChanges compares the view with the new record, and ChangeLine renders each change
    // in the given language.
    for (const TSettingChange& c : ListSettingChanges(device, next.Record()))
        lines << ChangeLine(c, *en);
    // The administrator code line says only that the code changed. The account ID is shown in hex:
    // 0x1A2B is 6699 and 0x1A2C is 6700. The code line is listed first.
    EXPECT_EQ(lines, (QStringList{"Administrator code: changed (codes are not shown)",
                                  "Network 1 Account ID: 1A2B -> 1A2C"}));
}

} // namespace
} // namespace r52
