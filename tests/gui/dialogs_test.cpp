// The settings dialog, developer console, wait and about windows as real
// widgets under the offscreen platform.
#include "diagnostics/dev_log.h"
#include "i18n/g_language.h"
#include "i18n/language_file.h"
#include "link/port_settings.h"
#include "link/serial_port_transport.h"
#include "main_form_fixture.h"
#include "ui/diagnostics/about_form.h"
#include "ui/diagnostics/dev_console_form.h"
#include "ui/diagnostics/wait_form.h"
#include "ui/main/connection_settings_frame.h"
#include "ui/main/language_selection_frame.h"
#include "ui/main/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace r52 {
namespace {

// Reads back the language choice that the settings dialog stores. The tests treat an empty result
// as nothing stored.
QString StoredLanguage() {
    return SettingsLanguageChoiceStore().ReadLanguage();
}

// The language file of the build, loaded into the program-wide engine.
class LanguageFixture : public ::testing::Test {
protected:
    // The build's language file is copied into this temporary directory, so the engine loads a
    // private copy for each test.
    QTemporaryDir programDir;

    void SetUp() override {
        ASSERT_TRUE(test::CopyLanguageFile(programDir.path()));
        // Clears the user-scope native settings before each test, so a language stored by an
        // earlier test cannot decide which language loads.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Corvanta"))
            .clear();
        Engine().SetProgramDirectory(programDir.path());
        ASSERT_EQ(Engine().LoadLanguageFile().status, LanguageLoadStatus::Loaded);
        // Two languages are required because the tests switch from the first to the second.
        ASSERT_GE(Engine().Languages().size(), 2);
    }

    // The engine is a process-wide singleton, which is why every test reloads it in SetUp.
    static TGLanguage& Engine() { return TGLanguage::Instance(); }
    // The language active right after loading; Cancel is expected to return the engine to it.
    QString First() const { return Engine().Languages().at(0); }
    QString Second() const { return Engine().Languages().at(1); }
};

class SettingsDialogTest : public LanguageFixture {
protected:
    QTemporaryDir settingsDir;
    TSerialPortTransport port;
    std::unique_ptr<QSettings> store;
    std::unique_ptr<TsettingsFrm> dialog;
    QPushButton* host = nullptr; // stands for a window the language switch re-translates
    // Counts calls of the retranslation callback passed to Prepare. Each real language switch
    // should add exactly one.
    int retranslations = 0;

    // Each call opens a new settings store and a new dialog, replacing the old ones, so one test
    // can run two dialog sessions in a row.
    void Open() {
        store = OpenProgramSettings(settingsDir.path());
        dialog = std::make_unique<TsettingsFrm>();
        // The save callback reads `store` when it runs, not when it is created, so it writes into
        // the store of the latest Open.
        auto save = [this](const TSerialTransport& p, const QString& name) {
            return SavePortSettings(p, QString::fromLatin1(MainPortKey), name, *store);
        };
        dialog->Prepare(port, {"ttyACM0", "ttyACM1"}, save, Engine(),
                        [this](TGLanguage&) { ++retranslations; });
    }

