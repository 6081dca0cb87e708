/*
 * Tests the append-only write journal, which holds one JSON record per line. Append adds records
 * and Read returns them together with numbered damaged lines. A helper builds records with fixed
 * values so a read-back can be compared whole. Raw bytes appended between records imitate cut,
 * garbled or oversized lines. Two helpers that fill a record from a write are also covered:
 * JournalChanges keeps code names but drops their values, and SetJournalOutcome derives the
 * outcome and verify word from the frames taken and the check.
 */
#include "file_helpers.h"
#include "settings/write_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace r52 {
namespace {

// Every field is set, including a code change with empty values, so equality after Read shows that
// each field survives the round trip.
TJournalRecord Record(const QString& serial, const QString& outcome = "written") {
    TJournalRecord r;
    r.time = QDateTime(QDate(2026, 12, 13), QTime(8, 10, 4, 120), Qt::UTC);
    r.serial = serial;
    r.model = "R52C";
    r.source = QLatin1String(journal_source::Cli);
    r.port = "/dev/ttyACM0";
    r.changes = {{"settings.network1.accountId", "Network 1 Account ID", "1A2B", "1A2C"},
                 {"settings.adminCode", "Admin code", "", ""}};
    r.backup = "/home/u/.local/share/R52config/backups/" + serial + "_20261213-081004-000Z.cfg";
    r.verify = "passed";
    r.outcome = outcome;
    return r;
}

class WriteJournalTest : public ::testing::Test {
protected:
    // The journal's folder is not created here; the first Append must make it.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    [[nodiscard]] QString Path() const { return dir_.filePath("R52config/journal.jsonl"); }
    void AppendOk(const TWriteJournal& journal, const TJournalRecord& r) {
        QString error;
        EXPECT_TRUE(journal.Append(r, error)) << error.toStdString();
    }
    // Writes bytes straight to the file, bypassing the journal, to plant damaged lines between
    // appended records.
    void AddRaw(const QByteArray& bytes) {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::Append));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QTemporaryDir dir_;
};

