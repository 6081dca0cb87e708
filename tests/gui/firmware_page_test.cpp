// The firmware page in the real main window, against the simulated R52 on a
// real serial port. Only the USB events and the upload disk are stand-ins.
#include "../firmware/firmware_fakes.h"
#include "file_helpers.h"
#include "i18n/g_language.h"
#include "link/data_communication.h"
#include "main_form_fixture.h"
#include "settings/backup_store.h"
#include "sim_process.h"
#include "ui/diagnostics/wait_form.h"
#include "ui/firmware/firmware_frame.h"
#include "ui/firmware/window_firmware_device.h"
#include "ui/main/connection_settings_frame.h"
#include "ui/main/main_form.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace r52 {
namespace {

constexpr int kBoundMs = 30000;
const QString AdminCode = QStringLiteral("4321");

struct Shown {
    TMessageKind kind;
    QString text;
};

class FirmwarePageTest : public ::testing::Test {
protected:
    QTemporaryDir programDir;
    QTemporaryDir settingsDir;
    QTemporaryDir files;
    QTemporaryDir disk;
    QTemporaryDir backups;
    test::SimProcess sim;
    test::SimProcess returned; // the device after the upload, with factory settings
    int codeQuestions = 0;
    std::vector<Shown> messages;
    std::function<bool(const Shown&)> answer; // the user's answer; null: yes / OK
    std::vector<TFileDialogSpec> dialogs;
    std::unique_ptr<TMainFormFrm> form;
    test::FakeNotifier* notifier = nullptr;
    test::FakeVolumeFinder* finder = nullptr;

    void SetUp() override {
        ASSERT_TRUE(programDir.isValid() && settingsDir.isValid() && files.isValid() &&
                    disk.isValid() && backups.isValid());
        ASSERT_TRUE(test::CopyLanguageFile(programDir.path()));
    }
    void TearDown() override { form.reset(); }

    void StartSimAndForm(const QStringList& simOptions = {}) {
        ASSERT_TRUE(sim.Start(QStringList{"--admin-code", AdminCode} + simOptions))
            << sim.Error().toStdString();
        test::StoreMainPort(settingsDir.path(), sim.PortPath());
        TMainFormOptions options = test::BaseFormOptions(programDir.path(), settingsDir.path());
        options.backupFolder = backups.path();
        options.messenger = [this](QWidget*, TMessageKind kind, const QString&,
                                   const QString& text) {
            messages.push_back({kind, text});
            return answer ? answer(messages.back()) : true;
        };
        options.diskNotifierFactory = [this] {
            auto n = std::make_unique<test::FakeNotifier>();
            notifier = n.get();
            return n;
        };
        options.volumeFinderFactory = [this] {
            auto f = std::make_unique<test::FakeVolumeFinder>();
            finder = f.get();
            f->root = disk.path();
            return f;
        };
        options.accessCodeAnswer = [this](QString&, bool&) {
            ++codeQuestions;
            return false;
        };
        options.uploadTimings.diskLookupDelayMs = 10;
        options.uploadTimings.returnDelayMs = 10;
        form = std::make_unique<TMainFormFrm>(std::move(options));
        form->show();
        // Function keys are window shortcuts: they act in the active window.
        form->activateWindow();
        (void)QTest::qWaitForWindowActive(form.get());
        // The code is known and remembered: the access check asks nothing.
        form->ConnectionSettings().SetRememberCode(true);
        form->SetCurrentAccessCode(AdminCode);
    }

    template <typename T> T* Child(const char* name) const {
        T* child = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    TFirmwareFra* Page() const { return form->findChild<TFirmwareFra*>(); }

    // The wait window of an exchange keeps the window locked until it closes.
    static void WaitUnlocked() { ASSERT_TRUE(test::WaitWindowGone(kBoundMs)); }
    void ConnectDevice() {
        Child<QPushButton>("deviceBtn")->click();
        ASSERT_TRUE(form->Connected());
        WaitUnlocked();
    }

    void ShowFirmwarePage() {
        test::SelectTreeKey(Child<QTreeWidget>("MainTreeView"), QStringLiteral("FirmwareTvi"));
        ASSERT_EQ(form->CurrentPageKey(), QStringLiteral("FirmwareTvi"));
    }

    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        EXPECT_TRUE(test::WriteAll(path, bytes));
        return path;
    }

