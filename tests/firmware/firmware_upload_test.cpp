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

constexpr int kBoundMs = 20000; // generous: only a broken flow waits this long

class FirmwareUploadTest : public ::testing::Test {
protected:
    QTemporaryDir sourceDir;
    QTemporaryDir disk;
    test::FakeNotifier notifier;
    test::FakeVolumeFinder finder;
    test::FakeDevice device;
    test::FakeView view;
    TFirmwareFile file;
    std::unique_ptr<TFirmwareUpload> upload;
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
        timings.diskLookupDelayMs = 5;
        timings.returnDelayMs = 5;
        upload = std::make_unique<TFirmwareUpload>(notifier, finder, timings);
        upload->SetDevice(&device);
        upload->SetView(&view);
    }

    bool WaitForState(TUploadState state) {
        return QTest::qWaitFor([&] { return upload->State() == state; }, kBoundMs);
    }

    void StartToWaiting() {
        ASSERT_TRUE(upload->Start(file));
        ASSERT_EQ(upload->State(), WaitingForDisk);
    }

    void PresentDisk() {
        finder.present = true;
        notifier.Arrive();
        ASSERT_TRUE(QTest::qWaitFor([&] { return upload->State() != WaitingForDisk; }, kBoundMs));
    }

    void PullDiskAndReturn() {
        finder.present = false;
        notifier.Remove();
        ASSERT_EQ(upload->State(), WaitingForDevice);
        notifier.Arrive();
        ASSERT_TRUE(WaitForState(Idle));
    }

    [[nodiscard]] QString OnDisk(const QString& name) const { return disk.filePath(name); }
};