    // Finds a combo box by object name and returns null if there is none.
    QComboBox* Combo(const char* name) const {
        return dialog->findChild<QComboBox*>(QString::fromLatin1(name));
    }
};

// OK with nothing changed must store no language and retranslate nothing.
TEST_F(SettingsDialogTest, OkWithoutChangesWritesNoLanguage) {
    Open();
    dialog->Finish(true);
    EXPECT_EQ(StoredLanguage(), "");
    EXPECT_EQ(retranslations, 0);
}

TEST_F(SettingsDialogTest, SwitchTakesEffectAtOnceAndCancelSwitchesBack) {
    Open();
    // The "Read" caption in the first language, kept to see the switch and the switch back.
    const QString caption = Engine().Translate("Read");
    // Changing the combo switches the language at once, before OK: the engine, the stored choice
    // and the translations all change, and the host is retranslated once.
    Combo("ChooseLanguageCmb")->setCurrentText(Second());
    EXPECT_EQ(Engine().CurrentLanguage(), Second());
    EXPECT_EQ(StoredLanguage(), Second());
    EXPECT_NE(Engine().Translate("Read"), caption);
    EXPECT_EQ(retranslations, 1);

    // Cancel switches back to the first language and stores that choice as well.
    dialog->Finish(false);
    EXPECT_EQ(Engine().CurrentLanguage(), First());
    EXPECT_EQ(StoredLanguage(), First()) << "the switch back is stored too";
    EXPECT_EQ(Engine().Translate("Read"), caption);
}

TEST_F(SettingsDialogTest, ChoosingTheActiveLanguageDoesNothing) {
    Open();
    Combo("ChooseLanguageCmb")->setCurrentText(Second());
    // Choosing the already active language again must not trigger a second retranslation.
    Combo("ChooseLanguageCmb")->setCurrentText(Second());
    EXPECT_EQ(retranslations, 1);
}

TEST_F(SettingsDialogTest, OkAppliesAndStoresThePortCancelLeavesIt) {
    const TPortSettings before = port.Settings();
    Open();
    Combo("ComportPortCmb")->setCurrentText("ttyACM1");
    // Cancel leaves the transport's settings as they were and writes no port key.
    dialog->Finish(false);
    EXPECT_EQ(port.Settings(), before);
    EXPECT_FALSE(store->contains("MainComport/Port"));

    Open();
    Combo("ComportPortCmb")->setCurrentText("ttyACM1");
    // OK applies the chosen port to the transport and saves the port settings under "MainComport",
    // including the baud value checked below.
    dialog->Finish(true);
    EXPECT_EQ(port.PortName(), "ttyACM1");
    EXPECT_EQ(store->value("MainComport/Port").toString(), "ttyACM1");
    EXPECT_EQ(store->value("MainComport/Baud").toInt(), 7);
}

TEST_F(SettingsDialogTest, OnlyThePortSelectorIsShown) {
    Open();
    dialog->show();
    EXPECT_TRUE(Combo("ComportPortCmb")->isVisible());
    // These combo boxes must exist, since Combo's result is dereferenced, but must stay hidden
    // once the dialog is shown.
    for (const char* hidden : {"ComportBaudRateCmb", "ComportDataBitsCmb", "ComportStopBitsCmb",
                               "ComportParityCmb", "ComportFlowControlCmb"}) {
        SCOPED_TRACE(hidden);
        EXPECT_FALSE(Combo(hidden)->isVisible());
    }
}

TEST_F(LanguageFixture, RestoreButtonOfTheFrameAsksFirstAndRestoresOnlyOnYes) {
    struct Asked {
        TMessageKind kind;
        QString caption;
        QString text;
    };
    // The loop runs with No and then with Yes. Each click must ask exactly one question, with the
    // translated "Confirm" caption and "ConfirmReset" text, and RestoreRequested is emitted only
    // when the answer is true.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        std::vector<Asked> asked;
        TConnectionSettingsFra frame;
        frame.SetMessenger(
            [&](QWidget*, TMessageKind kind, const QString& caption, const QString& text) {
                asked.push_back({kind, caption, text});
                return yes;
            });
        QSignalSpy restore(&frame, &TConnectionSettingsFra::RestoreRequested);
        // The button is enabled first, so the click reaches its handler.
        frame.RestoreButton()->setEnabled(true);
        frame.RestoreButton()->click();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].kind, TMessageKind::Question);
        EXPECT_EQ(asked[0].caption, Engine().Translate("Confirm"));
        EXPECT_EQ(asked[0].text, Engine().Translate("ConfirmReset"));
        EXPECT_EQ(restore.count(), yes ? 1 : 0);
    }
}

TEST(DevConsole, ShowsCollectedLinesAndClearEmptiesThem) {
    TDevLog& log = TDevLog::Instance();
    // The console and the log are singletons that outlive each test, so the log is cleared and
    // disabled before the test starts.
    log.Clear();
    log.SetEnabled(false);
    DevLog("dropped while logging is off");
    TdevConsoleFrm& console = TdevConsoleFrm::Instance();
    auto* enable = console.findChild<QCheckBox*>("logEverythingChk");
    auto* memo = console.findChild<QPlainTextEdit*>("logMmo");
    ASSERT_TRUE(enable && memo);
    // Clicking the checkbox switches logging on, so the line logged while it was off must not
    // appear.
    enable->click();
    EXPECT_TRUE(log.Enabled());
    DevLog("first line");
    DevLog("second line");
    // Lines reach the memo asynchronously, so the test waits for them. They must appear in the
    // order they were logged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo->toPlainText().contains("second line"); }, 5000));
    const QString text = memo->toPlainText();
    EXPECT_FALSE(text.contains("dropped"));
    EXPECT_LT(text.indexOf("first line"), text.indexOf("second line"));
    // Clearing also happens asynchronously. The second checkbox click then switches logging back
    // off for later tests.
    console.findChild<QPushButton*>("clearBtn")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return memo->toPlainText().isEmpty(); }, 5000));
    enable->click();
    EXPECT_FALSE(log.Enabled());
}

// What the console shows of its log each time it is opened.
struct ConsoleView {
    // Both fields stay at -1 if the console was never looked at.
    int value = -1;
    int maximum = -1;
};

// The zero-delay callback captures locals by reference. It relies on ShowDevConsole running the
// console modally until reject, so the view is filled in before this function returns.
ConsoleView OpenConsoleAndLook(const std::function<void(QPlainTextEdit&)>& before = {}) {
    TdevConsoleFrm& console = TdevConsoleFrm::Instance();
    auto* memo = console.findChild<QPlainTextEdit*>("logMmo");
    ConsoleView view;
    QTimer::singleShot(0, &console, [&] {
        // The scroll position is read before `before` runs, so a scroll made by `before` is seen
        // only at the next opening.
        view = {memo->verticalScrollBar()->value(), memo->verticalScrollBar()->maximum()};
        if (before)
            before(*memo);
        console.reject();
    });
    ShowDevConsole();
    return view;
}

