// r52cli provision as an installer runs it: the real program against real
// simulators on pseudo-terminals, a template read from one of them and a
// sheet on disk.
#include "cli_run.h"
#include "file_helpers.h"
#include "settings/config_file.h"
#include "settings/settings_image.h"
#include "sim_process.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace r52 {
namespace {

using Net = ReportingNetwork;

// Bounded: a hung exchange fails the test instead of stalling the run.
constexpr int kRunTimeoutMs = 120000;
const QByteArray kAdminCode = "1234";

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

std::string Describe(const CliRun& r) {
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3")
        .arg(r.exitCode)
        .arg(r.out, r.err)
        .toStdString();
}

// r52cli with the access code in its environment; standard input stays open
// for Feed until Finish closes it.
class RunningCli {
public:
    explicit RunningCli(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("R52_ACCESS_CODE"), QString::fromLatin1(kAdminCode));
        process_.setProcessEnvironment(env);
        process_.start(QStringLiteral(R52_CLI_PATH), args);
        process_.waitForStarted(kRunTimeoutMs);
    }
    ~RunningCli() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kRunTimeoutMs);
        }
    }
    void Feed(const QString& line) {
        process_.write(line.toLocal8Bit() + '\n');
        process_.waitForBytesWritten(kRunTimeoutMs);
    }
    // Waits (bounded) until standard output holds `text` `times` times.
    bool WaitFor(const QString& text, int times = 1) {
        for (;;) {
            Take();
            if (out_.count(text) >= times)
                return true;
            if (process_.state() == QProcess::NotRunning ||
                !process_.waitForReadyRead(kRunTimeoutMs))
                return false;
        }
    }
    void Signal(int sig) { ::kill(static_cast<pid_t>(process_.processId()), sig); }
    CliRun Finish() {
        process_.closeWriteChannel();
        CliRun run;
        if (!process_.waitForFinished(kRunTimeoutMs))
            return run;
        Take();
        run.exitCode = process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
        run.out = out_;
        run.err = err_;
        return run;
    }
    [[nodiscard]] const QString& Out() const { return out_; }

private:
    void Take() {
        out_ += QString::fromLocal8Bit(process_.readAllStandardOutput());
        err_ += QString::fromLocal8Bit(process_.readAllStandardError());
    }
    QProcess process_;
    QString out_;
    QString err_;
};

CliRun RunCli(const QStringList& args) {
    RunningCli cli(args);
    return cli.Finish();
}

class ProvisionTest : public test::FolderTest {
protected:
    // Starts simulators with serial numbers 1001, 1002, ... and reads the
    // first into base.cfg, the template.
    void StartSims(int count, const QStringList& options = {}) {
        for (int i = 0; i < count; ++i) {
            sims_.push_back(std::make_unique<test::SimProcess>());
            ASSERT_TRUE(
                sims_.back()->Start(QStringList{"--serial", QString::number(1001 + i),
                                                "--admin-code", "1234", "--user-code", "5678"} +
                                    options))
                << sims_.back()->Error().toStdString();
            ports_ << sims_.back()->PortPath();
        }
        const CliRun read = RunCli({"read", "--port", ports_[0], "--out", Path("base.cfg")});
        ASSERT_EQ(read.exitCode, 0) << Describe(read);
        base_ = TSettingsImage(Open(Path("base.cfg")).settingsFrame);
    }

    static OpenConfigResult Open(const QString& path) {
        const QByteArray bytes = test::ReadAll(path);
        return ParseConfigFile(AsBytes(bytes), {});
    }

    // The account ID of network 1 that device `serial` holds now.
    int32_t DeviceAccountId(int index) {
        const QString out = Path(QStringLiteral("now-%1.cfg").arg(index));
        const CliRun read = RunCli({"read", "--port", ports_[index], "--out", out});
        EXPECT_EQ(read.exitCode, 0) << Describe(read);
        return TSettingsImage(Open(out).settingsFrame).AccountId(Net::Net1);
    }

    [[nodiscard]] QStringList Backups() const {
        return QDir(Path("data/R52config/backups")).entryList({"*.cfg"}, QDir::Files);
    }

