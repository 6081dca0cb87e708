// r52cli as users run it: the real program against the real simulator.
#include "cli_run.h"
#include "code_table_files.h"
#include "config_sample.h"
#include "file_helpers.h"
#include "link/port_discovery.h"
#include "protocol/crc16.h"
#include "settings/code_table_block.h"
#include "settings/config_file.h"
#include "settings/settings_image.h"
#include "sim_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace r52 {
namespace {

namespace sl = settings_layout;

using test::CliRun;
using test::Describe;
using test::kRunTimeoutMs;
using test::ReadAll;
using test::RunCli;
using test::WriteAll;

// The path r52cli names after "before the write: ".
QString BackupPathOf(const CliRun& run) {
    // The pattern takes the first run of non-space characters ending in ".cfg" after that phrase.
    // With no such phrase in standard output, captured(1) is an empty string, and callers test for
    // that with isEmpty() or QFile::exists(). Being static, the expression is compiled once and
    // shared by every call.
    static const QRegularExpression line(QStringLiteral("before the write: (\\S+\\.cfg)"));
    return line.match(run.out).captured(1);
}

// Reads the whole file and parses it with a default-constructed second argument. A parse failure
// does not throw: it shows in the result's errorKey, which several tests check with
// errorKey.isEmpty() before they use the frames.
OpenConfigResult Open(const QString& path) {
    const QByteArray bytes = ReadAll(path);
    return ParseConfigFile(AsBytes(bytes), {});
}

// Builds the four parts of a configuration file. The information frame and profile text come from
// a file that was read; the settings record comes from a possibly edited image; the access code is
// stored with the file. This lets a test save an edited copy of a device's file, opened by a code
// it chooses.
ConfigFileParts PartsOf(const OpenConfigResult& file, const TSettingsImage& settings,
                        const QByteArray& code) {
    return {file.infoFrame, file.profileText, settings.Record(), code};
}

// Each test gets its own folder through FolderTest::Path(). BackupFolder() is the place under that
// folder where these tests expect r52cli's backups: backup paths printed by a write are checked to
// start with it, and backups are counted in it.
class CliTest : public test::FolderTest {
protected:
    [[nodiscard]] QString BackupFolder() const { return Path("data/R52config/backups"); }

    // Starts a simulator whose codes are 1234 (admin) and 5678 (user).
    [[nodiscard]] QString StartSim(test::SimProcess& sim, QStringList options = {}) {
        // The codes are appended after the caller's options, so every simulator started here opens
        // with 1234 and 5678. Tests that need other codes call sim.Start() themselves.
        options << "--admin-code"
                << "1234"
                << "--user-code"
                << "5678";
        // EXPECT rather than ASSERT, because a function returning a QString cannot use ASSERT.
        // After a failed start the port path is still returned, and the CLI runs that follow fail
        // with their own messages.
        EXPECT_TRUE(sim.Start(options)) << sim.Error().toStdString();
        return sim.PortPath();
    }

    // Reads the device into `name`; the test fails when that does not work.
    OpenConfigResult ReadDevice(const QString& port, const QString& name,
                                const QByteArray& code = "5678") {
        // RunCli's second argument is the access code handed to r52cli; its third, where given, is
        // what is typed on standard input. The default "5678" is the simulator's user code, so
        // reads run with user rights unless a caller passes "1234".
        const CliRun run = RunCli({"read", "--port", port, "--out", Path(name)}, code);
        // The file is opened even when the read failed, so the caller gets a result whose errorKey
        // reports the failure instead of a crash.
        EXPECT_EQ(run.exitCode, 0) << Describe(run);
        return Open(Path(name));
    }

    // Reads a simulator into `name` and returns how many requests a write of
    // that file makes before its first write frame.
    int RequestsBeforeWrite(const QString& name) {
        // A separate, throwaway simulator supplies the count, so it comes from a device in its
        // start state. Callers then start fresh simulators that cut a write of this same file
        // after a chosen number of requests.
        test::SimProcess probe;
        const QString port = StartSim(probe);
        ReadDevice(port, name);
        // The count is derived from the JSON that `info --json` prints, by the helper of the same
        // name in the test namespace.
        const CliRun info = RunCli({"info", "--port", port, "--json"});
        EXPECT_EQ(info.exitCode, 0) << Describe(info);
        return test::RequestsBeforeWrite(info.out);
    }
};

TEST_F(CliTest, Read_WritesAFileThatShowDecodesToTheDevicesValues) {
    test::SimProcess sim;
    // The serial 3000000001 is larger than a 32-bit signed int can hold. The JSON checks below
    // therefore show whether the serial survives the file and `show` without being truncated.
    const QString port =
        StartSim(sim, {"--serial", "3000000001", "--model", "R52C", "--firmware", "V150601"});
    ReadDevice(port, "a.cfg");
    const CliRun show = RunCli({"show", Path("a.cfg"), "--json", "--codes"});
    ASSERT_EQ(show.exitCode, 0) << Describe(show);
    const QJsonObject json = QJsonDocument::fromJson(show.out.toUtf8()).object();
    // QJsonValue stores every number as a double. isDouble() checks that the serial is a number
    // rather than text; toInteger() then has to give back all ten digits.
    EXPECT_TRUE(json["device"]["serial"].isDouble());
    EXPECT_EQ(json["device"]["serial"].toInteger(), 3000000001LL);
    EXPECT_EQ(json["device"]["model"].toString(), "R52C");
    EXPECT_EQ(json["device"]["firmware"].toString(), "V150601");
    EXPECT_FALSE(json["device"]["bootloader"].toString().isEmpty());
    EXPECT_FALSE(json["profileText"].toString().isEmpty());
    // accessCode is the code the read ran with, the user code. Both device codes appear under
    // settings only because --codes was asked for.
    EXPECT_EQ(json["accessCode"].toString(), "5678");
    EXPECT_EQ(json["settings"]["adminCode"].toString(), "1234");
    EXPECT_EQ(json["settings"]["userCode"].toString(), "5678");
    // The raw field is text whose length is fixed; a shorter or longer string means a truncated or
    // padded settings record was written into the file.
    EXPECT_EQ(json["settings"]["raw"].toString().size(), 1020);
    const QJsonObject net1 = json["settings"]["network1"].toObject();
    EXPECT_FALSE(net1["protocolName"].toString().isEmpty());
    // The event text is only checked against the pattern when the network's codeKind is 2. The
    // pattern is a letter from E, R, P or ?, three hex digits, a space, two digits, a space and
    // three digits. Other code kinds have other text forms, and the simulator's protocol decides
    // which one applies.
    if (net1["codeKind"].toInteger() == 2) {
        const QRegularExpression contactId(QStringLiteral("^[ERP?][0-9A-F]{3} \\d\\d \\d{3}$"));
        EXPECT_TRUE(contactId.match(net1["codes"]["test"]["event"].toString()).hasMatch());
    }
}

TEST_F(CliTest, WriteWithUserCode_KeepsDeviceCodesAndClosedGroups) {
    test::SimProcess sim;
    const QString port = StartSim(sim);
    const OpenConfigResult a = ReadDevice(port, "a.cfg");
    // An untouched copy of the settings the device held before the write. The expected result and
    // the unguarded fields are computed from it.
    const TSettingsImage device(a.settingsFrame);
    // The file grants itself everything and changes one field of each group.
    TSettingsImage b(a.settingsFrame);
    (void)b.SetAdminCode("0000"); // the user code stays: it opens the file
    // All rights bits are set in the file. A user-code write must ignore these, which the
    // UserRights check at the end confirms.
    b.SetUserRights(0xFF);
    b.SetExtraRights(0xFF);
    b.SetAccountId(ReportingNetwork::Net1, device.AccountId(ReportingNetwork::Net1) + 1);
    b.SetProtocol(ReportingNetwork::Net2,
                  static_cast<uint8_t>(device.Protocol(ReportingNetwork::Net2) + 1));
    // Chooses 3 when the current power is 2 and 2 otherwise, so the file's value always differs
    // from the device's whatever the simulator started with.
    b.SetRadioPower(ReportingNetwork::Net1, device.RadioPower(ReportingNetwork::Net1) == 2 ? 3 : 2);
    b.SetTestDelayHours(ReportingNetwork::Net2, device.TestDelayHours(ReportingNetwork::Net2) + 1);
    // The uint8_t cast wraps 255 to 0, so the byte at offset 100 differs from the device's even at
    // the top of its range.
    b.SetU8(100, static_cast<uint8_t>(device.U8(100) + 1));
    // SaveConfigFile returns an empty string on success and an error text otherwise; the test
    // stops here if the edited file could not be saved.
    ASSERT_TRUE(SaveConfigFile(Path("b.cfg"), PartsOf(a, b, "5678")).isEmpty());

    const CliRun write = RunCli({"write", "--port", port, Path("b.cfg")}, "5678");
    ASSERT_EQ(write.exitCode, 0) << Describe(write);
    EXPECT_TRUE(write.out.contains("Writing succeeded.")) << Describe(write);

    // What the device holds now: the merge the rights of its user code allow.
    TDeviceFrame expected = a.settingsFrame;
    TSettingsImage incoming(b.Record());
    const TSettingsImage after(ReadDevice(port, "c.cfg").settingsFrame);
    // The write stamps the device with its own date. Copying the read-back date into the incoming
    // image keeps the byte-by-byte comparison below from failing on the date stamp alone.
    incoming.SetDateStamp(after.DateStamp());
    ASSERT_TRUE(MergeSettings(expected, incoming.Record(), /*full=*/false));
    const auto got = after.Data();
    const TSettingsImage wanted(expected);
    const auto want = wanted.Data();
    // Every byte from ChecksumFirst up to DataSize is compared one by one, so a failure names the
    // offset that differs.
    for (std::size_t i = sl::ChecksumFirst; i < sl::DataSize; ++i)
        EXPECT_EQ(got[i], want[i]) << "settings offset " << i;
    EXPECT_EQ(after.AdminCode(), "1234");
    EXPECT_EQ(after.UserCode(), "5678");
    EXPECT_EQ(after.UserRights(), device.UserRights());
    // Offset 100 belongs to no guarded group, so even a user-code write takes it from the file;
    // the +1 above makes the change visible.
    EXPECT_EQ(after.U8(100), b.U8(100)); // unguarded bytes come from the file
}

TEST_F(CliTest, WriteWithAdminCode_ReplacesTheWholeImage) {
    test::SimProcess sim;
    const QString port = StartSim(sim);
    // Read with the administrator code, so the file's stored access code is 1234 and the write
    // below runs with full rights.
    const OpenConfigResult a = ReadDevice(port, "a.cfg", "1234");
    TSettingsImage b(a.settingsFrame);
    (void)b.SetUserCode("2468");
    b.SetUserRights(0);
    b.SetProtocol(ReportingNetwork::Net1, 1);
    ASSERT_TRUE(SaveConfigFile(Path("b.cfg"), PartsOf(a, b, "1234")).isEmpty());
    const CliRun write = RunCli({"write", "--port", port, Path("b.cfg")}, "1234");
    ASSERT_EQ(write.exitCode, 0) << Describe(write);
    const TSettingsImage after(ReadDevice(port, "c.cfg", "1234").settingsFrame);
    // All three changes arrive, including the rights field and the user code, which a user-code
    // write keeps from the device; the admin code replaces the whole image.
    EXPECT_EQ(after.UserCode(), "2468");
    EXPECT_EQ(after.UserRights(), 0);
    EXPECT_EQ(after.Protocol(ReportingNetwork::Net1), 1);
}

TEST_F(CliTest, DeviceOfAnotherType_IsRefusedAndNothingIsWritten) {
    test::SimProcess source;
    // The file comes from a device whose model is R52C; the target started below reports R52. The
    // check of model against file is what refuses the write.
    const OpenConfigResult a = ReadDevice(StartSim(source, {"--model", "R52C"}), "a.cfg");
    TSettingsImage b(a.settingsFrame);
    b.SetAccountId(ReportingNetwork::Net1, b.AccountId(ReportingNetwork::Net1) + 1);
    b.SetU8(100, static_cast<uint8_t>(b.U8(100) + 1));
    ASSERT_TRUE(SaveConfigFile(Path("b.cfg"), PartsOf(a, b, "5678")).isEmpty());

    test::SimProcess other;
    const QString port = StartSim(other, {"--model", "R52"});
    // The target is read before the attempt, so that "unchanged" can be checked against what it
    // actually held.
    const OpenConfigResult before = ReadDevice(port, "before.cfg");
    const CliRun write = RunCli({"write", "--port", port, Path("b.cfg")}, "5678");
    // Exit 1 with the deviceTypeDiffer key, and no success line: the refusal happens after the
    // device is contacted, not as a usage or file error.
    EXPECT_EQ(write.exitCode, 1) << Describe(write);
    EXPECT_TRUE(write.err.contains("[deviceTypeDiffer]")) << Describe(write);
    EXPECT_FALSE(write.out.contains("Writing succeeded."));
    const OpenConfigResult after = ReadDevice(port, "after.cfg");
    const TSettingsImage wasImage(before.settingsFrame);
    const TSettingsImage nowImage(after.settingsFrame);
    const auto was = wasImage.Data();
    const auto now = nowImage.Data();
    // The date stamp is the save's; everything the device holds is unchanged.
    EXPECT_TRUE(std::equal(was.begin() + 2, was.begin() + sl::DateStamp, now.begin() + 2));
}

TEST_F(CliTest, WrongCodes_FailWithTheirKeys) {
    test::SimProcess sim;
    const QString port = StartSim(sim);
    ReadDevice(port, "a.cfg");
    // Each case pairs a command and a wrong code with the error key expected on standard error.
    // SCOPED_TRACE names the scenario when an expectation fails.
    const struct {
        const char* scenario;
        QStringList args;
        QByteArray code;
        const char* key;
    } cases[] = {
        {"write, code of neither file nor device",
         {"write", "--port", port, Path("a.cfg")},
         "9999",
         "[badAccessCode]"},
        {"read, code the device refuses",
         {"read", "--port", port, "--out", Path("x.cfg")},
         "9999",
         "[ErrorWrongPassword]"},
    };
    // Write and read answer the same wrong code with different keys. For write, 9999 is checked
    // against the file's code and the device's codes (1234, 5678) and opens neither, giving
    // badAccessCode. For read, the device itself refuses it, giving ErrorWrongPassword.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const CliRun run = RunCli(c.args, c.code);
        EXPECT_EQ(run.exitCode, 1) << Describe(run);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.key))) << Describe(run);
    }
    // A refused read must leave no output file behind, not even an empty or partial one.
    EXPECT_FALSE(QFile::exists(Path("x.cfg")));
}

