// Every button flow of the main window started as a user starts it: the
// function key pressed on the focused control, and the real dialogs (file
// dialogs, the access-code question, message boxes) answered by typing into
// them. Each dialog must come up exactly once per key press.
#include "diagnostics/dev_log.h"
#include "firmware/firmware_upload.h"
#include "keyboard_user.h"
#include "link/data_communication.h"
#include "main_form_fixture.h"
#include "protocol/frame.h"
#include "settings/config_file.h"
#include "settings/device_workflow.h"
#include "sim_process.h"
#include "ui/diagnostics/link_progress_label.h"
#include "ui/diagnostics/wait_form.h"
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

class KeyboardFlowsTest : public ::testing::Test {
protected:
    QTemporaryDir programDir;
    QTemporaryDir settingsDir;
    QTemporaryDir files;
    test::SimProcess sim;
    test::KeyboardUser user;
    std::unique_ptr<TMainFormFrm> form;

    void SetUp() override {
        ASSERT_TRUE(programDir.isValid() && settingsDir.isValid() && files.isValid());
        ASSERT_TRUE(test::CopyLanguageFile(programDir.path()));
        TDevLog::Instance().Clear();
        TDevLog::Instance().SetEnabled(true);
    }

    void TearDown() override {
        form.reset();
        TDevLog::Instance().SetEnabled(false);
        TDevLog::Instance().Clear();
    }

    // The window with nothing answered in its place: its messages, questions
    // and file dialogs are the real ones.
    void Start() {
        ASSERT_TRUE(sim.Start()) << sim.Error().toStdString();
        test::StoreMainPort(settingsDir.path(), sim.PortPath());
        TMainFormOptions options = test::BaseFormOptions(programDir.path(), settingsDir.path());
        options.backupFolder = files.filePath(QStringLiteral("backups"));
        form = std::make_unique<TMainFormFrm>(std::move(options));
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    template <typename T> T* Child(const char* name) const {
        T* child = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Presses `key` where the keyboard is: on the window's focused control
    // (the page tree when nothing has focus yet), once the window is free.
    void Press(Qt::Key key) {
        ASSERT_TRUE(test::WaitWindowGone());
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QWidget* focused = QApplication::focusWidget();
        if (!focused || focused->window() != form.get()) {
            focused = Child<QTreeWidget>("MainTreeView");
            focused->setFocus();
        }
        QTest::keyClick(focused, key);
        // Whatever the key left queued runs now, before anything is counted.
        QCoreApplication::processEvents();
    }

    void ReadWithF7() {
        user.On(CodeDialog, test::KeyboardUser::Type(Admin));
        Press(Qt::Key_F7);
        ASSERT_TRUE(form->DataLoaded());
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
        if (i > 0 && p.frame > 1)
            EXPECT_GT(p.bytes, moved[i - 1].bytes) << "bytes so far only grow within an operation";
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

} // namespace
} // namespace r52