    // The log's lines after its header, as text.
    [[nodiscard]] QStringList LogLines(const QString& name) const {
        QStringList lines = QString::fromUtf8(test::ReadAll(Path(name)))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        EXPECT_FALSE(lines.isEmpty());
        if (!lines.isEmpty()) {
            EXPECT_TRUE(lines.takeFirst().startsWith("time_utc,port,serial,model,outcome"));
        }
        return lines;
    }

    QStringList Provision(const QString& sheet, const QStringList& extra = {}) const {
        QStringList args = {"provision", "--template", Path("base.cfg"), "--sheet", Path(sheet)};
        return args + extra;
    }

    void WriteSheet(const QString& name, const QString& text) {
        ASSERT_TRUE(test::WriteAll(Path(name), text.toUtf8()));
    }

    std::vector<std::unique_ptr<test::SimProcess>> sims_;
    QStringList ports_;
    TSettingsImage base_;
};

// Three devices, a sheet with one row missing: a bad cell refuses the whole
// sheet before anything is sent; once mended, exactly the two devices with
// rows get their own account IDs, the third is refused, and the status and
// the log say so.
TEST_F(ProvisionTest, SheetWithABadCellAndAMissingRow_WritesExactlyTheDevicesItNames) {
    StartSims(3);
    const int32_t start = base_.AccountId(Net::Net1);
    const QString ids[2] = {QString::number(start + 11), QString::number(start + 22)};
    WriteSheet("bad.csv", QStringLiteral("device.serial,network1.accountId,network1.power\n"
                                         "1001,%1,2\n"
                                         "1002,%2,9\n")
                              .arg(ids[0], ids[1]));
    QStringList args = Provision("bad.csv", {"--log", Path("out.csv")});
    for (const QString& port : ports_)
        args << "--port" << port;
    const CliRun refused = RunCli(args);
    EXPECT_EQ(refused.exitCode, 3) << Describe(refused);
    EXPECT_TRUE(refused.err.contains("bad.csv: row 3, column settings.network1.power, value \"9\": "
                                     "allowed: 2 (1.5 W) or 3 (5 W)"))
        << Describe(refused);
    EXPECT_TRUE(refused.err.contains("nothing was sent")) << Describe(refused);
    EXPECT_TRUE(Backups().isEmpty()) << "a device was touched";
    EXPECT_FALSE(QFile::exists(Path("out.csv")));

    WriteSheet("good.csv", QStringLiteral("device.serial,network1.accountId,network1.power\n"
                                          "1001,%1,2\n"
                                          "\"1002\",%2,\n")
                               .arg(ids[0], ids[1]));
    args[4] = Path("good.csv");
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 1) << Describe(run);
    EXPECT_TRUE(run.out.contains(ports_[0] + ": serial number 1001: provisioned and verified."))
        << Describe(run);
    EXPECT_TRUE(run.out.contains(ports_[1] + ": serial number 1002: provisioned and verified."))
        << Describe(run);
    EXPECT_TRUE(run.err.contains(ports_[2] + ": serial number 1003: refused: " + Path("good.csv") +
                                 " has no row for serial number 1003; nothing was written."))
        << Describe(run);
    EXPECT_TRUE(run.err.contains("1 of 3 device(s) failed: " + ports_[2])) << Describe(run);
    EXPECT_FALSE(run.out.contains(kAdminCode)) << "an access code was printed";

    EXPECT_EQ(DeviceAccountId(0), start + 11);
    EXPECT_EQ(DeviceAccountId(1), start + 22);
    EXPECT_EQ(DeviceAccountId(2), start);
    const QStringList backups = Backups();
    EXPECT_EQ(backups.filter(QRegularExpression("^1001_")).size(), 1)
        << backups.join(' ').toStdString();
    EXPECT_EQ(backups.filter(QRegularExpression("^1002_")).size(), 1)
        << backups.join(' ').toStdString();
    EXPECT_TRUE(backups.filter(QRegularExpression("^1003_")).isEmpty());

    const QStringList log = LogLines("out.csv");
    ASSERT_EQ(log.size(), 3) << log.join('\n').toStdString();
    const struct {
        int port;
        const char* fields;
    } expected[] = {{0, ",1001,R52C,provisioned,yes,"},
                    {1, ",1002,R52C,provisioned,yes,"},
                    {2, ",1003,R52C,refused,,0,,"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.fields);
        const QStringList line = log.filter(ports_[e.port] + QLatin1String(e.fields));
        EXPECT_EQ(line.size(), 1) << log.join('\n').toStdString();
    }
}