    void Choose(const QString& path) {
        Page()->SetFileChooser([this, path](QWidget*, const TFileDialogSpec& spec) {
            dialogs.push_back(spec);
            return path;
        });
        Child<QPushButton>("BrowseFirmFileBtn")->click();
    }

    static QString T(const char* key) { return TGLanguage::Instance().Translate(key); }
    int Gauge() const { return Child<QProgressBar>("FirmwareUpdateGauge")->value(); }

    [[nodiscard]] QStringList Backups() const {
        return QDir(backups.path()).entryList({QStringLiteral("*.cfg")}, QDir::Files);
    }

    // Starts with "keep the settings" ticked and follows the device until its
    // upload disk went away: the next arrival is its return.
    void UploadKeepingTheSettings() {
        ASSERT_NO_FATAL_FAILURE(ConnectDevice());
        ShowFirmwarePage();
        Choose(Write(QStringLiteral("a.fw"), test::FirmwareBytes('U')));
        Child<QCheckBox>("keepDataChk")->setChecked(true);
        Child<QPushButton>("StartBtn")->click();
        ASSERT_EQ(form->FirmwareUpload().State(), TUploadState::WaitingForDisk);
        ASSERT_TRUE(messages[0].text.contains(T("Yes")));
        finder->present = true;
        notifier->Arrive();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return form->FirmwareUpload().State() == TUploadState::WaitingForRemoval; },
            kBoundMs));
        finder->present = false;
        notifier->Remove();
        ASSERT_EQ(form->FirmwareUpload().State(), TUploadState::WaitingForDevice);
    }

    // The device back from the upload: factory codes unless told otherwise.
    void DeviceReturns(const QStringList& options) {
        ASSERT_TRUE(returned.Start(QStringList{"--user-code", "7086"} + options))
            << returned.Error().toStdString();
        form->Port().SetPortName(returned.PortPath());
        messages.clear();
        notifier->Arrive();
    }

    [[nodiscard]] bool WasShown(const QString& text) const {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const Shown& m) { return m.text.contains(text); });
    }
};

TEST_F(FirmwarePageTest, WithoutADeviceType_BrowseAsksToConnectFirst) {
    ASSERT_NO_FATAL_FAILURE(StartSimAndForm());
    ShowFirmwarePage();
    bool asked = false;
    Page()->SetFileChooser([&](QWidget*, const TFileDialogSpec&) {
        asked = true;
        return QString();
    });
    Child<QPushButton>("BrowseFirmFileBtn")->click();
    EXPECT_FALSE(asked);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, TMessageKind::Error);
    EXPECT_EQ(messages[0].text, T("connectAndPressDeviceInfo"));
    EXPECT_FALSE(Child<QPushButton>("StartBtn")->isEnabled());
}