// The simulator answers a fixed number of requests and then stays silent or
// goes away, so the write ends at its first or its second
// frame. One that ends at the second leaves the device with half of the new
// settings: its own status, and the backup that undoes it. One that ends at
// the first may have left it so as well: it names the backup too. The short time-out
// still leaves a loaded machine ample time for the answers that come.
TEST_F(CliTest, WriteThatEndsWithoutAcknowledgement_FailsWithItsKey) {
    // The count is taken once and reused: each case adds 0, 1 or 2 to it to choose the request at
    // which its simulator stops answering or exits.
    const int beforeWrite = RequestsBeforeWrite("a.cfg");
    const struct {
        const char* option;
        int count;
        int exitCode;
        const char* key; // empty: the write succeeds
    } cases[] = {
        {"--silent-after", beforeWrite, 1, "[ErrorNoResponse]"},
        {"--silent-after", beforeWrite + 1, 4, "[ErrorNoResponse]"},
        {"--exit-after", beforeWrite + 1, 1, "[ErrorPortLost]"},
        {"--exit-after", beforeWrite + 2, 4, "[ErrorPortLost]"},
        // Both frames taken, but the settings cannot be read back to check them.
        {"--silent-after", beforeWrite + 2, 5, "[ErrorVerifyFailed]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.option).arg(c.count).toStdString());
        test::SimProcess sim;
        const QString port = StartSim(sim, {c.option, QString::number(c.count)});
        const CliRun run =
            RunCli({"write", "--port", port, "--timeout-ms", "2000", Path("a.cfg")}, "5678");
        EXPECT_EQ(run.exitCode, c.exitCode) << Describe(run);
        // The success line is printed exactly when the exit code is 0; none of these endings
        // prints it.
        EXPECT_EQ(run.out.contains("Writing succeeded."), c.exitCode == 0) << Describe(run);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.key))) << Describe(run);
        // Only exit 4, a write that ended at its second frame, reports ErrorPartlyWritten. Exits 1
        // and 5 must not carry that key.
        const bool partly = c.exitCode == 4;
        EXPECT_EQ(run.err.contains("[ErrorPartlyWritten]"), partly) << Describe(run);
        // Every case, however it ends, must have printed the backup's path. The path is announced
        // before the first frame goes out.
        const QString backup = BackupPathOf(run);
        ASSERT_FALSE(backup.isEmpty()) << Describe(run);
        // A first frame left unanswered may have been taken all the same.
        EXPECT_TRUE(run.err.contains("r52cli write " + backup + " --port " + port))
            << Describe(run);
        // The warning that the device may hold part of the settings belongs only to exit 1, where
        // the first frame's fate is unknown. Exit 4 reports ErrorPartlyWritten instead, and exit 5
        // reports a failed verify.
        EXPECT_EQ(run.err.contains("the device may hold part of the new settings"), c.exitCode == 1)
            << Describe(run);
    }
}

TEST_F(CliTest, OldFirmware_IsNotReadIntoAFile) {
    test::SimProcess sim;
    // The same model as the other simulators, but with the firmware string "V150511" instead of
    // the "V150601" used above. This one the read refuses with firmwareTooOld.
    const QString port = StartSim(sim, {"--firmware", "V150511"});
    const CliRun run = RunCli({"read", "--port", port, "--out", Path("a.cfg")}, "5678");
    EXPECT_EQ(run.exitCode, 1) << Describe(run);
    EXPECT_TRUE(run.err.contains("[firmwareTooOld]")) << Describe(run);
    // Nothing is written when the firmware is refused, so no file with settings from an
    // unsupported device is left.
    EXPECT_FALSE(QFile::exists(Path("a.cfg")));
}

TEST_F(CliTest, PortThatCannotBeOpened_SaysWhy) {
    // The port path names nothing in the test folder. The error carries both the key and the plain
    // reason "does not exist", not only the key.
    const CliRun run = RunCli({"info", "--port", Path("no-such-port")});
    EXPECT_EQ(run.exitCode, 1) << Describe(run);
    EXPECT_TRUE(run.err.contains("[ErrorOpenComport]")) << Describe(run);
    EXPECT_TRUE(run.err.contains("does not exist")) << Describe(run);
}

TEST_F(CliTest, Diff_NamesExactlyTheChangedFields) {
    // The in-memory parse of the sample parts gives the frames to edit, while the same parts saved
    // to a.cfg give the unchanged side of the diff.
    const OpenConfigResult a = test::OpenParts(test::SampleParts());
    ASSERT_TRUE(SaveConfigFile(Path("a.cfg"), test::SampleParts()).isEmpty());
    TSettingsImage b(a.settingsFrame);
    // 0x1A2C is 6700 in decimal. The sample's account ID prints as 6699 below, so --names output
    // shows "6699 -> 6700".
    b.SetAccountId(ReportingNetwork::Net1, 0x1A2C);
    b.SetEventCode(ReportingNetwork::Net2, NetworkEvent::Test,
                   EventCodeFromText("0602", CodeKind::HexDigits));
    ASSERT_TRUE(SaveConfigFile(Path("b.cfg"), PartsOf(a, b, "5678")).isEmpty());

    // Comparing a file with itself exits 0; any difference makes diff exit 1, like diff(1).
    const CliRun same = RunCli({"diff", Path("a.cfg"), Path("a.cfg")});
    EXPECT_EQ(same.exitCode, 0) << Describe(same);
    const CliRun diff = RunCli({"diff", "--names", Path("a.cfg"), Path("b.cfg")});
    EXPECT_EQ(diff.exitCode, 1) << Describe(diff);
    // With --names each change is one line, "dotted.name: old -> new", and exactly the two edited
    // fields appear. Any extra line, for example from an unguarded byte, fails the comparison.
    EXPECT_EQ(diff.out.trimmed().split('\n'),
              (QStringList{"settings.network1.accountId: 6699 -> 6700",
                           "settings.network2.codes.test.event: 12AB -> 0602"}))
        << Describe(diff);

    // Scripts get the same names and plain values as JSON.
    const CliRun json = RunCli({"diff", "--json", Path("a.cfg"), Path("b.cfg")});
    EXPECT_EQ(json.exitCode, 1) << Describe(json);
    // The JSON form is an array with one object per change, holding keys name, a and b. Account
    // IDs are JSON numbers and event codes are strings ("0602"), so scripts need no parsing of
    // text.
    const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 2) << Describe(json);
    EXPECT_EQ(rows[0].toObject(),
              (QJsonObject{{"name", "settings.network1.accountId"}, {"a", 6699}, {"b", 6700}}));
    EXPECT_EQ(rows[1].toObject().value("b"), QJsonValue("0602"));
}