// The journal of writes holds one provisioning record per device written.
TEST_F(ProvisionTest, ProvisionedDevices_AreInTheJournal) {
    StartSims(3);
    const int32_t start = base_.AccountId(Net::Net1);
    WriteSheet("sites.csv",
               QStringLiteral("device.serial,network1.accountId\n1001,%1\n1002,%2\n1003,%3\n")
                   .arg(start + 1)
                   .arg(start + 2)
                   .arg(start + 3));
    QStringList args = Provision("sites.csv", {"--log", Path("out.csv")});
    for (const QString& port : ports_)
        args << "--port" << port;
    const CliRun run = RunCli(args);
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    const CliRun journal = RunCli({"journal"});
    ASSERT_EQ(journal.exitCode, 0) << Describe(journal);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(journal.out.contains(
            QStringLiteral("serial %1  R52C  provisioning %2  ").arg(1001 + i).arg(ports_[i])))
            << Describe(journal);
        EXPECT_EQ(DeviceAccountId(i), start + 1 + i);
    }
    EXPECT_EQ(journal.out.count("provisioning "), 3) << Describe(journal);
}

// A device that holds something else after the write (the simulator changes a
// byte) fails with the verify error; the log and the journal say so.
TEST_F(ProvisionTest, DeviceThatChangesAByteAfterTheWrite_FailsTheVerify) {
    StartSims(1, {"--change-after-write", "100"});
    const int32_t start = base_.AccountId(Net::Net1);
    WriteSheet("sites.csv",
               QStringLiteral("device.serial,network1.accountId\n1001,%1\n").arg(start + 1));
    const CliRun run =
        RunCli(Provision("sites.csv", {"--port", ports_[0], "--log", Path("out.csv")}));
    EXPECT_EQ(run.exitCode, 5) << Describe(run);
    EXPECT_TRUE(run.err.contains(ports_[0] + ": serial number 1001: verify failed: "))
        << Describe(run);
    EXPECT_TRUE(run.err.contains("[ErrorVerifyFailed]")) << Describe(run);
    const QStringList log = LogLines("out.csv");
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(ports_[0] + ",1001,R52C,verify failed,no,"))
        << log[0].toStdString();
    const CliRun journal = RunCli({"journal", "--serial", "1001"});
    EXPECT_TRUE(journal.out.contains("provisioning " + ports_[0])) << Describe(journal);
    EXPECT_TRUE(journal.out.contains("read back differs")) << Describe(journal);
}

// A device that stops answering once it took the first settings frame holds
// half of the new settings: its own status and outcome, and the backup that
// undoes it. The short time-out still leaves a loaded machine ample time for
// the answers that come.
TEST_F(ProvisionTest, SecondFrameUnanswered_IsPartlyWrittenWithTheWayBack) {
    StartSims(1);
    const CliRun info = RunCli({"info", "--port", ports_[0], "--json"});
    ASSERT_EQ(info.exitCode, 0) << Describe(info);
    // The simulator falls silent once it took the first settings frame.
    const int throughFirstFrame = test::RequestsBeforeWrite(info.out) + 1;
    test::SimProcess sim;
    ASSERT_TRUE(sim.Start({"--serial", "1001", "--admin-code", "1234", "--user-code", "5678",
                           "--silent-after", QString::number(throughFirstFrame)}))
        << sim.Error().toStdString();
    // A port named with a quote and a space: the way back must still be one
    // command line the shell reads as meant.
    const QString port = Path("it's port");
    ASSERT_TRUE(QFile::link(sim.PortPath(), port));
    WriteSheet("sites.csv", QStringLiteral("device.serial,network1.accountId\n1001,%1\n")
                                .arg(base_.AccountId(Net::Net1) + 1));
    const CliRun run = RunCli(
        Provision("sites.csv", {"--port", port, "--timeout-ms", "2000", "--log", Path("out.csv")}));
    EXPECT_EQ(run.exitCode, 4) << Describe(run);
    EXPECT_TRUE(run.err.contains(port + ": serial number 1001: partly written: ")) << Describe(run);
    EXPECT_TRUE(run.err.contains("[ErrorPartlyWritten]")) << Describe(run);
    EXPECT_TRUE(run.err.contains("[ErrorNoResponse]")) << Describe(run);
    const QStringList backups = Backups();
    ASSERT_EQ(backups.size(), 1) << Describe(run);
    const QString backup = Path("data/R52config/backups/") + backups[0];
    const QString quotedPort = "'" + QString(port).replace("'", "'\\''") + "'";
    EXPECT_TRUE(run.err.contains("r52cli write " + backup + " --port " + quotedPort))
        << Describe(run);
    const QStringList log = LogLines("out.csv");
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(port + ",1001,R52C,partly written,,")) << log[0].toStdString();
}

