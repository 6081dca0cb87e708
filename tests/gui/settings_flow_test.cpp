// Read, write, open and save on the real main window against the simulated
// R52 (admin code 1234, user code 5678), with the access codes answered
// through the window's question seam.
#include "diagnostics/dev_log.h"
#include "file_helpers.h"
#include "firmware/firmware_upload.h"
#include "i18n/g_language.h"
#include "link/serial_port_transport.h"
#include "main_window_test.h"
#include "protocol/packet_manager.h"
#include "settings/config_file.h"
#include "settings/device_workflow.h"
#include "settings/settings_image.h"
#include "ui/diagnostics/wait_form.h"
#include "ui/main/connection_settings_frame.h"
#include "ui/main/main_form.h"
#include "ui/main/safe_write.h"
#include "ui/main/settings_workflow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace r52 {
namespace {

namespace sl = settings_layout;

// The simulator's administrator code; a read with it gives administrator mode.
const QString Admin = QStringLiteral("1234");
// The simulator's user code; a read with it gives user mode with the device's rights.
const QString User = QStringLiteral("5678");

// The real serial port, counting the requests it sends.
class CountingTransport : public TSerialPortTransport {
public:
    // The count is a reference to a fixture field, so it outlives the transport, which the window
    // owns and destroys.
    explicit CountingTransport(int& count) : count_(count) {}
    // Counts every request before handing it to the real port, whether or not the port's write
    // then succeeds.
    [[nodiscard]] bool Write(const QByteArray& bytes) override {
        ++count_;
        return TSerialPortTransport::Write(bytes);
    }

private:
    int& count_;
};

class SettingsFlowTest : public test::MainWindowTest {
protected:
    // Holds the files the tests save and open, and the journal.
    QTemporaryDir files;
    QTemporaryDir backupDir;
    QString backupFolder;                                  // empty: backupDir
    std::vector<std::vector<TSettingChange>> shownChanges; // one list per question
    // What the changes question answers: true goes on with the write, false cancels it.
    bool writeAfterChanges = true;
    std::vector<TBackupChoice> offeredBackups;
    // The index the backup chooser returns; 0 is the first backup offered.
    int chosenBackup = 0;
    // In order: "ask" for each access-code question, "box:<kind>:<text>" for
    // each message shown.
    QStringList events;
    QStringList codeAnswers; // taken one per question; none left: cancel
    QString nextFile;        // what the file dialog answers
    // What every message box answers, so questions such as a hardware mismatch are accepted unless
    // a test says otherwise.
    bool answerQuestions = true;
    int requests = 0; // written by the window's port

    void SetUp() override {
        ASSERT_TRUE(files.isValid());
        // ASSERT_NO_FATAL_FAILURE stops SetUp if an assertion inside the helper failed.
        ASSERT_NO_FATAL_FAILURE(SetUpProgramDir(false));
    }

    void TearDown() override {
        // The base tear-down runs first. Then the shared developer log is switched off and
        // emptied, so a test that enabled it leaves no lines for the next test.
        MainWindowTest::TearDown();
        TDevLog::Instance().SetEnabled(false);
        TDevLog::Instance().Clear();
    }

    void Start(const QStringList& simOptions = {}, int timeoutMs = 5000) {
        // Start may be called twice in one test, after form.reset() and sim.Stop(), to stand for a
        // new run against a fresh simulator.
        ASSERT_NO_FATAL_FAILURE(StartSim(simOptions));
        TMainFormOptions options =
            test::BaseFormOptions(programDir.path(), settingsDir.path(), timeoutMs);
        // Every transport the window creates shares the one request count.
        options.transportFactory = [this] { return std::make_unique<CountingTransport>(requests); };
        options.messenger = [this](QWidget*, TMessageKind kind, const QString&,
                                   const QString& text) {
            // The kind is recorded as its number; the helpers below treat kind 0 as the error
            // boxes.
            events << QStringLiteral("box:%1:%2").arg(static_cast<int>(kind)).arg(text);
            return answerQuestions;
        };
        options.accessCodeAnswer = [this](QString& code, bool&) {
            events << QStringLiteral("ask");
            // No answer left counts as Cancel, which ends the operation that asked.
            if (codeAnswers.isEmpty())
                return false;
            // Answers are taken in order. With {"0000", User}, the first question gets a wrong
            // code and the second gets the user code.
            code = codeAnswers.takeFirst();
            return true;
        };
        // Ignores the dialog spec and returns nextFile; an empty nextFile answers with an empty
        // name.
        options.fileChooser = [this](QWidget*, const TFileDialogSpec&) { return nextFile; };
        // Read only here, so a test must set backupFolder before calling Start.
        options.backupFolder = backupFolder.isEmpty() ? backupDir.path() : backupFolder;
        options.journalPath = File("journal.jsonl");
        // Records each list shown and answers with writeAfterChanges; the "ask again" flag is left
        // as it is.
        options.changesAnswer = [this](const std::vector<TSettingChange>& changes, bool&) {
            shownChanges.push_back(changes);
            return writeAfterChanges;
        };
        // Keeps the offered list for checks and returns chosenBackup as the choice.
        options.backupChooser = [this](const std::vector<TBackupChoice>& backups) {
            offeredBackups = backups;
            return chosenBackup;
        };
        // All the seams above go into the window, so no real dialog or message box opens during a
        // test.
        form = std::make_unique<TMainFormFrm>(std::move(options));
        form->show();
    }

    // Fails the test unless test::WaitWindowGone reports true. Buttons are checked only after
    // this.
    static void WaitWindowClosed() { ASSERT_TRUE(test::WaitWindowGone()); }

    bool Read(const QString& code) {
        // One answer only: a second question in the same read finds the list empty and is
        // cancelled.
        codeAnswers = {code};
        return form->Workflow().ReadButton();
    }

    void SelectTreeKey(const QString& key) { SelectPage(key); }