// show names every setting in the user's words, and shows an access code only
// when asked for by name: the file's codes are neither printed nor in the JSON.
TEST_F(CliTest, Show_HidesAccessCodesUnlessAskedForByName) {
    // Cases run show with no options, with German labels, and with dotted names. The codes 1234
    // and 5678 must appear in none of them.
    ASSERT_TRUE(SaveConfigFile(Path("a.cfg"), test::SampleParts()).isEmpty()); // 1234, 5678
    const struct {
        QStringList args;
        std::vector<const char*> lines;
    } cases[] = {
        {{},
         {"Administrator code: set", "User code: set", "Access code saved with the file: set",
          "Network 1 Account ID: 1A2B", "Date of last change: 2026-12-01"}},
        {{"--lang", "de"},
         {"Administratorcode: gesetzt", "Netz 1 Account-ID: 1A2B",
          "Datum der letzten Änderung: 2026-12-01"}},
        {{"--names"}, {"settings.adminCode: set", "accessCode: set"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun show = RunCli(QStringList{"show", Path("a.cfg")} + c.args);
        ASSERT_EQ(show.exitCode, 0) << Describe(show);
        // Lines are compared whole, so "User code: set" must be a line of its own, not part of a
        // longer one.
        const QStringList lines = show.out.split(u'\n');
        for (const char* line : c.lines)
            EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << Describe(show);
        // Neither code may appear anywhere in the output, in any form the case produces.
        EXPECT_FALSE(show.out.contains("1234") || show.out.contains("5678")) << Describe(show);
    }
    const CliRun json = RunCli({"show", "--json", Path("a.cfg")});
    ASSERT_EQ(json.exitCode, 0) << Describe(json);
    EXPECT_FALSE(json.out.contains("1234") || json.out.contains("5678")) << Describe(json);
    const QJsonObject fields = QJsonDocument::fromJson(json.out.toUtf8()).object();
    // The JSON keeps the accessCode key but gives it a null value, so scripts can tell "hidden"
    // from "absent".
    EXPECT_TRUE(fields.contains("accessCode") && fields.value("accessCode").isNull());

    // Only --codes reveals them, and then under the same names that --names uses for the hidden
    // form.
    const CliRun codes = RunCli({"show", "--codes", "--names", Path("a.cfg")});
    const QStringList lines = codes.out.split(u'\n');
    EXPECT_TRUE(lines.contains("settings.adminCode: 1234") && lines.contains("accessCode: 5678"))
        << Describe(codes);
    const CliRun unknown = RunCli({"show", "--lang", "xx", Path("a.cfg")});
    // An unknown language is a usage error (exit 2), not a file error.
    EXPECT_EQ(unknown.exitCode, 2) << Describe(unknown);
}

TEST_F(CliTest, BadConfigurationFiles_AreRefusedWithExitThree) {
    const QByteArray good = BuildConfigFile(test::SampleParts());
    ConfigFileParts oldParts = test::SampleParts();
    // The same sample, but its information frame names the older firmware string "V120926". The
    // file is refused with fileFWversionTooLow rather than as damaged.
    oldParts.infoRecord = test::SampleInfoFrame("R52C", "V120926");
    // A settings frame encoded on its own. Two of them back to back make a file of well-formed
    // frames whose first one is not the information frame.
    const QByteArray settingsFrame =
        EncodeFrame(BuildSettingsFileFrame(test::SampleSettings().Record(), "5678"));
    // Each case holds the bytes written to bad.cfg and the error key every command must report.
    // Most damage ends in the general ErrorLoadSettings; only the two cases with well-formed
    // frames get their own keys.
    const struct {
        const char* scenario;
        QByteArray bytes;
        const char* key;
    } cases[] = {
        {"empty", {}, "[ErrorLoadSettings]"},
        {"text", "not a configuration file at all", "[ErrorLoadSettings]"},
        {"cut in the settings frame", good.left(good.size() - 100), "[ErrorLoadSettings]"},
        {"length field beyond the file", QByteArray("\x10\x02", 2) + QByteArray(40, 'x'),
         "[ErrorLoadSettings]"},
        {"a byte flipped", QByteArray(good).replace(30, 1, "\x7f"), "[ErrorLoadSettings]"},
        {"first frame not information", settingsFrame + settingsFrame, "[konfigFileNotSupported]"},
        {"firmware too old", BuildConfigFile(oldParts), "[fileFWversionTooLow]"},
        {"far too large", QByteArray(2 * 1024 * 1024, '\xff'), "[ErrorLoadSettings]"},
    };
    // bad.cfg is overwritten for each case, so one folder serves them all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        ASSERT_TRUE(WriteAll(Path("bad.cfg"), c.bytes));
        // show, diff and write all go through the same file loading. The write names a port that
        // does not exist, yet must exit 3 rather than 1 (the exit of an unopenable port), so the
        // file is checked before any port is opened.
        for (const QStringList& args :
             {QStringList{"show", Path("bad.cfg")},
              QStringList{"diff", Path("bad.cfg"), Path("bad.cfg")},
              QStringList{"write", "--port", Path("no-port"), Path("bad.cfg")}}) {
            const CliRun run = RunCli(args, "5678");
            EXPECT_EQ(run.exitCode, 3) << Describe(run);
            EXPECT_TRUE(run.err.contains(QLatin1String(c.key))) << Describe(run);
        }
    }
    // A file that does not exist is treated as unreadable, exit 3, like a damaged one.
    const CliRun missing = RunCli({"show", Path("missing.cfg")});
    EXPECT_EQ(missing.exitCode, 3) << Describe(missing);
}

TEST_F(CliTest, CodeTable_RoundTripsThroughDeviceAndFile) {
    test::SimProcess sim;
    const QString port = StartSim(sim);
    const std::vector<CodeTableEntry> entries = {
        {"E130", 0x82, 7}, {"R602z", 255, 0}, {"E123456789", 1, 2}};
    ASSERT_TRUE(WriteAll(Path("mine.uni"), BuildCodeTableFile(entries)));
    // Code tables are written with the administrator code 1234.
    const CliRun write = RunCli({"codes", "write", "--port", port, Path("mine.uni")}, "1234");
    ASSERT_EQ(write.exitCode, 0) << Describe(write);
    const CliRun read =
        RunCli({"codes", "read", "--port", port, "--out", Path("back.uni")}, "1234");
    ASSERT_EQ(read.exitCode, 0) << Describe(read);
    // The file read back from the device is parsed directly, so entries are compared as values
    // rather than as printed text.
    const auto back = ParseCodeTableFile(AsBytes(ReadAll(Path("back.uni"))));
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->entries.size(), 3u);
    EXPECT_EQ(back->entries[0], entries[0]);
    EXPECT_EQ(back->entries[1], entries[1]);
    EXPECT_EQ(back->entries[2].cid, "E12345678"); // nine characters at most
    const CliRun show = RunCli({"codes", "show", Path("back.uni")});
    ASSERT_EQ(show.exitCode, 0) << Describe(show);
    // show prints one tab-separated line per entry. The second entry's line carries its index,
    // CID, both numbers and a final column.
    EXPECT_TRUE(show.out.contains("2\tR602z\t255\t0\t+z")) << Describe(show);

    const QByteArray good = ReadAll(Path("back.uni"));
    // Three damaged forms: only the first three bytes, the file without its last five, and 5000
    // bytes of 'a'. Each must be refused with exit 3, not shown partly.
    for (const QByteArray& bad :
         {good.left(3), good.left(good.size() - 5), QByteArray(5000, 'a')}) {
        ASSERT_TRUE(WriteAll(Path("bad.uni"), bad));
        const CliRun run = RunCli({"codes", "show", Path("bad.uni")});
        EXPECT_EQ(run.exitCode, 3) << Describe(run);
    }
}