TEST_F(ProvisionTest, DryRun_NamesTheChangesAndSendsNothing) {
    StartSims(2);
    const int32_t start = base_.AccountId(Net::Net1);
    WriteSheet("sites.csv", QStringLiteral("device.serial,network1.accountId\n1001,%1\n1002,%2\n")
                                .arg(start + 5)
                                .arg(start));
    const CliRun run =
        RunCli(Provision("sites.csv", {"--dry-run", "--port", ports_[0], "--port", ports_[1]}));
    EXPECT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_TRUE(run.out.contains(
        QStringLiteral("%1:   settings.network1.accountId: %2 (").arg(ports_[0]).arg(start)))
        << Describe(run);
    EXPECT_TRUE(run.out.contains(QStringLiteral(" -> %1 (").arg(start + 5))) << Describe(run);
    // Every write stamps the date as well.
    EXPECT_TRUE(run.out.contains(ports_[0] + ": Dry run (row 2): a write would change 2 field(s):"))
        << Describe(run);
    EXPECT_TRUE(run.out.contains(ports_[1] + ": Dry run (row 3): a write would change 1 field(s):"))
        << Describe(run);
    EXPECT_FALSE(run.out.contains(ports_[1] + ":   settings.network1.accountId")) << Describe(run);
    EXPECT_TRUE(Backups().isEmpty()) << "a dry run kept a backup";
    EXPECT_EQ(DeviceAccountId(0), start);
}

// Devices plugged in one after another (their ports fed on standard input):
// each is provisioned as it comes, one plugged in again is done already, and
// the end of the arrivals ends the run.
TEST_F(ProvisionTest, Watch_ProvisionsDevicesAsTheyComeAndEachSerialOnce) {
    StartSims(2);
    const int32_t start = base_.AccountId(Net::Net1);
    WriteSheet("sites.csv", QStringLiteral("device.serial,network1.accountId\n1001,%1\n1002,%2\n")
                                .arg(start + 1)
                                .arg(start + 2));
    RunningCli cli(
        Provision("sites.csv", {"--watch", "--ports-from-stdin", "--log", Path("out.csv")}));
    ASSERT_TRUE(cli.WaitFor("Waiting for devices")) << cli.Out().toStdString();
    cli.Feed(ports_[0]);
    ASSERT_TRUE(cli.WaitFor("serial number 1001: provisioned and verified."))
        << cli.Out().toStdString();
    cli.Feed(ports_[1]);
    ASSERT_TRUE(cli.WaitFor("serial number 1002: provisioned and verified."))
        << cli.Out().toStdString();
    cli.Feed(ports_[0]); // plugged in again
    ASSERT_TRUE(cli.WaitFor("serial number 1001: already done")) << cli.Out().toStdString();
    const CliRun run = cli.Finish();
    EXPECT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_EQ(run.out.count("Backup of the device's settings before the write"), 2)
        << Describe(run);
    EXPECT_TRUE(run.out.contains("All 3 device(s) done.")) << Describe(run);
    EXPECT_EQ(DeviceAccountId(0), start + 1);
    EXPECT_EQ(DeviceAccountId(1), start + 2);
    const QStringList log = LogLines("out.csv");
    ASSERT_EQ(log.size(), 3) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].contains(ports_[0] + ",1001,R52C,provisioned,yes,")) << log[0].toStdString();
    EXPECT_TRUE(log[1].contains(ports_[1] + ",1002,R52C,provisioned,yes,")) << log[1].toStdString();
    EXPECT_TRUE(log[2].contains(ports_[0] + ",1001,R52C,already done,")) << log[2].toStdString();
}