    // Message boxes only, without the access-code questions.
    QStringList Boxes() const { return events.filter(QStringLiteral("box:")); }
    // The access-code questions and error boxes, in order (a protocol loaded
    // from a file may ask its own question besides).
    QStringList AsksAndErrors() const {
        QStringList out;
        for (const QString& e : events)
            if (e == QLatin1String("ask") || e.startsWith(QLatin1String("box:0:")))
                out << e;
        return out;
    }

    static QString T(const char* key) {
        // Expected texts go through the language file, so they match in whichever language is
        // active.
        return TGLanguage::Instance().Translate(QString::fromLatin1(key));
    }

    // The device's settings image, read beside the window.
    TDeviceFrame DeviceImage(const QString& code = Admin) {
        // A separate port to the simulator, apart from the window's connection and its request
        // count.
        TSerialPortTransport port(sim.PortPath());
        TDeviceSession session(port, 5000);
        TDeviceFrame image;
        // EXPECT, not ASSERT, so a failed read is reported and the unread frame is still returned.
        EXPECT_TRUE(session.Connect());
        EXPECT_TRUE(session.ReadSettingsRecord(code.toLatin1(), image))
            << session.ErrorKey().toStdString();
        return image;
    }

    QString File(const char* name) const { return files.filePath(QString::fromLatin1(name)); }
};

// The settings data of two records without the checksum and the date stamp.
QByteArray Comparable(const TDeviceFrame& record) {
    // Copies the DataSize bytes of the record's data area.
    QByteArray data(reinterpret_cast<const char*>(record.DataArea().data()), sl::DataSize);
    // The two checksum bytes and three date-stamp bytes are zeroed, so records that differ only
    // there compare equal. A save or write stamps the current date.
    data.replace(static_cast<qsizetype>(sl::Checksum), 2, QByteArray(2, '\0'));
    data.replace(static_cast<qsizetype>(sl::DateStamp), 3, QByteArray(3, '\0'));
    return data;
}

TEST_F(SettingsFlowTest, ReadWithTheAdminCodeFillsTheControlsInAdminMode) {
    Start();
    // The one answer given is the administrator code.
    ASSERT_TRUE(Read(Admin));
    EXPECT_TRUE(form->AdminMode());
    EXPECT_TRUE(form->DataLoaded());
    EXPECT_TRUE(form->Workflow().ReadFromDevice());
    EXPECT_EQ(form->CurrentAccessCode(), Admin);
    // Both codes read from the device fill their fields.
    EXPECT_EQ(Child<QLineEdit>("AdminCodeEdt")->text(), Admin);
    EXPECT_EQ(Child<QLineEdit>("UserCodeEdt")->text(), User);
    // The administrator code field hides its text.
    EXPECT_EQ(Child<QLineEdit>("AdminCodeEdt")->echoMode(), QLineEdit::Password);
    // User rights 0b01010001 and extra rights 0b11 of the simulator's image.
    const std::pair<const char*, bool> rights[] = {
        {"AccountIDChk", true},         {"SystemChk", false},
        {"ProtocolChk", false},         {"RFChk", false},
        {"ReportingSettingsChk", true}, {"BothFrequenciesAllowedChk", false},
        {"CIDtoUNIChk", true},          {"powerChk", false},
        {"reportRepeatsChk", true},     {"identificationChk", true}};
    // `<< name` names the checkbox when a comparison fails.
    for (const auto& [name, on] : rights)
        EXPECT_EQ(Child<QCheckBox>(name)->isChecked(), on) << name;
    // MCI: active, speed 4 (9600), address 1, repeater 3.
    EXPECT_TRUE(Child<QCheckBox>("activeChk")->isChecked());
    EXPECT_EQ(Child<QComboBox>("speedCmb")->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(Child<QComboBox>("selfAddrCmb")->currentText(), QStringLiteral("1"));
    EXPECT_EQ(Child<QComboBox>("repeaterIDCmb")->currentText(), QStringLiteral("3"));
    EXPECT_EQ(Child<QLineEdit>("StatusDevPanel")->text(), QStringLiteral("R52C"));
    // The buttons are checked only once the wait window is gone.
    WaitWindowClosed();
    EXPECT_TRUE(Child<QPushButton>("SaveBtn")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("WriteBtn")->isEnabled());
    // Exactly one access-code question and no message box.
    EXPECT_EQ(events, QStringList{QStringLiteral("ask")});
}

TEST_F(SettingsFlowTest, ReadWithTheUserCodeGivesUserModeWithTheDevicesRights) {
    Start();
    // Starts on a page that a user-mode read does not offer, so the move to the fallback page can
    // be seen.
    SelectTreeKey(QStringLiteral("SettingsTvi"));
    ASSERT_EQ(form->CurrentPageKey(), QStringLiteral("SettingsTvi"));
    ASSERT_TRUE(Read(User));
    EXPECT_FALSE(form->AdminMode());
    // Only the main and reporting pages remain in the tree.
    EXPECT_EQ(TreeKeys(), (QStringList{QStringLiteral("MainTvi"), QStringLiteral("ReportingTvi")}));
    // The page shown before the read is gone, so the main page is shown.
    EXPECT_EQ(form->CurrentPageKey(), QStringLiteral("MainTvi"));
    // The code and rights panels are hidden in user mode.
    EXPECT_TRUE(Child<QWidget>("NoLangPasswordsPnl")->isHidden());
    EXPECT_TRUE(Child<QWidget>("NoLangUserRightsPnl")->isHidden());
    // Restoring backups is not offered in user mode.
    EXPECT_FALSE(Child<QPushButton>("RestoreBtn")->isEnabled());
    EXPECT_EQ(Child<QLabel>("loginModeLab")->text(), T("userMode"));
    // Gated groups follow the rights byte 0b01010001.
    EXPECT_TRUE(form->Granted(QStringLiteral("AccountIDChk")));
    EXPECT_TRUE(form->Granted(QStringLiteral("ReportingSettingsChk")));
    EXPECT_FALSE(form->Granted(QStringLiteral("ProtocolChk")));
    EXPECT_FALSE(form->Granted(QStringLiteral("BothFrequenciesAllowedChk")));
    EXPECT_FALSE(form->Granted(QStringLiteral("powerChk")));
}

// The mode follows the bytes the held code is sent as. A code with a
// character the device cannot store is never sent as a look-alike ("?123"
// would open a device whose user code it is, while its text matched no code
// and left administrator mode on); a Latin-1 code is sent as its one byte
// per character.
TEST_F(SettingsFlowTest, CodeModeFollowsTheBytesSentNotTheTextTyped) {
    // Here the simulator's user code is "?123", so a code sent as exactly those bytes opens it in
    // user mode.
    Start({"--user-code", "?123"});
    // The euro sign has no one-byte Latin-1 form, so this code is expected to be refused rather
    // than sent.
    const bool euro = Read(QStringLiteral("\u20AC123"));
    EXPECT_FALSE(euro);
    // Holds even if the read succeeded, in which case administrator mode would hand a user-code
    // holder the administrator's rights.
    EXPECT_FALSE(euro && form->AdminMode()) << "a user-code holder in administrator mode";
    // The same digits behind a plain "?" are sent as typed and give user mode.
    EXPECT_TRUE(Read(QStringLiteral("?123")));
    EXPECT_FALSE(form->AdminMode());
    // A later read with another code switches the mode again; the mode follows the latest code.
    EXPECT_TRUE(Read(Admin));
    EXPECT_TRUE(form->AdminMode());
}

TEST_F(SettingsFlowTest, ReadSaveOpenSaveKeepsEveryByteOfTheDevice) {
    Start();
    // Taken before the window reads, to compare with what both files end up holding.
    const TDeviceFrame device = DeviceImage();
    ASSERT_TRUE(Read(Admin));
    nextFile = File("first.cfg");
    ASSERT_TRUE(form->Workflow().Save());
    // Open asks for the file's code; the administrator code answers it.
    codeAnswers = {Admin};
    nextFile = File("first.cfg");
    ASSERT_TRUE(form->Workflow().Open());
    EXPECT_TRUE(form->Workflow().OpenedFromFile());
    EXPECT_TRUE(form->AdminMode());
    // After Open the window holds no device code, only the file's.
    EXPECT_EQ(form->CurrentAccessCode(), QString::fromLatin1(NoAccessCode));
    nextFile = File("second.cfg");
    ASSERT_TRUE(form->Workflow().Save());

    // Opened with an empty second argument, outside the window.
    const OpenConfigResult first = OpenConfigFile(File("first.cfg"), {});
    const OpenConfigResult second = OpenConfigFile(File("second.cfg"), {});
    ASSERT_TRUE(first.errorKey.isEmpty() && second.errorKey.isEmpty());
    EXPECT_EQ(first.infoFrame, second.infoFrame);
    EXPECT_EQ(first.profileText, second.profileText);
    // The file keeps the code it was saved with, the administrator code from the read.
    EXPECT_EQ(first.fileAccessCode, Admin.toLatin1());
    EXPECT_EQ(Comparable(first.settingsFrame), Comparable(second.settingsFrame));
    // Read, save, open and save change no byte of the device's settings, checksum and date aside.
    EXPECT_EQ(Comparable(first.settingsFrame), Comparable(device));
    // The second save stamps the current date.
    EXPECT_EQ(TSettingsImage(second.settingsFrame).DateStamp(), QDate::currentDate());
}

TEST_F(SettingsFlowTest, ReadInAdminModeKeepsNetworkTwoShownWithoutTheBothNetworksRight) {
    Start();
    ASSERT_TRUE(Read(Admin));
    WaitWindowClosed();
    // Precondition: the simulator's image has the both-networks right clear.
    ASSERT_FALSE(Child<QCheckBox>("BothFrequenciesAllowedChk")->isChecked());
    // Even so, administrator mode keeps network 2 on, editable and visible.
    EXPECT_TRUE(Child<QCheckBox>("network2OnChk")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>("network2OnChk")->isEnabled());
    EXPECT_TRUE(Child<QWidget>("NoLangNetwork2Pnl")->isVisibleTo(form.get()));
}

TEST_F(SettingsFlowTest, OpeningAFileAfterAReadAsksNoProtocolQuestion) {
    Start();
    ASSERT_TRUE(Read(Admin));
    nextFile = File("site.cfg");
    ASSERT_TRUE(form->Workflow().Save());
    // Cleared so that only the Open's events are checked.
    events.clear();
    codeAnswers = {Admin};
    ASSERT_TRUE(form->Workflow().Open());
    // A protocol-defaults question would show up as a box whose text is the translated key.
    EXPECT_TRUE(events.filter(T("ProtocolDefaultsChange")).isEmpty())
        << events.join(u'|').toStdString();
}

TEST_F(SettingsFlowTest, OpenWithTheUserCodeGivesUserModeAndAWrongCodeIsAskedAgain) {
    Start();
    ASSERT_TRUE(Read(Admin));
    nextFile = File("site.cfg");
    ASSERT_TRUE(form->Workflow().Save());
    // The wrong code answers the first question, the user code the second.
    codeAnswers = {QStringLiteral("0000"), User};
    events.clear();
    ASSERT_TRUE(form->Workflow().Open());
    EXPECT_FALSE(form->AdminMode());
    // A wrong code gives an error box and a second question, and the user code then gives user
    // mode.
    EXPECT_EQ(AsksAndErrors(),
              (QStringList{QStringLiteral("ask"), QStringLiteral("box:0:") + T("badAccessCode"),
                           QStringLiteral("ask")}));
}

// The window's write of a file image under the user code: the device keeps
// its codes, its rights bytes and every group whose right is clear.
TEST_F(SettingsFlowTest, FileWrittenWithTheUserCodeKeepsTheDevicesGuardedGroups) {
    Start();
    const TDeviceFrame before = DeviceImage();
    ASSERT_TRUE(Read(Admin));
    nextFile = File("site.cfg");
    ASSERT_TRUE(form->Workflow().Save());
    // Another site's file: every group changed, rights byte all set.
    OpenConfigResult file = OpenConfigFile(nextFile, {});
    TSettingsImage edited(file.settingsFrame);
    edited.SetAccountId(ReportingNetwork::Net1, 0x2222);        // right set: written
    edited.SetTestDelayHours(ReportingNetwork::Net1, 7);        // reporting right set
    edited.SetProtocol(ReportingNetwork::Net1, 1);              // right clear: kept
    edited.SetRadioPower(ReportingNetwork::Net2, sl::PowerLow); // right clear: kept
    edited.SetU8(52, 0x5A);                                     // no right guards it
    // Every right is set in the file, yet the device's rights bytes are expected to stay as they
    // were.
    edited.SetUserRights(0xFF);
    ASSERT_TRUE(edited.SetAdminCode("9999"));
    // SaveConfigFile returns an error key, empty on success. The file is saved with the user code
    // as its access code.
    ASSERT_TRUE(SaveConfigFile(nextFile,
                               {file.infoFrame, file.profileText, edited.Record(), User.toLatin1()})
                    .isEmpty());

    // One answer for Open and one for the write, since after Open the window holds no device code.
    codeAnswers = {User, User};
    ASSERT_TRUE(form->Workflow().Open());
    EXPECT_FALSE(form->AdminMode());
    ASSERT_TRUE(form->Workflow().WriteButton());
    // Read beside the window with the administrator code.
    const TSettingsImage after(DeviceImage());
    const TSettingsImage device(before);
    EXPECT_EQ(after.AccountId(ReportingNetwork::Net1), 0x2222);
    EXPECT_EQ(after.TestDelayHours(ReportingNetwork::Net1), 7);
    EXPECT_EQ(after.U8(52), 0x5A);
    EXPECT_EQ(after.Protocol(ReportingNetwork::Net1), device.Protocol(ReportingNetwork::Net1));
    EXPECT_EQ(after.RadioPower(ReportingNetwork::Net2), device.RadioPower(ReportingNetwork::Net2));
    // The file's "9999" is not written; the code stays the device's.
    EXPECT_EQ(after.AdminCode(), Admin.toLatin1());
    EXPECT_EQ(after.UserRights(), device.UserRights());
    EXPECT_EQ(after.ExtraRights(), device.ExtraRights());
    // The write stamps today's date.
    EXPECT_EQ(after.DateStamp(), QDate::currentDate());
}

TEST_F(SettingsFlowTest, FileWrittenWithTheAdminCodeReplacesTheDeviceImage) {
    Start();
    ASSERT_TRUE(Read(Admin));
    nextFile = File("site.cfg");
    ASSERT_TRUE(form->Workflow().Save());
    OpenConfigResult file = OpenConfigFile(nextFile, {});
    TSettingsImage edited(file.settingsFrame);
    edited.SetProtocol(ReportingNetwork::Net1, 1);
    // The rights byte changes too, and with the administrator code it is written like every other
    // byte.
    edited.SetUserRights(0x0F);
    ASSERT_TRUE(SaveConfigFile(
                    nextFile, {file.infoFrame, file.profileText, edited.Record(), Admin.toLatin1()})
                    .isEmpty());
    // One answer for Open, one for the write.
    codeAnswers = {Admin, Admin};
    ASSERT_TRUE(form->Workflow().Open());
    ASSERT_TRUE(form->Workflow().WriteButton());
    // Everything but the checksum and date is the file's image.
    EXPECT_EQ(Comparable(DeviceImage()), Comparable(edited.Record()));
}

TEST_F(SettingsFlowTest, SuccessfulWriteLogsItsStepsInOrder) {
    Start();
    ASSERT_TRUE(Read(Admin));
    // Cleared first and then enabled, so the log holds only this write's lines.
    TDevLog::Instance().Clear();
    TDevLog::Instance().SetEnabled(true);
    events.clear();
    // Goes through the button rather than the workflow call, so the click itself is logged as the
    // first step.
    Click("WriteBtn");
    QStringList steps;
    const QStringList wanted = {QStringLiteral("Write button clicked"),
                                QStringLiteral("Reading device info"),
                                QStringLiteral("Writing data. Data was read from device."),
                                QStringLiteral("Data length is 275"),
                                QStringLiteral("Writing first data packet."),
                                QStringLiteral("Writing second data packet."),
                                QStringLiteral("Writing succeeded.")};
    // Each log line that ends in a wanted step appends that step. The list keeps the log's order,
    // and any repeated or missing step breaks the comparison.
    for (const QString& line : TDevLog::Instance().Lines())
        for (const QString& w : wanted)
            if (line.endsWith(w))
                steps << w;
    EXPECT_EQ(steps, wanted);
    // The code from the read is held and reused, so no question or box appears.
    EXPECT_TRUE(events.isEmpty()) << "the held code is used without asking";
    // Every log line is checked for the administrator code's text.
    for (const QString& line : TDevLog::Instance().Lines())
        EXPECT_FALSE(line.contains(Admin)) << "the access code never reaches the log";
}

TEST_F(SettingsFlowTest, RememberedCodeRefusedAsksAtOnceAndASecondRefusalShowsTheKey) {
    Start();
    ASSERT_TRUE(Read(Admin));
    // With the code remembered, a held code the device refuses leads straight to a question.
    form->ConnectionSettings().SetRememberCode(true);
    // The held code is now one the device refuses.
    form->SetCurrentAccessCode(QStringLiteral("9999"));
    events.clear();
    codeAnswers = {QStringLiteral("8888"), Admin};
    // Held "9999" refused: ask with no box. "8888" refused: error box, then ask again. Admin is
    // accepted.
    ASSERT_TRUE(form->Workflow().WriteButton());
    EXPECT_EQ(events, (QStringList{QStringLiteral("ask"),
                                   QStringLiteral("box:0:") + T("ErrorWrongPassword"),
                                   QStringLiteral("ask")}));
    // The accepted code becomes the held one.
    EXPECT_EQ(form->CurrentAccessCode(), Admin);
}

TEST_F(SettingsFlowTest, WriteToAnotherDeviceTypeSendsNothingAndShowsTheEarlierData) {
    Start();
    ASSERT_TRUE(Read(Admin));
    nextFile = File("other.cfg");
    ASSERT_TRUE(form->Workflow().Save());
    OpenConfigResult file = OpenConfigFile(nextFile, {});
    // The same file for a model "R52X".
    TDeviceFrame info = file.infoFrame;
    const QByteArray version = QByteArrayLiteral("V150512 R52X");
    // Clears the 21 bytes from offset 22 of the info frame's data area, then copies the
    // 12-character version over its start, leaving the rest zero.
    std::fill_n(info.DataArea().begin() + 22, 21, 0);
    std::copy(version.begin(), version.end(), info.DataArea().begin() + 22);
    TSettingsImage edited(file.settingsFrame);
    edited.SetAccountId(ReportingNetwork::Net1, 0x3333);
    ASSERT_TRUE(
        SaveConfigFile(nextFile, {info, file.profileText, edited.Record(), Admin.toLatin1()})
            .isEmpty());
    // The device image before the attempt, to show later that no byte changed.
    const TDeviceFrame before = DeviceImage();

    codeAnswers = {Admin};
    // Open asks whether to open a file for other hardware, and the messenger says yes.
    answerQuestions = true; // "hardwaresDiffer": open anyway
    ASSERT_TRUE(form->Workflow().Open());
    // The window now shows the file's model.
    EXPECT_EQ(Child<QLineEdit>("StatusDevPanel")->text(), QStringLiteral("R52X"));
    TDevLog::Instance().SetEnabled(true);
    // Cleared after enabling, so only the refused write's lines are checked.
    TDevLog::Instance().Clear();
    events.clear();
    // The write reads the device info, finds another type and refuses.
    EXPECT_FALSE(form->Workflow().WriteButton());
    // The earlier data shown again may report account IDs outside its
    // protocols' ranges; the refusal comes last.
    ASSERT_FALSE(Boxes().isEmpty());
    EXPECT_EQ(Boxes().last(), QStringLiteral("box:0:") + T("deviceTypeDiffer"));
    EXPECT_EQ(Child<QLineEdit>("StatusDevPanel")->text(), QStringLiteral("R52X"));
    // The window keeps the opened file's data: packet 4 still holds account ID 0x3333.
    EXPECT_EQ(
        TSettingsImage(form->PacketManager().Get(4)->Record()).AccountId(ReportingNetwork::Net1),
        0x3333);
    WaitWindowClosed();
    EXPECT_TRUE(Child<QPushButton>("WriteBtn")->isEnabled());
    // No "data packet" step in the log, so no settings frame was sent.
    EXPECT_TRUE(TDevLog::Instance().Lines().filter(QStringLiteral("data packet")).isEmpty());
    // Whole frames compared, checksum and date included, so nothing on the device changed.
    EXPECT_EQ(DeviceImage(), before);
}

TEST_F(SettingsFlowTest, RestoreDefaultsEndsWithTheFactoryCodesSettingsShown) {
    Start();
    codeAnswers = {Admin};
    // Restoring defaults asks once for the code, and the administrator code answers.
    ASSERT_TRUE(form->Workflow().RestoreDefaults());
    // Afterwards the window holds the factory code without having asked for it.
    EXPECT_EQ(form->CurrentAccessCode(), QString::fromLatin1(FactoryAccessCode));
    EXPECT_EQ(Child<QLineEdit>("AdminCodeEdt")->text(), QString::fromLatin1(FactoryAccessCode));
    EXPECT_TRUE(form->AdminMode());
    EXPECT_EQ(events.filter(QStringLiteral("ask")).size(), 1) << "the factory code is not asked";
    // The device now opens with the factory code and holds it as its administrator code.
    EXPECT_EQ(TSettingsImage(DeviceImage(QString::fromLatin1(FactoryAccessCode))).AdminCode(),
              QByteArray(FactoryAccessCode));
}

TEST_F(SettingsFlowTest, RestoreDefaultsWithTheUserCodeIsRefused) {
    Start();
    codeAnswers = {User};
    // The user code cannot restore defaults.
    EXPECT_FALSE(form->Workflow().RestoreDefaults());
    EXPECT_EQ(Boxes().last(), QStringLiteral("box:0:") + T("adminModeOnly"));
    // The device still holds the administrator code, so nothing was reset.
    EXPECT_EQ(TSettingsImage(DeviceImage()).AdminCode(), Admin.toLatin1());
}

TEST_F(SettingsFlowTest, AccountIdChangedInTheWindowIsWrittenAndReadBack) {
    Start();
    ASSERT_TRUE(Read(Admin));
    // The account ID editor is reached through its "Value" property.
    QObject* edit = Child<QObject>("Network1AccountID1Edt");
    // The simulator's starting value.
    ASSERT_EQ(edit->property("Value").toInt(), 0x1A2B);
    edit->setProperty("Value", 0x2C3D);
    const TDeviceFrame before = DeviceImage();
    // Through the button, so the held administrator code is used without asking.
    Click("WriteBtn");
    const TDeviceFrame after = DeviceImage();
    EXPECT_EQ(TSettingsImage(after).AccountId(ReportingNetwork::Net1), 0x2C3D);
    // Nothing else of the device changed.
    TSettingsImage expected(before);
    expected.SetAccountId(ReportingNetwork::Net1, 0x2C3D);
    EXPECT_EQ(Comparable(after), Comparable(expected.Record()));
    // Set to another value, so only the read that follows can bring 0x2C3D back.
    edit->setProperty("Value", 1);
    // ReadButton asks for the code again; this answers it.
    codeAnswers = {Admin};
    ASSERT_TRUE(form->Workflow().ReadButton());
    EXPECT_EQ(edit->property("Value").toInt(), 0x2C3D);
}

// A second frame that is never acknowledged is a failure: the device holds
// a partly written image, and Write stays available to write it again.
TEST_F(SettingsFlowTest, UnansweredSecondFrameReportsAPartlyWrittenImage) {
    // The first run counts the requests of one read followed by one full write.
    int total = 0;
    {
        Start();
        ASSERT_TRUE(Read(Admin));
        // Verification is off, so no read-back requests come after the write frames.
        form->SafeWrite().SetVerifyAfterWrite(false); // no read back after the frames
        ASSERT_TRUE(form->Workflow().WriteButton());
        total = requests; // the second write frame is the last request
        // Destroys the window and stops the simulator, so the second Start gets a fresh simulator
        // and port.
        form.reset();
        sim.Stop();
    }
    // Reset so the second run's count starts from zero.
    requests = 0;
    events.clear();
    // The second run repeats the same read and write. The simulator goes silent one request short
    // of the first run's total, so the last frame gets no answer. The 1000 ms timeout lets the
    // missing answer show quickly.
    Start({QStringLiteral("--silent-after"), QString::number(total - 1)}, 1000);
    ASSERT_TRUE(Read(Admin));
    TDevLog::Instance().SetEnabled(true);
    EXPECT_FALSE(form->Workflow().WriteButton());
    const QStringList log = TDevLog::Instance().Lines();
    EXPECT_TRUE(log.filter(QStringLiteral("Writing succeeded.")).isEmpty());
    // The log records the write ending with no response.
    EXPECT_FALSE(log.filter(QStringLiteral("Writing failed with error ErrorNoResponse")).isEmpty());
    ASSERT_FALSE(Boxes().isEmpty());
    // The box names both the partly written image and the missing answer.
    EXPECT_TRUE(Boxes().last().contains(T("ErrorPartlyWritten"))) << Boxes().last().toStdString();
    EXPECT_TRUE(Boxes().last().contains(T("ErrorNoResponse")));
    WaitWindowClosed();
    // Write stays enabled so the image can be written again.
    EXPECT_TRUE(Child<QPushButton>("WriteBtn")->isEnabled());
}

// ---------------------------------------------------------------- verify and journal

// A write from the window is read back and compared, and goes into the
// journal with the setting it changed in the user's words.
TEST_F(SettingsFlowTest, WindowWriteIsVerifiedAndJournalled) {
    Start();
    ASSERT_TRUE(Read(Admin));
    // Enabled so the verify step can be found in the log.
    TDevLog::Instance().SetEnabled(true);
    Child<QObject>("Network1AccountID1Edt")->setProperty("Value", 0x2C3D);
    Click("WriteBtn");
    // Waits for the wait window before the note and boxes are read.
    WaitWindowClosed();
    // A verified write shows no box.
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(u'\n').toStdString();
    EXPECT_FALSE(TDevLog::Instance().Lines().filter(QStringLiteral("Verify passed.")).isEmpty());
    // The status bar's last word is the outcome, not the read-back's last frame.
    EXPECT_EQ(Child<QLabel>("NoLangLinkProgressLab")->text(), T("writeVerifiedNote"));
    // Read from the journal file set in Start.
    const TJournalContents journal = form->SafeWrite().Journal().Read();
    ASSERT_EQ(journal.records.size(), 1u);
    const TJournalRecord& r = journal.records[0];
    // The one record's source, port, verify and outcome.
    EXPECT_EQ(r.source, "window");
    EXPECT_EQ(r.port, sim.PortPath());
    EXPECT_EQ(r.verify, "passed");
    EXPECT_EQ(r.outcome, "written");
    // The record points to a backup file that exists.
    EXPECT_TRUE(QFile::exists(r.backup)) << r.backup.toStdString();
    QStringList words;
    // Each change carries the words the user sees.
    for (const TJournalChange& c : r.changes)
        words << c.words;
    EXPECT_TRUE(words.contains(QStringLiteral("Network 1 Account ID")))
        << words.join(", ").toStdString();
}

// A device that changes a byte after it took the write: the window shows the
// verify error naming the setting and the backup, and the journal says so.
// With the option off (File > "Read back and compare after every write") the
// write is taken as it is.
TEST_F(SettingsFlowTest, DeviceThatChangesAByteGivesTheVerifyErrorInTheWindow) {
    // The simulator changes the account ID's first byte after taking the write, so the read-back
    // differs there.
    Start({QStringLiteral("--change-after-write"), QString::number(sl::AccountId[0])});
    ASSERT_TRUE(Read(Admin));
    Child<QObject>("Network1AccountID1Edt")->setProperty("Value", 0x2C3D);
    // A failed verify makes the write return false.
    EXPECT_FALSE(form->Workflow().WriteButton());
    ASSERT_FALSE(Boxes().isEmpty());
    const QString box = Boxes().last();
    EXPECT_TRUE(box.contains(T("ErrorVerifyFailed"))) << box.toStdString();
    // The box names the setting that differs.
    EXPECT_TRUE(box.contains(QStringLiteral("Network 1 Account ID: written"))) << box.toStdString();
    std::vector<TJournalRecord> records = form->SafeWrite().Journal().Read().records;
    ASSERT_EQ(records.size(), 1u);
    // It also names the backup kept before the write.
    EXPECT_TRUE(box.contains(records[0].backup)) << box.toStdString();
    // The journal records the failure and the one differing setting by its name.
    EXPECT_EQ(records[0].outcome, "verify failed");
    ASSERT_EQ(records[0].differences.size(), 1u);
    EXPECT_EQ(records[0].differences[0].name, "settings.network1.accountId");
    WaitWindowClosed();
    // Write stays available after a failed verify.
    EXPECT_TRUE(Child<QPushButton>("WriteBtn")->isEnabled());

    auto* option = form->findChild<QAction*>(QStringLiteral("VerifyAfterWriteMmi"));
    ASSERT_NE(option, nullptr);
    option->setChecked(true); // in step with the stored value before a toggle
    // Triggering a checkable action toggles it, so it ends unchecked and verification goes off.
    option->trigger();
    EXPECT_FALSE(form->SafeWrite().VerifyAfterWrite());
    events.clear();
    // The same write now passes, since nothing is read back.
    EXPECT_TRUE(form->Workflow().WriteButton()) << Boxes().join(u'\n').toStdString();
    records = form->SafeWrite().Journal().Read().records;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].verify, "skipped");
    EXPECT_EQ(records[1].outcome, "written");
    // The note shown is the one for an unverified write.
    EXPECT_EQ(Child<QLabel>("NoLangLinkProgressLab")->text(), T("writeDoneNote"));
}

