// The configuration report made from configurations built through the core
// API, read in the build's language file.
#include "config_sample.h"
#include "file_helpers.h"
#include "i18n/g_language.h"
#include "i18n/language_choice_store.h"
#include "report/config_report.h"
#include "report/report_document.h"
#include "report/report_fields.h"
#include "settings/event_code.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace r52 {
namespace {

// Reports the same language name on every read and ignores writes, so loading a language never
// changes a stored choice.
class FixedLanguage final : public LanguageChoiceStore {
public:
    explicit FixedLanguage(QString name) : name_(std::move(name)) {}
    [[nodiscard]] QString ReadLanguage() const override { return name_; }
    void WriteLanguage(const QString&) override {}

private:
    QString name_;
};

// The build's language file in `name`, the user's choice left alone.
std::unique_ptr<TGLanguage> Language(const QString& name) {
    auto lang = std::make_unique<TGLanguage>(std::make_shared<FixedLanguage>(name));
    // Language files are looked up under R52_BIN_DIR.
    lang->SetProgramDirectory(QStringLiteral(R52_BIN_DIR));
    // Any message the loader would show the user becomes a test failure, so a missing or broken
    // file cannot pass unnoticed.
    lang->SetMessageHandler([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    (void)lang->LoadLanguageFile();
    EXPECT_EQ(lang->CurrentLanguage(), name);
    return lang;
}

TConfigView ViewOf(const ConfigFileParts& parts) {
    const OpenConfigResult file = test::OpenParts(parts);
    // EXPECT, not ASSERT: on an open error the test goes on and fails with the error key printed.
    EXPECT_TRUE(file.errorKey.isEmpty()) << file.errorKey.toStdString();
    return MakeConfigView(file);
}

// Every cell of the report that shows the field `name`.
std::vector<const TReportCell*> CellsOf(const TConfigReport& report, const QString& name) {
    // Each matching cell adds a pointer, so a field shown twice gives two. The pointers stay valid
    // only while the report lives.
    std::vector<const TReportCell*> cells;
    for (const TReportTable& t : report.tables)
        for (const auto& row : t.rows)
            for (const TReportCell& cell : row)
                if (cell.field == name)
                    cells.push_back(&cell);
    return cells;
}

QStringList MarkedFields(const TConfigReport& report) {
    QStringList marked;
    for (const TReportTable& t : report.tables)
        for (const auto& row : t.rows)
            for (const TReportCell& cell : row)
                if (cell.marked)
                    marked << cell.field;
    // Sorting makes the comparison independent of table and row order.
    marked.sort();
    return marked;
}

TReportSource SourceOf(const TConfigView& view, const TConfigDataModule* defaults = nullptr) {
    // The file name and date are fixed, so the report text is the same on every run.
    return {&view, defaults, nullptr, QStringLiteral("site.cfg"),
            QDateTime({2026, 12, 13}, {9, 0})};
}

class ReportInLanguage : public ::testing::TestWithParam<const char*> {};

// Each setting `show` names shows once, in its row, with the value the
// pages show; nothing of a label is left as a key.
TEST_P(ReportInLanguage, EverySettingAppearsOnceWithItsShownValue) {
    // The parameter is the language name, which Language checks after loading.
    const auto lang = Language(QString::fromLatin1(GetParam()));
    const TConfigView view = ViewOf(test::SampleParts());
    const TConfigReport report = BuildConfigReport(SourceOf(view), *lang);
    const QString html = ReportHtml(report, QStringLiteral("en"));
    int settings = 0;
    for (const TReportField& f : ReportFields(view, *lang)) {
        // The raw image holds the access codes: never in a report.
        if (f.label.isEmpty() || f.name == u"settings.raw")
            continue;
        SCOPED_TRACE(f.name.toStdString());
        ++settings;
        EXPECT_FALSE(f.label.contains(u'?')) << f.label.toStdString();
        const auto cells = CellsOf(report, f.name);
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells.front()->text, f.value);
        EXPECT_FALSE(f.value.isEmpty());
        // The value is searched HTML-escaped, as the page holds it; a '<' in a value would appear
        // as '&lt;'.
        EXPECT_TRUE(html.contains(f.value.toHtmlEscaped()));
    }
    // More than 100 settings guards against a report that loses whole sections while every
    // remaining check passes.
    EXPECT_GT(settings, 100);
    // The title, the legend and each intro line get the same '?' check as the labels.
    for (const QString& text : QStringList{report.title, report.legend} + report.intro)
        EXPECT_FALSE(text.contains(u'?')) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, ReportInLanguage, ::testing::Values("English", "Deutsch"));

TEST(ConfigReport, GermanReportSaysItInGerman) {
    const auto lang = Language(QStringLiteral("Deutsch"));
    const TConfigView view = ViewOf(test::SampleParts());
    // The second argument is the page language, seen below as lang="de" on the html element.
    const QString html = ReportHtml(BuildConfigReport(SourceOf(view), *lang), QStringLiteral("de"));
    for (const char* text : {"Konfigurationsbericht", "Ereigniscodes", "Netz 1", "Seriennummer",
                             "Benutzerrechte", "Datum der letzten Änderung", "<html lang=\"de\">"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << text;
    // No English heading may remain in the German report.
    EXPECT_FALSE(html.contains(QStringLiteral("Event codes")));
}

// The default codes of CIDNET (network 1) for every event and input, and
// its repetition counts; PELO (network 2) has no default codes.
constexpr const char* Defaults = "[eventCodes_CIDNET]\n"
                                 "event[test]=E602 00 000\nrestore[test]=-\n"
                                 "event[lowBatteryCode]=E302 00 000\n"
                                 "restore[lowBatteryCode]=R302 00 000\n"
                                 "event[SleepModeCode]=E308 00 000\n"
                                 "event[ParametersChangedCode]=E306 00 000\n"
                                 "event[specialCode]=E120 00 000\n"
                                 "event[errorCode]=E300 00 000\n"
                                 "event[mciErrorCode]=E350 00 000\n"
                                 "restore[mciErrorCode]=R350 00 000\n"
                                 "event[centralUnitCode]=E301 00 000\n"
                                 "restore[centralUnitCode]=R301 00 000\n"
                                 "[inputs_CIDNET]\n"
                                 "event[1]=E130 01 001\nrestore[1]=R130 01 001\n"
                                 "event[2]=E130 01 002\nrestore[2]=R130 01 002\n"
                                 "event[3]=E130 01 003\nrestore[3]=R130 01 003\n"
                                 "event[4]=E130 01 004\nrestore[4]=R130 01 004\n"
                                 "event[5]=E130 01 005\nrestore[5]=R130 01 005\n";

// Network 1 as its protocol's defaults have it.
TSettingsImage FactorySettings(const TConfigDataModule& defaults) {
    // Starts from the sample image and overwrites only network 1's codes and repetition counts.
    // Everything else stays as SampleParts has it.
    TSettingsImage s = test::SampleSettings();
    // Reads the CIDNET default for a section prefix and key, taking the restore entry when restore
    // is set, and parses it as a Contact ID code.
    const auto code = [&](const char* prefix, const QString& key, bool restore) {
        const QString name = QStringLiteral("CIDNET");
        return EventCodeFromText(restore ? defaults.DefaultRestoreCode(prefix, name, key)
                                         : defaults.DefaultEventCode(prefix, name, key),
                                 CodeKind::ContactId);
    };
    for (const TNetworkCode& c : NetworkCodeList()) {
        const QString key = QString::fromLatin1(c.key);
        SetNetworkCode(s, ReportingNetwork::Net1, c.event, false,
                       code(EventCodesPrefix, key, false));
        // Events without a restore slot get only their event code.
        if (c.restore != TNetworkCode::NoRestore)
            SetNetworkCode(s, ReportingNetwork::Net1, c.restore, true,
                           code(EventCodesPrefix, key, true));
    }
    // Inputs are keyed from 1 in the defaults text, so index i reads key i + 1; index 2 is input
    // 3.
    for (std::size_t i = 0; i < settings_layout::InputCount; ++i) {
        InputEntry input = s.Input(ReportingNetwork::Net1, i);
        input.eventCode = code(InputsPrefix, QString::number(i + 1), false);
        input.restoreCode = code(InputsPrefix, QString::number(i + 1), true);
        s.SetInput(ReportingNetwork::Net1, i, input);
    }
    // These match the rr=3 and tr=2 that PartsWithRepetitions writes into the profile, so the
    // counts compare equal to the defaults.
    s.SetEventRepetitions(ReportingNetwork::Net1, 3);
    s.SetTestRepetitions(ReportingNetwork::Net1, 2);
    return s;
}

ConfigFileParts PartsWithRepetitions(const TSettingsImage& s) {
    ConfigFileParts parts = test::SampleParts(s);
    // CIDNET's own repetition counts: 3 event reports, 2 test reports.
    parts.profileText.replace("[prt2]\n", "[prt2]\nrr=3\ntr=2\n");
    return parts;
}

TEST(ConfigReport, ExactlyTheValuesThatDifferFromTheFactorySettingsAreMarked) {
    const auto lang = Language(QStringLiteral("English"));
    TConfigDataModule defaults;
    defaults.LoadText(QString::fromLatin1(Defaults));
    const TSettingsImage factory = FactorySettings(defaults);
    {
        // Network 1 exactly as the defaults give it, so no cell may be marked.
        const TConfigView view = ViewOf(PartsWithRepetitions(factory));
        const TConfigReport report = BuildConfigReport(SourceOf(view, &defaults), *lang);
        EXPECT_EQ(MarkedFields(report), QStringList()) << "network 1 as the factory has it";
        EXPECT_EQ(report.markedCount, 0);
    }
    TSettingsImage site = factory;
    // Three changes from the factory image: the low battery event code, input 3's restore code
    // (index 2), and test repetitions raised from 2 to 5. Exactly these three fields must be
    // marked.
    SetNetworkCode(site, ReportingNetwork::Net1, static_cast<int>(NetworkEvent::LowBattery), false,
                   EventCodeFromText(QStringLiteral("E384 00 000"), CodeKind::ContactId));
    InputEntry in3 = site.Input(ReportingNetwork::Net1, 2);
    in3.restoreCode = EventCodeFromText(QStringLiteral("R130 02 003"), CodeKind::ContactId);
    site.SetInput(ReportingNetwork::Net1, 2, in3);
    site.SetTestRepetitions(ReportingNetwork::Net1, 5);
    const TConfigView view = ViewOf(PartsWithRepetitions(site));
    const TConfigReport report = BuildConfigReport(SourceOf(view, &defaults), *lang);
    EXPECT_EQ(MarkedFields(report),
              (QStringList{QStringLiteral("settings.network1.codes.lowBatteryCode.event"),
                           QStringLiteral("settings.network1.inputs.IN3.restore"),
                           QStringLiteral("settings.network1.testRepetitions")}));
    EXPECT_EQ(report.markedCount, 3);
    // The legend states how many values are marked, so it must contain the digit 3.
    EXPECT_TRUE(report.legend.contains(u'3')) << report.legend.toStdString();
    const QString html = ReportHtml(report, QStringLiteral("en"));
    // Each marked cell carries class="changed", so three marks give three occurrences.
    EXPECT_EQ(html.count(QStringLiteral("class=\"changed\"")), 3);
    // A changed value is shown bold, followed by a non-breaking space and an asterisk.
    EXPECT_TRUE(html.contains(QStringLiteral("<b>E384 00 000</b>&nbsp;*")));
}

TEST(ConfigReport, WithoutDefaultsNothingIsMarkedAndTheLegendSaysWhy) {
    const auto lang = Language(QStringLiteral("English"));
    const TConfigView view = ViewOf(test::SampleParts());
    const TConfigDataModule empty;
    // A null pointer and an empty module both count as having no defaults: nothing is marked and
    // the legend shows the reportNoDefaults text.
    for (const TConfigDataModule* defaults :
         {static_cast<const TConfigDataModule*>(nullptr), &empty}) {
        const TConfigReport report = BuildConfigReport(SourceOf(view, defaults), *lang);
        EXPECT_EQ(report.markedCount, 0);
        EXPECT_EQ(report.legend, lang->Translate(QStringLiteral("reportNoDefaults")));
    }
}

TEST(ConfigReport, AccessCodesShowOnlyAsSet) {
    const auto lang = Language(QStringLiteral("English"));
    TSettingsImage s = test::SampleSettings();
    // The setters report whether the code was taken; a refused code would leave the checks below
    // proving nothing.
    ASSERT_TRUE(s.SetAdminCode("739146"));
    ASSERT_TRUE(s.SetUserCode("80462"));
    const TConfigView view = ViewOf(test::SampleParts(s, "80462"));
    const TConfigReport report = BuildConfigReport(SourceOf(view), *lang);
    const QString html = ReportHtml(report, QStringLiteral("en"));
    // The first four digits of each code are searched too, so showing part of a code also fails.
    for (const char* code : {"739146", "80462", "7391", "8046"})
        EXPECT_FALSE(html.contains(QLatin1String(code))) << code;
    for (const char* name : {"settings.adminCode", "settings.userCode"}) {
        const auto cells = CellsOf(report, QLatin1String(name));
        ASSERT_EQ(cells.size(), 1u) << name;
        EXPECT_EQ(cells.front()->text, QStringLiteral("set"));
    }
    // The PDF made from that HTML is searched as raw bytes for the full codes.
    const QByteArray pdf = ReportPdf(html, report.title);
    EXPECT_FALSE(pdf.contains("739146"));
    EXPECT_FALSE(pdf.contains("80462"));
}

// The pages of a PDF as its page objects count them.
int PageCount(const QByteArray& pdf) {
    // (?!s) keeps the page tree's /Type /Pages from counting, and \s* allows whitespace between
    // the two names.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    // Latin-1 maps each byte to one character, so binary streams cannot break the conversion.
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

TEST(ConfigReport, PdfIsAPdfOfSeveralPages) {
    const auto lang = Language(QStringLiteral("English"));
    const TConfigView view = ViewOf(test::SampleParts());
    const TConfigReport report = BuildConfigReport(SourceOf(view), *lang);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The upper-case suffix still produces a PDF, as the checks on the written bytes show.
    const QString path = dir.filePath(QStringLiteral("site.PDF"));
    QString reason;
    ASSERT_TRUE(WriteReportFile(path, report, QStringLiteral("en"), reason))
        << reason.toStdString();
    const QByteArray pdf = test::ReadAll(path);
    EXPECT_TRUE(pdf.startsWith("%PDF-1.")) << pdf.left(16).toStdString();
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    EXPECT_GE(PageCount(pdf), 2) << "the tables need more than one A4 page";
}

TEST(ConfigReport, HtmlIsOneFileThatFetchesNothing) {
    const auto lang = Language(QStringLiteral("English"));
    const TConfigView view = ViewOf(test::SampleParts());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("site.html"));
    QString reason;
    ASSERT_TRUE(WriteReportFile(path, BuildConfigReport(SourceOf(view), *lang),
                                QStringLiteral("en"), reason));
    const QString html = QString::fromUtf8(test::ReadAll(path));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    // Each of these would make the page load something from outside the file.
    for (const char* fetch : {"src=", "href=", "@import", "url("})
        EXPECT_FALSE(html.contains(QLatin1String(fetch))) << fetch;
}

TEST(ConfigReport, NameWithoutReportSuffixWritesNothingAndKeepsTheFile) {
    const auto lang = Language(QStringLiteral("English"));
    const TConfigView view = ViewOf(test::SampleParts());
    const TConfigReport report = BuildConfigReport(SourceOf(view), *lang);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString kept = dir.filePath(QStringLiteral("site.cfg"));
    ASSERT_TRUE(test::WriteAll(kept, "the configuration"));
    QString reason;
    // A .cfg name is neither .pdf nor .html, so the call refuses, gives a reason and leaves the
    // existing file as it was.
    EXPECT_FALSE(WriteReportFile(kept, report, QStringLiteral("en"), reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(test::ReadAll(kept), QByteArray("the configuration"));
    // A .pdf name in a directory that does not exist also fails.
    EXPECT_FALSE(WriteReportFile(dir.filePath(QStringLiteral("missing/site.pdf")), report,
                                 QStringLiteral("en"), reason));
}

TEST(ConfigReport, CodeTableIsListedWhenGiven) {
    const auto lang = Language(QStringLiteral("English"));
    const TConfigView view = ViewOf(test::SampleParts());
    // Each entry is a code text and two numbers. The second row shows its code in column 1 and its
    // first number, 18, in column 2.
    const std::vector<CodeTableEntry> codes = {{"E130", 17, 3}, {"R130z", 18, 0}};
    TReportSource source = SourceOf(view);
    // Without codeTable the list is left out: R130z appears nowhere in the page.
    EXPECT_EQ(ReportHtml(BuildConfigReport(source, *lang), QStringLiteral("en"))
                  .count(QStringLiteral("R130z")),
              0);
    source.codeTable = &codes;
    const TConfigReport report = BuildConfigReport(source, *lang);
    // The code table is added as the report's last table.
    const TReportTable& table = report.tables.back();
    EXPECT_EQ(table.title, lang->Translate(QStringLiteral("CIDtoUNI")));
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[1][1].text, QStringLiteral("R130z"));
    EXPECT_EQ(table.rows[1][2].text, QStringLiteral("18"));
}

} // namespace
} // namespace r52