// Ctrl+C while a device is at work (the simulator answers at the line's true
// pace, so it is still being read) lets that device finish, written and
// verified, before the run ends.
TEST_F(ProvisionTest, CtrlCDuringWatch_FinishesTheDeviceInProgress) {
    StartSims(1, {"--paced"});
    const int32_t start = base_.AccountId(Net::Net1);
    WriteSheet("sites.csv",
               QStringLiteral("device.serial,network1.accountId\n1001,%1\n").arg(start + 3));
    RunningCli cli(Provision("sites.csv", {"--watch", "--ports-from-stdin"}));
    ASSERT_TRUE(cli.WaitFor("Waiting for devices")) << cli.Out().toStdString();
    cli.Feed(ports_[0]);
    ASSERT_TRUE(cli.WaitFor(ports_[0] + ": device found.")) << cli.Out().toStdString();
    cli.Signal(SIGINT);
    ASSERT_TRUE(cli.WaitFor("Stopped by signal")) << cli.Out().toStdString();
    const CliRun run = cli.Finish();
    EXPECT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_TRUE(run.err.contains("stopping once the devices in progress are done"))
        << Describe(run);
    EXPECT_TRUE(run.out.contains("Stopped by signal 2. Finishing 1 device(s) in progress."))
        << Describe(run);
    EXPECT_TRUE(run.out.contains("serial number 1001: provisioned and verified.")) << Describe(run);
    EXPECT_EQ(DeviceAccountId(0), start + 3);
}

TEST_F(ProvisionTest, UsageAndFileErrors_SayWhatIsWrong) {
    StartSims(1);
    WriteSheet("dup.csv", "device.serial,network1.power\n1001,2\n1001,3\n");
    WriteSheet("sites.csv", "device.serial,network1.power\n1001,2\n");
    ASSERT_TRUE(QFile::link(Path("base.cfg"), Path("link.cfg")));
    const QByteArray sheet = test::ReadAll(Path("sites.csv"));
    const QByteArray templ = test::ReadAll(Path("base.cfg"));
    const struct {
        const char* scenario;
        QStringList args;
        int exit;
        const char* says;
    } cases[] = {
        {"no sheet",
         {"provision", "--template", Path("base.cfg"), "--port", ports_[0]},
         2,
         "Give --template <file> and --sheet <file>"},
        {"stdin ports without watch", Provision("dup.csv", {"--ports-from-stdin"}), 2,
         "only with --watch"},
        {"missing sheet", Provision("none.csv", {"--port", ports_[0]}), 3, "none.csv"},
        {"serial twice", Provision("dup.csv", {"--port", ports_[0]}), 3,
         "row 3, column device.serial, value \"1001\": the serial number is on row 2 already"},
        {"log is the sheet",
         Provision("sites.csv", {"--port", ports_[0], "--log", Path("sites.csv")}), 3,
         "give the results log a file of its own. Nothing was sent."},
        {"log is the template through a link",
         Provision("sites.csv", {"--port", ports_[0], "--log", Path("link.cfg")}), 3,
         "give the results log a file of its own. Nothing was sent."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, c.exit) << Describe(run);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << Describe(run);
    }
    EXPECT_TRUE(Backups().isEmpty());
    EXPECT_EQ(test::ReadAll(Path("sites.csv")), sheet) << "results landed in the sheet";
    EXPECT_EQ(test::ReadAll(Path("base.cfg")), templ) << "results landed in the template";
}