TEST_F(SettingsFlowTest, CancelledAccessCodeEndsTheReadWithoutAnExchange) {
    Start();
    // No answer left, so the access-code question is cancelled.
    codeAnswers.clear();
    EXPECT_FALSE(form->Workflow().ReadButton());
    EXPECT_FALSE(form->DataLoaded());
    // Cancelling shows no box.
    EXPECT_TRUE(Boxes().isEmpty());
}

// ---------------------------------------------------------------- safe writes

QStringList ChangeNames(const std::vector<TSettingChange>& changes) {
    // Leaves out the date stamp, which every write changes, so only the settings a test changed
    // remain.
    QStringList names;
    for (const TSettingChange& c : changes)
        if (c.name != QLatin1String("settings.dateStamp"))
            names << c.name;
    return names;
}

QStringList Backups(const QString& folder) {
    // Sorted by name, so entries come back in name order.
    return QDir(folder).entryList({QStringLiteral("*.cfg")}, QDir::Files, QDir::Name);
}

TEST_F(SettingsFlowTest, WriteShowsTheChangesKeepsABackupAndRestoreUndoesIt) {
    Start();
    const TDeviceFrame original = DeviceImage();
    ASSERT_TRUE(Read(Admin));
    auto* selfAddress = Child<QComboBox>("selfAddrCmb");
    ASSERT_EQ(selfAddress->currentText(), QStringLiteral("1"));
    // Changes one setting: the MCI self address, from 1 to 2.
    selfAddress->setCurrentIndex(selfAddress->findText(QStringLiteral("2")));
    ASSERT_TRUE(form->Workflow().WriteButton());
    // One changes question, naming only the address.
    ASSERT_EQ(shownChanges.size(), 1u);
    EXPECT_EQ(ChangeNames(shownChanges[0]),
              QStringList{QStringLiteral("settings.mci.selfAddress")});
    // One backup kept in the backup folder.
    const QStringList kept = Backups(backupDir.path());
    ASSERT_EQ(kept.size(), 1);
    const OpenConfigResult backup = OpenConfigFile(backupDir.filePath(kept[0]), {});
    ASSERT_TRUE(backup.errorKey.isEmpty());
    // The backup holds the device as it was before the write.
    EXPECT_EQ(Comparable(backup.settingsFrame), Comparable(original));
    EXPECT_EQ(TSettingsImage(DeviceImage()).MciSelfAddress(), 2);

    // File > "Restore previous device settings...": the backup, what differs, the write.
    ASSERT_TRUE(form->SafeWrite().RestorePrevious());
    // One backup is offered, and chosenBackup 0 picks it.
    ASSERT_EQ(offeredBackups.size(), 1u);
    EXPECT_TRUE(offeredBackups[0].readable);
    // Its differences are those between the backup and the device now.
    EXPECT_EQ(ChangeNames(offeredBackups[0].differences),
              QStringList{QStringLiteral("settings.mci.selfAddress")});
    // The restore asks the changes question too, naming the same setting.
    ASSERT_EQ(shownChanges.size(), 2u);
    EXPECT_EQ(ChangeNames(shownChanges[1]),
              QStringList{QStringLiteral("settings.mci.selfAddress")});
    EXPECT_EQ(Comparable(DeviceImage()), Comparable(original));
    EXPECT_EQ(selfAddress->currentText(), QStringLiteral("1")); // the window shows it too
    // The restore is itself a write, so it also kept a backup.
    EXPECT_EQ(Backups(backupDir.path()).size(), 2);             // the restore kept one as well
}

