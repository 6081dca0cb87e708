// Verified writes and the journal of writes, as users meet them: the real
// r52cli against the real r52sim on a pseudo-terminal.
#include "cli_run.h"
#include "file_helpers.h"
#include "settings/config_file.h"
#include "settings/settings_image.h"
#include "sim_process.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace r52 {
namespace {

namespace sl = settings_layout;

using test::CliRun;
using test::Describe;
using test::RunCli;

// Runs the real CLI against a simulator inside a per-test folder; the journal is expected at the
// path below under that folder.
class VerifyJournalTest : public test::FolderTest {
protected:
    [[nodiscard]] QString JournalPath() const { return Path("data/R52config/journal.jsonl"); }

    // Every simulator starts with admin code 1234, matching the code passed to each RunCli call
    // below.
    [[nodiscard]] QString StartSim(test::SimProcess& sim, QStringList options = {}) {
        options << "--admin-code"
                << "1234";
        EXPECT_TRUE(sim.Start(options)) << sim.Error().toStdString();
        return sim.PortPath();
    }

    // Reads the device and saves a copy whose network 1 account ID is one
    // higher as `name`: a write of it changes exactly that setting.
    void FileWithNextAccount(const QString& port, const QString& name) {
        // The device's own settings are read first, so the saved file differs from the device in
        // one setting only.
        const CliRun read = RunCli({"read", "--port", port, "--out", Path("read.cfg")}, "1234");
        ASSERT_EQ(read.exitCode, 0) << Describe(read);
        const OpenConfigResult a = ParseConfigFile(AsBytes(test::ReadAll(Path("read.cfg"))), {});
        TSettingsImage b(a.settingsFrame);
        // Adding one to network 1's ID gives the single change that the write and the journal are
        // checked for.
        b.SetAccountId(ReportingNetwork::Net1, b.AccountId(ReportingNetwork::Net1) + 1);
        ASSERT_TRUE(
            SaveConfigFile(Path(name), {a.infoFrame, a.profileText, b.Record(), "1234"}).isEmpty());
    }

