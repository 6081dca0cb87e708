// The rules of the in-memory code table rows and the table checks.
#include "settings/code_table_check.h"
#include "settings/code_table_rows.h"
#include "settings/memory_tables.h"

#include <gtest/gtest.h>

namespace r52 {
namespace {

// Converts the cell's data to a string, so a cell with no data reads as an empty string.
QString Cell(QStandardItemModel& t, int row, int column) {
    return t.data(t.index(row, column)).toString();
}

TEST(CodeTableRows, FillPutsEntriesAtTheTopAndClearsEveryRowAfterThem) {
    TMemoryTables tables;
    QStandardItemModel& t = tables.CodeTable();
    FillCodeTable(t, std::vector<CodeTableEntry>{{"E1", 1, 1}, {"E2", 2, 2}, {"E3", 3, 3}});
    const std::vector<CodeTableEntry> two = {{"R602z", 255, 9}, {"123456789", 0, 0}};
    // The second fill, with fewer entries, must clear the third row the first fill wrote.
    FillCodeTable(t, two);
    EXPECT_EQ(Cell(t, 0, code_col::CID), "R602z");
    EXPECT_EQ(Cell(t, 0, code_col::UNI), "255");
    EXPECT_EQ(Cell(t, 0, code_col::PELO), "9");
    // The z column shows "+z" when the CID ends in 'z'; "123456789" has none, so row 1 shows
    // nothing there.
    EXPECT_EQ(Cell(t, 0, code_col::z), "+z");
    EXPECT_EQ(Cell(t, 1, code_col::z), "");
    for (int column : {code_col::CID, code_col::UNI, code_col::PELO, code_col::z})
        EXPECT_FALSE(t.data(t.index(2, column)).isValid()) << column;
    EXPECT_EQ(Cell(t, 2, code_col::Num), "3") << "row numbers stay";
    // Collecting right after a fill gives back exactly the filled entries, so the cleared row is
    // skipped.
    EXPECT_EQ(CollectCodeTableEntries(t), two);
}

TEST(CodeTableRows, OnlyRowsWithCidAndUniAreCollectedInTableOrder) {
    TMemoryTables tables;
    QStandardItemModel& t = tables.CodeTable();
    t.setData(t.index(4, code_col::CID), "E130");
    t.setData(t.index(4, code_col::UNI), 0x182);  // low 8 bits go out
    t.setData(t.index(9, code_col::CID), "E140"); // no UNI: not in use
    t.setData(t.index(9, code_col::PELO), "3");
    t.setData(t.index(12, code_col::UNI), 7); // no CID: not in use
    // Row index 299 is still collected, so the table has at least 300 rows.
    t.setData(t.index(299, code_col::CID), "R130");
    t.setData(t.index(299, code_col::UNI), 1);
    t.setData(t.index(299, code_col::PELO), "x"); // no number: 0
    const std::vector<CodeTableEntry> want = {{"E130", 0x82, 0}, {"R130", 1, 0}};
    // Entries come out in row order, with UNI cut to 0x82 and the unparsable PELO read as 0.
    EXPECT_EQ(CollectCodeTableEntries(t), want);
}

TEST(CodeTableRows, PostingARowWithACidFillsEmptyUniAndPeloWithZero) {
    TMemoryTables tables;
    QStandardItemModel& t = tables.CodeTable();
    SetCodeTableCid(t, 0, "E130z");
    PostCodeTableRow(t, 0);
    // The posted UNI is stored as the integer 0, while PELO is stored as the text "0".
    EXPECT_EQ(t.data(t.index(0, code_col::UNI)), QVariant(0));
    EXPECT_EQ(Cell(t, 0, code_col::PELO), "0");
    EXPECT_EQ(Cell(t, 0, code_col::z), "+z");
    t.setData(t.index(1, code_col::UNI), 5);
    PostCodeTableRow(t, 1); // no CID: nothing changes
    EXPECT_FALSE(t.data(t.index(1, code_col::PELO)).isValid());
    // A new CID is cut to nine characters and the z column is worked out again: "E13012345" has no
    // trailing z, so the "+z" goes.
    SetCodeTableCid(t, 0, "E130123456"); // cut to nine characters
    EXPECT_EQ(Cell(t, 0, code_col::CID), "E13012345");
    EXPECT_EQ(Cell(t, 0, code_col::z), "");
}

TEST(CodeTableRows, ValuesShowAndParseInTheChosenRadix) {
    // Hex output uses upper-case letters with no prefix and no padding.
    EXPECT_EQ(FormatCodeValue(255, true), "FF");
    EXPECT_EQ(FormatCodeValue(10, true), "A");
    EXPECT_EQ(FormatCodeValue(0, true), "0");
    EXPECT_EQ(FormatCodeValue(255, false), "255");
    EXPECT_EQ(ParseCodeValue("FF", true), QVariant(255));
    EXPECT_EQ(ParseCodeValue("ff", true), QVariant(255));
    EXPECT_EQ(ParseCodeValue("255", false), QVariant(255));
    // In decimal mode "zz" is no number and is stored as 0, but an empty text gives an invalid
    // value so the cell stays empty.
    EXPECT_EQ(ParseCodeValue("zz", false), QVariant(0)) << "no number stores 0";
    EXPECT_FALSE(ParseCodeValue("", true).isValid()) << "empty stays empty";
}

// Rows are written as {row number, CID, UNI, PELO text}; want lists the expected (row number,
// issue) pairs in the order the check reports them.
struct CheckCase {
    const char* scenario;
    std::vector<TCodeTableRow> rows;
    std::vector<std::pair<int, TCodeTableIssue>> want;
    const char* firstText; // English text of the first finding, when given
};

TEST(CodeTableCheck, FindsWhatTheDeviceWouldTakeOtherwise) {
    using enum TCodeTableIssue;
    const CheckCase cases[] = {
        {"clean table", {{1, "E130", 1, "0"}, {2, "R130z", 2, "255"}, {3, "", {}, ""}}, {}, ""},
        {"same CID twice",
         {{1, "E130", 1, "0"}, {2, "E131", 2, "0"}, {7, "E130", 3, "0"}},
         {{7, DuplicateCid}},
         "Row 7: CID \"E130\" is also in row 1; the device uses only one of them."},
        {"restore variant is another CID", {{1, "E130", 1, "0"}, {2, "E130z", 2, "0"}}, {}, ""},
        {"not Contact ID",
         {{1, "E13", 1, "0"},
          {2, "e130", 1, "0"},
          {3, "E130zz", 1, "0"},
          {4, "X130", 1, "0"},
          {5, "E1300", 1, "0"}},
         {{1, NotContactId},
          {2, NotContactId},
          {3, NotContactId},
          {4, NotContactId},
          {5, NotContactId}},
         "Row 1: CID \"E13\" is not a Contact-ID code (E or R, three digits, optional z)."},
        {"CID without UNI",
         {{4, "E130", {}, ""}},
         {{4, CidWithoutUni}},
         "Row 4: CID \"E130\" has no UNI code; the device will not get this row."},
        {"UNI without CID", {{5, "", 9, "1"}}, {{5, UniWithoutCid}}, ""},
        {"values out of range",
         {{1, "E130", 256, "0"}, {2, "E131", 1, "300"}, {3, "E132", 1, "x"}, {4, "E133", -1, "0"}},
         {{1, ValueOutOfRange}, {2, ValueOutOfRange}, {3, ValueOutOfRange}, {4, ValueOutOfRange}},
         "Row 1: UNI 256 is not a number from 0 to 255."},
        {"control byte shown escaped",
         {{1, QString::fromLatin1("E1\x1b[2J"), 1, "0"}},
         {{1, NotContactId}},
         "Row 1: CID \"E1\\x1b[2J\" is not a Contact-ID code (E or R, three digits, optional z)."},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.scenario);
        const auto findings = CheckCodeTable(c.rows);
        std::vector<std::pair<int, TCodeTableIssue>> got;
        for (const auto& f : findings)
            got.emplace_back(f.num, f.issue);
        EXPECT_EQ(got, c.want);
        // Texts are compared only for cases that give one, and only for the first finding.
        if (!findings.empty() && *c.firstText) {
            EXPECT_EQ(FindingText(findings.front()), QString::fromUtf8(c.firstText));
        }
        // Every finding carries its row number as its first argument.
        for (const auto& f : findings)
            EXPECT_EQ(f.args.value(0), QString::number(f.num)) << "the row comes first";
    }
}

TEST(CodeTableCheck, RowsOfFileEntriesAreNumberedFromOne) {
    const std::vector<CodeTableEntry> entries = {{"E130", 1, 2}, {"E130", 3, 4}};
    const auto rows = RowsOfEntries(entries);
    ASSERT_EQ(rows.size(), 2u);
    // Rows are numbered from 1, and the PELO number becomes text, 4 → "4".
    EXPECT_EQ(rows[1], (TCodeTableRow{2, "E130", 3, "4"}));
    const auto findings = CheckCodeTable(rows);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].num, 2);
    // Both entries share "E130", so only the second row is flagged.
    EXPECT_EQ(findings[0].issue, TCodeTableIssue::DuplicateCid);
}

} // namespace
} // namespace r52