// A backup puts the device back also after its administrator code changed:
// the device's current administrator code decides, not the codes the backup
// held. The changes question names the code change without showing a code.
TEST_F(SettingsFlowTest, BackupRestoresTheDeviceAfterItsAdminCodeChanged) {
    Start();
    const TDeviceFrame original = DeviceImage();
    ASSERT_TRUE(Read(Admin));
    // A new administrator code typed into its field.
    Child<QLineEdit>("AdminCodeEdt")->setText(QStringLiteral("4321"));
    ASSERT_TRUE(form->Workflow().WriteButton());
    ASSERT_EQ(shownChanges.size(), 1u);
    // Finds the change to the adminCode field in the first question.
    const auto code = std::find_if(shownChanges[0].begin(), shownChanges[0].end(),
                                   [](const TSettingChange& c) { return c.field == "adminCode"; });
    ASSERT_NE(code, shownChanges[0].end());
    // Marked secret, with no code in either before or after.
    EXPECT_TRUE(code->secret);
    EXPECT_TRUE(code->before.isEmpty() && code->after.isEmpty());
    // The device now opens with "4321".
    EXPECT_EQ(TSettingsImage(DeviceImage(QStringLiteral("4321"))).AdminCode(), "4321");

    // The held code no longer opens the device: it is asked for, the new one given.
    codeAnswers = {QStringLiteral("4321")};
    // The backup from before the code change.
    chosenBackup = 0;
    // The held Admin code is refused, so the question is asked and "4321" given.
    ASSERT_TRUE(form->SafeWrite().RestorePrevious()) << Boxes().join(u'\n').toStdString();
    // The refusal of the held code shows no wrong-code box.
    EXPECT_TRUE(Boxes().filter(QStringLiteral("badAccessCode")).isEmpty());
    // The device is back to the original, code included, so Admin opens it again.
    EXPECT_EQ(Comparable(DeviceImage(Admin)), Comparable(original));
    EXPECT_EQ(TSettingsImage(DeviceImage(Admin)).AdminCode(), Admin.toLatin1());
}

