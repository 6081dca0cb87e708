// The shipped language table and the language file the build compiles from it.
#include "i18n/g_language.h"
#include "i18n/language_file.h"
#include "i18n/language_table.h"
#include "settings/field_table.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace r52;

namespace {

// The paths come from build-defined macros. The table is the tab-separated source the compiled
// file is made from.
const QString kTablePath = QStringLiteral(R52_TEST_DATA_DIR "/../../data/lang/GLanguage.tsv");
// The compiled file in the build output directory. The round-trip and umlaut tests fail if the
// build has not produced it.
const QString kCompiledPath = QStringLiteral(R52_BIN_DIR "/GLanguage.lng");

// Keys the windows and messages ask for: control names less their type mark,
// form names less the class prefix T and the mark, tree node keys, event keys,
// table fields, edit names used in "ValueNotValid", words and message keys.
const char* const kRequiredKeys[] = {
    // windows, frames and their controls
    "AboutMenu", "AccessCode", "AccountID", "active", "Add", "AllowUserToChange",
    "AvailableRadioFrequencies", "BaudRate", "BL", "BothFrequenciesAllowed", "BrowseFirmFile",
    "Cancel", "Change", "CIDtoUNI", "clear", "Code", "ComportSettings", "ConnectionSettings",
    "ConnectionSettingsFor", "DataBits", "Dev", "devConsole", "device", "Empty", "eventCode",
    "EventCodes", "EventCodesInHex", "ExitMenu", "FileMenu", "Firmware", "FirmwareFileName",
    "FirmwareUpdate", "FlowControl", "Frequency", "GAbout", "GWait", "hex", "identification",
    "InputEdit", "InputReportSettings", "InputTableRestoreCode", "InputTableTimeout", "keepData",
    "Language", "LanguageSelectionComboBox", "Load", "logEverything", "loginMode", "Main",
    "MainForm", "mci", "Name", "network1", "network1mode", "network1On", "network2", "network2mode",
    "network2On", "OK", "Open", "OpenFirmwareFile", "OpenLast", "Parity", "Password",
    "periodicMessage", "PleaseWait", "Port", "power", "ProgramVersion", "Progress", "Protocol",
    "Read", "ReadAfterConnect", "Remember", "rememberAccessCode", "Remove", "repeaterID",
    "Reporting", "ReportingMain", "ReportingSettings", "reportRepeats", "Restore",
    "RestoreDefaultsSettings", "RF", "rrHint", "rrPingMsg", "rrTestMsg", "Save", "SecurityPanel",
    "selfAddr", "SendNoEvent", "settings", "Settings2", "SN", "speed", "Start", "Status",
    "StopBits", "SW", "System", "TestMode", "TestReportCodeRepetition", "TestReportRepetitions",
    "ToolsMenu", "typeEvents", "Updated", "useSecurityPanelAcc", "vek3rfKey", "Write",
    // caption labels of the reporting controls and the edits named in "ValueNotValid"
    "Format1", "Format2", "Network1AccountID1", "Network2AccountID2", "Subgroup1", "Subgroup2",
    "identification1", "identification2", "System1", "System2", "RFCodeF1", "RFCodeF2",
    "EventReport1Repetitions", "EventReport2Repetitions", "times", "AdminCode", "UserCode",
    "PeriodH", "periodMin", "DelayH", "Delay", "testReport", "ping",
    // page tree
    "MainTvi", "ReportingTvi", "SettingsTvi", "FirmwareTvi",
    // events
    "test", "lowBatteryCode", "SleepModeCode", "ParametersChangedCode", "specialCode", "errorCode",
    "mciErrorCode", "centralUnitCode",
    // table fields
    "input", "type", "timeout", "eventCode1", "restoreCode1", "eventCode2", "restoreCode2", "event",
    "id", "isOn", "fieldName", "dataBit", "Num", "CID", "UNI", "PELO", "z", "RFcode",
    // words and messages
    "Yes", "No", "watts", "accountid", "sn", "dec", "oct", "adminMode", "userMode", "About",
    "UpdateDate", "Confirm", "ErrorOpenComport", "ErrorCloseComport", "ErrorNoResponse",
    "ErrorWrongPassword", "ErrorCRC", "ErrorReceive", "CRCError", "ErrorUnknown", "ErrorAbort",
    "Idle", "DataReceived", "ResponseOK", "VersionOK", "NoConnectionToObject", "SettingsRestoredOk",
    "ErrorSaveSettings", "ErrorLoadSettings", "konfigFileNotSupported", "fileFWversionTooLow",
    "hardwaresDiffer", "badAccessCode", "deviceTypeDiffer", "ErrorSettingsWriteFailed",
    "firmwareTooOld", "adminModeOnly", "wrongRepeatedPass", "passTooShort", "ConfirmReset",
    "ProtocolDefaultsChange", "ValueNotValid", "WrongFrequencyValue", "connectAndPressDeviceInfo",
    "BadFirmwareFile", "firmwareAborted", "firmwareComplete"};

// A subset of kRequiredKeys. Each key's translation must differ from the others in every language.
const char* const kEventKeys[] = {
    "test",        "lowBatteryCode", "SleepModeCode", "ParametersChangedCode",
    "specialCode", "errorCode",      "mciErrorCode",  "centralUnitCode"};

// EXPECT rather than ASSERT lets the helper return a value. On a read failure it returns an empty
// LanguageFile, so later checks fail instead of the test stopping here.
LanguageFile ShippedTable() {
    QFile file(kTablePath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << kTablePath.toStdString();
    const LanguageTableRead read = ParseLanguageTable(QString::fromUtf8(file.readAll()));
    EXPECT_TRUE(read.file) << read.error.toStdString();
    return read.file.value_or(LanguageFile{});
}

// A linear, case-insensitive search that returns the first match, the same choice the engine makes
// for duplicate keys. The pointer refers into file.entries and is valid only while file lives.
const LanguageEntry* Find(const LanguageFile& file, const QString& key) {
    for (const LanguageEntry& entry : file.entries) {
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace

// English must come first because the engine falls back to the first language. Any problems
// CheckLanguageTable finds are printed one per line.
TEST(ShippedLanguages, TableIsCompleteInEveryLanguage) {
    const LanguageFile table = ShippedTable();
    ASSERT_GE(table.languages.size(), 2);
    EXPECT_EQ(table.languages.first(), "English");
    const QStringList problems = CheckLanguageTable(table);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    for (const char* key : kRequiredKeys) {
        SCOPED_TRACE(key);
        EXPECT_NE(Find(table, key), nullptr);
    }
}

// Every setting that the changes question and the restore list name has its
// label in every language, with a "%s" exactly when it takes a subject.
TEST(ShippedLanguages, EverySettingOfTheFieldTableHasItsLabelInEveryLanguage) {
    const LanguageFile table = ShippedTable();
    // The ASSERT inside the lambda returns only from the lambda, so one missing key does not stop
    // the loop over fields. Literal "%s" occurrences are counted in each language's text.
    const auto placeholders = [&table](const QString& key, qsizetype count) {
        const LanguageEntry* entry = Find(table, key);
        ASSERT_NE(entry, nullptr) << key.toStdString();
        for (const QString& text : entry->texts)
            EXPECT_EQ(text.count(QLatin1String("%s")), count) << key.toStdString();
    };
    // This label takes two subjects, so it needs two placeholders.
    placeholders(QStringLiteral("settingOfNetwork"), 2);
    // Only "settings." fields that are compared (compare is not Never) are checked. A label with a
    // subject needs one %s, and one without a subject needs none. When subjectIsKey is set, the
    // subject must itself be a key in the table.
    for (const TNamedField& f : ListFields(TConfigView{})) {
        if (!f.name.startsWith(QLatin1String("settings.")) || f.compare == TFieldCompare::Never)
            continue;
        SCOPED_TRACE(f.name.toStdString());
        ASSERT_FALSE(f.label.key.isEmpty());
        placeholders(f.label.key, f.label.subject.isEmpty() ? 0 : 1);
        if (f.label.subjectIsKey) {
            EXPECT_NE(Find(table, f.label.subject), nullptr) << f.label.subject.toStdString();
        }
    }
}

TEST(ShippedLanguages, EventNamesAreDistinctInEachLanguage) {
    // Event rows are found again by their translated name.
    const LanguageFile table = ShippedTable();
    // texts[l] is the text for language l. The ASSERT ends the test at the first missing event
    // key.
    for (qsizetype l = 0; l < table.languages.size(); ++l) {
        SCOPED_TRACE(table.languages[l].toStdString());
        QSet<QString> names;
        for (const char* key : kEventKeys) {
            const LanguageEntry* entry = Find(table, key);
            ASSERT_NE(entry, nullptr) << key;
            EXPECT_FALSE(names.contains(entry->texts[l])) << key;
            names.insert(entry->texts[l]);
        }
    }
}

// Two placeholders, for the value and the field name, as the engine test fills them with "75" and
// a translated field.
TEST(ShippedLanguages, ValueNotValidTakesTheTextAndTheFieldName) {
    const LanguageFile table = ShippedTable();
    const LanguageEntry* entry = Find(table, "ValueNotValid");
    ASSERT_NE(entry, nullptr);
    for (const QString& text : entry->texts)
        EXPECT_EQ(CountPlaceholders(text), 2) << text.toStdString();
}

// Four checks: reading the compiled file cuts no string; the result equals the table; writing the
// table reproduces the exact bytes; formatting back to text and parsing again gives the table.
TEST(ShippedLanguages, CompiledFileRoundTripsToTheTable) {
    const LanguageFile table = ShippedTable();
    QFile compiled(kCompiledPath);
    ASSERT_TRUE(compiled.open(QIODevice::ReadOnly)) << kCompiledPath.toStdString();
    const QByteArray bytes = compiled.readAll();
    const LanguageFileRead read = ReadLanguageFile(bytes);
    ASSERT_TRUE(read.file) << read.error.toStdString();
    EXPECT_EQ(read.cutStrings, 0);
    EXPECT_EQ(*read.file, table);
    EXPECT_EQ(WriteLanguageFile(table).bytes, bytes);
    EXPECT_EQ(ParseLanguageTable(FormatLanguageTable(*read.file)).file, table);
}

// The stored choice is "Deutsch" and the program directory is the build output. The engine
// therefore loads the compiled file and should show umlauts and German quotes intact.
TEST(ShippedLanguages, EngineShowsGermanUmlautsFromTheCompiledFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto store = std::make_shared<SettingsLanguageChoiceStore>(dir.filePath("user.ini"));
    store->WriteLanguage("Deutsch");
    TGLanguage language(store);
    language.SetProgramDirectory(R52_BIN_DIR);
    ASSERT_EQ(language.LoadLanguageFile().status, LanguageLoadStatus::Loaded);
    EXPECT_EQ(language.CurrentLanguage(), "Deutsch");
    EXPECT_EQ(language.Translate("Open"), QStringLiteral("Öffnen"));
    EXPECT_EQ(language.Translate("ValueNotValid", {"75", language.Translate("periodMin")}),
              QStringLiteral("Der Wert 75 ist für „Intervall (Minuten)“ nicht zulässig."));
}
