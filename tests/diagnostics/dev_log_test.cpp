/*
 * Tests the process-wide developer log: lines are kept only while logging is on, each line starts
 * with a bracketed time stamp, concurrent writers keep each thread's order, the LineAdded signal
 * delivers lines in the order the store keeps them, and the store is bounded at MaxLines. All
 * tests share the single TDevLog instance, so the fixture disables and clears it before each test
 * and disables it after, keeping tests independent.
 */
#include "diagnostics/dev_log.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace r52 {
namespace {

// Each of `threads` threads logs "t<thread> <i>" for i = 0..perThread-1.
void LogFromThreads(int threads, int perThread) {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t, perThread] {
            for (int i = 0; i < perThread; ++i)
                DevLog(QStringLiteral("t%1 %2").arg(t).arg(i));
        });
    // Joining every thread before returning lets callers read Lines() knowing all writes have
    // finished.
    for (auto& th : pool)
        th.join();
}

class DevLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        log.SetEnabled(false);
        log.Clear();
    }
    void TearDown() override { log.SetEnabled(false); }
    TDevLog& log = TDevLog::Instance();
};

TEST_F(DevLogTest, LinesAreKeptOnlyWhileLoggingIsOn) {
    DevLog("dropped");
    log.SetEnabled(true);
    DevLog("kept");
    log.SetEnabled(false);
    DevLog("dropped too");
    const QStringList lines = log.Lines();
    ASSERT_EQ(lines.size(), 1);
    // Matching "] kept" checks that the message follows the time stamp, which ends in "] ".
    EXPECT_TRUE(lines[0].endsWith("] kept"));
}

TEST_F(DevLogTest, TimeStampHasTheConsoleForm) {
    const QDateTime at(QDate(2024, 3, 7), QTime(9, 5, 4, 12));
    // 2024-03-07 09:05:04.012 shows the layout: zero-padded fields, two spaces between date and
    // time, three-digit milliseconds and a trailing space.
    EXPECT_EQ(TDevLog::TimeStamp(at), "[2024.03.07  09:05:04.012] ");
}

TEST_F(DevLogTest, LinesFromManyThreadsAllArriveInEachThreadsOrder) {
    log.SetEnabled(true);
    constexpr int threads = 4, perThread = 500;
    LogFromThreads(threads, perThread);
    const QStringList lines = log.Lines();
    ASSERT_EQ(lines.size(), threads * perThread);
    // next[t] is the index thread t should show next; the post-increment advances it, so a lost or
    // reordered line within a thread fails the check.
    std::vector<int> next(threads, 0);
    // The single \d for the thread number only works while threads stays at 10 or fewer.
    static const QRegularExpression pattern(QStringLiteral("t(\\d) (\\d+)$"));
    for (const QString& line : lines) {
        const auto m = pattern.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        const int t = m.captured(1).toInt();
        EXPECT_EQ(m.captured(2).toInt(), next[static_cast<std::size_t>(t)]++);
    }
}

// The console shows what the signals carry: it must see the lines in the
// order the store keeps them, whichever threads wrote them.
TEST_F(DevLogTest, LinesFromManyThreadsReachTheConsoleInTheStoresOrder) {
    QStringList shown;
    QObject receiver;
    QObject::connect(
        &log, &TDevLog::LineAdded, &receiver, [&shown](const QString& line) { shown << line; },
        Qt::QueuedConnection);
    log.SetEnabled(true);
    LogFromThreads(4, 2000);
    // The connection is queued, so the slot runs only when posted events are delivered; this
    // flushes all 8000 queued calls on this thread before comparing.
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(shown, log.Lines());
}

TEST_F(DevLogTest, StoreIsBoundedDroppingTheOldest) {
    log.SetEnabled(true);
    // Writing MaxLines + 5 lines pushes out "0" to "4", so the oldest line kept must be "5".
    for (qsizetype i = 0; i < TDevLog::MaxLines + 5; ++i)
        DevLog(QString::number(i));
    const QStringList lines = log.Lines();
    ASSERT_EQ(lines.size(), TDevLog::MaxLines);
    EXPECT_TRUE(lines.front().endsWith("] 5"));
}

} // namespace
} // namespace r52