// What a new user meets: a wrong file is refused, a right one accepted; the
// start shows the summary, sends the command, and the page waits for the
// disk with the gauge at 3. Then the disk comes, takes the verified file,
// goes, and the device returns.
TEST_F(FirmwarePageTest, WrongFileRefused_RightFileUploadedThroughTheWholeFlow) {
    ASSERT_NO_FATAL_FAILURE(StartSimAndForm());
    ASSERT_NO_FATAL_FAILURE(ConnectDevice());
    ShowFirmwarePage();

    const QString wrong = Write(QStringLiteral("other.fw"), test::FirmwareBytes('R'));
    Choose(wrong);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, TMessageKind::Plain);
    EXPECT_EQ(messages[0].text, T("BadFirmwareFile"));
    EXPECT_FALSE(Child<QPushButton>("StartBtn")->isEnabled());

    const QByteArray content = test::FirmwareBytes('U', "R52P", QByteArray(5000, '\x42'));
    const QString right = Write(QStringLiteral("r52_v2.fw"), content);
    messages.clear();
    Choose(right);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Child<QLineEdit>("FirmwareFileNameLab")->text(), right);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_FALSE(dialogs[1].save);
    EXPECT_EQ(dialogs[1].filter, QStringLiteral("R52 Firmware (*.fw);;All files (*)"));
    EXPECT_EQ(dialogs[1].defaultSuffix, QStringLiteral("fw"));
    EXPECT_EQ(dialogs[1].caption, T("Open"));
    ASSERT_TRUE(Child<QPushButton>("StartBtn")->isEnabled());

    form->activateWindow(); // the keys act in the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F9);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].kind, TMessageKind::Question);
    for (const QString& part :
         {right, QStringLiteral("U"), QStringLiteral("R52C"), QStringLiteral("V150512"), T("No")})
        EXPECT_TRUE(messages[0].text.contains(part)) << part.toStdString();
    ASSERT_EQ(form->FirmwareUpload().State(), TUploadState::WaitingForDisk)
        << (messages.size() > 1 ? messages[1].text.toStdString() : std::string());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(Gauge(), 3);
    ASSERT_NO_FATAL_FAILURE(WaitUnlocked());
    EXPECT_FALSE(Child<QPushButton>("BrowseFirmFileBtn")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("StartBtn")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>("keepDataChk")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("ReadBtn")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("CancelBtn")->isEnabled());
    EXPECT_FALSE(form->Connected());
    // The device left its serial line for the upload disk.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(sim.PortPath()); }, kBoundMs));

    finder->present = true;
    notifier->Arrive();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->FirmwareUpload().State() == TUploadState::WaitingForRemoval; },
        kBoundMs));
    EXPECT_TRUE(form->FirmwareDiskPending());
    EXPECT_EQ(test::ReadAll(disk.filePath(QStringLiteral("r52_v2.fw"))), content);
    EXPECT_EQ(Gauge(), 8);

    messages.clear();
    finder->present = false;
    notifier->Remove();
    EXPECT_EQ(Gauge(), 9);
    notifier->Arrive();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->FirmwareUpload().State() == TUploadState::Idle; }, kBoundMs));
    EXPECT_EQ(Gauge(), 10);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].text, T("firmwareComplete"));
    EXPECT_TRUE(Child<QPushButton>("BrowseFirmFileBtn")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("ReadBtn")->isEnabled());
}

// The settings read before the upload go into the returned device, which
// only takes the factory code; nobody is asked for a code.
TEST_F(FirmwarePageTest, KeepData_WritesThePreviousSettingsIntoTheReturnedDevice) {
    ASSERT_NO_FATAL_FAILURE(StartSimAndForm());
    ASSERT_NO_FATAL_FAILURE(UploadKeepingTheSettings());
    // Kept before the command went, in the store File > Restore lists.
    EXPECT_EQ(Backups().size(), 1);
    ASSERT_NO_FATAL_FAILURE(DeviceReturns({"--admin-code", "7085"}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->FirmwareUpload().State() == TUploadState::Idle; }, kBoundMs));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, T("firmwareComplete"));
    EXPECT_EQ(codeQuestions, 0);
    ASSERT_NO_FATAL_FAILURE(WaitUnlocked());
    // The returned device now holds the earlier settings with their codes.
    EXPECT_TRUE(form->Link().ReadSettings(AdminCode.toLatin1(), true));
    EXPECT_FALSE(form->Link().ReadSettings("7085", true));
}

// A device that refuses the write back: the message names the backup and the
// menu command that writes it, and the update is not called complete.
TEST_F(FirmwarePageTest, KeepData_RefusedWriteBackNamesTheBackupAndClaimsNoSuccess) {
    ASSERT_NO_FATAL_FAILURE(StartSimAndForm());
    ASSERT_NO_FATAL_FAILURE(UploadKeepingTheSettings());
    ASSERT_EQ(Backups().size(), 1);
    const QString backup = QDir(backups.path()).filePath(Backups().first());
    ASSERT_NO_FATAL_FAILURE(DeviceReturns({"--admin-code", "5555"})); // not the factory code
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->FirmwareUpload().State() == TUploadState::Idle; }, kBoundMs));
    EXPECT_TRUE(WasShown(T("firmwareKeepDataFailed")));
    EXPECT_TRUE(WasShown(backup));
    EXPECT_TRUE(WasShown(T("RestorePrevious")));
    EXPECT_FALSE(WasShown(T("firmwareComplete")));
    ASSERT_NO_FATAL_FAILURE(WaitUnlocked());
    EXPECT_TRUE(Child<QPushButton>("StartBtn")->isEnabled());
}

