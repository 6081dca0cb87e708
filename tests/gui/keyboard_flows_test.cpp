// Every button flow of the main window started as a user starts it: the
// function key pressed on the focused control, and the real dialogs (file
// dialogs, the access-code question, message boxes) answered by typing into
// them. Each dialog must come up exactly once per key press.
#include "../firmware/firmware_fakes.h"
#include "diagnostics/dev_log.h"
#include "file_helpers.h"
#include "firmware/firmware_upload.h"
#include "i18n/g_language.h"
#include "keyboard_user.h"
#include "link/data_communication.h"
#include "main_window_test.h"
#include "protocol/frame.h"
#include "protocol/packet_manager.h"
#include "settings/config_file.h"
#include "settings/device_workflow.h"
#include "settings/settings_image.h"
#include "ui/diagnostics/link_progress_label.h"
#include "ui/diagnostics/wait_form.h"
#include "ui/firmware/firmware_frame.h"
#include "ui/main/main_form.h"
#include "ui/main/settings_workflow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace r52 {
namespace {

const QString Admin = QStringLiteral("1234");
const QString FileDialog = QStringLiteral("QFileDialog");
const QString CodeDialog = QStringLiteral("r52::TAccessCodeFrm");
const QString ChangesDialog = QStringLiteral("r52::TWriteChangesFrm");
const QString MessageBox = QStringLiteral("QMessageBox");
const QString PrintDialog = QStringLiteral("QPrintDialog");

class KeyboardFlowsTest : public test::MainWindowTest {
protected:
    QTemporaryDir files;
    test::KeyboardUser user;

    void SetUp() override {
        ASSERT_TRUE(files.isValid());
        ASSERT_NO_FATAL_FAILURE(SetUpProgramDir(false));
        TDevLog::Instance().Clear();
        TDevLog::Instance().SetEnabled(true);
    }

    void TearDown() override {
        MainWindowTest::TearDown();
        TDevLog::Instance().SetEnabled(false);
        TDevLog::Instance().Clear();
    }

    // The window with nothing answered in its place: its messages, questions
    // and file dialogs are the real ones.
    // Only the upload disk is faked: no USB disk can appear here.
    void Start() {
        ASSERT_NO_FATAL_FAILURE(StartSim());
        TMainFormOptions options = test::BaseFormOptions(programDir.path(), settingsDir.path());
        options.backupFolder = files.filePath(QStringLiteral("backups"));
        options.diskNotifierFactory = [] { return std::make_unique<test::FakeNotifier>(); };
        options.volumeFinderFactory = [] { return std::make_unique<test::FakeVolumeFinder>(); };
        form = std::make_unique<TMainFormFrm>(std::move(options));
        form->show();
        ASSERT_TRUE(test::ActivateWindow(form.get()));
    }

    // Presses `key` where the keyboard is: on `on` once it has the focus,
    // else on the window's focused control (the page tree when nothing has
    // focus yet), once the window is free.
    void Press(Qt::Key key, QWidget* on = nullptr,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_TRUE(test::WaitWindowGone());
        ASSERT_TRUE(test::ActivateWindow(form.get()));
        if (on)
            on->setFocus(Qt::TabFocusReason);
        QWidget* focused = QApplication::focusWidget();
        if (!focused || focused->window() != form.get()) {
            focused = Child<QTreeWidget>("MainTreeView");
            focused->setFocus();
        }
        ASSERT_TRUE(!on || focused == on);
        QTest::keyClick(focused, key, modifiers);
        // Whatever the key left queued runs now, before anything is counted.
        QCoreApplication::processEvents();
    }

    void ReadWithF7() {
        user.On(CodeDialog, test::KeyboardUser::Type(Admin));
        Press(Qt::Key_F7);
        ASSERT_TRUE(form->DataLoaded());
        // The window is the user's again once the wait window has gone.
        ASSERT_TRUE(test::WaitWindowGone());
        user.Forget();
    }

    QString SaveWithF5(const QString& name) {
        const QString path = files.filePath(name);
        user.On(FileDialog, test::KeyboardUser::Type(path));
        Press(Qt::Key_F5);
        return path;
    }

