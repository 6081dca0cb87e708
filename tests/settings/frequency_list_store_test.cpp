// The frequency list between runs: file form, damaged files, the dialog's rule.
#include "settings/frequency_list_store.h"
#include "settings/memory_tables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace r52 {
namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty bytes rather than failing the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(FrequencyAllowed, RasterAndBounds) {
    struct Case {
        qint64 hz;
        bool allowed;
    };
    const Case cases[] = {
        {100'000'000, true}, {999'987'500, true},    {99'987'500, false}, {433'000'001, false},
        {433'925'000, true}, {1'000'000'000, false}, {0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(FrequencyAllowed(c.hz), c.allowed) << c.hz;
}

TEST(FrequencyListStore, NoFileGivesTheInitialListAndWritesNothing) {
    QTemporaryDir dir;
    // Neither the "sub" directory nor the file exists yet.
    TFrequencyListStore store(TFrequencyListStore::FileIn(dir.filePath(QStringLiteral("sub"))));
    QList<TFrequencyEntry> entries;
    int badLine = -1;
    // With no file, Load gives the built-in initial list as Initial and must not create the file.
    EXPECT_EQ(store.Load(entries, badLine), TFrequencyListStore::TLoad::Initial);
    EXPECT_EQ(entries, InitialFrequencyList());
    EXPECT_FALSE(QFile::exists(store.FileName()));
    // Each initial entry must also pass the frequency rule that the dialog applies.
    for (const TFrequencyEntry& e : entries)
        EXPECT_TRUE(FrequencyAllowed(e.frequency.toLongLong())) << e.code.toStdString();
}

TEST(FrequencyListStore, SavedListLoadsBackInOrderWithAwkwardCodes) {
    QTemporaryDir dir;
    // These codes hold a tab, a backslash, a newline, a non-ASCII letter and a leading "#", so
    // saving must escape them and loading must give each back unchanged in the same order.
    const QList<TFrequencyEntry> entries = {
        {QStringLiteral("Tab\there"), QStringLiteral("433050000")},
        {QStringLiteral("back\\slash\nnl"), QStringLiteral("100000000")},
        {QStringLiteral("Ümlaut"), QStringLiteral("868300000")},
        {QStringLiteral("# not a comment"), QStringLiteral("169400000")}};
    TFrequencyListStore store(TFrequencyListStore::FileIn(dir.filePath(QStringLiteral("new/dir"))));
    ASSERT_TRUE(store.Save(entries)) << "the directory is made on the way";
    TFrequencyListStore again(store.FileName());
    QList<TFrequencyEntry> loaded;
    int badLine = 0;
    EXPECT_EQ(again.Load(loaded, badLine), TFrequencyListStore::TLoad::Loaded);
    EXPECT_EQ(loaded, entries);
    // Saving an empty list writes a file, so the next load reports Loaded with no entries instead
    // of falling back to the initial list.
    ASSERT_TRUE(again.Save({}));
    EXPECT_EQ(again.Load(loaded, badLine), TFrequencyListStore::TLoad::Loaded);
    EXPECT_TRUE(loaded.isEmpty()) << "an emptied list stays empty, not the initial one";
}

TEST(FrequencyListStore, DamagedFileIsReportedWithItsLineAndNeverOverwritten) {
    struct Case {
        const char* name;
        QByteArray text;
        int badLine;
        int goodEntries;
    };
    // Line numbers count from 1 and include comment lines, so the bad line in the first case is 3.
    // The entries read before the bad line stay in the list. A code of 21 characters is too long,
    // and an unknown escape such as "\q" or bytes that are not UTF-8 also damage the line.
    const Case cases[] = {
        {"three fields", "# list\nA\t433050000\nB\t1\t2\n", 3, 1},
        {"no tab", "A\t433050000\nB 433100000\n", 2, 1},
        {"letters in the frequency", "A\t43305000x\n", 1, 0},
        {"bad escape", "A\\q\t433050000\n", 1, 0},
        {"code too long", "ABCDEFGHIJKLMNOPQRSTU\t433050000\n", 1, 0},
        {"not UTF-8", "A\xff\t433050000\n", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = TFrequencyListStore::FileIn(dir.path());
        Write(path, c.text);
        TFrequencyListStore store(path);
        QList<TFrequencyEntry> entries;
        int badLine = 0;
        EXPECT_EQ(store.Load(entries, badLine), TFrequencyListStore::TLoad::Damaged);
        EXPECT_EQ(badLine, c.badLine);
        EXPECT_EQ(entries.size(), c.goodEntries);
        // Once a load has reported damage, Save refuses to write, so the damaged file is kept for
        // the user to inspect.
        EXPECT_FALSE(store.Save({{QStringLiteral("X"), QStringLiteral("433050000")}}));
        EXPECT_EQ(ReadAll(path), c.text) << "left as it was";
    }
}

TEST(FrequencyListStore, CrLfLinesAndBlankLinesRead) {
    QList<TFrequencyEntry> entries;
    int badLine = 0;
    // CRLF line ends are read, blank and whitespace-only lines are skipped, and "B\t" is accepted
    // with an empty frequency.
    ASSERT_TRUE(TFrequencyListStore::Decode("A\t433050000\r\n\r\n  \nB\t\r\n", entries, badLine));
    EXPECT_EQ(entries, (QList<TFrequencyEntry>{{"A", "433050000"}, {"B", ""}}));
}

TEST(FrequencyListStore, TableRoundTripKeepsOrder) {
    auto table = CreateTable(FrequencyTableFields());
    FillFrequencyTable(*table, InitialFrequencyList());
    EXPECT_EQ(FrequencyTableEntries(*table), InitialFrequencyList());
    // The third row, index 2, gets Id 3.
    EXPECT_EQ(FieldValue(*table, 2, QStringLiteral("Id")).toInt(), 3);
}

} // namespace
} // namespace r52
