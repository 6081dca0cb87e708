/*
 * Tests the comma-separated reader and writer, and the loader that turns a provisioning sheet into
 * one settings image per device serial. ParseCsv returns records with their row numbers, or an
 * error and no records; CsvRecord writes a record that ParseCsv reads back unchanged.
 * LoadProvisionSheet copies the template view's settings for each data row and applies that row's
 * non-empty cells by column name. It either fills the sheet or returns problems and leaves the
 * sheet with no rows. Each problem carries a row, a canonical column name, the cell value and a
 * reason, and SheetProblemText renders it as one line.
 */
#include "config_sample.h"
#include "settings/provision_sheet.h"

#include <gtest/gtest.h>

namespace r52 {
namespace {

using Net = ReportingNetwork;

// Network 1 on CIDNET (hex account IDs 0..FFFF), network 2 on PELO (octal).
TConfigView Template() {
    // Every test takes a fresh view built from the same sample parts, so a sheet applied in one
    // case cannot carry over into the next.
    return MakeConfigView(test::OpenParts(test::SampleParts()));
}

TEST(CsvTest, QuotedFieldsKeepCommasQuotesAndLineBreaks) {
    // The bytes before the header are dropped rather than kept in field "a". A quoted cell may
    // hold a line break, CRLF and LF both end a record, and the last record needs no newline. The
    // blank line yields no record, so six physical lines give four records.
    const TCsvText csv = ParseCsv("\xEF\xBB\xBF"
                                  "a,b,c\r\n"
                                  "\"x,1\",\"say \"\"hi\"\"\",\"two\nlines\"\n"
                                  "\n"
                                  ",,\n"
                                  "é,\"\",last");
    ASSERT_TRUE(csv.error.isEmpty()) << csv.error.toStdString();
    ASSERT_EQ(csv.records.size(), 4u);
    EXPECT_EQ(csv.records[0], (QStringList{"a", "b", "c"}));
    // A doubled quote inside a quoted field reads as one quote character, and a comma inside
    // quotes does not split the field.
    EXPECT_EQ(csv.records[1], (QStringList{"x,1", "say \"hi\"", "two\nlines"}));
    EXPECT_EQ(csv.records[2], (QStringList{"", "", ""}));
    EXPECT_EQ(csv.records[3], (QStringList{QStringLiteral("é"), "", "last"}));
    // Rows number records, not physical lines: the two-line record is row 2, and the skipped blank
    // line takes no number, so ",," is row 3.
    EXPECT_EQ(csv.rows, (std::vector<int>{1, 2, 3, 4}));
}

TEST(CsvTest, MisplacedQuotesAndOtherEncodingsAreRefused) {
    const struct {
        const char* scenario;
        QByteArray text;
        const char* error;
    } cases[] = {
        {"quote never closed", "a,b\n\"x,y\n", "row 2: a quoted field is not closed"},
        {"quote inside a plain field", "a,b\nx\"y,z\n", "row 2: a quote inside a field"},
        {"text after the closing quote", "a,b\n\"x\"y,z\n", "row 2: text after a closing quote"},
        {"Latin-1 text", "a,b\n\xE9,z\n", "not UTF-8"},
    };
    // Each malformed text must give an error containing the expected phrase and no records at all,
    // not the rows read before the fault; the row in the phrase counts the header as row 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const TCsvText csv = ParseCsv(c.text);
        EXPECT_TRUE(csv.error.contains(QLatin1String(c.error))) << csv.error.toStdString();
        EXPECT_TRUE(csv.records.empty());
    }
}

TEST(CsvTest, RecordsWrittenReadBackAsTheyWere) {
    const QStringList fields = {"plain", "with,comma", "with \"quote\"", "two\nlines", "", " pad"};
    // The two records are joined, so the reader must find where the first one ends even though its
    // fields hold a comma, a quote, a line break, an empty string and a leading space.
    const TCsvText csv = ParseCsv(CsvRecord(fields) + CsvRecord({"x"}));
    ASSERT_TRUE(csv.error.isEmpty());
    ASSERT_EQ(csv.records.size(), 2u);
    EXPECT_EQ(csv.records[0], fields);
}

TEST(ProvisionSheetTest, EachRowIsTheTemplateWithItsCellsApplied) {
    TConfigView templ = Template();
    const TSettingsImage before = templ.settings;
    TProvisionSheet sheet;
    // Columns may be named with or without the "settings." prefix. Network 1 reads its ID as hex
    // and network 2 as octal, so "1A2C" becomes 0x1A2C and "17" becomes 017, which is 15.
    const auto problems = LoadProvisionSheet("device.serial,network1.accountIdText,"
                                             "settings.network2.accountIdText\n"
                                             "1001,1A2C,17\n"
                                             "1002,00FF,\n",
                                             templ, nullptr, sheet);
    ASSERT_TRUE(problems.empty()) << SheetProblemText(problems.front()).toStdString();
    ASSERT_EQ(sheet.rows.size(), 2u);
    const TSheetRow* first = sheet.Find(1001);
    ASSERT_NE(first, nullptr);
    // The header is row 1, so the first data row is row 2.
    EXPECT_EQ(first->row, 2);
    EXPECT_EQ(first->settings.AccountId(Net::Net1), 0x1A2C);
    EXPECT_EQ(first->settings.AccountId(Net::Net2), 017);
    const TSheetRow* second = sheet.Find(1002);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->settings.AccountId(Net::Net1), 0xFF);
    // An empty cell keeps the template's value.
    EXPECT_EQ(second->settings.AccountId(Net::Net2), before.AccountId(Net::Net2));
    // Find returns null for a serial with no row in the sheet.
    EXPECT_EQ(sheet.Find(1003), nullptr);
    // The template itself is left as it was.
    EXPECT_EQ(templ.settings.AccountId(Net::Net1), before.AccountId(Net::Net1));
}

