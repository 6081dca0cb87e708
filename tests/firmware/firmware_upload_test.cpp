// The upload flow from the start button to the device's return, with a fake
// notifier and a temporary directory standing for the upload disk.
#include "file_helpers.h"
#include "firmware_fakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace r52 {
namespace {

using test::FirmwareBytes;
using test::ReadAll;
using test::WriteAll;
using enum TUploadState;

// Each qWaitFor returns as soon as its condition holds, so a passing test never waits this long.
constexpr int kBoundMs = 20000; // generous: only a broken flow waits this long

// Wires one TFirmwareUpload to the notifier, volume finder, device, view and disk I/O members and
// to a file accepted for R52C. The upload keeps pointers to these members, so cases reset them by
// assigning {} in place, which keeps their addresses valid.
class FirmwareUploadTest : public ::testing::Test {
protected:
    QTemporaryDir sourceDir;
    QTemporaryDir disk;
    test::FakeNotifier notifier;
    test::FakeVolumeFinder finder;
    test::FakeDevice device;
    test::FakeView view;
    test::FakeDiskIo io;
    TFirmwareFile file;
    std::unique_ptr<TFirmwareUpload> upload;
    // Over 70000 bytes, this file is far larger than the 1000 writable bytes or the 100 free bytes
    // some cases allow.
    QByteArray content = FirmwareBytes('U', "R52P", QByteArray(70000, '\xC3') + "end");
    QString source;

    void SetUp() override {
        ASSERT_TRUE(sourceDir.isValid() && disk.isValid());
        finder.root = disk.path();
        source = sourceDir.filePath(QStringLiteral("new.fw"));
        ASSERT_TRUE(WriteAll(source, content));
        file.SetDeviceType(QStringLiteral("R52C"));
        ASSERT_TRUE(file.CheckFirmwareFile(source));
        Make({});
    }

    void Make(TUploadTimings timings) {
        // Only the lookup and return delays are forced short; every other field keeps the caller's
        // value, such as a shortened diskBoundMs.
        timings.diskLookupDelayMs = 5;
        timings.returnDelayMs = 5;
        // Replacing the upload destroys the earlier flow, so the new one must be given the device,
        // view and disk I/O again.
        upload = std::make_unique<TFirmwareUpload>(notifier, finder, timings);
        upload->SetDevice(&device);
        upload->SetView(&view);
        upload->SetDiskIo(&io);
    }

    bool WaitForState(TUploadState state) {
        return QTest::qWaitFor([&] { return upload->State() == state; }, kBoundMs);
    }

    // Start runs the device steps at once and, as asserted here, returns already waiting for the
    // disk, with no event loop needed.
    void StartToWaiting() {
        ASSERT_TRUE(upload->Start(file));
        ASSERT_EQ(upload->State(), WaitingForDisk);
    }

    // present must be set before Arrive because the finder answers only then; the wait ends at any
    // state past WaitingForDisk, whether the copy worked or failed.
    void PresentDisk() {
        finder.present = true;
        notifier.Arrive();
        ASSERT_TRUE(QTest::qWaitFor([&] { return upload->State() != WaitingForDisk; }, kBoundMs));
    }

    // Removal with the disk gone switches to WaitingForDevice at once, as checked right after
    // Remove; the next arrival counts as the device coming back, and the flow finishes Idle.
    void PullDiskAndReturn() {
        finder.present = false;
        notifier.Remove();
        ASSERT_EQ(upload->State(), WaitingForDevice);
        notifier.Arrive();
        ASSERT_TRUE(WaitForState(Idle));
    }