TEST_F(SettingsFlowTest, CancelledChangesQuestionSendsNothingAndTheOptionStopsAsking) {
    Start();
    const TDeviceFrame original = DeviceImage();
    ASSERT_TRUE(Read(Admin));
    auto* selfAddress = Child<QComboBox>("selfAddrCmb");
    selfAddress->setCurrentIndex(selfAddress->findText(QStringLiteral("3")));
    // The changes question is cancelled.
    writeAfterChanges = false;
    // Nothing is written.
    EXPECT_FALSE(form->Workflow().WriteButton());
    EXPECT_EQ(Comparable(DeviceImage()), Comparable(original));
    // No backup either, so the backup is taken only after the question is answered yes.
    EXPECT_TRUE(Backups(backupDir.path()).isEmpty());

    // Turns the question off.
    form->SafeWrite().SetAskBeforeWrite(false);
    ASSERT_TRUE(form->Workflow().WriteButton());
    EXPECT_EQ(shownChanges.size(), 1u) << "asked again with the option off";
    EXPECT_EQ(TSettingsImage(DeviceImage()).MciSelfAddress(), 3);
    EXPECT_EQ(Backups(backupDir.path()).size(), 1) << "the backup does not depend on the option";
}

TEST_F(SettingsFlowTest, BackupThatCannotBeWrittenStopsTheWrite) {
    // A file sits where the backup folder's parent should be, so the folder cannot be made.
    ASSERT_TRUE(test::WriteAll(File("blocker"), "a file, not a folder"));
    // Set before Start, which reads it.
    backupFolder = File("blocker") + QStringLiteral("/backups");
    Start();
    const TDeviceFrame original = DeviceImage();
    ASSERT_TRUE(Read(Admin));
    auto* selfAddress = Child<QComboBox>("selfAddrCmb");
    selfAddress->setCurrentIndex(selfAddress->findText(QStringLiteral("4")));
    events.clear();
    // The write stops before sending anything.
    EXPECT_FALSE(form->Workflow().WriteButton());
    // One box, the backup failure.
    ASSERT_EQ(Boxes().size(), 1);
    EXPECT_TRUE(Boxes()[0].contains(T("ErrorBackupSettings"))) << Boxes()[0].toStdString();
    // The device is unchanged.
    EXPECT_EQ(Comparable(DeviceImage()), Comparable(original));
}