TEST_F(WriteJournalTest, Append_KeepsEveryFieldInAPrivateFileOneLineEach) {
    const TWriteJournal journal(Path());
    AppendOk(journal, Record("52004711"));
    AppendOk(journal, Record("52004712", "verify failed"));
    const TJournalContents contents = journal.Read();
    EXPECT_TRUE(contents.damaged.empty());
    ASSERT_EQ(contents.records.size(), 2u);
    EXPECT_EQ(contents.records[0], Record("52004711"));
    EXPECT_EQ(contents.records[1], Record("52004712", "verify failed"));
    EXPECT_EQ(test::ReadAll(Path()).count('\n'), 2);
    // Neither the group nor others may read the file.
    EXPECT_EQ(QFileInfo(Path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(WriteJournalTest, Read_ListsOneDevicesRecordsWhenItsSerialIsGiven) {
    const TWriteJournal journal(Path());
    // The serial filter is an exact match: "1" gives two records, "unknown" gives one, and no
    // filter gives all four.
    for (const char* serial : {"1", "2", "1", "unknown"})
        AppendOk(journal, Record(serial));
    EXPECT_EQ(journal.Read("1").records.size(), 2u);
    EXPECT_EQ(journal.Read("unknown").records.size(), 1u);
    EXPECT_EQ(journal.Read().records.size(), 4u);
}

TEST_F(WriteJournalTest, NoJournalYet_IsEmptyNotAnError) {
    // A missing file reads as empty, with no error and no damaged lines.
    const TJournalContents contents = TWriteJournal(Path()).Read();
    EXPECT_TRUE(contents.records.empty());
    EXPECT_TRUE(contents.damaged.empty());
    EXPECT_TRUE(contents.error.isEmpty());
}

// Each damaged line is named by its number and skipped; the records around
// it are listed.
TEST_F(WriteJournalTest, DamagedLines_AreReportedAndSkipped) {
    struct Case {
        const char* what;
        QByteArray line;
    };
    const std::vector<Case> cases = {
        {"cut short", JournalLine(Record("7")).left(40) + '\n'},
        {"not JSON", "garbage \x01\x02\n"},
        {"no record", "[1,2,3]\n"},
        {"wrong kind", R"({"time":"2026-12-13T08:10:04Z","serial":7,"outcome":"written"})"
                       "\n"},
        {"no time", R"({"serial":"7","outcome":"written"})"
                    "\n"},
        {"bad change", R"({"time":"2026-12-13T08:10:04Z","serial":"7","outcome":"written",)"
                       R"("changes":[5]})"
                       "\n"},
        {"binary", QByteArray("\x00\xff\xfe\x80{\"\x00\"}\x1b[2J", 12) + '\n'},
        {"wrong kinds", R"({"time":20261213,"serial":["7"],"outcome":{"a":1},"changes":"x"})"
                        "\n"},
        {"invalid time", R"({"time":"2026-13-45T99:10:04Z","serial":"7","outcome":"written"})"
                         "\n"},
        // Longer than any record: read in pieces, it is still one line.
        {"huge", "{\"error\":\"" + QByteArray(9 * 1024 * 1024, 'x') + "\"}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(Path());
        const TWriteJournal journal(Path());
        AppendOk(journal, Record("1"));
        AddRaw(c.line);
        AppendOk(journal, Record("2"));
        const TJournalContents contents = journal.Read();
        ASSERT_EQ(contents.records.size(), 2u);
        EXPECT_EQ(contents.records[0].serial, "1");
        EXPECT_EQ(contents.records[1].serial, "2");
        ASSERT_EQ(contents.damaged.size(), 1u);
        EXPECT_EQ(contents.damaged[0].line, 2);
        EXPECT_FALSE(contents.damaged[0].reason.isEmpty());
    }
}

// A clock set back makes later records carry earlier times: the journal
// lists them as written, which is the order the writes happened in.
TEST_F(WriteJournalTest, RecordsOutOfTimeOrder_ListAsWritten) {
    const TWriteJournal journal(Path());
    const int hours[] = {9, 7, 8};
    // Hours 9, 7 and 8 are appended in that order, and Read must return them in that order rather
    // than sorted by time.
    for (const int hour : hours) {
        TJournalRecord r = Record(QString::number(hour));
        r.time.setTime(QTime(hour, 0));
        AppendOk(journal, r);
    }
    const TJournalContents contents = journal.Read();
    ASSERT_EQ(contents.records.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(contents.records[i].serial, QString::number(hours[i]));
}

// A cut last line (no newline after it) is named, the records before it kept.
TEST_F(WriteJournalTest, CutLastLine_IsReportedAndTheRecordsBeforeItKept) {
    const TWriteJournal journal(Path());
    AppendOk(journal, Record("1"));
    // Sixty bytes of a record with no newline stand for a write cut off at the end of the file.
    AddRaw(JournalLine(Record("2")).left(60));
    const TJournalContents contents = journal.Read();
    ASSERT_EQ(contents.records.size(), 1u);
    ASSERT_EQ(contents.damaged.size(), 1u);
    EXPECT_EQ(contents.damaged[0].line, 2);
}

// A journal that is a folder: a clear error for the reader and the writer.
// One that is a link to a file is followed (it may be kept elsewhere).
TEST_F(WriteJournalTest, JournalThatIsAFolderOrALink) {
    // mkpath puts a folder at the journal's own path, so both Read and Append must fail with an
    // error that names that path.
    ASSERT_TRUE(QDir().mkpath(Path()));
    const TWriteJournal folder(Path());
    EXPECT_TRUE(folder.Read().error.contains(Path())) << folder.Read().error.toStdString();
    QString error;
    EXPECT_FALSE(folder.Append(Record("1"), error));
    EXPECT_TRUE(error.contains(Path())) << error.toStdString();

    const QString real = dir_.filePath("elsewhere.jsonl");
    const QString link = dir_.filePath("link.jsonl");
    // The link points at a file that does not exist yet. Appending through the link creates the
    // target, and reading either path sees the one record.
    ASSERT_TRUE(QFile::link(real, link));
    const TWriteJournal linked(link);
    AppendOk(linked, Record("2"));
    EXPECT_EQ(TWriteJournal(real).Read().records.size(), 1u);
    EXPECT_EQ(linked.Read().records.size(), 1u);
}

// A record cut short without its newline (a full disk) must not swallow the
// next record appended.
TEST_F(WriteJournalTest, AppendAfterALineCutShort_StartsOnALineOfItsOwn) {
    const TWriteJournal journal(Path());
    AppendOk(journal, Record("1"));
    // The thirty bytes end without a newline. Append must start record 3 on a new line, or it
    // would join the fragment and be lost as part of a damaged line.
    AddRaw(JournalLine(Record("2")).left(30));
    AppendOk(journal, Record("3"));
    const TJournalContents contents = journal.Read();
    ASSERT_EQ(contents.records.size(), 2u);
    EXPECT_EQ(contents.records[1].serial, "3");
    ASSERT_EQ(contents.damaged.size(), 1u);
    EXPECT_EQ(contents.damaged[0].line, 2);
}

// Ports written side by side append at once: every record stays whole.
TEST_F(WriteJournalTest, AppendsFromSeveralThreads_NeverInterleave) {
    const TWriteJournal journal(Path());
    AppendOk(journal, Record("0")); // makes the folder
    constexpr int Threads = 4;
    constexpr int PerThread = 50;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < Threads; ++t) {
        // Each thread appends 50 copies of its own record. Errors are ignored because only the
        // final count and the absence of damage are checked.
        threads.emplace_back(QThread::create([&journal, t] {
            TJournalRecord r = Record(QString::number(t + 1));
            // Long lines make a torn write likely if appends were not whole.
            r.changes.resize(40, r.changes.front());
            for (int i = 0; i < PerThread; ++i) {
                QString error;
                (void)journal.Append(r, error);
            }
        }));
        threads.back()->start();
    }
    for (const auto& thread : threads)
        thread->wait();
    const TJournalContents contents = journal.Read();
    EXPECT_TRUE(contents.damaged.empty());
    // The first append gives one record, and 4 threads times 50 appends give 200 more, 201 in all.
    EXPECT_EQ(contents.records.size(), 1u + Threads * PerThread);
}

TEST_F(WriteJournalTest, JournalChanges_NameCodesButNeverHoldThem) {
    TSettingChange code{"settings.adminCode", 0, "adminCode", "", "", true};
    TSettingChange account{"settings.network1.accountId", 1, "accountId", "6699", "6700"};
    // The code change keeps its name but not its values, while the account change keeps 6699 and
    // 6700.
    const auto changes = JournalChanges({code, account});
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].name, "settings.adminCode");
    EXPECT_TRUE(changes[0].before.isEmpty() && changes[0].after.isEmpty());
    EXPECT_EQ(changes[1].before, "6699");
    EXPECT_EQ(changes[1].after, "6700");
}

TEST_F(WriteJournalTest, Outcome_FollowsTheFramesTakenAndTheCheck) {
    struct Case {
        int frames;
        TVerifyResult verify;
        const char* outcome;
        const char* verifyWord;
    };
    // With fewer than two frames the frame count alone decides, giving failed for none and partly
    // written for one, each with an empty verify word. With both frames the check decides, and a
    // differing or unread check both give verify failed.
    const Case cases[] = {
        {0, TVerifyResult::Skipped, journal_outcome::Failed, ""},
        {1, TVerifyResult::Skipped, journal_outcome::PartlyWritten, ""},
        {2, TVerifyResult::Skipped, journal_outcome::Written, "skipped"},
        {2, TVerifyResult::Passed, journal_outcome::Written, "passed"},
        {2, TVerifyResult::Differs, journal_outcome::VerifyFailed, "failed"},
        {2, TVerifyResult::Unread, journal_outcome::VerifyFailed, "unread"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        TJournalRecord r;
        TVerifyReport report;
        report.result = c.verify;
        SetJournalOutcome(r, c.frames, report, {});
        EXPECT_EQ(r.outcome, QLatin1String(c.outcome));
        EXPECT_EQ(r.verify, QLatin1String(c.verifyWord));
    }
}

} // namespace
} // namespace r52