    [[nodiscard]] bool Logged(const QString& text) const {
        return TDevLog::Instance().Lines().join('\n').contains(text);
    }
};

TEST_F(KeyboardFlowsTest, F7AsksTheCodeOnceAndReads) {
    ASSERT_NO_FATAL_FAILURE(Start());
    QSignalSpy connects(&form->Events(), &TWindowEvents::ConnectFinished);
    user.On(CodeDialog, test::KeyboardUser::Type(Admin));
    Press(Qt::Key_F7);
    EXPECT_EQ(user.Shown(), QStringList{CodeDialog});
    EXPECT_EQ(connects.count(), 1);
    EXPECT_TRUE(form->DataLoaded());
    EXPECT_TRUE(form->Workflow().ReadFromDevice());
    EXPECT_EQ(form->CurrentAccessCode(), Admin);
}

// While F7 reads, the status bar and the wait window say which frame moves
// and how many bytes have moved so far.
TEST_F(KeyboardFlowsTest, F7ShowsEachFrameAndTheBytesSoFarInTheStatusBarAndTheWaitWindow) {
    ASSERT_NO_FATAL_FAILURE(Start());
    auto* status = Child<QLabel>("NoLangLinkProgressLab");
    QList<TLinkProgress> moved;
    QStringList statusTexts;
    QStringList waitTexts;
    // Connected after the status bar, so it sees what the status bar shows.
    QObject::connect(
        &form->Link(), &TDataCommunicationT::Progress, status, [&](const TLinkProgress& progress) {
            moved << progress;
            statusTexts << status->text();
            if (TGWaitFrm* wait = TGWaitFrm::Current())
                waitTexts << wait->findChild<QLabel*>(QStringLiteral("NoLangProgressLbl"))->text();
        });
    ASSERT_NO_FATAL_FAILURE(ReadWithF7());
    ASSERT_FALSE(moved.isEmpty());
    int settingsReplies = 0;
    for (qsizetype i = 0; i < moved.size(); ++i) {
        const TLinkProgress& p = moved[i];
        EXPECT_EQ(statusTexts[i], TLinkProgressLbl::Describe(p));
        if (i > 0 && p.frame > 1) {
            EXPECT_GT(p.bytes, moved[i - 1].bytes) << "bytes so far only grow within an operation";
        }
        settingsReplies += p.frameType == frame_type::ReadSettings && !p.toDevice ? 1 : 0;
    }
    EXPECT_GE(settingsReplies, 2) << "two frames of settings at least";
    EXPECT_TRUE(status->text().contains(TGLanguage::Instance().Translate("linkFrame4")))
        << status->text().toStdString();
    ASSERT_FALSE(waitTexts.isEmpty());
    for (const QString& text : waitTexts)
        EXPECT_TRUE(statusTexts.contains(text)) << text.toStdString();
}

TEST_F(KeyboardFlowsTest, F5SavesToTheTypedPathWithOneDialog) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ReadWithF7());
    const QString path = SaveWithF5(QStringLiteral("typed.cfg"));
    EXPECT_EQ(user.Shown(), QStringList{FileDialog}) << "no second Save dialog after the first";
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(OpenConfigFile(path, {}).errorKey.isEmpty());
}

TEST_F(KeyboardFlowsTest, F6WritesAfterOneChangesQuestion) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ReadWithF7());
    user.On(ChangesDialog, test::KeyboardUser::Press(Qt::Key_Return));
    Press(Qt::Key_F6);
    EXPECT_EQ(user.Shown(), QStringList{ChangesDialog});
    EXPECT_TRUE(Logged(QStringLiteral("Writing data. Data was read from device.")));
    EXPECT_TRUE(Logged(QLatin1String(WritingSucceededText)));
}

TEST_F(KeyboardFlowsTest, F6CancelledInTheChangesQuestionWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ReadWithF7());
    user.On(ChangesDialog, test::KeyboardUser::Press(Qt::Key_Escape));
    Press(Qt::Key_F6);
    EXPECT_EQ(user.Shown(), QStringList{ChangesDialog});
    EXPECT_FALSE(Logged(QLatin1String(WritingSucceededText)));
}

// F2 and F8 both ask the device for its information, once per press.
TEST_F(KeyboardFlowsTest, F2AndF8EachConnectOnce) {
    ASSERT_NO_FATAL_FAILURE(Start());
    for (Qt::Key key : {Qt::Key_F2, Qt::Key_F8}) {
        SCOPED_TRACE(key);
        QSignalSpy connects(&form->Events(), &TWindowEvents::ConnectFinished);
        Press(key);
        EXPECT_EQ(connects.count(), 1);
        EXPECT_TRUE(form->Connected());
    }
    EXPECT_TRUE(user.Shown().isEmpty());
}

// F11: the factory reset asks first; No leaves the device alone.
TEST_F(KeyboardFlowsTest, F11AsksOnceAndNoChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    QSignalSpy connects(&form->Events(), &TWindowEvents::ConnectFinished);
    user.On(MessageBox, test::KeyboardUser::Press(Qt::Key_Escape));
    Press(Qt::Key_F11);
    EXPECT_EQ(user.Shown(), QStringList{MessageBox});
    EXPECT_EQ(connects.count(), 0);
}

// F3: the Open dialog typed into, then the file's own code; one of each.
// The name holds characters outside Latin-1 and a space, typed as keys.
TEST_F(KeyboardFlowsTest, F3OpensTheTypedFileAfterOneDialogAndOneCodeQuestion) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ReadWithF7());
    const QString path = SaveWithF5(QStringLiteral("Zürich 東京 Łódź.cfg"));
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_TRUE(test::WaitWindowGone());
    user.Forget();
    form->SetCurrentAccessCode({});
    user.On(FileDialog, test::KeyboardUser::Type(path));
    user.On(CodeDialog, test::KeyboardUser::Type(Admin));
    Press(Qt::Key_F3);
    EXPECT_EQ(user.Shown(), (QStringList{FileDialog, CodeDialog})) << "no second Open dialog";
    EXPECT_TRUE(form->Workflow().OpenedFromFile());
    EXPECT_TRUE(form->DataLoaded());
}

