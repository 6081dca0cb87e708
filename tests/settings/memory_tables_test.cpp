/*
 * Checks the Qt item models that TMemoryTables builds, and the frequency filter that runs over one
 * of them. The first tests pin each table's column names and starting row count, and the fixed
 * rows of the code and on/off tables. They also cover the helpers that fill event and input rows,
 * write and read a cell by field name, and find a row by value. The later tests feed
 * TFrequencyFilter filter text and check whether the text parses and which RF codes stay visible.
 * The last test checks that ParseFilterExpression refuses malformed or deeply nested input.
 */
#include "settings/frequency_filter.h"
#include "settings/memory_tables.h"

#include <gtest/gtest.h>

namespace r52 {
namespace {

// Returns the horizontal header text of every column, left to right, so a table's field list can
// be compared as one QStringList.
QStringList Headers(const QAbstractItemModel& m) {
    QStringList names;
    for (int c = 0; c < m.columnCount(); ++c)
        names << m.headerData(c, Qt::Horizontal).toString();
    return names;
}

TEST(MemoryTables, FieldsAndInitialRows) {
    TMemoryTables t;
    // Holds a reference to the live model, so each case inspects the tables that t itself owns.
    struct Case {
        const char* table;
        QStandardItemModel& model;
        QStringList fields;
        int rows;
    };
    const Case cases[] = {
        {"InputTable",
         t.InputTable(),
         {"input", "type", "timeout", "eventCode1", "restoreCode1", "eventCode2", "restoreCode2"},
         0},
        {"EventCodesTable",
         t.EventCodesTable(),
         {"event", "typeEvents", "timeout", "eventCode1", "restoreCode1", "eventCode2",
          "restoreCode2", "id", "isOn"},
         0},
        {"onOffTable", t.onOffTable(), {"id", "fieldName", "dataBit"}, 8},
        {"CodeTable", t.CodeTable(), {"Num", "UNI", "CID", "PELO", "z"}, 300},
        {"FrequencyTable", t.FrequencyTable(), {"Id", "RFcode", "Frequency"}, 0},
    };
    // SCOPED_TRACE tags any failure with the table name, since all five tables run through the
    // same two checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(Headers(c.model), c.fields);
        EXPECT_EQ(c.model.rowCount(), c.rows);
    }
}

TEST(MemoryTables, CodeTableNumbersRowsOneTo300WithOtherFieldsEmpty) {
    TMemoryTables t;
    QStandardItemModel& code = t.CodeTable();
    // Rows are numbered from 1, so row 0 holds Num 1 and row 299 holds Num 300; the other four
    // fields start as invalid QVariants, not as empty strings.
    for (int r = 0; r < CodeTableRows; ++r) {
        ASSERT_EQ(FieldValue(code, r, QStringLiteral("Num")), QVariant(r + 1));
        for (const char* f : {"UNI", "CID", "PELO", "z"})
            ASSERT_FALSE(FieldValue(code, r, QString::fromLatin1(f)).isValid()) << r << f;
    }
}

TEST(MemoryTables, OnOffTableListsTheEightEvents) {
    TMemoryTables t;
    struct Row {
        int id;
        const char* key;
        int bit;
    };
    // Rows six and seven share data bit 32, so the data bit alone does not tell errorCode from
    // mciErrorCode.
    const Row rows[] = {{1, "test", 1},          {2, "lowBatteryCode", 2},
                        {3, "SleepModeCode", 4}, {4, "ParametersChangedCode", 8},
                        {5, "specialCode", 16},  {6, "errorCode", 32},
                        {7, "mciErrorCode", 32}, {8, "centralUnitCode", 64}};
    for (int r = 0; r < 8; ++r) {
        SCOPED_TRACE(r);
        const QStandardItemModel& m = t.onOffTable();
        EXPECT_EQ(m.data(m.index(r, onoff_col::id)).toInt(), rows[r].id);
        EXPECT_EQ(m.data(m.index(r, onoff_col::fieldName)).toString(), rows[r].key);
        EXPECT_EQ(m.data(m.index(r, onoff_col::dataBit)).toInt(), rows[r].bit);
    }
    // Exactly three events in EventList carry a restore code, and the seventh entry is pinned to
    // enable byte 1.
    int withRestore = 0;
    for (const TEventInfo& e : EventList())
        withRestore += e.hasRestore ? 1 : 0;
    EXPECT_EQ(withRestore, 3);
    EXPECT_EQ(EventList()[6].enableByte, 1);
}

TEST(MemoryTables, EventAndInputRows) {
    TMemoryTables t;
    // The lambda wraps each key in angle brackets, which shows which cells pass through it: event
    // and typeEvents do, while isOn ("No") and restoreCode2 ("-") are written literally.
    FillEventRows(t.EventCodesTable(), [](const QString& key) {
        return QStringLiteral("<") + key + QStringLiteral(">");
    });
    QStandardItemModel& ev = t.EventCodesTable();
    ASSERT_EQ(ev.rowCount(), 8);
    EXPECT_EQ(FieldValue(ev, 1, QStringLiteral("event")).toString(), "<lowBatteryCode>");
    EXPECT_EQ(FieldValue(ev, 1, QStringLiteral("typeEvents")).toString(), "<No>");
    EXPECT_EQ(FieldValue(ev, 1, QStringLiteral("isOn")).toString(), "No");
    EXPECT_EQ(FieldValue(ev, 1, QStringLiteral("restoreCode2")).toString(), "-");
    // Ids are one-based, so the last of the eight rows, index 7, has id 8.
    EXPECT_EQ(FieldValue(ev, 7, QStringLiteral("id")).toInt(), 8);

    // The second call with a smaller count must leave exactly two rows, so the table is cleared
    // before it is refilled. Names are one-based, so row 1 is IN2, with type 0, eventCode1 "0" and
    // eventCode2 unset.
    ResetInputRows(t.InputTable(), 3);
    ResetInputRows(t.InputTable(), 2); // rebuilt, not appended
    QStandardItemModel& in = t.InputTable();
    ASSERT_EQ(in.rowCount(), 2);
    EXPECT_EQ(FieldValue(in, 1, QStringLiteral("input")).toString(), "IN2");
    EXPECT_EQ(FieldValue(in, 1, QStringLiteral("type")), QVariant(0));
    EXPECT_EQ(FieldValue(in, 1, QStringLiteral("eventCode1")).toString(), "0");
    EXPECT_FALSE(FieldValue(in, 1, QStringLiteral("eventCode2")).isValid());
}

TEST(MemoryTables, SetFieldValueKeepsTypesAndSizes) {
    TMemoryTables t;
    QStandardItemModel& code = t.CodeTable();
    // Field names match case-insensitively ("cid" finds CID), and CID text is cut to nine
    // characters: "E130 01 015z" keeps "E130 01 0".
    EXPECT_TRUE(SetFieldValue(code, 0, QStringLiteral("cid"), QStringLiteral("E130 01 015z")));
    EXPECT_EQ(FieldValue(code, 0, QStringLiteral("CID")).toString(), "E130 01 0") << "9 chars";
    // UNI holds an integer: "42" becomes the int 42, while "x" still counts as a successful write
    // but leaves the cell invalid.
    EXPECT_TRUE(SetFieldValue(code, 0, QStringLiteral("UNI"), QStringLiteral("42")));
    EXPECT_EQ(FieldValue(code, 0, QStringLiteral("UNI")), QVariant(42));
    EXPECT_TRUE(SetFieldValue(code, 0, QStringLiteral("UNI"), QStringLiteral("x")));
    EXPECT_FALSE(FieldValue(code, 0, QStringLiteral("UNI")).isValid());
    // A write fails on row 300, one past rows 0 to 299, or on an unknown field name.
    EXPECT_FALSE(SetFieldValue(code, 300, QStringLiteral("UNI"), 1));
    EXPECT_FALSE(SetFieldValue(code, 0, QStringLiteral("nope"), 1));
    // LocateRow returns the index of the row whose field equals the value, so Num 120 sits at row
    // 119; a value that is absent gives -1.
    EXPECT_EQ(LocateRow(code, QStringLiteral("Num"), 120), 119);
    EXPECT_EQ(LocateRow(code, QStringLiteral("Num"), 301), -1);
}

// Fills the new row through SetFieldValue, so the frequency is stored as text and a non-numeric
// value can be added.
void AddFrequency(QStandardItemModel& table, const char* code, const char* hz) {
    const int row = AppendEmptyRow(table);
    SetFieldValue(table, row, QStringLiteral("RFcode"), QString::fromLatin1(code));
    SetFieldValue(table, row, QStringLiteral("Frequency"), QString::fromLatin1(hz));
}

// Lists the RFcode of each row that the filter currently exposes, in order.
QStringList Visible(const TFrequencyFilter& f) {
    QStringList codes;
    for (int r = 0; r < f.rowCount(); ++r)
        codes << f.data(f.index(r, frequency_col::RFcode)).toString();
    return codes;
}

TEST(FrequencyFilter, FilterTextFromTheRange) {
    // The bounds go into the text unchanged, even -1, and both comparisons are inclusive.
    EXPECT_EQ(FrequencyFilterText(433050000, 434775000),
              "(frequency >= 433050000) AND (frequency <= 434775000)");
    EXPECT_EQ(FrequencyFilterText(-1, -1), "(frequency >= -1) AND (frequency <= -1)");
}

TEST(FrequencyFilter, RowsPassOnlyWhileOnAndInRange) {
    TMemoryTables t;
    // E's frequency is not a number, so no comparison selects it; only the empty filter shows it.
    AddFrequency(t.FrequencyTable(), "A", "433000000");
    AddFrequency(t.FrequencyTable(), "B", "433050000");
    AddFrequency(t.FrequencyTable(), "C", "434775000");
    AddFrequency(t.FrequencyTable(), "D", "434787500");
    AddFrequency(t.FrequencyTable(), "E", "not a number");
    TFrequencyFilter& f = t.FrequencyFilter();
    struct Case {
        const char* text;
        bool parses;
        QStringList visible;
    };
    // Keywords and field names ignore case, > and < are strict, <> means not equal, and extra
    // parentheses are allowed. An unknown field parses but matches nothing. A dangling operator,
    // an unbalanced parenthesis, OR, or a number too large to hold is refused, and after a refused
    // text every row is hidden.
    const Case cases[] = {
        {"(frequency >= 433050000) AND (frequency <= 434775000)", true, {"B", "C"}},
        {"(frequency >= -1) AND (frequency <= -1)", true, {}},
        {"FREQUENCY>433050000 and frequency<>434787500", true, {"C"}},
        {"((frequency = 433000000))", true, {"A"}},
        {"frequency < 433050000", true, {"A"}},
        {"", true, {"A", "B", "C", "D", "E"}},
        {"(nosuchfield >= 1)", true, {}},
        {"(frequency >= ) AND", false, {}},
        {"(frequency >= 1", false, {}},
        {"frequency >= 1 OR frequency <= 2", false, {}},
        {"frequency >= 99999999999999999999", false, {}},
        {"frequency >= 1)", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f.SetFilterText(QString::fromLatin1(c.text)), c.parses);
        // Filtering takes effect only while switched on, and switching it off must bring all five
        // rows back whatever text was set.
        f.SetFiltered(true);
        EXPECT_EQ(Visible(f), c.visible);
        f.SetFiltered(false);
        EXPECT_EQ(f.rowCount(), 5);
    }
}

TEST(FrequencyFilter, OddFilterTextIsRefusedSafely) {
    std::vector<TFilterComparison> out;
    // Seventeen levels of parentheses are refused, while sixteen pass below. Also refused: a
    // trailing AND, a character outside ASCII in the name or the value, a lone minus as the value,
    // and a number on the left side.
    const QString cases[] = {
        QString(100000, u'('),
        QString(100000, u')'),
        QStringLiteral("(").repeated(17) + QStringLiteral("a=1") + QStringLiteral(")").repeated(17),
        QStringLiteral("a=1 AND ").repeated(10000),
        QStringLiteral("\u0663=1"),
        QStringLiteral("a=\u0663"),
        QStringLiteral("a=-"),
        QStringLiteral("1=1"),
    };
    for (const QString& text : cases)
        EXPECT_FALSE(ParseFilterExpression(text, out)) << text.left(40).toStdString();
    // None of the refused texts may leave comparisons behind in out.
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(ParseFilterExpression(QStringLiteral("(").repeated(16) + QStringLiteral("a=1") +
                                          QStringLiteral(")").repeated(16),
                                      out));
    // Sixteen levels of parentheses reduce to one comparison: field a, Equal, value 1.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], (TFilterComparison{"a", TFilterComparison::Op::Equal, 1}));
}

} // namespace
} // namespace r52