TEST_F(CliTest, CodesCheck_PrintsOneLinePerFindingAndExitsOneWhenItWarns) {
    struct Case {
        const char* scenario;
        std::vector<CodeTableEntry> entries;
        int exitCode;
        QStringList lines;
    };
    // Each case gives the entries, the exit code and the exact output lines. The clean and empty
    // tables exit 0 with a count line, and any finding makes check exit 1.
    const Case cases[] = {
        {"clean", {{"E130", 1, 2}, {"R130z", 3, 4}}, 0, {"Nothing to point out in 2 entries."}},
        {"empty", {}, 0, {"Nothing to point out in 0 entries."}},
        {"duplicate and odd CID",
         {{"E130", 1, 2}, {"E13", 3, 4}, {"E130", 5, 6}},
         1,
         {"Row 2: CID \"E13\" is not a Contact-ID code (E or R, three digits, optional z).",
          "Row 3: CID \"E130\" is also in row 1; the device uses only one of them."}},
        {"control bytes are escaped",
         {{"E1\x1b]0;x\x07", 1, 2}},
         1,
         {"Row 1: CID \"E1\\x1b]0;x\\x07\" is not a Contact-ID code (E or R, three digits, "
          "optional z)."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        ASSERT_TRUE(WriteAll(Path("t.uni"), BuildCodeTableFile(c.entries)));
        const CliRun run = RunCli({"codes", "check", Path("t.uni")});
        EXPECT_EQ(run.exitCode, c.exitCode) << Describe(run);
        // SkipEmptyParts drops the empty item after the final newline, so the list must match
        // exactly, in order.
        EXPECT_EQ(run.out.split(u'\n', Qt::SkipEmptyParts), c.lines) << Describe(run);
    }
    QByteArray damaged = BuildCodeTableFile(std::vector<CodeTableEntry>{{"E130", 1, 2}});
    // Flipping the lowest bit of byte 15 of a built one-entry table is enough. check refuses such
    // a file as unreadable (exit 3) instead of reporting findings (exit 1).
    damaged[15] = static_cast<char>(damaged[15] ^ 1);
    ASSERT_TRUE(WriteAll(Path("bad.uni"), damaged));
    EXPECT_EQ(RunCli({"codes", "check", Path("bad.uni")}).exitCode, 3);
    EXPECT_EQ(RunCli({"codes", "check", Path("missing.uni")}).exitCode, 3);
}

TEST_F(CliTest, DefaultsFile_RoundTripsThroughEncodeAndDecode) {
    const QByteArray text = "[eventCodes_CIDNET]\r\nevent[test]=E602 00 000\r\n";
    ASSERT_TRUE(WriteAll(Path("d.ini"), text));
    const CliRun encode = RunCli({"defaults", "encode", Path("d.ini"), "--out", Path("d.dfl")});
    ASSERT_EQ(encode.exitCode, 0) << Describe(encode);
    // Only the size is checked here: an encoded defaults file is a whole multiple of eight bytes.
    EXPECT_EQ(ReadAll(Path("d.dfl")).size() % 8, 0);
    const CliRun decode = RunCli({"defaults", "decode", Path("d.dfl")});
    ASSERT_EQ(decode.exitCode, 0) << Describe(decode);
    // Decoding prints the text that was encoded; trimmed() allows for differences in trailing line
    // ends only.
    EXPECT_EQ(decode.out.trimmed(), QString::fromLatin1(text).trimmed());

    const CliRun otherKey =
        RunCli({"defaults", "encode", Path("d.ini"), "--out", Path("k.dfl"), "--key", "12345678"});
    ASSERT_EQ(otherKey.exitCode, 0) << Describe(otherKey);
    EXPECT_EQ(RunCli({"defaults", "decode", Path("k.dfl"), "--key", "12345678"}).out.trimmed(),
              QString::fromLatin1(text).trimmed());
    // A key of the wrong length is a usage error (exit 2), while a seven-byte file, not a multiple
    // of eight, is a file error (exit 3).
    EXPECT_EQ(RunCli({"defaults", "decode", Path("k.dfl"), "--key", "short"}).exitCode, 2);
    ASSERT_TRUE(WriteAll(Path("bad.dfl"), "1234567"));
    EXPECT_EQ(RunCli({"defaults", "decode", Path("bad.dfl")}).exitCode, 3);

    // A folder where the file should go: the system's reason is named.
    ASSERT_TRUE(QDir().mkdir(Path("folder.dfl")));
    const CliRun refused =
        RunCli({"defaults", "encode", Path("d.ini"), "--out", Path("folder.dfl")});
    EXPECT_EQ(refused.exitCode, 3) << Describe(refused);
    EXPECT_TRUE(
        refused.err.contains(Path("folder.dfl") + ": the defaults file cannot be written: "))
        << Describe(refused);
    // Standard error must be longer than the fixed prefix, so some system reason text follows
    // "cannot be written: ".
    EXPECT_GT(refused.err.trimmed().size(),
              (Path("folder.dfl") + ": the defaults file cannot be written: ").size())
        << Describe(refused);
}

TEST_F(CliTest, ErrorWithoutALanguageFile_StillSaysWhatWentWrong) {
    // A copy of the program with no GLanguage.lng beside it has no message texts.
    ASSERT_TRUE(QDir(Path({})).mkdir("alone"));
    const QString program = Path("alone/r52cli");
    ASSERT_TRUE(QFile::copy(QStringLiteral(R52_CLI_PATH), program));
    // The fourth argument of RunCli names the program to run, here the lone copy.
    const CliRun run = RunCli({"show", Path("missing.cfg")}, {}, {}, program);
    EXPECT_EQ(run.exitCode, 3) << Describe(run);
    // Only the first line of standard error is checked; it must hold the key together with some
    // text, not the key alone.
    const QString keyLine = run.err.section(u'\n', 0, 0);
    EXPECT_TRUE(keyLine.contains("[ErrorLoadSettings]")) << Describe(run);
    EXPECT_NE(keyLine.trimmed().toStdString(), "[ErrorLoadSettings]")
        << "a bare key tells the user nothing";
}

TEST_F(CliTest, InstalledLayout_TakesItsDataFromTheSharedFolder) {
    // bin/r52cli with its data in share/r52config, as `cmake --install` lays it out.
    QDir root(Path({}));
    // mkpath creates the bin and share/r52config folders with their parents, as an installed tree
    // would hold them.
    ASSERT_TRUE(root.mkpath("inst/bin") && root.mkpath("inst/share/r52config"));
    const QString program = Path("inst/bin/r52cli");
    ASSERT_TRUE(QFile::copy(QStringLiteral(R52_CLI_PATH), program));
    const QString shared = QDir::cleanPath(Path("inst/share/r52config"));

    // With the share folder still empty, version lists both data files as missing and still exits
    // 0.
    const CliRun before = RunCli({"version"}, {}, {}, program);
    EXPECT_EQ(before.exitCode, 0) << Describe(before);
    EXPECT_TRUE(before.out.contains("missing: GLanguage.lng, Settings/defaults.dfl"))
        << Describe(before);

    // Only the language file is put in place, so the defaults file stays missing for the next
    // check.
    ASSERT_TRUE(QFile::copy(QStringLiteral(R52_BIN_DIR "/GLanguage.lng"),
                            shared + QStringLiteral("/GLanguage.lng")));
    const CliRun version = RunCli({"version"}, {}, {}, program);
    // The data folder reported is the cleaned share path, and only the defaults file is still
    // listed as missing.
    EXPECT_TRUE(
        version.out.contains("Data folder: " + shared + " (missing: Settings/defaults.dfl)"))
        << Describe(version);
    const CliRun run = RunCli({"show", Path("missing.cfg")}, {}, {}, program);
    EXPECT_EQ(run.exitCode, 3) << Describe(run);
    // With the language file found, the error starts with the readable sentence rather than with a
    // bracketed key.
    EXPECT_TRUE(run.err.startsWith("The configuration file cannot be read or is damaged."))
        << Describe(run);
}

TEST_F(CliTest, UsageErrors_ExitWithTwo) {
    // Each case must exit 2 before any port or file is touched. They cover no command, unknown
    // commands, a group without a command, an empty or extra option, a non-numeric time-out,
    // missing --out or file arguments, several ports for one output name or given twice, and `set`
    // without assignments or with one lacking '='.
    const QStringList cases[] = {
        {},
        {"no-such-command"},
        {"codes"},
        {"codes", "no-such-command"},
        {"info", "--port", ""},
        {"info", "--port", "p", "--bogus"},
        {"info", "--port", "p", "--timeout-ms", "soon"},
        {"read", "--port", "p"},
        {"write", "--port", "p"},
        {"show"},
        {"diff", "a.cfg"},
        {"codes", "read", "--port", "p"},
        {"codes", "show"},
        {"codes", "check"},
        {"defaults", "encode", "x.ini"},
        {"codes", "read", "--port", "a", "--port", "b", "--out", "x.uni"},
        {"read", "--port", "a", "--port", "b", "--out", "same.cfg"},
        {"write", "--port", "a", "--port", "a", "x.cfg"},
        {"set", "x.cfg", "--out", "y.cfg"},
        {"set", "x.cfg", "--out", "y.cfg", "novalue"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        EXPECT_EQ(RunCli(args).exitCode, 2);
    }
}

TEST_F(CliTest, AccessCodeWithoutTheVariable_IsReadFromStandardInput) {
    test::SimProcess sim;
    const QString port = StartSim(sim);
    // No code is passed as the variable; "1234\n" is what is typed on standard input. The read
    // takes its code from there.
    const CliRun run = RunCli({"read", "--port", port, "--out", Path("a.cfg")}, {}, "1234\n");
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    // The file stores the code the read ran with, the administrator code typed at the prompt.
    EXPECT_EQ(Open(Path("a.cfg")).fileAccessCode, "1234");
    // The typed code is not echoed into standard output.
    EXPECT_FALSE(run.out.contains("1234")) << Describe(run);
}

// Codes are typed in the terminal's encoding (UTF-8) and sent as the one
// byte per character that the device stores; a character without such a byte
// is refused before anything is sent, never sent as a look-alike.
TEST_F(CliTest, AccessCodeCharacters_AreSentAsTheDeviceStoresThem) {
    test::SimProcess sim;
    // The admin code holds é, which Latin-1 stores as one byte. The user code starts with '?', the
    // character a lossy conversion would put in place of a character Latin-1 lacks.
    ASSERT_TRUE(sim.Start({"--admin-code", QStringLiteral("\u00E9123"), "--user-code", "?123"}))
        << sim.Error().toStdString();
    const QString port = sim.PortPath();
    const struct {
        const char* scenario;
        // Each case gives the code either as the variable or typed at the prompt, never both. The
        // exit code and a phrase from the output tell which way it went.
        QByteArray variable; // R52_ACCESS_CODE, UTF-8
        QByteArray typed;    // at the prompt
        int exitCode;
        const char* says;
    } cases[] = {
        {"Latin-1 letter from the variable",
         "\xC3\xA9"
         "123",
         {},
         0,
         "Saved"},
        {"Latin-1 letter typed",
         {},
         "\xC3\xA9"
         "123\n",
         0,
         "Saved"},
        {"euro sign",
         "\xE2\x82\xAC"
         "123",
         {},
         2,
         "cannot store"},
        {"l with stroke typed",
         {},
         "\xC5\x82"
         "123\n",
         2,
         "cannot store"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        // The file is removed before each case, so the existence check below reflects only this
        // case's run.
        QFile::remove(Path("a.cfg"));
        const CliRun run =
            RunCli({"read", "--port", port, "--out", Path("a.cfg")}, c.variable, c.typed);
        EXPECT_EQ(run.exitCode, c.exitCode) << Describe(run);
        EXPECT_TRUE((run.out + run.err).contains(QLatin1String(c.says))) << Describe(run);
        EXPECT_EQ(QFile::exists(Path("a.cfg")), c.exitCode == 0);
    }
}

TEST_F(CliTest, AccessCodeOfWrongLength_IsAUsageError) {
    // A seven-character code is refused as usage (exit 2) before the port "p" is opened, which
    // would otherwise fail with exit 1.
    const CliRun run = RunCli({"read", "--port", "p", "--out", Path("a.cfg")}, "1234567");
    EXPECT_EQ(run.exitCode, 2) << Describe(run);
}

TEST_F(CliTest, HelpOnEveryCommand_ExitsWithZero) {
    const QStringList commands[] = {{"info"},
                                    {"read"},
                                    {"write"},
                                    {"show"},
                                    {"diff"},
                                    {"set"},
                                    {"codes", "read"},
                                    {"codes", "write"},
                                    {"codes", "show"},
                                    {"codes", "check"},
                                    {"defaults", "decode"},
                                    {"defaults", "encode"},
                                    {"firmware", "check"}};
    for (const QStringList& words : commands) {
        SCOPED_TRACE(words.join(' ').toStdString());
        // --help is appended to each command's words. Every command's usage text must start with
        // "Usage: r52cli" and its own words, and exit 0.
        const CliRun run = RunCli(QStringList(words) << "--help");
        EXPECT_EQ(run.exitCode, 0) << Describe(run);
        EXPECT_TRUE(
            run.out.startsWith(QStringLiteral("Usage: r52cli %1 [options]").arg(words.join(' '))))
            << Describe(run);
    }
}

// The mark is "R52P" with 81 added to each byte; byte 6 is the variant.
QByteArray FirmwareFile(char variant, const QByteArray& mark = "R52P") {
    // Two zero bytes, then the four mark bytes each raised by 81, then the variant at index 6,
    // then "body". For example 'R' (82) becomes 163. A file of "R52P" is therefore seven bytes
    // before the body.
    QByteArray bytes("\x00\x00", 2);
    for (const char c : mark)
        bytes.append(static_cast<char>(static_cast<uint8_t>(c) + 81));
    return bytes + variant + QByteArray("body");
}

TEST_F(CliTest, FirmwareCheck_TellsVariantMarkAndModels) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList options;
        int exitCode;
        const char* outContains;
    };
    // Each case gives the bytes, the options, the exit code and a phrase of standard output. With
    // no --model the compatible models are listed; with one, that model is judged compatible or
    // not.
    const Case cases[] = {
        {"U file", FirmwareFile('U'), {}, 0, "Compatible models: R52, R52U, R52C, R52UC"},
        {"U file on R52C", FirmwareFile('U'), {"--model", "R52C"}, 0, "Model R52C: compatible"},
        {"U file on R52R", FirmwareFile('U'), {"--model", "R52R"}, 1, "not compatible"},
        {"R file on R52UR", FirmwareFile('R'), {"--model", "R52UR"}, 0, "Variant: R"},
        {"no variant", FirmwareFile('Z'), {"--model", "R52R"}, 0, "Compatible models: any"},
        {"wrong mark", FirmwareFile('U', "R53P"), {}, 1, "Product mark: R53P (wrong"},
        {"six bytes", FirmwareFile('U').left(6), {}, 3, ""},
        {"empty", QByteArray(), {}, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteAll(Path("f.fw"), c.bytes));
        const CliRun run = RunCli(QStringList{"firmware", "check", Path("f.fw")} + c.options);
        EXPECT_EQ(run.exitCode, c.exitCode) << Describe(run);
        EXPECT_TRUE(run.out.contains(QLatin1String(c.outContains))) << Describe(run);
    }
    // A missing file and a folder ("." of the test folder) are both file errors (exit 3); a
    // missing argument is usage (exit 2).
    EXPECT_EQ(RunCli({"firmware", "check", Path("missing.fw")}).exitCode, 3);
    EXPECT_EQ(RunCli({"firmware", "check", Path(".")}).exitCode, 3);
    EXPECT_EQ(RunCli({"firmware", "check"}).exitCode, 2);
}

// Settings data without checksum and date stamp: what a device holds apart
// from the day it was last written.
QByteArray Content(const TDeviceFrame& record) {
    const TSettingsImage image(record);
    const auto data = image.Data();
    // Takes the bytes from ChecksumFirst up to, but not including, DateStamp. Two images that
    // differ only in the day they were written give equal results.
    return QByteArray(reinterpret_cast<const char*>(data.data()) + sl::ChecksumFirst,
                      static_cast<qsizetype>(sl::DateStamp - sl::ChecksumFirst));
}

// The change lines of a write's output, without the date stamp's (which
// depends on the day the test runs).
QStringList ChangeLinesOf(const QString& out) {
    QStringList lines;
    // Keeps only lines that start with "settings."; the dateStamp line is dropped, since its value
    // is the day the test runs.
    for (const QString& line : out.split(u'\n'))
        if (line.startsWith(QLatin1String("settings.")) &&
            !line.startsWith(QLatin1String("settings.dateStamp")))
            lines << line;
    return lines;
}

TEST_F(CliTest, Write_KeepsTheDeviceImageAsABackupThatUndoesTheWrite) {
    test::SimProcess sim;
    const QString port = StartSim(sim);
    const OpenConfigResult a = ReadDevice(port, "a.cfg", "1234");
    TSettingsImage b(a.settingsFrame);
    b.SetAccountId(ReportingNetwork::Net1, b.AccountId(ReportingNetwork::Net1) + 1);
    b.SetU8(100, static_cast<uint8_t>(b.U8(100) + 1));
    ASSERT_TRUE(SaveConfigFile(Path("b.cfg"), PartsOf(a, b, "1234")).isEmpty());

    const CliRun write = RunCli({"write", "--port", port, Path("b.cfg")}, "1234");
    ASSERT_EQ(write.exitCode, 0) << Describe(write);
    const QString backup = BackupPathOf(write);
    // The backup lands under the test folder's backup place, so it is found and counted there.
    ASSERT_TRUE(backup.startsWith(BackupFolder())) << Describe(write);
    const OpenConfigResult kept = Open(backup);
    ASSERT_TRUE(kept.errorKey.isEmpty()) << kept.errorKey.toStdString();
    // The backup holds the device's settings from before the write, together with its serial and
    // profile text, as an ordinary configuration file.
    EXPECT_EQ(Content(kept.settingsFrame), Content(a.settingsFrame));
    EXPECT_EQ(kept.info.serial, a.info.serial);
    EXPECT_EQ(kept.profileText, a.profileText);
    // The device now holds the edited settings; both the account ID and the unguarded byte at
    // offset 100 took effect.
    EXPECT_EQ(Content(ReadDevice(port, "written.cfg", "1234").settingsFrame), Content(b.Record()));

    // A backup is an ordinary configuration file: writing it undoes the write.
    const CliRun undo = RunCli({"write", "--port", port, backup}, "1234");
    ASSERT_EQ(undo.exitCode, 0) << Describe(undo);
    EXPECT_EQ(Content(ReadDevice(port, "undone.cfg", "1234").settingsFrame),
              Content(a.settingsFrame));
    // Two backups: one from the write and one from the undo, which is itself a write and keeps the
    // image it replaces.
    EXPECT_EQ(QDir(BackupFolder()).entryList({"*.cfg"}, QDir::Files).size(), 2);
}

// r52cli changes a device's codes by `set` and `write`, and the backup kept
// before that write puts the device back with its new administrator code: a
// file of the same device needs only the device's administrator code. Codes
// are named as changed, never printed.
TEST_F(CliTest, CodesChangedBySetAndWrite_AndTheBackupPutsThemBack) {
    test::SimProcess sim;
    const QString port = StartSim(sim);
    const OpenConfigResult a = ReadDevice(port, "a.cfg", "1234");
    const CliRun set =
        RunCli({"set", Path("a.cfg"), "--out", Path("b.cfg"), "adminCode=4321", "userCode=8765"});
    ASSERT_EQ(set.exitCode, 0) << Describe(set);
    // The change is reported by name only, with a fixed note instead of the new value.
    EXPECT_TRUE(set.out.contains("settings.userCode: changed (codes are not shown)"))
        << Describe(set);
    EXPECT_FALSE(set.out.contains("4321") || set.out.contains("8765")) << Describe(set);

    // a.cfg was read with 1234, so b.cfg carries that code, and it also opens the device.
    const CliRun write = RunCli({"write", "--port", port, Path("b.cfg")}, "1234");
    ASSERT_EQ(write.exitCode, 0) << Describe(write);
    EXPECT_TRUE(write.out.contains("Administrator code: changed (codes are not shown)"))
        << Describe(write);
    EXPECT_FALSE(write.out.contains("4321") || write.out.contains("8765")) << Describe(write);
    // After the write the old admin code no longer opens the device; the new one must.
    const TSettingsImage changed(ReadDevice(port, "changed.cfg", "4321").settingsFrame);
    EXPECT_EQ(changed.AdminCode(), "4321");
    EXPECT_EQ(changed.UserCode(), "8765");

    const QString backup = BackupPathOf(write);
    // The backup holds the old codes 1234 and 5678, but is opened with 4321, the device's current
    // admin code.
    const CliRun restore = RunCli({"write", "--port", port, backup}, "4321");
    ASSERT_EQ(restore.exitCode, 0) << Describe(restore);
    // Reading with 1234 afterwards only works because the backup also put the old codes back.
    EXPECT_EQ(Content(ReadDevice(port, "restored.cfg", "1234").settingsFrame),
              Content(a.settingsFrame));

    // The device's user code does not open a backup whose codes differ.
    const CliRun user = RunCli({"write", "--port", port, Path("b.cfg")}, "5678");
    EXPECT_EQ(user.exitCode, 1) << Describe(user);
    EXPECT_TRUE(user.err.contains("[badAccessCode]")) << Describe(user);
}

// A file of another device whose codes differ from the device's: its own code
// is taken separately (R52_FILE_ACCESS_CODE, or asked with --ask-file-code).
TEST_F(CliTest, FileOfAnotherDevice_TakesTheFilesCodeSeparately) {
    test::SimProcess source;
    // The source device has codes 1234 and 5678; its file carries 1234, the code it was read with.
    ReadDevice(StartSim(source), "a.cfg", "1234");
    test::SimProcess sim;
    ASSERT_TRUE(
        sim.Start({"--serial", "3000000077", "--admin-code", "1111", "--user-code", "2222"}))
        << sim.Error().toStdString();
    const QString port = sim.PortPath();
    // The target's own admin code opens the device but not the file, whose codes differ, so the
    // write is refused.
    const CliRun shut = RunCli({"write", "--port", port, Path("a.cfg")}, "1111");
    EXPECT_EQ(shut.exitCode, 1) << Describe(shut);
    EXPECT_TRUE(shut.err.contains("[badAccessCode]")) << Describe(shut);

    // The file's user code: merged, the device keeps its codes.
    qputenv("R52_FILE_ACCESS_CODE", "5678");
    const CliRun user = RunCli({"write", "--port", port, Path("a.cfg")}, "1111");
    qunsetenv("R52_FILE_ACCESS_CODE");
    ASSERT_EQ(user.exitCode, 0) << Describe(user);
    EXPECT_TRUE(user.out.contains("User code")) << Describe(user);
    // The file's administrator code, typed when asked: the whole image.
    const CliRun asked =
        RunCli({"write", "--ask-file-code", "--port", port, Path("a.cfg")}, "1111", "1234\n");
    ASSERT_EQ(asked.exitCode, 0) << Describe(asked);
    EXPECT_TRUE(asked.out.contains("Admin code")) << Describe(asked);
}

TEST_F(CliTest, BackupThatCannotBeWritten_StopsTheWriteBeforeAnythingIsSent) {
    test::SimProcess probe;
    // The file comes from a separate simulator, so the target starts with no state file. One
    // appears only once a write frame reaches it.
    const OpenConfigResult a = ReadDevice(StartSim(probe), "a.cfg", "1234");
    test::SimProcess sim;
    const QString state = Path("device.state");
    const QString port = StartSim(sim, {"--state-file", state});
    ASSERT_TRUE(WriteAll(Path("blocker"), "a file where the data folder should be"));
    // XDG_DATA_HOME names a regular file, so no data folder, and no backup folder, can be made
    // beneath it.
    qputenv("XDG_DATA_HOME", Path("blocker").toLocal8Bit());
    const CliRun write = RunCli({"write", "--port", port, Path("a.cfg")}, "1234");
    // Exit 3 with ErrorBackupSettings, and the message names the path that failed ("blocker").
    EXPECT_EQ(write.exitCode, 3) << Describe(write);
    EXPECT_TRUE(write.err.contains("[ErrorBackupSettings]")) << Describe(write);
    EXPECT_TRUE(write.err.contains("blocker")) << Describe(write);
    EXPECT_FALSE(write.out.contains("Writing succeeded.")) << Describe(write);
    // No state file means the device received no write frame: the failed backup stopped the write
    // before its first frame.
    EXPECT_FALSE(QFile::exists(state)) << "a write frame reached the device";
}

TEST_F(CliTest, DryRun_SendsNoWriteFrameAndListsExactlyWhatTheRightsLetChange) {
    test::SimProcess sim;
    const QString state = Path("device.state");
    const QString port = StartSim(sim, {"--state-file", state});
    const OpenConfigResult a = ReadDevice(port, "a.cfg");
    const TSettingsImage device(a.settingsFrame);
    TSettingsImage b(a.settingsFrame);
    b.SetAccountId(ReportingNetwork::Net1, 0x1A2C); // account ID right: open
    b.SetRadioPower(ReportingNetwork::Net1,
                    device.RadioPower(ReportingNetwork::Net1) == 2 ? 3 : 2); // power: closed
    b.SetEventCode(ReportingNetwork::Net2, NetworkEvent::Test,
                   EventCodeFromText("0A0B", CodeKind::HexDigits)); // reporting: open
    ASSERT_TRUE(SaveConfigFile(Path("b.cfg"), PartsOf(a, b, "5678")).isEmpty());
    // Only the account ID and the event code are expected, since radio power belongs to a group
    // the user code may not change. The old account ID is shown in decimal with its hex in
    // brackets, and the new one as 6700 (1A2C), since 0x1A2C is 6700.
    const QStringList expected = {
        QStringLiteral("settings.network1.accountId: %1 (%2) -> 6700 (1A2C)")
            .arg(device.AccountId(ReportingNetwork::Net1))
            .arg(QString::number(device.AccountId(ReportingNetwork::Net1), 16).toUpper()),
        QStringLiteral("settings.network2.codes.test.event: %1 -> 0A0B")
            .arg(EventCodeToText(device.EventCode(ReportingNetwork::Net2, NetworkEvent::Test),
                                 CodeKind::HexDigits, 4)),
    };

    const CliRun dry =
        RunCli({"write", "--dry-run", "--names", "--port", port, Path("b.cfg")}, "5678");
    ASSERT_EQ(dry.exitCode, 0) << Describe(dry);
    EXPECT_TRUE(dry.out.startsWith("Dry run: nothing was sent.")) << Describe(dry);
    // ChangeLinesOf leaves out the dateStamp line, so the list must match exactly, without the
    // radio power change.
    EXPECT_EQ(ChangeLinesOf(dry.out), expected) << Describe(dry);
    // Without --names the same list in the user's words.
    const CliRun words =
        RunCli({"write", "--dry-run", "--lang", "de", "--port", port, Path("b.cfg")}, "5678");
    ASSERT_EQ(words.exitCode, 0) << Describe(words);
    // In German and without --names, the account ID appears in hex only, "old -> 1A2C".
    EXPECT_TRUE(words.out.contains(
        QStringLiteral("\nNetz 1 Account-ID: %1 -> 1A2C\n")
            .arg(QString::number(device.AccountId(ReportingNetwork::Net1), 16).toUpper())))
        << Describe(words);
    // Neither a write frame nor a backup: a dry run touches only the read side of the device.
    EXPECT_FALSE(QFile::exists(state)) << "a write frame reached the device";
    EXPECT_FALSE(QDir(BackupFolder()).exists());

    // The real write prints the same two change lines as the dry run.
    const CliRun write = RunCli({"write", "--names", "--port", port, Path("b.cfg")}, "5678");
    ASSERT_EQ(write.exitCode, 0) << Describe(write);
    EXPECT_EQ(ChangeLinesOf(write.out), expected) << Describe(write);
    EXPECT_TRUE(QFile::exists(state));
    const TSettingsImage after(ReadDevice(port, "after.cfg").settingsFrame);
    EXPECT_EQ(after.AccountId(ReportingNetwork::Net1), 0x1A2C);
    // The closed field kept the device's value although the file changed it.
    EXPECT_EQ(after.RadioPower(ReportingNetwork::Net1), device.RadioPower(ReportingNetwork::Net1));
}

TEST_F(CliTest, Set_ChangesCheckedFieldsOrRefusesAndWritesNothing) {
    const TSettingsImage sample = test::SampleSettings();
    ASSERT_TRUE(SaveConfigFile(Path("a.cfg"), test::SampleParts(sample)).isEmpty());
    const CliRun set =
        RunCli({"set", Path("a.cfg"), "--out", Path("b.cfg"),
                "settings.network1.accountIdText=1a2c", "network2.codes.test.event=0a0b"});
    ASSERT_EQ(set.exitCode, 0) << Describe(set);
    const CliRun diff = RunCli({"diff", "--names", Path("a.cfg"), Path("b.cfg")});
    EXPECT_EQ(diff.out.trimmed().split('\n'),
              (QStringList{"settings.network1.accountId: 6699 -> 6700",
                           "settings.network2.codes.test.event: 12AB -> 0A0B"}))
        << Describe(diff);

    // The first assignment is valid. The second, hex 10000, is 65536, one above the range, and
    // refuses the whole command, so neither change is saved.
    const CliRun refused = RunCli({"set", Path("a.cfg"), "--out", Path("c.cfg"),
                                   "network1.accountId=7", "network1.accountIdText=10000"});
    EXPECT_EQ(refused.exitCode, 2) << Describe(refused);
    EXPECT_TRUE(refused.err.contains("settings.network1.accountIdText=10000 refused; allowed: 0 "
                                     "to 65535"))
        << Describe(refused);
    EXPECT_TRUE(refused.err.contains("Nothing was written.")) << Describe(refused);
    // Refusal writes nothing: c.cfg must not exist.
    EXPECT_FALSE(QFile::exists(Path("c.cfg")));
}

// A protocol changed with `set` gives the network the new protocol's default
// codes, as the window does, and diff shows them in the new code kind; without
// the default-codes catalogue the change is refused.
TEST_F(CliTest, SetProtocol_LoadsItsDefaultCodesAndDiffShowsThem) {
    test::SimProcess sim;
    ReadDevice(StartSim(sim), "a.cfg");
    const CliRun set =
        RunCli({"set", Path("a.cfg"), "--out", Path("b.cfg"), "network1.protocolName=FASTLINK"});
    ASSERT_EQ(set.exitCode, 0) << Describe(set);
    const CliRun diff = RunCli({"diff", "--names", Path("a.cfg"), Path("b.cfg")});
    const QStringList lines = diff.out.trimmed().split(u'\n');
    // Protocol 2 becomes 1, and the network's codes change from the old protocol's text form to
    // the new protocol's numbers.
    for (const char* line : {"settings.network1.protocol: 2 -> 1",
                             "settings.network1.codes.test.event: E602 00 000 -> 1",
                             "settings.network1.codes.lowBatteryCode.restore: R302 00 000 -> 13",
                             "settings.network1.inputs.IN1.event: E130 01 001 -> 101"})
        EXPECT_TRUE(lines.contains(QLatin1String(line))) << line << "\n" << Describe(diff);
    // Only network 1 changes; network 2 keeps its protocol and codes.
    EXPECT_TRUE(lines.filter(QStringLiteral("settings.network2.")).isEmpty()) << Describe(diff);

    // Read by a person: the settings by their labels, the protocol by its
    // name and the codes as texts of their protocol's code kind.
    const struct {
        const char* lang;
        std::vector<const char*> lines;
    } words[] = {
        {"en",
         {"Network 1 Protocol: CIDNET -> FASTLINK",
          "Network 1 Test report: event code: E602 00 000 -> 1",
          "Network 1 Low battery: restore code: R302 00 000 -> 13",
          "Network 1 IN1: event code: E130 01 001 -> 101"}},
        {"de",
         {"Netz 1 Protokoll: CIDNET -> FASTLINK",
          "Netz 1 Testmeldung: Ereigniscode: E602 00 000 -> 1",
          "Netz 1 Batterie schwach: Rückstellcode: R302 00 000 -> 13",
          "Netz 1 IN1: Ereigniscode: E130 01 001 -> 101"}},
    };
    for (const auto& w : words) {
        SCOPED_TRACE(w.lang);
        // Without --names, diff speaks the chosen language: labels, the protocol by name, and
        // codes as their protocol's texts.
        const CliRun said = RunCli({"diff", "--lang", w.lang, Path("a.cfg"), Path("b.cfg")});
        EXPECT_EQ(said.exitCode, 1) << Describe(said);
        const QStringList saidLines = said.out.trimmed().split(u'\n');
        for (const char* line : w.lines)
            EXPECT_TRUE(saidLines.contains(QString::fromUtf8(line))) << line << "\n"
                                                                     << Describe(said);
        // No dotted name may appear when the user's words are asked for.
        EXPECT_TRUE(saidLines.filter(QStringLiteral("settings.")).isEmpty()) << Describe(said);
    }

    // --defaults names a catalogue that does not exist, so the default codes cannot be loaded. The
    // protocol change is refused with exit 2, and no file is written.
    const CliRun refused = RunCli({"set", Path("a.cfg"), "--out", Path("c.cfg"), "--defaults",
                                   Path("none.dfl"), "network1.protocolName=FASTLINK"});
    EXPECT_EQ(refused.exitCode, 2) << Describe(refused);
    EXPECT_TRUE(refused.err.contains("settings.network1.protocolName=FASTLINK refused"))
        << Describe(refused);
    EXPECT_FALSE(QFile::exists(Path("c.cfg")));
}

TEST_F(CliTest, ThreeSimulators_AreWrittenSideBySide) {
    test::SimProcess sims[3];
    QStringList ports;
    for (int i = 0; i < 3; ++i)
        ports << StartSim(sims[i], {"--serial", QString::number(1001 + i)});
    const OpenConfigResult a = ReadDevice(ports[0], "a.cfg", "1234");
    TSettingsImage b(a.settingsFrame);
    b.SetAccountId(ReportingNetwork::Net1, 0x2222);
    ASSERT_TRUE(SaveConfigFile(Path("b.cfg"), PartsOf(a, b, "1234")).isEmpty());

    // One file and three --port options: one command writes all three devices.
    QStringList args = {"write", Path("b.cfg")};
    for (const QString& port : ports)
        args << "--port" << port;
    const CliRun write = RunCli(args, "1234");
    ASSERT_EQ(write.exitCode, 0) << Describe(write);
    // Each port reports its own result line, prefixed by the port's path, and a summary counts the
    // devices.
    for (const QString& port : ports)
        EXPECT_TRUE(write.out.contains(port + ": Writing succeeded.")) << Describe(write);
    EXPECT_TRUE(write.out.contains("All 3 devices succeeded.")) << Describe(write);

    // "{serial}" in --out is filled in per device, giving dev-1001.cfg to dev-1003.cfg.
    QStringList read = {"read", "--out", Path("dev-{serial}.cfg")};
    for (const QString& port : ports)
        read << "--port" << port;
    const CliRun back = RunCli(read, "1234");
    ASSERT_EQ(back.exitCode, 0) << Describe(back);
    for (int i = 0; i < 3; ++i) {
        const OpenConfigResult file = Open(Path(QStringLiteral("dev-%1.cfg").arg(1001 + i)));
        ASSERT_TRUE(file.errorKey.isEmpty()) << i;
        EXPECT_EQ(TSettingsImage(file.settingsFrame).AccountId(ReportingNetwork::Net1), 0x2222);
        // Each device has exactly one backup, named after its serial with the pattern
        // "<serial>_*.cfg".
        EXPECT_EQ(QDir(BackupFolder())
                      .entryList({QStringLiteral("%1_*.cfg").arg(1001 + i)}, QDir::Files)
                      .size(),
                  1);
    }

    // One port that fails does not stop the others; the status tells.
    sims[1].Stop();
    const CliRun partly = RunCli(args, "1234");
    EXPECT_EQ(partly.exitCode, 1) << Describe(partly);
    EXPECT_TRUE(partly.out.contains(ports[0] + ": Writing succeeded.")) << Describe(partly);
    EXPECT_TRUE(partly.out.contains(ports[2] + ": Writing succeeded.")) << Describe(partly);
    EXPECT_TRUE(partly.err.contains(ports[1] + ": ")) << Describe(partly);
    // The summary on standard error counts the failures and names the failed port.
    EXPECT_TRUE(partly.err.contains("1 of 3 devices failed: " + ports[1])) << Describe(partly);
}

TEST_F(CliTest, HelpOnACommandGroup_ListsItsCommands) {
    const struct {
        const char* group;
        // Each group's help must list its commands. A word from another group ("info") must not
        // appear, so only the group's own commands are shown.
        QStringList commands;
    } cases[] = {{"codes", {"codes read", "codes write", "codes show"}},
                 {"defaults", {"defaults decode", "defaults encode"}},
                 {"lang", {"lang build", "lang dump"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        const CliRun run = RunCli({c.group, "--help"});
        EXPECT_EQ(run.exitCode, 0) << Describe(run);
        for (const QString& command : c.commands)
            EXPECT_TRUE(run.out.contains(command)) << command.toStdString() << Describe(run);
        EXPECT_FALSE(run.out.contains("info")) << "only the group's own commands";
    }
}

// Without --port the device is the one USB serial port there is. This
// machine's ports decide which answer is right.
TEST_F(CliTest, WithoutPort_TheDeviceIsLookedFor) {
    // The test runs the same port search r52cli uses, on this machine's ports, to decide which
    // message to expect.
    const TDevicePortSearch search = FindDevicePort(SystemPorts());
    // A short time-out keeps the run brief if a device is found but does not answer.
    const CliRun run = RunCli({"info", "--timeout-ms", "500"});
    EXPECT_EQ(run.exitCode, 1) << Describe(run);
    switch (search.outcome) {
    case TDevicePortSearch::None:
        EXPECT_TRUE(run.err.contains("No R52 found")) << Describe(run);
        EXPECT_TRUE(run.err.contains("--port")) << Describe(run);
        break;
    // Several candidates: every one must be named, so the user can choose one with --port.
    case TDevicePortSearch::Several:
        for (const QString& candidate : search.candidates)
            EXPECT_TRUE(run.err.contains(candidate)) << Describe(run);
        break;
    case TDevicePortSearch::Found:
        break; // whatever is plugged in answers or not
    }
}

// Ctrl+C while the access code is typed (echo off) leaves the terminal as it
// was, echo on.
TEST_F(CliTest, InterruptAtTheAccessCodePrompt_RestoresTheEcho) {
    int master = -1;
    const QByteArray program = QByteArrayLiteral(R52_CLI_PATH);
    const QByteArray out = Path("a.cfg").toLocal8Bit();
    // forkpty gives the child a new pseudo-terminal as its controlling terminal and standard
    // streams. The parent keeps the master side to read the prompt and type into it.
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    // In the child, the code variable is removed so r52cli has to prompt. _exit(127) is reached
    // only if execl fails, and leaves without running the test framework's exit handlers in the
    // child.
    if (child == 0) {
        ::unsetenv("R52_ACCESS_CODE");
        ::execl(program.constData(), program.constData(), "read", "--port", "/dev/null-port",
                "--out", out.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The parent opens the slave side by name to read its terminal flags with tcgetattr. O_NOCTTY
    // keeps it from becoming the test's controlling terminal.
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    QByteArray shown;
    // Drains whatever the child printed without blocking (poll with zero time-out), so the child
    // never stalls on a full terminal buffer. It returns true once the prompt has been seen and
    // the terminal's ECHO flag is off.
    const auto echoOff = [&] {
        char buffer[256];
        pollfd p{master, POLLIN, 0};
        while (::poll(&p, 1, 0) > 0) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            shown.append(buffer, static_cast<qsizetype>(n));
        }
        termios t{};
        return shown.contains("Access code:") && ::tcgetattr(slave, &t) == 0 &&
               (t.c_lflag & ECHO) == 0;
    };
    // qWaitFor calls the lambda repeatedly until it is true or kRunTimeoutMs passes; the collected
    // output is shown if it never happens.
    ASSERT_TRUE(QTest::qWaitFor(echoOff, kRunTimeoutMs)) << shown.toStdString();
    // Byte 0x03 written to the master is turned by the terminal's line discipline into SIGINT for
    // the child, as a typed Ctrl+C would be.
    ASSERT_EQ(::write(master, "\x03", 1), 1); // Ctrl+C
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must end by SIGINT itself, not by a normal exit, so a caller sees it was
    // interrupted.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    // ECHO is set again on the terminal the child left behind, although it was off while the
    // prompt waited.
    EXPECT_NE(after.c_lflag & ECHO, 0u) << "echo is back on";
    ::close(slave);
    ::close(master);
}

// A settings frame with a valid check value but a short length: every command
// that reads a configuration refuses it, naming the file and the lengths, and
// `set` writes nothing (it used to save it padded with zeros).
TEST_F(CliTest, ShortSettingsFrame_IsRefusedByEveryCommand) {
    const QByteArray good = BuildConfigFile(test::SampleParts());
    TDeviceFrame settings = BuildSettingsFileFrame(test::SampleSettings().Record(), "5678");
    // The length is set to FrameHeaderSize + 200, which r52cli reports below as a 219-byte record
    // holding 200 data bytes.
    settings.SetLength(static_cast<uint16_t>(FrameHeaderSize + 200));
    // The check value is recomputed after the length change, so the frame passes its check and
    // only its short length is wrong.
    SetFrameCrc(settings);
    const QString file = Path("short.cfg");
    // The good file's last FrameMaxSize bytes are cut off and the short frame is appended in their
    // place.
    ASSERT_TRUE(WriteAll(file, good.left(good.size() - static_cast<qsizetype>(FrameMaxSize)) +
                                   EncodeFrame(settings)));
    ASSERT_TRUE(SaveConfigFile(Path("good.cfg"), test::SampleParts()).isEmpty());
    // The four commands that load a configuration file. The write's port does not exist, so exit 3
    // shows that the file is refused before the port is opened.
    const QStringList commands[] = {
        {"show", file},
        {"diff", Path("good.cfg"), file},
        {"set", file, "--out", Path("out.cfg"), "network1.accountId=7"},
        {"write", "--port", Path("no-port"), file},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.first().toStdString());
        const CliRun run = RunCli(args, "5678");
        EXPECT_EQ(run.exitCode, 3) << Describe(run);
        EXPECT_TRUE(run.err.contains("[ErrorLoadSettings]")) << Describe(run);
        // The message names the file, the record's length and how many data bytes it holds, not
        // only the key.
        EXPECT_TRUE(run.err.contains(file + ": The settings record is 219 bytes long and holds "
                                            "200 of its 510 data bytes; a whole record is 529"))
            << Describe(run);
    }
    // set must not save the short frame under another name.
    EXPECT_FALSE(QFile::exists(Path("out.cfg")));
}

// A clock that ran ahead left ten backups dated a year on; the write's own
// backup, dated today, is the oldest by name and must still be there.
TEST_F(CliTest, BackupsDatedAheadByAWrongClock_DoNotRemoveTheWritesBackup) {
    test::SimProcess sim;
    const QString port = StartSim(sim);
    const OpenConfigResult a = ReadDevice(port, "a.cfg", "1234");
    ASSERT_TRUE(QDir().mkpath(BackupFolder()));
    // The clock is set a year ahead in UTC, so these names sort after any backup made today.
    const QDateTime ahead = QDateTime::currentDateTimeUtc().addYears(1);
    for (int i = 0; i < 10; ++i) {
        // Names follow the pattern serial_yyyyMMdd-HHmmss-zzzZ.cfg, each one second after the
        // last. These ten backups of the same device are all newer by name than the write's own.
        const QString name = QStringLiteral("%1_%2Z.cfg")
                                 .arg(a.info.serial)
                                 .arg(ahead.addSecs(i).toString("yyyyMMdd-HHmmss-zzz"));
        ASSERT_TRUE(QFile::copy(Path("a.cfg"), QDir(BackupFolder()).filePath(name)));
    }
    const CliRun write = RunCli({"write", "--port", port, Path("a.cfg")}, "1234");
    ASSERT_EQ(write.exitCode, 0) << Describe(write);
    const QString backup = BackupPathOf(write);
    // Whatever pruning the write does must not remove its own backup, although by name it is the
    // oldest.
    ASSERT_TRUE(QFile::exists(backup)) << Describe(write);
    // The backup holds the device's settings from before the write.
    EXPECT_EQ(Content(Open(backup).settingsFrame), Content(a.settingsFrame));
}

// The same device under two names of its port (a link, as by-id names are),
// or found by its serial number on two ports: refused before anything is sent.
TEST_F(CliTest, OneDeviceGivenTwice_IsRefusedBeforeAnythingIsWritten) {
    test::SimProcess sim;
    const QString state = Path("device.state");
    const QString port = StartSim(sim, {"--serial", "77", "--state-file", state});
    ReadDevice(port, "a.cfg", "1234");
    // A symbolic link to the simulator's port gives the same device a second name, as
    // /dev/serial/by-id names do.
    ASSERT_TRUE(QFile::link(port, Path("by-id-link")));
    const CliRun linked =
        RunCli({"write", "--port", port, "--port", Path("by-id-link"), Path("a.cfg")}, "1234");
    // Exit 2, a usage error, with the resolved port path named in the message.
    EXPECT_EQ(linked.exitCode, 2) << Describe(linked);
    EXPECT_TRUE(linked.err.contains("are the same port (" + port + ")")) << Describe(linked);

    test::SimProcess twin;
    // A second simulator with the same serial on its own port and state file; its port path is
    // different.
    const QString twinPort = StartSim(twin, {"--serial", "77", "--state-file", Path("twin.state")});
    const CliRun twins =
        RunCli({"write", "--port", port, "--port", twinPort, Path("a.cfg")}, "1234");
    EXPECT_EQ(twins.exitCode, 2) << Describe(twins);
    // Duplicates by serial are found by asking the devices. The message names the serial and both
    // ports.
    EXPECT_TRUE(twins.err.contains(port + ": The device with serial number 77 answers on " +
                                   twinPort + " as well"))
        << Describe(twins);
    EXPECT_FALSE(twins.out.contains("Writing succeeded.")) << Describe(twins);
    // Neither state file exists, so neither device got a write frame.
    EXPECT_FALSE(QFile::exists(state)) << "a write frame reached the device";
    EXPECT_FALSE(QFile::exists(Path("twin.state"))) << "a write frame reached the device";
}

// Starts r52cli with its output on pipes, for tests that act while it runs.
class RunningCli {
public:
    // The code is passed through R52_ACCESS_CODE. Standard input is the null device, so a prompt
    // reads end of file instead of waiting. start() returns at once, without waiting for the
    // program.
    RunningCli(const QStringList& args, const QByteArray& code) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("R52_ACCESS_CODE"), QString::fromLatin1(code));
        process_.setProcessEnvironment(env);
        process_.setStandardInputFile(QProcess::nullDevice());
        process_.start(QStringLiteral(R52_CLI_PATH), args);
    }
    // A program still running when the object goes out of scope, for example after a failed
    // ASSERT, is killed and waited for, so no process outlives its test.
    ~RunningCli() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kRunTimeoutMs);
        }
    }
    // Waits (bounded) until standard output, or standard error, holds `text`.
    bool WaitFor(const QString& text, bool onErr = false) {
        for (;;) {
            out_ += QString::fromLocal8Bit(process_.readAllStandardOutput());
            err_ += QString::fromLocal8Bit(process_.readAllStandardError());
            if ((onErr ? err_ : out_).contains(text))
                return true;
            // Only the read channel's data ends the wait.
            process_.setReadChannel(onErr ? QProcess::StandardError : QProcess::StandardOutput);
            if (process_.state() == QProcess::NotRunning ||
                !process_.waitForReadyRead(kRunTimeoutMs))
                return false;
        }
    }
    // Sends the signal straight to the program's process id, as kill(1) would, instead of through
    // QProcess.
    void Signal(int sig) { ::kill(static_cast<pid_t>(process_.processId()), sig); }
    // Waits for the end and joins the output gathered by WaitFor with what is left. A program
    // ended by a signal or crash gets exit code -1. If it does not end within kRunTimeoutMs, the
    // CliRun is returned as default-constructed.
    CliRun Finish() {
        CliRun run;
        if (!process_.waitForFinished(kRunTimeoutMs))
            return run;
        run.exitCode = process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
        run.out = out_ + QString::fromLocal8Bit(process_.readAllStandardOutput());
        run.err = err_ + QString::fromLocal8Bit(process_.readAllStandardError());
        return run;
    }