TEST_F(SettingsFlowTest, OpenLastOpensTheMostRecentFileAlsoInTheNextRun) {
    Start();
    // Disabled while the new settings store has no recent file.
    EXPECT_FALSE(Child<QPushButton>("OpenLastBtn")->isEnabled());
    ASSERT_TRUE(Read(Admin));
    nextFile = File("older.cfg");
    ASSERT_TRUE(form->Workflow().Save());
    nextFile = File("newer.cfg");
    ASSERT_TRUE(form->Workflow().Save());
    // Each save adds its file to the recent list, newest first.
    EXPECT_EQ(form->SafeWrite().Recent().Files(),
              (QStringList{File("newer.cfg"), File("older.cfg")}));
    // Ends the run; the next Start stands for a new run whose window reads the list from the
    // store.
    form.reset();
    sim.Stop();
    Start();
    WaitWindowClosed();
    // Enabled because the list survived from the previous run.
    ASSERT_TRUE(Child<QPushButton>("OpenLastBtn")->isEnabled());
    codeAnswers = {Admin};
    // An empty name would fail if a file dialog were asked.
    nextFile.clear(); // no dialog is shown
    Click("OpenLastBtn");
    EXPECT_TRUE(form->Workflow().OpenedFromFile());
    // The newest file is gone.
    QFile::remove(File("newer.cfg"));
    codeAnswers = {Admin};
    // OpenLast fails and drops the missing file from the list, leaving the older one.
    EXPECT_FALSE(form->OpenLast());
    EXPECT_EQ(form->SafeWrite().Recent().Files(), QStringList{File("older.cfg")});
}