// Another R52 plugged in while the updated one installs is not written; the
// flow waits for the device that left, and a Cancel names the backup.
TEST_F(FirmwarePageTest, KeepData_AnotherDeviceArrivingIsNotWritten) {
    ASSERT_NO_FATAL_FAILURE(StartSimAndForm());
    ASSERT_NO_FATAL_FAILURE(UploadKeepingTheSettings());
    const QString backup = QDir(backups.path()).filePath(Backups().value(0));
    ASSERT_NO_FATAL_FAILURE(DeviceReturns({"--admin-code", "7085", "--serial", "12345"}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->FirmwareUpload().State() == TUploadState::WaitingForDevice; },
        kBoundMs));
    ASSERT_NO_FATAL_FAILURE(WaitUnlocked());
    EXPECT_FALSE(WasShown(T("firmwareComplete")));
    EXPECT_TRUE(Child<QPushButton>("CancelBtn")->isEnabled());
    Child<QPushButton>("CancelBtn")->click();
    EXPECT_EQ(form->FirmwareUpload().State(), TUploadState::Idle);
    EXPECT_TRUE(WasShown(T("firmwareNotWrittenBack")));
    EXPECT_TRUE(WasShown(backup));
    // The other device still has its factory settings.
    ASSERT_NO_FATAL_FAILURE(ConnectDevice());
    EXPECT_TRUE(form->Link().ReadSettings("7085", true));
}

// A folder at the file's name on the upload disk: nothing there changes, the
// page says so and offers the copy again; once the user cleared the disk the
// copy again completes on the still-mounted disk.
TEST_F(FirmwarePageTest, FailedCopy_TheDiskKeepsItsFileAndTheCopyAgainCompletes) {
    ASSERT_NO_FATAL_FAILURE(StartSimAndForm());
    ASSERT_NO_FATAL_FAILURE(ConnectDevice());
    ShowFirmwarePage();
    const QByteArray content = test::FirmwareBytes('U', "R52P", QByteArray(3000, '\x42'));
    Choose(Write(QStringLiteral("b.fw"), content));
    ASSERT_TRUE(test::WriteAll(disk.filePath(QStringLiteral("r52.fw")), "old"));
    ASSERT_TRUE(QDir(disk.path()).mkdir(QStringLiteral("b.fw")));
    int questions = 0;
    answer = [&](const Shown& m) {
        if (m.kind != TMessageKind::Question || !m.text.startsWith(T("firmwareCopyFailed")))
            return true;
        ++questions;
        EXPECT_TRUE(m.text.contains(TGLanguage::Instance().Translate(
            QStringLiteral("firmwareDiskKeptOld"), {QStringLiteral("r52.fw")})));
        EXPECT_TRUE(m.text.contains(T("firmwareCopyAgain")));
        EXPECT_EQ(test::ReadAll(disk.filePath(QStringLiteral("r52.fw"))), QByteArray("old"));
        EXPECT_TRUE(Child<QPushButton>("CancelBtn")->isEnabled());
        EXPECT_TRUE(QDir(disk.path()).rmdir(QStringLiteral("b.fw")));
        return true;
    };
    Child<QPushButton>("StartBtn")->click();
    ASSERT_EQ(form->FirmwareUpload().State(), TUploadState::WaitingForDisk);
    ASSERT_NO_FATAL_FAILURE(WaitUnlocked());
    finder->present = true;
    notifier->Arrive();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->FirmwareUpload().State() == TUploadState::WaitingForRemoval; },
        kBoundMs));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(test::ReadAll(disk.filePath(QStringLiteral("b.fw"))), content);
    EXPECT_FALSE(QFile::exists(disk.filePath(QStringLiteral("r52.fw"))));
    EXPECT_EQ(Gauge(), 8);
}

TEST_F(FirmwarePageTest, Cancel_FreesThePageWhileWaitingForTheDisk) {
    ASSERT_NO_FATAL_FAILURE(StartSimAndForm());
    ASSERT_NO_FATAL_FAILURE(ConnectDevice());
    ShowFirmwarePage();
    Choose(Write(QStringLiteral("a.fw"), test::FirmwareBytes('U')));
    Child<QPushButton>("StartBtn")->click();
    ASSERT_EQ(form->FirmwareUpload().State(), TUploadState::WaitingForDisk);
    ASSERT_NO_FATAL_FAILURE(WaitUnlocked());
    Child<QPushButton>("CancelBtn")->click();
    EXPECT_EQ(form->FirmwareUpload().State(), TUploadState::Idle);
    EXPECT_EQ(Gauge(), 0);
    EXPECT_TRUE(Child<QPushButton>("StartBtn")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("CancelBtn")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("deviceBtn")->isEnabled());
}

} // namespace
} // namespace r52