// F11 answered Yes: the device is set to its factory settings and read.
TEST_F(KeyboardFlowsTest, F11AnsweredYesResetsAndReadsOnce) {
    ASSERT_NO_FATAL_FAILURE(Start());
    user.On(MessageBox, test::KeyboardUser::Press(Qt::Key_Return));
    user.On(CodeDialog, test::KeyboardUser::Type(Admin));
    Press(Qt::Key_F11);
    EXPECT_EQ(user.Shown(), (QStringList{MessageBox, CodeDialog, MessageBox}));
    EXPECT_EQ(user.Texts().value(2), TGLanguage::Instance().Translate("SettingsRestoredOk"));
    EXPECT_TRUE(form->DataLoaded());
    EXPECT_TRUE(form->Workflow().ReadFromDevice());
}

// F9 on the firmware page with a file chosen through the real dialog: one
// question, one code, one upload.
TEST_F(KeyboardFlowsTest, F9StartsTheUploadOnce) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Press(Qt::Key_F2);
    ASSERT_TRUE(form->Connected());
    const QString firmware = files.filePath(QStringLiteral("a.fw"));
    ASSERT_TRUE(test::WriteAll(firmware, test::FirmwareBytes('U')));
    // The firmware page is the administrator's: showing it asks the code.
    user.On(CodeDialog, test::KeyboardUser::Type(Admin));
    SelectPage(QStringLiteral("FirmwareTvi"));
    ASSERT_EQ(form->CurrentPageKey(), QStringLiteral("FirmwareTvi"));
    user.On(FileDialog, test::KeyboardUser::Type(firmware));
    Press(Qt::Key_Space, Child<QPushButton>("BrowseFirmFileBtn"));
    ASSERT_EQ(Child<QLineEdit>("FirmwareFileNameLab")->text(), firmware);
    user.Forget();
    user.On(MessageBox, test::KeyboardUser::Press(Qt::Key_Return));
    Press(Qt::Key_F9);
    // The question names the file; the device is asked for its rights once.
    EXPECT_EQ(user.Shown(), (QStringList{MessageBox, CodeDialog}));
    EXPECT_TRUE(user.Texts().value(0).contains(firmware));
    EXPECT_EQ(form->FirmwareUpload().State(), TUploadState::WaitingForDisk);
    Child<QPushButton>("CancelBtn")->click();
}

// File > "Export report..." after a read: the name typed into the real file
// dialog chooses PDF or HTML; the report shows the settings as read (their
// date of last change too, not today's) and no access code.
TEST_F(KeyboardFlowsTest, ExportReportWritesTheFormTheTypedNameChooses) {
    ASSERT_NO_FATAL_FAILURE(Start());
    auto* exportReport = Child<QAction>("ExportReportMmi");
    ASSERT_NE(exportReport, nullptr);
    EXPECT_FALSE(exportReport->isEnabled()) << "nothing to report before a read";
    ASSERT_NO_FATAL_FAILURE(ReadWithF7());
    EXPECT_TRUE(exportReport->isEnabled());
    EXPECT_EQ(exportReport->text(), QStringLiteral("Export report..."));
    EXPECT_TRUE(Child<QMenu>("FileMenuMmi")->actions().contains(exportReport));
    const TSettingsImage read(form->PacketManager().Get(4)->Record());
    ASSERT_NE(read.DateStamp(), QDate::currentDate()) << "the simulator's date tells them apart";
    for (const char* name : {"site.pdf", "site.html"}) {
        user.On(FileDialog, test::KeyboardUser::Type(files.filePath(QLatin1String(name))));
        exportReport->trigger();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(user.Shown(), (QStringList{FileDialog, FileDialog}));
    const QByteArray pdf = test::ReadAll(files.filePath(QStringLiteral("site.pdf")));
    EXPECT_TRUE(pdf.startsWith("%PDF-1.")) << pdf.left(16).toStdString();
    const QString html =
        QString::fromUtf8(test::ReadAll(files.filePath(QStringLiteral("site.html"))));
    for (const QString& text :
         {QStringLiteral("Configuration report"), QStringLiteral("Event codes"),
          QStringLiteral("Date of last change"), read.DateStamp().toString(Qt::ISODate),
          form->StatusText("StatusDevPanel"), form->StatusText("StatusSNPanel")})
        EXPECT_TRUE(html.contains(text)) << text.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("5678"))) << "the user code";
    EXPECT_EQ(TSettingsImage(form->PacketManager().Get(4)->Record()).DateStamp(), read.DateStamp())
        << "a report changes nothing in the settings shown";
}

// Ctrl+P on the focused control brings up the print dialog once; Escape
// there prints nothing.
TEST_F(KeyboardFlowsTest, CtrlPAsksWhereToPrint) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ReadWithF7());
    Press(Qt::Key_P, nullptr, Qt::ControlModifier);
    EXPECT_EQ(user.Shown(), QStringList{PrintDialog});
    EXPECT_FALSE(Logged(QStringLiteral("Report printed.")));
}

} // namespace
} // namespace r52