TEST(ProvisionSheetTest, SheetsThatCannotBeRightAreRefusedWhole) {
    const struct {
        const char* scenario;
        QByteArray text;
        int row;
        const char* column;
        const char* says;
    } cases[] = {
        {"no serial column", "network1.accountIdText\n1A2C\n", 1, "",
         "no column \"device.serial\""},
        {"unknown column", "device.serial,network1.acountId\n1,2\n", 1, "network1.acountId",
         "unknown column: no such field"},
        {"column that follows from others", "device.serial,network1.codeKind\n1,2\n", 1,
         "network1.codeKind", "unknown column: cannot be set"},
        {"column twice", "device.serial,network1.power,settings.network1.power\n1,2,3\n", 1,
         "settings.network1.power", "given twice"},
        {"serial column twice", "device.serial,network1.power,device.serial\n7,2,8\n", 1,
         "device.serial", "given twice"},
        {"serial twice", "device.serial,network1.power\n7,2\n8,3\n7,3\n", 4, "device.serial",
         "on row 2 already"},
        {"serial no number", "device.serial,network1.power\nABC,2\n", 2, "device.serial",
         "a serial number"},
        {"row of another width", "device.serial,network1.power\n7,2,9\n", 2, "",
         "3 field(s) where the header has 2"},
        {"semicolons", "device.serial;network1.power\n7;2\n", 1, "", "separated by commas"},
        {"empty", "", 0, "", "the sheet is empty"},
    };
    // Each case must be refused with at least one problem that matches its row, canonical column
    // and reason, and no row may be kept. Row 1 is the header and the empty sheet reports row 0;
    // an empty column marks a problem with a whole row or the header. When a field repeats, its
    // second spelling is the one named. The third row with serial 7 points back to row 2. A header
    // joined by semicolons is reported as such.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        TConfigView templ = Template();
        TProvisionSheet sheet;
        const auto problems = LoadProvisionSheet(c.text, templ, nullptr, sheet);
        ASSERT_FALSE(problems.empty());
        const bool found = std::any_of(problems.begin(), problems.end(), [&](const auto& p) {
            return p.row == c.row && p.column == QLatin1String(c.column) &&
                   p.reason.contains(QLatin1String(c.says));
        });
        EXPECT_TRUE(found) << SheetProblemText(problems.front()).toStdString();
        EXPECT_TRUE(sheet.rows.empty());
    }
}