// A file whose settings frame passes its check value but stops early would
// write zeros for every byte it lacks: the window's Open refuses it, saying
// which file and how long, and leaves the data shown as it was.
TEST_F(SettingsFlowTest, OpenRefusesAShortSettingsFrameAndSaveSaysWhyItFailed) {
    Start();
    ASSERT_TRUE(Read(Admin));
    nextFile = File("site.cfg");
    ASSERT_TRUE(form->Workflow().Save());
    const OpenConfigResult file = OpenConfigFile(nextFile, {});
    // A settings frame for the file, carrying the code "1234".
    TDeviceFrame settings = BuildSettingsFileFrame(file.settingsFrame, "1234");
    // The length is cut to the header plus 100 data bytes.
    settings.SetLength(static_cast<uint16_t>(FrameHeaderSize + 100));
    // The CRC is recomputed so the frame passes its check and only its length is wrong.
    SetFrameCrc(settings);
    QByteArray bytes = test::ReadAll(nextFile);
    // Drops FrameMaxSize bytes from the end of the saved file and appends the short frame in their
    // place.
    bytes.chop(static_cast<qsizetype>(FrameMaxSize));
    ASSERT_TRUE(test::WriteAll(File("short.cfg"), bytes + EncodeFrame(settings)));
    events.clear();
    codeAnswers = {Admin};
    nextFile = File("short.cfg");
    EXPECT_FALSE(form->Workflow().Open());
    EXPECT_FALSE(form->Workflow().OpenedFromFile());
    // Exactly one event, the refusal, so it comes before any access-code question.
    ASSERT_EQ(events.size(), 1) << events.join(u'|').toStdString();
    EXPECT_TRUE(events[0].contains(T("ErrorLoadSettings"))) << events[0].toStdString();
    // The message names the file and the frame's length.
    EXPECT_TRUE(events[0].contains(File("short.cfg") + ": The settings record is 119 bytes long"))
        << events[0].toStdString();

    events.clear();
    // A folder that does not exist, so the save fails.
    nextFile = File("no-such-folder/site.cfg");
    EXPECT_FALSE(form->Workflow().Save());
    ASSERT_EQ(events.size(), 1) << events.join(u'|').toStdString();
    EXPECT_TRUE(events[0].contains(T("ErrorSaveSettings"))) << events[0].toStdString();
    EXPECT_TRUE(events[0].contains(nextFile + ": ")) << events[0].toStdString();
    // The message carries the system's text for the failure.
    EXPECT_TRUE(events[0].contains("No such file or directory")) << events[0].toStdString();
}

} // namespace
} // namespace r52