private:
    QProcess process_;
    QString out_;
    QString err_;
};

// A signal while the two settings frames are on their way (the simulator takes
// the first and leaves the second unanswered) is held until they are done; a
// second one stops at once. Both end with the partly-written message and the
// way back, and the backup's place was printed before the frames went out.
TEST_F(CliTest, SignalDuringTheFrames_IsHeldUntilTheyAreDone) {
    // The request count decides where the simulator goes silent: after it has answered the first
    // write frame.
    const int beforeWrite = RequestsBeforeWrite("a.cfg");
    const struct {
        const char* scenario;
        std::vector<int> sent;
        const char* ending;
    } cases[] = {
        {"one SIGTERM", {SIGTERM}, "The second frame failed: "},
        {"Ctrl+C twice", {SIGINT, SIGINT}, "Stopped by a second signal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        test::SimProcess sim;
        // The simulator answers the first write frame and leaves the second unanswered, so the
        // frames are still in progress when the signal comes.
        const QString port = StartSim(sim, {"--silent-after", QString::number(beforeWrite + 1)});
        // Long enough that the signal surely comes while the second frame waits.
        RunningCli cli({"write", "--port", port, "--timeout-ms", "8000", Path("a.cfg")}, "5678");
        // The backup's path is printed before the frames go out, so signals sent after this line
        // reach the program during the write.
        ASSERT_TRUE(cli.WaitFor("before the write: "));
        for (std::size_t i = 0; i < c.sent.size(); ++i) {
            cli.Signal(c.sent[i]);
            // Between two signals, the test waits for the note that the first one is being held.
            // The second then arrives after the first has been registered.
            if (i + 1 < c.sent.size()) {
                ASSERT_TRUE(cli.WaitFor("stopping once the writes in progress", true));
            }
        }
        const CliRun run = cli.Finish();
        // Both cases end with exit 4, a partly written device, whether the second frame timed out
        // or a second signal stopped the wait.
        EXPECT_EQ(run.exitCode, 4) << Describe(run);
        const QString backup = BackupPathOf(run);
        ASSERT_TRUE(QFile::exists(backup)) << Describe(run);
        EXPECT_TRUE(run.err.contains("[ErrorPartlyWritten]")) << Describe(run);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.ending))) << Describe(run);
        EXPECT_TRUE(run.err.contains("r52cli write " + backup + " --port " + port))
            << Describe(run);
    }
}