TEST(ProvisionSheetTest, BadCellNamesRowColumnValueAndWhatIsAllowed) {
    TConfigView templ = Template();
    TProvisionSheet sheet;
    // Only row 3 is bad, because its power 4 is neither 2 nor 3, and the reason lists the allowed
    // values with their wattages. Row 1001 is valid but is still not kept, since a sheet with any
    // problem yields no rows.
    const auto problems = LoadProvisionSheet("device.serial,network1.power,network1.accountIdText\n"
                                             "1001,2,1A2C\n"
                                             "1002,4,1A2D\n",
                                             templ, nullptr, sheet);
    ASSERT_EQ(problems.size(), 1u);
    const TSheetProblem& p = problems.front();
    EXPECT_EQ(p.row, 3);
    EXPECT_EQ(p.column, "settings.network1.power");
    EXPECT_EQ(p.value, "4");
    EXPECT_TRUE(p.reason.contains("2 (1.5 W) or 3 (5 W)")) << p.reason.toStdString();
    // SheetProblemText puts the row, the column and the quoted value before the reason.
    EXPECT_EQ(SheetProblemText(p).toStdString(),
              "row 3, column settings.network1.power, value \"4\": " + p.reason.toStdString());
    EXPECT_TRUE(sheet.rows.empty()) << "no row of a refused sheet may be written";
}

// A sheet's text reaches the terminal in the problem lines: its control
// characters (an escape sequence, a line break in a quoted cell) are shown,
// not sent.
TEST(ProvisionSheetTest, ControlCharactersOfTheSheetAreShownNotSent) {
    const struct {
        QByteArray text;
        const char* shown;
    } cases[] = {
        {"device.serial,\"x\x1b]0;t\x07\"\n5,1\n", "column x\\x1b]0;t\\x07:"},
        {"device.serial,network1.power\n5,\"\x1b[2J\n2\"\n", "value \"\\x1b[2J\\x0a2\""},
    };
    // The first case hides control characters in a header name, which is then an unknown column.
    // The second puts an escape and a line break in a power cell. Each must show as a backslash,
    // an x and two hex digits, so the line break appears as \x0a, and no control character may
    // remain anywhere in the line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        TConfigView templ = Template();
        TProvisionSheet sheet;
        const auto problems = LoadProvisionSheet(c.text, templ, nullptr, sheet);
        ASSERT_EQ(problems.size(), 1u);
        const QString said = SheetProblemText(problems.front());
        EXPECT_TRUE(said.contains(QLatin1String(c.shown))) << said.toStdString();
        for (const QChar ch : said)
            EXPECT_NE(ch.category(), QChar::Other_Control) << said.toStdString();
    }
}

TEST(ProvisionSheetTest, RefusedAccessCodeIsNamedButNeverShown) {
    // Too short; with characters the device cannot store (not even the
    // first of them may show).
    const struct {
        const char* code;
        const char* column;
        const char* hidden;
    } cases[] = {
        {"12", "adminCode", "12"},
        {"東京12", "adminCode", "東"},
        {"ab😀1", "userCode", "😀"},
        {"Łódź1", "settings.userCode", "Ł"},
    };
    // Each code is refused, either as too short or for holding characters the device cannot store.
    // The problem must name the column in its settings.-prefixed form, while the rendered line
    // contains none of the code, not even its first character, and says that codes are not shown.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TConfigView templ = Template();
        TProvisionSheet sheet;
        const QByteArray text =
            QByteArray("device.serial,") + c.column + "\n5," + QByteArray(c.code) + "\n";
        const auto problems = LoadProvisionSheet(text, templ, nullptr, sheet);
        ASSERT_EQ(problems.size(), 1u);
        // The expected name strips any prefix and then adds it back, so "adminCode" and
        // "settings.userCode" both compare in their prefixed form.
        EXPECT_EQ(problems.front().column, "settings." + QString(c.column).remove("settings."));
        const QString said = SheetProblemText(problems.front());
        EXPECT_FALSE(said.contains(QString::fromUtf8(c.hidden))) << said.toStdString();
        EXPECT_TRUE(said.contains("codes are not shown")) << said.toStdString();
    }
}

TEST(ProvisionSheetTest, AccountIdOutsideTheProtocolsRangeIsRefused) {
    TConfigView templ = Template();
    TProvisionSheet sheet;
    // Network 1 takes hex IDs up to FFFF, so "1FFFF" is one digit too wide, and the reason names
    // that limit.
    const auto problems = LoadProvisionSheet("device.serial,network1.accountIdText\n5,1FFFF\n",
                                             templ, nullptr, sheet);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems.front().row, 2);
    EXPECT_EQ(problems.front().value, "1FFFF");
    EXPECT_TRUE(problems.front().reason.contains("FFFF")) << problems.front().reason.toStdString();
}

} // namespace
} // namespace r52