TEST_F(FirmwareUploadTest, WholeUpload_CopiesTheVerifiedFileAndCompletes) {
    StartToWaiting();
    EXPECT_TRUE(view.busy);
    EXPECT_EQ(device.calls, (QStringList{"OpenPort", "Connect", "CheckDeviceAccess",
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
    EXPECT_EQ(view.progress, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(view.Keys(), QStringList{"firmwareComplete"});
    EXPECT_FALSE(view.busy);
    EXPECT_FALSE(upload->FirmwareDiskPending());
    EXPECT_EQ(device.Count(QStringLiteral("WriteSettingsBack")), 0);
    EXPECT_EQ(device.calls.last(), QStringLiteral("Connect(message)"));
}

TEST_F(FirmwareUploadTest, KeepData_WritesTheCheckedSettingsBackWithTheFactoryCode) {
    struct Case {
        const char* name;
        bool writeSucceeds;
        QStringList keys;
    };
    const Case cases[] = {
        {"written", true, {"firmwareComplete"}},
        {"write fails", false, {"firmwareKeepDataFailed", "firmwareComplete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device = {};
        view = {};
        view.keepData = true;
        device.writeSucceeds = c.writeSucceeds;
        device.settings = QByteArray(529, '\x11');
        StartToWaiting();
        PresentDisk();
        PullDiskAndReturn();
        EXPECT_EQ(device.written, QByteArray(529, '\x11'));
        EXPECT_EQ(device.writeCode, QString::fromLatin1(FactoryAccessCode));
        const QStringList tail = device.calls.mid(device.calls.size() - 4);
        EXPECT_EQ(tail,
                  (QStringList{"Connect", "WriteSettingsBack", "Disconnect", "Connect(message)"}));
        EXPECT_EQ(view.Keys(), c.keys);
        EXPECT_EQ(view.Gauge(), upload_step::Done);
    }
}

TEST_F(FirmwareUploadTest, OldFiles_OnlyTheProgramFileGoesWhenBothAreThere) {
    struct Case {
        const char* name;
        QStringList before;
        QStringList after;
    };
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
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files, QDir::Name), [&] {
            QStringList s = c.after;
            s.sort();
            return s;
        }());
        upload->Cancel();
    }
}

// Chosen straight from the upload disk under the old file's name: it is read
// before the old file goes, and put back.
TEST_F(FirmwareUploadTest, FileOnTheDiskItself_SurvivesTheRemovalOfTheOldFile) {
    const QString onDisk = OnDisk(QStringLiteral("r52.fw"));
    ASSERT_TRUE(WriteAll(onDisk, content));
    ASSERT_TRUE(file.CheckFirmwareFile(onDisk));
    StartToWaiting();
    PresentDisk();
    EXPECT_EQ(upload->State(), WaitingForRemoval);
    EXPECT_EQ(ReadAll(onDisk), content);
}

TEST_F(FirmwareUploadTest, FailedOrDifferingCopy_IsReportedAndNothingIsClaimed) {
    struct Case {
        const char* name;
        const char* linkTo; // what the target name on the disk really is
    };
    const Case cases[] = {{"disk full", "/dev/full"}, {"reads back otherwise", "/dev/null"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(OnDisk(QStringLiteral("new.fw")));
        ASSERT_TRUE(QFile::link(QString::fromLatin1(c.linkTo), OnDisk(QStringLiteral("new.fw"))));
        view = {};
        StartToWaiting();
        PresentDisk();
        EXPECT_EQ(upload->State(), Idle);
        EXPECT_EQ(view.Keys(), QStringList{"firmwareCopyFailed"});
        EXPECT_FALSE(view.messages.back().detail.isEmpty());
        EXPECT_EQ(std::count(view.progress.begin(), view.progress.end(), upload_step::Copied), 0);
        EXPECT_EQ(view.Gauge(), upload_step::Idle);
        EXPECT_FALSE(upload->FirmwareDiskPending());
        EXPECT_FALSE(view.busy);
    }
}

TEST_F(FirmwareUploadTest, FileChangedSinceItWasChosen_IsNotCopiedAndTheDiskKeepsItsFiles) {
    ASSERT_TRUE(WriteAll(OnDisk(QStringLiteral("r52.fw")), "old"));
    StartToWaiting();
    ASSERT_TRUE(WriteAll(source, "not firmware any more"));
    PresentDisk();
    EXPECT_EQ(view.Keys(), QStringList{"firmwareCopyFailed"});
    EXPECT_EQ(ReadAll(OnDisk(QStringLiteral("r52.fw"))), QByteArray("old"));
    EXPECT_FALSE(QFile::exists(OnDisk(QStringLiteral("new.fw"))));
}

TEST_F(FirmwareUploadTest, EarlyOrUnrelatedEvents_ChangeNothing) {
    StartToWaiting();
    notifier.Remove(); // before the copy
    EXPECT_EQ(upload->State(), WaitingForDisk);
    PresentDisk();
    ASSERT_EQ(upload->State(), WaitingForRemoval);
    const auto steps = view.progress.size();
    notifier.Remove(); // another device went; the disk is still there
    notifier.Arrive(); // something else came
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
        EXPECT_EQ(device.Count(QStringLiteral("ClosePort")),
                  c.end == Idle ? c.commands : c.commands - 1);
        EXPECT_EQ(upload->State(), c.end);
        EXPECT_EQ(view.Keys(), c.keys);
        EXPECT_EQ(view.summaries.size(), 1u); // the same device is not confirmed again
        upload->Cancel();
    }
}

TEST_F(FirmwareUploadTest, NoDiskWithinTheBound_FreesThePageAndALaterArrivalStillWorks) {
    TUploadTimings timings;
    timings.diskBoundMs = 100;
    Make(timings);
    StartToWaiting();
    notifier.Arrive(); // the device comes back as something without the disk
    ASSERT_TRUE(WaitForState(DiskMissing));
    EXPECT_GT(finder.lookups, 0);
    EXPECT_EQ(view.Keys(), QStringList{"firmwareDiskNotFound"});
    EXPECT_FALSE(view.busy);
    EXPECT_EQ(view.Gauge(), upload_step::Answered);

    PresentDisk();
    EXPECT_EQ(upload->State(), WaitingForRemoval);
    EXPECT_TRUE(view.busy);
    EXPECT_EQ(ReadAll(OnDisk(QStringLiteral("new.fw"))), content);
}

TEST_F(FirmwareUploadTest, UnmountedDisk_IsMountedOrTheUserIsAskedTo) {
    finder.mounted = false;
    StartToWaiting();
    PresentDisk();
    EXPECT_EQ(finder.mounts, 1);
    EXPECT_EQ(upload->State(), WaitingForRemoval);
    upload->Cancel();

    view = {};
    finder.mounted = false;
    finder.mountResult = TMountResult::NoService;
    StartToWaiting();
    finder.present = true;
    notifier.Arrive();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.messages.empty(); }, kBoundMs));
    EXPECT_EQ(view.Keys(), QStringList{"firmwareMountDisk"});
    EXPECT_EQ(upload->State(), WaitingForDisk);
    finder.mounted = true; // the user mounted it
    ASSERT_TRUE(WaitForState(WaitingForRemoval));
    EXPECT_EQ(ReadAll(OnDisk(QStringLiteral("new.fw"))), content);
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
    EXPECT_EQ(finder.lookups, 0);
    EXPECT_FALSE(QFile::exists(OnDisk(QStringLiteral("new.fw"))));
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(FirmwareUploadTest, Start_NeedsAnAcceptedFileAndAFreeFlow) {
    EXPECT_FALSE(upload->Start(TFirmwareFile{}));
    StartToWaiting();
    EXPECT_FALSE(upload->Start(file));
    EXPECT_EQ(device.Count(QStringLiteral("StartFirmwareUpdate")), 1);
}

} // namespace
} // namespace r52