// Ctrl+C while the settings are read back: the write finishes its read back
// and its journal record before the program stops.
TEST_F(CliTest, SignalDuringTheReadBack_WaitsForTheVerifyAndTheJournalRecord) {
    test::SimProcess sim;
    // --paced slows the simulator, so the read back lasts long enough for the signal to land in
    // it.
    const QString port = StartSim(sim, {"--paced"}); // the read back takes half a second
    ReadDevice(port, "a.cfg");
    RunningCli cli({"write", "--port", port, Path("a.cfg")}, "5678");
    // The signal is sent only once the output says the read back has started.
    ASSERT_TRUE(cli.WaitFor("reading them back to compare"));
    cli.Signal(SIGINT);
    const CliRun run = cli.Finish();
    // Exit 0: the write and its verify completed, and the signal is reported on standard error
    // instead of changing the result.
    EXPECT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_TRUE(run.out.contains("Verified: the settings read back equal those written."))
        << Describe(run);
    EXPECT_TRUE(run.err.contains("Stopped by signal 2 once the writes in progress were done."))
        << Describe(run);
    // The journal recorded the write with its verify result, so the record was written before the
    // program stopped.
    const CliRun journal = RunCli({"journal"});
    EXPECT_TRUE(journal.out.contains("written, verify passed")) << Describe(journal);
}