// The line lost in the middle of a device's reply (the simulator ends after
// half of it): to the first settings frame, to the second, to the read back.
// No run is a success; the result line, the status, the log line and the
// journal say what happened and name the backup with the way back.
TEST_F(ProvisionTest, LineLostMidWriteOrMidVerify_NamesTheOutcomeAndTheBackup) {
    StartSims(1);
    const int32_t start = base_.AccountId(Net::Net1);
    WriteSheet("sites.csv",
               QStringLiteral("device.serial,network1.accountId\n2009,%1\n2010,%1\n2011,%1\n")
                   .arg(start + 7));
    // Requests 1 to 8 read the device; 9 and 10 are the settings frames.
    const struct {
        int request;
        int exit;
        const char* outcome; // in the result line and the log
        const char* says;
        const char* journal;
    } cases[] = {
        {9, 1, "failed", "the device may hold part of the new settings", "  failed"},
        {10, 4, "partly written", "The second frame failed", "  partly written"},
        {11, 5, "verify failed", "The settings could not be read back",
         "  verify failed (not read back)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const QString serial = QString::number(2000 + c.request);
        test::SimProcess sim;
        ASSERT_TRUE(sim.Start({"--serial", serial, "--admin-code", "1234", "--exit-after",
                               QString::number(c.request)}))
            << sim.Error().toStdString();
        const CliRun run =
            RunCli(Provision("sites.csv", {"--port", sim.PortPath(), "--log", Path("out.csv")}));
        EXPECT_EQ(run.exitCode, c.exit) << Describe(run);
        EXPECT_FALSE(run.out.contains("provisioned")) << Describe(run);
        const QString head = QStringLiteral("serial number %1: %2: ").arg(serial, c.outcome);
        EXPECT_TRUE(run.err.contains(head)) << Describe(run);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << Describe(run);
        const QStringList backups = Backups().filter(QRegularExpression("^" + serial + "_"));
        ASSERT_EQ(backups.size(), 1);
        const QString hint = QStringLiteral("To put them back: r52cli write %1 --port")
                                 .arg(Path("data/R52config/backups/" + backups[0]));
        EXPECT_TRUE(run.err.contains(hint)) << Describe(run);
        const QStringList log = LogLines("out.csv").filter("," + serial + ",");
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].contains(QStringLiteral(",%1,R52C,%2,").arg(serial, c.outcome)))
            << log[0].toStdString();
        EXPECT_TRUE(log[0].contains(hint)) << log[0].toStdString();
        const CliRun journal = RunCli({"journal", "--serial", serial});
        EXPECT_TRUE(journal.out.contains(sim.PortPath() + QLatin1String(c.journal)))
            << Describe(journal);
        EXPECT_TRUE(
            journal.out.contains("  backup: " + Path("data/R52config/backups/") + backups[0]))
            << Describe(journal);
    }
}

// Ctrl+C once the frames are out, while the settings are read back (not
// watching): the device finishes, read back, journal record and log line,
// and the run says it was stopped.
TEST_F(ProvisionTest, CtrlCDuringTheReadBack_FinishesTheDeviceAndItsRecords) {
    StartSims(1, {"--paced"});
    const int32_t start = base_.AccountId(Net::Net1);
    WriteSheet("sites.csv",
               QStringLiteral("device.serial,network1.accountId\n1001,%1\n").arg(start + 4));
    RunningCli cli(Provision("sites.csv", {"--port", ports_[0], "--log", Path("out.csv")}));
    ASSERT_TRUE(cli.WaitFor(ports_[0] + ": Written (row 2)")) << cli.Out().toStdString();
    cli.Signal(SIGINT);
    const CliRun run = cli.Finish();
    EXPECT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_TRUE(run.out.contains("serial number 1001: provisioned and verified.")) << Describe(run);
    EXPECT_TRUE(run.err.contains("Stopped by signal 2 once the devices in progress were done."))
        << Describe(run);
    const QStringList log = LogLines("out.csv");
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(ports_[0] + ",1001,R52C,provisioned,yes,")) << log[0].toStdString();
    const CliRun journal = RunCli({"journal", "--serial", "1001"});
    EXPECT_TRUE(journal.out.contains("provisioning " + ports_[0] + "  written, verify passed"))
        << Describe(journal);
    EXPECT_EQ(DeviceAccountId(0), start + 4);
}

} // namespace
} // namespace r52