TEST(DevConsole, OpensScrolledToTheNewestLineEveryTime) {
    TDevLog& log = TDevLog::Instance();
    log.Clear();
    log.SetEnabled(true);
    // 300 lines make the memo scrollable, which the check first.maximum > 0 confirms.
    for (int i = 0; i < 300; ++i)
        DevLog(QStringLiteral("line %1").arg(i));
    auto* memo = TdevConsoleFrm::Instance().findChild<QPlainTextEdit*>("logMmo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo->toPlainText().contains("line 299"); }, 5000));
    // The user scrolls up and closes it; more lines come meanwhile.
    const ConsoleView first =
        OpenConsoleAndLook([](QPlainTextEdit& m) { m.verticalScrollBar()->setValue(0); });
    DevLog(QStringLiteral("line 300"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo->toPlainText().contains("line 300"); }, 5000));
    const ConsoleView second = OpenConsoleAndLook();
    // Logging is stopped and cleared before the expectations, so a failing one does not leave the
    // singleton full for later tests.
    log.SetEnabled(false);
    log.Clear();
    EXPECT_GT(first.maximum, 0);
    EXPECT_EQ(first.value, first.maximum);
    EXPECT_EQ(second.value, second.maximum);
}

// A window that counts how the wait window locks it.
class FakeHost : public TWaitHost {
public:
    QWidget widget;
    bool idle = false;
    int locks = 0;
    int unlocks = 0;
    // The conditional picks which counter to increment: locks when locked is true, unlocks when it
    // is false.
    void LockForWait(bool locked) override { ++(locked ? locks : unlocks); }
    [[nodiscard]] bool LinkIdle() const override { return idle; }
    [[nodiscard]] QWidget* HostWidget() override { return &widget; }
};

TEST(WaitWindow, StaysWhileTheLinkWorksAndClosesItselfWhenIdle) {
    FakeHost host;
    host.widget.show();
    ShowWaitWindow(host);
    // Two exchanges in a row must lock the host once and share one wait window.
    ShowWaitWindow(host); // a second exchange keeps the same window
    EXPECT_EQ(host.locks, 1);
    ASSERT_NE(TGWaitFrm::Current(), nullptr);
    // While the link is busy, the window must survive three check intervals. Once the host reports
    // idle, it closes itself within five seconds and unlocks the host exactly once.
    QTest::qWait(3 * TGWaitFrm::CheckIntervalMs);
    EXPECT_NE(TGWaitFrm::Current(), nullptr);
    host.idle = true;
    EXPECT_TRUE(test::WaitWindowGone(5000));
    EXPECT_EQ(host.unlocks, 1);
}

class AboutTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // A one-language file whose product title is `title`.
    void LoadTitle(const QString& title) {
        // Builds a one-language file in memory with the title and three captions. It writes the
        // file as GLanguage.lng into the temporary directory and reloads the engine from there, so
        // each call replaces the earlier title.
        LanguageFile file;
        file.languages = {"English"};
        file.entries = {{"MainForm", {title}},
                        {"About", {"About"}},
                        {"ProgramVersion", {"Version"}},
                        {"UpdateDate", {"Released"}}};
        const LanguageFileWrite written = WriteLanguageFile(file);
        ASSERT_TRUE(written.bytes);
        QFile out(dir.filePath("GLanguage.lng"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(*written.bytes);
        out.close();
        TGLanguage::Instance().SetProgramDirectory(dir.path());
        ASSERT_EQ(TGLanguage::Instance().LoadLanguageFile().status, LanguageLoadStatus::Loaded);
    }

    // The about window is never shown, so isVisible would be false for every label. !isHidden
    // checks the label's own hidden state instead.
    static bool Shown(const TGAboutFrm& about, const char* name) {
        return !about.findChild<QLabel*>(name)->isHidden();
    }
};

TEST_F(AboutTest, BrandingFollowsTheProductTitle) {
    struct Case {
        const char* title;
        bool alternative;
    };
    // The plain title must show Image1 alone. The alternative title hides it and shows Image2,
    // Image4 and Label3.
    for (const Case c : {Case{"R52config", false}, Case{"G-R52 configurator", true}}) {
        SCOPED_TRACE(c.title);
        LoadTitle(c.title);
        TGAboutFrm about;
        about.Prepare();
        EXPECT_EQ(about.windowTitle(), "About");
        // The window title and label texts come from the entries loaded above, each label joining
        // its caption and the value with a colon.
        EXPECT_EQ(about.findChild<QLabel*>("ProgramVersionLab")->text(), "Version: 2.3.1");
        EXPECT_EQ(about.findChild<QLabel*>("UpdatedLab")->text(), "Released: 2016.10.19");
        EXPECT_EQ(Shown(about, "Image1"), !c.alternative);
        for (const char* name : {"Image2", "Image4", "Label3"})
            EXPECT_EQ(Shown(about, name), c.alternative) << name;
    }
}

} // namespace
} // namespace r52