TEST_F(CliTest, OutputThatCannotBeWritten_IsAFailure) {
    ASSERT_TRUE(SaveConfigFile(Path("a.cfg"), test::SampleParts()).isEmpty());
    ASSERT_TRUE(
        WriteAll(Path("t.uni"), BuildCodeTableFile(std::vector<CodeTableEntry>{{"E130", 1, 2}})));
    const QStringList commands[] = {
        {"show", Path("a.cfg")}, {"codes", "show", Path("t.uni")}, {"version"}};
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        // /dev/full accepts opening but every write to it fails with ENOSPC. Each command must
        // notice the failed output, exit 3 and name the system's reason on standard error.
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(QStringLiteral(R52_CLI_PATH), args);
        ASSERT_TRUE(p.waitForFinished(kRunTimeoutMs));
        EXPECT_EQ(p.exitCode(), 3);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE(err.contains("No space left on device")) << err.toStdString();
    }
}

TEST_F(CliTest, SaveThatFails_NamesTheSystemsReason) {
    ASSERT_TRUE(SaveConfigFile(Path("a.cfg"), test::SampleParts()).isEmpty());
    ASSERT_TRUE(WriteAll(Path("blocker"), "a file where a folder should be"));
    // The output path runs through a regular file, so opening it fails with ENOTDIR.
    const QString out = Path("blocker/b.cfg");
    const QStringList commands[] = {
        {"set", Path("a.cfg"), "--out", out, "network1.accountId=7"},
        {"lang", "dump", QStringLiteral(R52_BIN_DIR "/GLanguage.lng"), "--output", out},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.first().toStdString());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 3) << Describe(run);
        EXPECT_TRUE(run.err.contains(out + ": ")) << Describe(run);
        EXPECT_TRUE(run.err.contains("Not a directory")) << Describe(run);
    }
}