    // `r52cli journal --json`, which must succeed.
    QJsonObject Journal(const QStringList& more = {}) {
        // A failing command or unparseable output yields an empty object, so the callers' lookups
        // fail their expectations rather than crash.
        const CliRun run = RunCli(QStringList{"journal", "--json"} + more);
        EXPECT_EQ(run.exitCode, 0) << Describe(run);
        return QJsonDocument::fromJson(run.out.toUtf8()).object();
    }
};

// A missing list or index gives an empty object, because Qt returns an empty array for a missing
// key and an undefined value past the end.
QJsonObject Change(const QJsonObject& record, const char* list, int i = 0) {
    return record[QLatin1String(list)].toArray().at(i).toObject();
}

TEST_F(VerifyJournalTest, Write_IsReadBackComparedAndJournalled) {
    test::SimProcess sim;
    const QString port = StartSim(sim);
    FileWithNextAccount(port, "b.cfg");
    const CliRun write = RunCli({"write", "--port", port, Path("b.cfg")}, "1234");
    ASSERT_EQ(write.exitCode, 0) << Describe(write);
    EXPECT_TRUE(write.out.contains("Verified: the settings read back equal those written."))
        << Describe(write);

    // A fresh folder holds no journal, so this one write is the only record.
    const QJsonArray records = Journal()["records"].toArray();
    ASSERT_EQ(records.size(), 1) << Describe(write);
    const QJsonObject r = records.at(0).toObject();
    EXPECT_EQ(r["source"].toString(), "CLI");
    EXPECT_EQ(r["port"].toString(), port);
    EXPECT_EQ(r["model"].toString(), "R52C");
    EXPECT_FALSE(r["serial"].toString().isEmpty());
    EXPECT_EQ(r["verify"].toString(), "passed");
    EXPECT_EQ(r["outcome"].toString(), "written");
    EXPECT_TRUE(QFile::exists(r["backup"].toString())) << r["backup"].toString().toStdString();
    // The account ID and the date stamp of the write.
    QJsonObject account;
    // The changes may hold more than the account ID, so it is looked up by name.
    for (const QJsonValue& c : r["changes"].toArray())
        if (c["name"].toString() == "settings.network1.accountId")
            account = c.toObject();
    ASSERT_FALSE(account.isEmpty()) << QJsonDocument(r).toJson().toStdString();
    EXPECT_EQ(account["words"].toString(), "Network 1 Account ID") << "named by its label";
    EXPECT_FALSE(account["before"].toString().isEmpty());
    EXPECT_NE(account["before"].toString(), account["after"].toString());
    EXPECT_TRUE(QDateTime::fromString(r["time"].toString(), Qt::ISODateWithMs).isValid());
}

// The simulated device changes the first byte of network 1's account ID
// after it took the write: the write fails with its own error, naming the
// setting and the backup, and the journal says so.
TEST_F(VerifyJournalTest, DeviceThatChangesAByte_FailsTheCheckAndTheJournalSaysSo) {
    test::SimProcess sim;
    // The option takes the byte's offset in the settings data, taken here from the layout table.
    const QString port = StartSim(sim, {"--change-after-write", QString::number(sl::AccountId[0])});
    FileWithNextAccount(port, "b.cfg");
    const CliRun write = RunCli({"write", "--port", port, Path("b.cfg")}, "1234");
    // Exit code 5 marks the failed check, and the error must also quote the backup path that the
    // journal recorded.
    EXPECT_EQ(write.exitCode, 5) << Describe(write);
    EXPECT_TRUE(write.err.contains("[ErrorVerifyFailed]")) << Describe(write);
    EXPECT_TRUE(write.err.contains("differ from those written in 1 setting(s)")) << Describe(write);
    EXPECT_TRUE(write.err.contains("read back")) << Describe(write);
    const QJsonObject r = Journal()["records"].toArray().at(0).toObject();
    EXPECT_TRUE(write.err.contains(r["backup"].toString())) << Describe(write);
    EXPECT_EQ(r["verify"].toString(), "failed");
    EXPECT_EQ(r["outcome"].toString(), "verify failed");
    EXPECT_EQ(r["error"].toString(), "ErrorVerifyFailed");
    EXPECT_EQ(Change(r, "differences")["name"].toString(), "settings.network1.accountId");
    // The setting's label names it in the message too.
    EXPECT_TRUE(write.err.contains(Change(r, "differences")["words"].toString()))
        << Describe(write);
}

TEST_F(VerifyJournalTest, NoVerify_SkipsTheReadBackAndTheJournalSaysSo) {
    test::SimProcess sim;
    const QString port = StartSim(sim, {"--change-after-write", QString::number(sl::AccountId[0])});
    FileWithNextAccount(port, "b.cfg");
    // The same altering simulator still exits 0 with --no-verify, which shows that no read-back
    // comparison was made.
    const CliRun write = RunCli({"write", "--no-verify", "--port", port, Path("b.cfg")}, "1234");
    EXPECT_EQ(write.exitCode, 0) << Describe(write);
    EXPECT_TRUE(write.out.contains("Not verified")) << Describe(write);
    const QJsonObject r = Journal()["records"].toArray().at(0).toObject();
    EXPECT_EQ(r["verify"].toString(), "skipped");
    EXPECT_EQ(r["outcome"].toString(), "written");
}

// A damaged line (here: cut short between two writes) is reported and
// skipped; the records around it are listed, also by serial number.
TEST_F(VerifyJournalTest, JournalWithADamagedLine_ListsTheOthersAndNamesIt) {
    test::SimProcess sim;
    const QString port = StartSim(sim);
    FileWithNextAccount(port, "b.cfg");
    ASSERT_EQ(RunCli({"write", "--port", port, Path("b.cfg")}, "1234").exitCode, 0);
    QFile journal(JournalPath());
    ASSERT_TRUE(journal.open(QIODevice::Append));
    journal.write("{\"time\":\"2026-12-13T08:10:04Z\",\"serial\":\"52");
    journal.close();
    FileWithNextAccount(port, "c.cfg");
    ASSERT_EQ(RunCli({"write", "--port", port, Path("c.cfg")}, "1234").exitCode, 0);

    const CliRun list = RunCli({"journal"});
    EXPECT_EQ(list.exitCode, 0) << Describe(list);
    EXPECT_TRUE(list.err.contains("line 2 is damaged and was skipped")) << Describe(list);
    // Both writes passed their check, so each of the two listing lines says so.
    EXPECT_EQ(list.out.count("written, verify passed"), 2) << Describe(list);

    const QJsonObject json = Journal();
    const QJsonArray records = json["records"].toArray();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(json["damaged"].toArray().at(0).toObject()["line"].toInt(), 2);
    const QString serial = records.at(0).toObject()["serial"].toString();
    // The serial filter matches both records of this device and none for a serial it never had.
    EXPECT_EQ(Journal({"--serial", serial})["records"].toArray().size(), 2);
    EXPECT_EQ(Journal({"--serial", "1"})["records"].toArray().size(), 0);
}

TEST_F(VerifyJournalTest, JournalOptions_AreChecked) {
    // A serial that is not a number and a stray argument are usage errors with exit code 2, while
    // a missing journal is not an error.
    EXPECT_EQ(RunCli({"journal", "--serial", "12x"}).exitCode, 2);
    EXPECT_EQ(RunCli({"journal", "extra"}).exitCode, 2);
    const CliRun empty = RunCli({"journal"});
    EXPECT_EQ(empty.exitCode, 0) << Describe(empty);
    EXPECT_TRUE(empty.out.contains("No writes")) << Describe(empty);
}

} // namespace
} // namespace r52