    [[nodiscard]] QString OnDisk(const QString& name) const { return disk.filePath(name); }
    // Hidden and system entries are listed too, so a temporary file left behind would show up.
    [[nodiscard]] QStringList DiskEntries() const {
        return QDir(disk.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    void ClearDisk() {
        QDir(disk.path()).removeRecursively();
        QDir().mkpath(disk.path());
    }
};

TEST_F(FirmwareUploadTest, WholeUpload_CopiesTheVerifiedFileAndCompletes) {
    StartToWaiting();
    EXPECT_TRUE(view.busy);
    // Exact order of device calls from the start button up to waiting for the disk; the port is
    // not closed after a command that is taken.
    EXPECT_EQ(device.calls, (QStringList{"OpenPort", "Connect", "CheckDeviceAccess", "StoreBackup",
                                         "StartFirmwareUpdate", "Disconnect"}));
    EXPECT_EQ(device.sentCodes, QStringList{"1234"});
    ASSERT_EQ(view.summaries.size(), 1u);
    EXPECT_EQ(view.summaries[0].path, QFileInfo(source).absoluteFilePath());
    EXPECT_EQ(view.summaries[0].variant, QStringLiteral("U"));
    EXPECT_EQ(view.summaries[0].deviceType, QStringLiteral("R52C"));
    EXPECT_EQ(view.summaries[0].firmwareVersion, QStringLiteral("V150512"));

    PresentDisk();
    ASSERT_EQ(upload->State(), WaitingForRemoval);
    EXPECT_TRUE(upload->FirmwareDiskPending());
    EXPECT_EQ(ReadAll(OnDisk(QStringLiteral("new.fw"))), content);
    EXPECT_EQ(view.Gauge(), upload_step::Copied);

    PullDiskAndReturn();
    // Every gauge step from 1 to 10 is reported once and in order over the whole upload.
    EXPECT_EQ(view.progress, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(view.Keys(), QStringList{"firmwareComplete"});
    EXPECT_FALSE(view.busy);
    EXPECT_FALSE(upload->FirmwareDiskPending());
    // Without KeepData nothing is written back; the flow ends by reconnecting with showTooOld set.
    EXPECT_EQ(device.Count(QStringLiteral("WriteSettingsBack")), 0);
    EXPECT_EQ(device.calls.last(), QStringLiteral("Connect(message)"));
}

// The settings are kept in a backup before the command goes; a failed write
// back names that backup and is never followed by the completion message.
TEST_F(FirmwareUploadTest, KeepData_WritesTheCheckedSettingsBackWithTheFactoryCode) {
    struct Case {
        const char* name;
        bool writeSucceeds;
        QStringList keys;
    };
    const Case cases[] = {
        {"written", true, {"firmwareComplete"}},
        {"write fails", false, {"firmwareKeepDataFailed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting in place rather than building new objects keeps the pointers held by the
        // upload valid.
        device = {};
        view = {};
        view.keepData = true;
        device.writeSucceeds = c.writeSucceeds;
        device.settings = QByteArray(529, '\x11');
        StartToWaiting();
        PresentDisk();
        PullDiskAndReturn();
        EXPECT_EQ(device.backedUp, QByteArray(529, '\x11'));
        EXPECT_LT(device.calls.indexOf(QStringLiteral("StoreBackup")),
                  device.calls.indexOf(QStringLiteral("StartFirmwareUpdate")));
        EXPECT_EQ(device.written, QByteArray(529, '\x11'));
        // At the moment of the write-back the device's current access code is FactoryAccessCode,
        // not the "1234" the command was sent with.
        EXPECT_EQ(device.writeCode, QString::fromLatin1(FactoryAccessCode));
        // The last four calls show that the write-back happens only after the returned device is
        // confirmed, and that a failed write still disconnects and reconnects.
        const QStringList tail = device.calls.mid(device.calls.size() - 4);
        EXPECT_EQ(tail, (QStringList{"ConnectReturned", "WriteSettingsBack", "Disconnect",
                                     "Connect(message)"}));
        EXPECT_EQ(view.Keys(), c.keys);
        if (!c.writeSucceeds) {
            EXPECT_EQ(view.messages.back().kind, TUploadMessage::Error);
            EXPECT_TRUE(view.messages.back().detail.contains(QLatin1String("firmwareBackupPlace")));
        }
        EXPECT_EQ(view.Gauge(), upload_step::Done);
    }
}

TEST_F(FirmwareUploadTest, BackupFails_StopsBeforeTheCommandOnlyWhenTheSettingsAreToBeKept) {
    // The backup is always attempted, but its failure blocks the command only when the settings
    // are to be kept.
    for (const bool keepData : {true, false}) {
        SCOPED_TRACE(keepData ? "keep data" : "no keep data");
        device = {};
        view = {};
        view.keepData = keepData;
        device.backupError = QStringLiteral("folder not writable");
        upload->Start(file);
        EXPECT_EQ(device.Count(QStringLiteral("StoreBackup")), 1);
        EXPECT_EQ(device.Count(QStringLiteral("StartFirmwareUpdate")), keepData ? 0 : 1);
        EXPECT_EQ(upload->State(), keepData ? Idle : WaitingForDisk);
        EXPECT_EQ(view.Keys(), keepData ? QStringList{"firmwareBackupFailed"} : QStringList{});
        if (keepData) {
            EXPECT_TRUE(view.messages.back().detail.contains(QLatin1String("folder not writable")));
        }
        // Cancel brings the flow back to Idle for the next iteration; in the keepData case it is
        // already Idle.
        upload->Cancel();
    }
}

// Another device, or one without its serial port yet, is never written: the
// flow waits for the next arrival, and a Cancel names the backup.
TEST_F(FirmwareUploadTest, ReturnedDevice_OnlyTheDeviceThatLeftTakesItsSettingsBack) {
    struct Case {
        const char* name;
        QStringList returnSerials; // per look: "" no port, else the serial that answers
        bool writtenAtFirstArrival;
        int looks;
    };
    // Each entry answers one look after the arrival, and an empty string means no port; once the
    // list runs out the device's own serial answers. Traced: two empty looks and then its own
    // serial make 3 looks and a write; a different serial stops at 1 look; five empty looks end
    // with no write.
    const Case cases[] = {
        {"port comes a little late", {"", ""}, true, 3},
        {"another device arrives first", {"3000000002"}, false, 1},
        {"no port at all", {"", "", "", "", ""}, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device = {};
        view = {};
        view.keepData = true;
        device.returnSerials = c.returnSerials;
        StartToWaiting();
        PresentDisk();
        finder.present = false;
        notifier.Remove();
        ASSERT_EQ(upload->State(), WaitingForDevice);
        notifier.Arrive();
        // Leaving Restoring marks the end of all looks made for this one arrival.
        ASSERT_TRUE(QTest::qWaitFor([&] { return upload->State() != Restoring; }, kBoundMs));
        EXPECT_EQ(device.Count(QStringLiteral("ConnectReturned")), c.looks);
        EXPECT_EQ(device.Count(QStringLiteral("WriteSettingsBack")),
                  c.writtenAtFirstArrival ? 1 : 0);
        if (c.writtenAtFirstArrival) {
            EXPECT_EQ(view.Keys(), QStringList{"firmwareComplete"});
            // A completed write-back ends the flow, so the Cancel checks below apply only to the
            // other cases.
            continue;
        }
        EXPECT_EQ(upload->State(), WaitingForDevice);
        EXPECT_TRUE(view.busy);
        EXPECT_TRUE(view.messages.empty());
        // Cancelling while the settings are still unwritten reports firmwareNotWrittenBack and
        // names where the backup is.
        upload->Cancel();
        EXPECT_EQ(view.Keys(), QStringList{"firmwareNotWrittenBack"});
        EXPECT_TRUE(view.messages.back().detail.contains(QLatin1String("firmwareBackupPlace")));
        EXPECT_EQ(device.Count(QStringLiteral("WriteSettingsBack")), 0);
    }
}

TEST_F(FirmwareUploadTest, ReturnedDevice_AfterAnotherDeviceTheRightOneIsWritten) {
    view.keepData = true;
    // Only the first look answers with another serial; at the next arrival the list is empty, so
    // the device's own serial answers.
    device.returnSerials = {QStringLiteral("3000000002")};
    StartToWaiting();
    PresentDisk();
    finder.present = false;
    notifier.Remove();
    notifier.Arrive();
    // After the wrong device the flow goes back to waiting instead of failing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return upload->State() == WaitingForDevice; }, kBoundMs));
    notifier.Arrive(); // now the device itself
    ASSERT_TRUE(WaitForState(Idle));
    EXPECT_EQ(device.Count(QStringLiteral("WriteSettingsBack")), 1);
    EXPECT_EQ(view.Keys(), QStringList{"firmwareComplete"});
}

TEST_F(FirmwareUploadTest, OldFiles_OnlyTheProgramFileGoesWhenBothAreThere) {
    struct Case {
        const char* name;
        QStringList before;
        QStringList after;
    };
    // With both old files present only r52.prg is removed and r52.fw stays; with only r52.fw it is
    // removed; unrelated files stay; the copy is named after the source file.
    const Case cases[] = {
        {"both", {"r52.prg", "r52.fw"}, {"new.fw", "r52.fw"}},
        {"firmware only", {"r52.fw", "other.txt"}, {"new.fw", "other.txt"}},
        {"none", {}, {"new.fw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(disk.path()).removeRecursively();
        QDir().mkpath(disk.path());
        for (const QString& name : c.before)
            ASSERT_TRUE(WriteAll(OnDisk(name), "old"));
        view = {};
        StartToWaiting();
        PresentDisk();
        // The expected list is sorted so it compares with the listing sorted by QDir::Name.
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files, QDir::Name), [&] {
            QStringList s = c.after;
            s.sort();
            return s;
        }());
        // Cancel from WaitingForRemoval frees the flow for the next case.
        upload->Cancel();
    }
}

// Chosen straight from the upload disk under the old file's name: it is read
// before the old file goes, and put back.
TEST_F(FirmwareUploadTest, FileOnTheDiskItself_SurvivesTheRemovalOfTheOldFile) {
    // The checker now points at r52.fw on the disk itself, so the copy's source carries the old
    // firmware name that the copy removes.
    const QString onDisk = OnDisk(QStringLiteral("r52.fw"));
    ASSERT_TRUE(WriteAll(onDisk, content));
    ASSERT_TRUE(file.CheckFirmwareFile(onDisk));
    StartToWaiting();
    PresentDisk();
    EXPECT_EQ(upload->State(), WaitingForRemoval);
    EXPECT_EQ(ReadAll(onDisk), content);
}

// With room on the disk the new file is written and checked under another
// name first: whatever fails, the old firmware file stays, nothing is
// written through a link, and the user may copy again or stop.
TEST_F(FirmwareUploadTest, FailedCopyWithRoom_LeavesTheDiskAsItWasAndOffersTheCopyAgain) {
    const QString outside = sourceDir.filePath(QStringLiteral("outside.txt"));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QStringList entries; // the disk afterwards
    };
    // 1000 writable bytes is far below the file size, and corrupt flips the first byte of every
    // write so the read-back fails; a folder or link already at new.fw is left in place, while any
    // temporary file must not remain.
    const Case cases[] = {
        {"disk full while writing", [&] { io.writable = 1000; }, {"r52.fw"}},
        {"name refused", [&] { io.refused = {"new.fw"}; }, {"r52.fw"}},
        {"reads back otherwise", [&] { io.corrupt = true; }, {"r52.fw"}},
        {"folder of that name",
         [&] { ASSERT_TRUE(QDir(disk.path()).mkdir(QStringLiteral("new.fw"))); },
         {"new.fw", "r52.fw"}},
        {"link at that name",
         [&] { ASSERT_TRUE(QFile::link(outside, OnDisk(QStringLiteral("new.fw")))); },
         {"new.fw", "r52.fw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearDisk();
        io = {};
        view = {};
        // Answering no to the copy-again question ends the flow Idle instead of copying again.
        view.retry = false; // stop at the question
        ASSERT_TRUE(WriteAll(outside, "outside"));
        ASSERT_TRUE(WriteAll(OnDisk(QStringLiteral("r52.fw")), "old"));
        c.arrange();
        StartToWaiting();
        PresentDisk();
        EXPECT_EQ(view.Keys(), QStringList{"firmwareCopyFailed"});
        ASSERT_FALSE(view.messages.empty());
        EXPECT_EQ(view.messages.back().kind, TUploadMessage::Question);
        EXPECT_TRUE(view.messages.back().detail.contains(QLatin1String("firmwareDiskKeptOld")));
        EXPECT_EQ(ReadAll(OnDisk(QStringLiteral("r52.fw"))), QByteArray("old"));
        EXPECT_EQ(DiskEntries(), c.entries);
        EXPECT_EQ(ReadAll(outside), QByteArray("outside"));
        // Copied is never reported, so the gauge never claimed the disk held the new firmware.
        EXPECT_EQ(std::count(view.progress.begin(), view.progress.end(), upload_step::Copied), 0);
        EXPECT_EQ(upload->State(), Idle);
        EXPECT_EQ(view.Gauge(), upload_step::Idle);
        EXPECT_FALSE(upload->FirmwareDiskPending());
        EXPECT_FALSE(view.busy);
    }
}

// Without room for both files the old one goes first, but only once the new
// name proved writable; a disk that fills up then is told as it is, and the
// page stays with the mounted disk.
TEST_F(FirmwareUploadTest, FailedCopyWithoutRoom_SaysWhatTheDiskHoldsNow) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* holds;   // the key that tells what the disk holds
        QStringList entries; // the disk afterwards
    };
    // free = 100 forces the path that removes the old file first. A refused name is found before
    // the removal, so r52.fw stays; a disk that fills during the write has already lost r52.fw,
    // leaving it empty; a link at new.fw stops the copy with r52.fw kept.
    const Case cases[] = {
        {"name refused", [&] { io.refused = {"new.fw"}; }, "firmwareDiskKeptOld", {"r52.fw"}},
        {"full while writing", [&] { io.writable = 1000; }, "firmwareDiskLostOld", {}},
        {"link at that name",
         [&] { ASSERT_TRUE(QFile::link(source, OnDisk(QStringLiteral("new.fw")))); },
         "firmwareDiskKeptOld",
         {"new.fw", "r52.fw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearDisk();
        io = {};
        io.free = 100; // far less than the firmware
        view = {};
        view.retry = false;
        ASSERT_TRUE(WriteAll(OnDisk(QStringLiteral("r52.fw")), "old"));
        c.arrange();
        StartToWaiting();
        PresentDisk();
        EXPECT_EQ(view.Keys(), QStringList{"firmwareCopyFailed"});
        ASSERT_FALSE(view.messages.empty());
        EXPECT_TRUE(view.messages.back().detail.contains(QLatin1String(c.holds)));
        EXPECT_EQ(DiskEntries(), c.entries);
        // The link at new.fw points at the source, so the source staying unchanged shows nothing
        // was written through the link.
        EXPECT_EQ(ReadAll(source), content); // the link was not followed
        // The temporary name belongs only to the path with room for both files.
        EXPECT_FALSE(io.opened.contains(QStringLiteral("r52new.tmp")));
    }
}

TEST_F(FirmwareUploadTest, CopyAgainAfterMakingRoom_PutsTheFirmwareOnTheStillMountedDisk) {
    // -2 keeps the real free figure (room for both), 100 forces the no-room path; both start with
    // 1000 writable bytes, so the first copy fails.
    for (const qint64 free : {qint64{-2}, qint64{100}}) {
        SCOPED_TRACE(free < 0 ? "room for both" : "no room for both");
        ClearDisk();
        io = {};
        io.free = free;
        io.writable = 1000;
        view = {};
        ASSERT_TRUE(WriteAll(OnDisk(QStringLiteral("r52.fw")), "old"));
        // This runs while the flow is in CopyFailed; lifting the write limit before answering yes
        // lets the second copy succeed on the disk that is still mounted.
        view.onQuestion = [&](const test::ShownMessage& m) {
            EXPECT_EQ(upload->State(), CopyFailed);
            EXPECT_TRUE(upload->CanCancel());
            EXPECT_EQ(m.key, QStringLiteral("firmwareCopyFailed"));
            io.writable = -1; // the user made room
            return true;
        };
        StartToWaiting();
        finder.present = true;
        notifier.Arrive();
        ASSERT_TRUE(WaitForState(WaitingForRemoval));
        EXPECT_EQ(view.Keys(), QStringList{"firmwareCopyFailed"});
        // Either path ends with only new.fw, so the old file is gone after the second copy.
        EXPECT_EQ(DiskEntries(), QStringList{"new.fw"});
        EXPECT_EQ(ReadAll(OnDisk(QStringLiteral("new.fw"))), content);
        EXPECT_TRUE(view.busy);
        PullDiskAndReturn();
        EXPECT_EQ(view.Keys(), (QStringList{"firmwareCopyFailed", "firmwareComplete"}));
    }
}

// With room the file is written under a temporary name that a link there
// cannot redirect; the old file goes only after the rename.
TEST_F(FirmwareUploadTest, CopyWithRoom_GoesThroughATemporaryNameThatNoLinkRedirects) {
    const QString outside = sourceDir.filePath(QStringLiteral("outside.txt"));
    ASSERT_TRUE(WriteAll(outside, "outside"));
    // A link already sits at the temporary name, pointing outside the disk, and r52.prg stands as
    // the old file that must go.
    ASSERT_TRUE(QFile::link(outside, OnDisk(QStringLiteral("r52new.tmp"))));
    ASSERT_TRUE(WriteAll(OnDisk(QStringLiteral("r52.prg")), "old"));
    StartToWaiting();
    PresentDisk();
    ASSERT_EQ(upload->State(), WaitingForRemoval);
    EXPECT_EQ(ReadAll(outside), QByteArray("outside"));
    EXPECT_EQ(DiskEntries(), QStringList{"new.fw"});
    EXPECT_FALSE(QFileInfo(OnDisk(QStringLiteral("new.fw"))).isSymLink());
    EXPECT_EQ(ReadAll(OnDisk(QStringLiteral("new.fw"))), content);
    // Only the temporary name is opened; new.fw appears by rename.
    EXPECT_EQ(io.opened, QStringList{"r52new.tmp"});
}

// The file is checked again just before the copy, variant included, against
// the device the upload started with.
TEST_F(FirmwareUploadTest, FileChangedSinceItWasChosen_IsNotCopiedAndTheDiskKeepsItsFiles) {
    struct Case {
        const char* name;
        QByteArray now;
    };
    // The source is changed after Start: to something without the header, to an 'R' file that R52C
    // refuses, and to a file shorter than seven bytes.
    const Case cases[] = {
        {"not firmware any more", "not firmware any more"},
        {"another variant", FirmwareBytes('R')},
        {"too short", FirmwareBytes('U').left(6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearDisk();
        ASSERT_TRUE(WriteAll(source, content));
        view = {};
        view.retry = false;
        ASSERT_TRUE(WriteAll(OnDisk(QStringLiteral("r52.fw")), "old"));
        StartToWaiting();
        // Overwritten after Start but before the disk arrives, so only the check made just before
        // the copy can notice it.
        ASSERT_TRUE(WriteAll(source, c.now));
        PresentDisk();
        EXPECT_EQ(view.Keys(), QStringList{"firmwareCopyFailed"});
        EXPECT_EQ(ReadAll(OnDisk(QStringLiteral("r52.fw"))), QByteArray("old"));
        EXPECT_FALSE(QFile::exists(OnDisk(QStringLiteral("new.fw"))));
        EXPECT_EQ(upload->State(), Idle);
    }
}

TEST_F(FirmwareUploadTest, EarlyOrUnrelatedEvents_ChangeNothing) {
    StartToWaiting();
    // A removal before the copy is not taken as the disk leaving.
    notifier.Remove(); // before the copy
    EXPECT_EQ(upload->State(), WaitingForDisk);
    PresentDisk();
    ASSERT_EQ(upload->State(), WaitingForRemoval);
    const auto steps = view.progress.size();
    notifier.Remove(); // another device went; the disk is still there
    notifier.Arrive(); // something else came
    // Waiting lets any timer or queued step run, so a reaction to the two events would show in the
    // state or the gauge.
    QTest::qWait(50);
    EXPECT_EQ(upload->State(), WaitingForRemoval);
    EXPECT_TRUE(upload->FirmwareDiskPending());
    EXPECT_EQ(view.progress.size(), steps);
}

TEST_F(FirmwareUploadTest, AccessCheck_OldFirmwareStartsWhateverTheCheckGave) {
    struct Case {
        const char* firmware;
        int access;
        const char* key; // nullptr: the command is sent
    };
    // Traced: V120831 sends the command whether the access check gives 0 or -1; V120901 with 0
    // stops with adminModeOnly; V150512 with -1 stops with firmwareAborted and with 1 sends the
    // command.
    const Case cases[] = {
        {"V120831", 0, nullptr},         {"V120831", -1, nullptr},
        {"V120901", 0, "adminModeOnly"}, {"V150512", -1, "firmwareAborted"},
        {"V150512", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.firmware) + " / " + std::to_string(c.access));
        device = {};
        view = {};
        device.firmware = QString::fromLatin1(c.firmware);
        device.access = c.access;
        upload->Start(file);
        EXPECT_EQ(device.Count(QStringLiteral("StartFirmwareUpdate")), c.key ? 0 : 1);
        EXPECT_EQ(upload->State(), c.key ? Idle : WaitingForDisk);
        EXPECT_EQ(view.Keys(), c.key ? QStringList{c.key} : QStringList{});
        upload->Cancel();
        EXPECT_EQ(view.Gauge(), upload_step::Idle);
    }
}

TEST_F(FirmwareUploadTest, Checking_StopsBeforeTheCommandWhenAStepFails) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QStringList keys;
    };
    // Each of these steps fails before the access check, so neither that check nor the command
    // ever runs.
    const Case cases[] = {
        {"port cannot be opened", [&] { device.portOpens = false; }, {"ErrorOpenComport"}},
        {"other device type now",
         [&] { device.deviceType = QStringLiteral("R52R"); },
         {"BadFirmwareFile"}},
        {"summary declined", [&] { view.confirm = false; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device = {};
        view = {};
        c.arrange();
        upload->Start(file);
        EXPECT_EQ(upload->State(), Idle);
        EXPECT_EQ(device.Count(QStringLiteral("StartFirmwareUpdate")), 0);
        EXPECT_EQ(device.Count(QStringLiteral("CheckDeviceAccess")), 0);
        EXPECT_EQ(view.Keys(), c.keys);
        EXPECT_EQ(view.Gauge(), upload_step::Idle);
        EXPECT_FALSE(view.busy);
    }
}

TEST_F(FirmwareUploadTest, CommandErrors_RestartAtMostThreeTimesAndMayBeCancelled) {
    struct Case {
        const char* name;
        QStringList startKeys;
        bool retry;
        int commands;
        TUploadState end;
        QStringList keys;
    };
    // An empty startKeys list means the command is taken. Traced: one error and then acceptance
    // gives 2 commands; four refusals stop after 3 commands, the last one reported as
    // firmwareStartFailed instead of its own key; declining the retry stops after 1 command.
    const Case cases[] = {
        {"error then taken", {"ErrorNoResponse"}, true, 2, WaitingForDisk, {"ErrorNoResponse"}},
        {"always refused",
         {"ErrorWrongPassword", "ErrorWrongPassword", "ErrorWrongPassword", "ErrorWrongPassword"},
         true,
         3,
         Idle,
         {"ErrorWrongPassword", "ErrorWrongPassword", "firmwareStartFailed"}},
        {"user stops", {"ErrorCRC"}, false, 1, Idle, {"ErrorCRC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device = {};
        view = {};
        device.startKeys = c.startKeys;
        view.retry = c.retry;
        upload->Start(file);
        EXPECT_EQ(device.Count(QStringLiteral("StartFirmwareUpdate")), c.commands);
        // Each failed command closes the port before the next try or the stop, while a command
        // that is taken leaves it open, hence one close fewer when the flow goes on to wait for
        // the disk.
        EXPECT_EQ(device.Count(QStringLiteral("ClosePort")),
                  c.end == Idle ? c.commands : c.commands - 1);
        EXPECT_EQ(upload->State(), c.end);
        EXPECT_EQ(view.Keys(), c.keys);
        // Retries reuse the first confirmation instead of asking again.
        EXPECT_EQ(view.summaries.size(), 1u); // the same device is not confirmed again
        upload->Cancel();
    }
}

TEST_F(FirmwareUploadTest, NoDiskWithinTheBound_FreesThePageAndALaterArrivalStillWorks) {
    TUploadTimings timings;
    // A 100 ms bound makes the disk search give up quickly.
    timings.diskBoundMs = 100;
    Make(timings);
    StartToWaiting();
    // The finder reports nothing because present is still false, so lookups go on until the bound
    // runs out.
    notifier.Arrive(); // the device comes back as something without the disk
    ASSERT_TRUE(WaitForState(DiskMissing));
    EXPECT_GT(finder.lookups, 0);
    EXPECT_EQ(view.Keys(), QStringList{"firmwareDiskNotFound"});
    EXPECT_FALSE(view.busy);
    // The gauge stays at Answered, the step the device reached before the disk was due.
    EXPECT_EQ(view.Gauge(), upload_step::Answered);

    // From DiskMissing a disk that appears later is still copied to, and the page turns busy
    // again.
    PresentDisk();
    EXPECT_EQ(upload->State(), WaitingForRemoval);
    EXPECT_TRUE(view.busy);
    EXPECT_EQ(ReadAll(OnDisk(QStringLiteral("new.fw"))), content);
}

TEST_F(FirmwareUploadTest, UnmountedDisk_IsMountedOrTheUserIsAskedTo) {
    // With mounted false the finder reports the volume with an empty root path, which makes the
    // flow call Mount.
    finder.mounted = false;
    StartToWaiting();
    PresentDisk();
    EXPECT_EQ(finder.mounts, 1);
    EXPECT_EQ(upload->State(), WaitingForRemoval);
    upload->Cancel();

    view = {};
    finder.mounted = false;
    // NoService leaves the volume unmounted and sets a detail, so the user is asked to mount it
    // while the flow keeps waiting.
    finder.mountResult = TMountResult::NoService;
    StartToWaiting();
    finder.present = true;
    notifier.Arrive();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.messages.empty(); }, kBoundMs));
    EXPECT_EQ(view.Keys(), QStringList{"firmwareMountDisk"});
    EXPECT_EQ(upload->State(), WaitingForDisk);
    // The next lookup finds the root path, so the copy goes ahead without another Mount.
    finder.mounted = true; // the user mounted it
    ASSERT_TRUE(WaitForState(WaitingForRemoval));
    EXPECT_EQ(ReadAll(OnDisk(QStringLiteral("new.fw"))), content);
}

// A disk that cannot be mounted: the service is asked a bounded number of
// times, the user is told once, and the bound still frees the page.
TEST_F(FirmwareUploadTest, UnmountableDisk_OneMessageBoundedMountsAndThePageIsFreed) {
    struct Case {
        TMountResult result;
        const char* key;
    };
    const Case cases[] = {{TMountResult::NoService, "firmwareMountDisk"},
                          {TMountResult::Failed, "firmwareMountFailed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TUploadTimings timings;
        // A 300 ms bound leaves time for every mount attempt before the search gives up.
        timings.diskBoundMs = 300;
        Make(timings);
        view = {};
        finder.mounts = 0;
        finder.mounted = false;
        finder.mountResult = c.result;
        StartToWaiting();
        finder.present = true;
        notifier.Arrive();
        ASSERT_TRUE(WaitForState(DiskMissing));
        EXPECT_EQ(view.Keys(), QStringList{c.key});
        // Mount is called exactly maxMountAttempts times, and the single message shows the user is
        // not told again at each attempt.
        EXPECT_EQ(finder.mounts, timings.maxMountAttempts);
        EXPECT_FALSE(view.busy);
        EXPECT_TRUE(upload->CanCancel());
        upload->Cancel();
        EXPECT_EQ(upload->State(), Idle);
    }
}

// The service may wait for a password with events running: a Cancel then
// wins, and nothing is copied when the mount returns.
TEST_F(FirmwareUploadTest, CancelWhileTheDiskIsMounted_CopiesNothing) {
    finder.mounted = false;
    // Cancel runs from inside Mount, as it could while the disk service waits with events running.
    finder.duringMount = [&] { upload->Cancel(); };
    StartToWaiting();
    finder.present = true;
    notifier.Arrive();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finder.mounts > 0; }, kBoundMs));
    // Gives any step queued behind the mount a chance to run, so a late copy would show.
    QTest::qWait(50);
    EXPECT_EQ(upload->State(), Idle);
    EXPECT_EQ(finder.mounts, 1);
    EXPECT_TRUE(DiskEntries().isEmpty());
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(FirmwareUploadTest, Cancel_StopsFollowingTheDevice) {
    StartToWaiting();
    EXPECT_TRUE(upload->CanCancel());
    upload->Cancel();
    EXPECT_EQ(upload->State(), Idle);
    EXPECT_FALSE(view.busy);
    EXPECT_EQ(view.Gauge(), upload_step::Idle);
    finder.present = true;
    notifier.Arrive();
    QTest::qWait(50);
    // No lookup at all happens after Cancel, so the arrival is no longer followed.
    EXPECT_EQ(finder.lookups, 0);
    EXPECT_FALSE(QFile::exists(OnDisk(QStringLiteral("new.fw"))));
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(FirmwareUploadTest, Start_NeedsAnAcceptedFileAndAFreeFlow) {
    // A default TFirmwareFile has accepted nothing, so Start refuses it.
    EXPECT_FALSE(upload->Start(TFirmwareFile{}));
    StartToWaiting();
    // A second Start while the flow is busy is refused and sends no second command.
    EXPECT_FALSE(upload->Start(file));
    EXPECT_EQ(device.Count(QStringLiteral("StartFirmwareUpdate")), 1);
}

} // namespace
} // namespace r52