// A file may declare more entries than a device holds; the reader stops at
// 300. Every command says what it left out, and write refuses the cut table
// before it opens the port.
TEST_F(CliTest, CodesCommands_SayWhatTheyLeftOutOfALongFile) {
    // A table file declaring 320 entries, twenty more than the reader takes.
    ASSERT_TRUE(WriteAll(Path("long.uni"), test::LongCodeTableFile(320)));
    const QString note = QStringLiteral("declares 320 entries; only the first 300 are read (the "
                                        "most a device holds): entries 301 to 320 were left out");
    const struct {
        QStringList args;
        int exitCode;
        bool onStdout;
        const char* tail;
    } cases[] = {
        {{"codes", "check", Path("long.uni")}, 1, true, ", unchecked."},
        {{"codes", "show", Path("long.uni")}, 0, false, ", not shown."},
        {{"codes", "write", Path("long.uni"), "--port", Path("no-such-port")},
         3,
         false,
         ". Nothing was written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << Describe(run);
        EXPECT_TRUE((c.onStdout ? run.out : run.err).contains(note + QLatin1String(c.tail)))
            << Describe(run);
    }
}

TEST_F(CliTest, HelpListsEveryExitStatus) {
    // The general help and write's help both list the exit statuses; write's help carries the
    // write-only status 4.
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"write", "--help"}}) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 0) << Describe(run);
        for (const char* status : {"  0  done", "  2  wrong usage", "  4  write: "}) {
            EXPECT_TRUE(run.out.contains(QLatin1String(status))) << Describe(run);
        }
    }
}

// The pages of a PDF as its page objects count them.
int PdfPageCount(const QByteArray& pdf) {
    // Counts "/Type /Page" objects with any spacing; the negative look-ahead skips "/Pages", the
    // page tree node. fromLatin1 maps every byte to a character, so binary streams in the PDF do
    // not stop the search.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

// Codes no other value of the simulator's settings holds.
const QStringList ReportSimCodes = {"--admin-code", "739146", "--user-code", "80462"};

TEST_F(CliTest, ReportOfAFileInGerman_ShowsItsValuesAndNeitherCode) {
    test::SimProcess sim;
    ASSERT_TRUE(sim.Start(ReportSimCodes)) << sim.Error().toStdString();
    // The read runs with the admin code, so the file carries everything the report needs.
    ASSERT_EQ(
        RunCli({"read", "--port", sim.PortPath(), "--out", Path("site.cfg")}, "739146").exitCode,
        0);
    const CliRun run =
        RunCli({"report", Path("site.cfg"), "--out", Path("site.html"), "--lang", "de"});
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_TRUE(run.out.contains(Path("site.html"))) << Describe(run);
    const QString html = QString::fromUtf8(ReadAll(Path("site.html")));
    for (const char* text : {"<html lang=\"de\">", "Konfigurationsbericht", "Gerätemodell",
                             "Seriennummer", "Datum der letzten Änderung", "Ereigniscodes",
                             "Benutzerrechte", "Administratorcode", "gesetzt", "site.cfg"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << text;
    // No English heading is left in the German report.
    EXPECT_FALSE(html.contains(QStringLiteral("Event codes")));
    // Neither device code appears in the report, although the codes were chosen to match no other
    // value of the settings.
    for (const char* code : {"739146", "80462"})
        EXPECT_FALSE(html.contains(QLatin1String(code))) << code;
    // The same values `show` prints.
    const QJsonObject json =
        QJsonDocument::fromJson(RunCli({"show", Path("site.cfg"), "--json"}).out.toUtf8()).object();
    const QJsonObject net1 = json["settings"]["network1"].toObject();
    // Each value that `show --json` gives must appear in the HTML in its escaped form, so the
    // report and show agree.
    for (const QString& value :
         {QString::number(json["device"]["serial"].toInteger()), json["device"]["model"].toString(),
          json["settings"]["dateStamp"].toString(), net1["accountIdText"].toString(),
          net1["protocolName"].toString(), net1["codes"]["test"]["event"].toString()})
        EXPECT_TRUE(html.contains(value.toHtmlEscaped())) << value.toStdString();
}

TEST_F(CliTest, ReportFromTheDevice_AsksTheCodeAsReadDoesAndMakesAPdf) {
    test::SimProcess sim;
    ASSERT_TRUE(sim.Start(ReportSimCodes)) << sim.Error().toStdString();
    const QStringList args = {"report", "--port", sim.PortPath(), "--out", Path("site.pdf")};
    // With no code given and nothing typed, the report refuses with exit 2 and writes no PDF.
    const CliRun noCode = RunCli(args);
    EXPECT_EQ(noCode.exitCode, 2) << Describe(noCode);
    EXPECT_FALSE(QFile::exists(Path("site.pdf")));
    // A code the device refuses gives exit 1, as for read, and again no PDF.
    const CliRun wrong = RunCli(args, "111111");
    EXPECT_EQ(wrong.exitCode, 1) << Describe(wrong);
    EXPECT_FALSE(QFile::exists(Path("site.pdf")));
    // The code is typed on standard input, as read asks for it. The PDF is made from the device's
    // settings.
    const CliRun typed = RunCli(args, {}, "739146\n");
    ASSERT_EQ(typed.exitCode, 0) << Describe(typed);
    const QByteArray pdf = ReadAll(Path("site.pdf"));
    EXPECT_TRUE(pdf.startsWith("%PDF-1.")) << pdf.left(16).toStdString();
    // The report spans at least two pages, counted by their page objects.
    EXPECT_GE(PdfPageCount(pdf), 2);
}

// A file name with HTML's special characters and text beyond Latin-1 reaches
// the report as text; without XDG_RUNTIME_DIR nothing is said on standard
// error; a report written through a link lands in the linked file.
TEST_F(CliTest, ReportOfAFileWithAHostileName_EscapesItAndSaysNothingElse) {
    // The name holds HTML's special characters, Japanese text, a Polish name and an emoji;
    // replacing any '/' keeps it a single path component.
    const QString name =
        QString::fromUtf8("東京 <script>alert(1)</script>'s & \"Łódź\" 😀.cfg").replace(u'/', u'_');
    ASSERT_TRUE(SaveConfigFile(Path(name), test::SampleParts()).isEmpty());
    ASSERT_TRUE(WriteAll(Path("kept.html"), "kept"));
    ASSERT_TRUE(QFile::link(Path("kept.html"), Path("link.html")));
    // XDG_RUNTIME_DIR is removed for both runs and put back afterwards, but only if it was set to
    // something.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const CliRun html = RunCli({"report", Path(name), "--out", Path("link.html")});
    const CliRun pdf = RunCli({"report", Path(name), "--out", Path("site.pdf")});
    if (!runtime.isEmpty())
        qputenv("XDG_RUNTIME_DIR", runtime);
    // Both reports succeed and print nothing on standard error, although the runtime folder
    // variable is missing.
    for (const CliRun* run : {&html, &pdf}) {
        EXPECT_EQ(run->exitCode, 0) << Describe(*run);
        EXPECT_TRUE(run->err.isEmpty()) << Describe(*run);
    }
    // The link is still a link; the report replaced the content of kept.html, the file it points
    // to.
    EXPECT_TRUE(QFileInfo(Path("link.html")).isSymLink());
    const QString text = QString::fromUtf8(ReadAll(Path("kept.html")));
    // The file name appears escaped, and no raw <script> tag reaches the HTML.
    EXPECT_TRUE(text.contains(name.toHtmlEscaped())) << text.left(600).toStdString();
    EXPECT_FALSE(text.contains("<script>")) << text.left(600).toStdString();
    EXPECT_TRUE(ReadAll(Path("site.pdf")).startsWith("%PDF-1."));
}

TEST_F(CliTest, ReportUsageErrors_WriteNothing) {
    ASSERT_TRUE(SaveConfigFile(Path("site.cfg"), test::SampleParts()).isEmpty());
    ASSERT_TRUE(WriteAll(Path("site.txt"), "kept"));
    ASSERT_TRUE(QDir().mkpath(Path("folder.pdf")));
    // Each case gives the arguments and the expected exit. Usage errors give 2: an unknown
    // extension, no --out, both a file and a port, an unknown language. File errors give 3: a
    // missing input, a missing output folder, an output that is a folder, and a parent that is a
    // file.
    const struct {
        QStringList args;
        int exit;
    } cases[] = {
        {{"report", Path("site.cfg"), "--out", Path("site.txt")}, 2},
        {{"report", Path("site.cfg")}, 2},
        {{"report", Path("site.cfg"), "--port", "/dev/null", "--out", Path("a.pdf")}, 2},
        {{"report", Path("site.cfg"), "--out", Path("a.pdf"), "--lang", "fr"}, 2},
        {{"report", Path("missing.cfg"), "--out", Path("a.pdf")}, 3},
        {{"report", Path("site.cfg"), "--out", Path("no/such/folder/a.pdf")}, 3},
        {{"report", Path("site.cfg"), "--out", Path("folder.pdf")}, 3},
        {{"report", Path("site.cfg"), "--out", Path("site.txt/a.html")}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, c.exit) << Describe(run);
        // Every refusal says something on standard error.
        EXPECT_FALSE(run.err.isEmpty());
    }
    // site.txt keeps its content and a.pdf is never made, whichever way a case fails.
    EXPECT_EQ(ReadAll(Path("site.txt")), QByteArray("kept"));
    EXPECT_FALSE(QFile::exists(Path("a.pdf")));
}

} // namespace
} // namespace r52
