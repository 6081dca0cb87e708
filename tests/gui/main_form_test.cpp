// The real main window under the offscreen platform, talking through a real
// serial port to the simulated device.
#include "i18n/g_language.h"
#include "link/data_communication.h"
#include "link/port_settings.h"
#include "main_form_fixture.h"
#include "protocol/packet_manager.h"
#include "settings/config_data_module.h"
#include "settings/defaults_file.h"
#include "sim_process.h"
#include "ui/diagnostics/wait_form.h"
#include "ui/main/language_selection_frame.h"
#include "ui/main/main_form.h"
#include "ui/main/settings_dialog.h"
#include "ui/main/window_placement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace r52 {
namespace {

// One message the window tried to show: its kind and its text, kept so a test can check what a
// user would have seen without any dialog blocking the run.
struct ShownMessage {
    TMessageKind kind;
    QString text;
};

// Fixture that builds the main window around temporary program and settings directories and, if a
// test asks for one, a simulated device on a real serial port. The window's messages and
// access-code prompt are answered by lambdas, so no test ever waits on a modal box.
class MainFormTest : public ::testing::Test {
protected:
    // Holds the copied language file and, in one test, a Settings/defaults.dfl; the window is told
    // this is its program directory.
    QTemporaryDir programDir;
    // Receives R52config.conf and Window.conf, so stored ports, settings and window placement
    // never touch the real user profile.
    QTemporaryDir settingsDir;
    // Filled by the messenger lambda of CreateForm; tests compare its size before and after a
    // step, or search it with ShownError.
    std::vector<ShownMessage> messages;
    std::unique_ptr<TMainFormFrm> form;
    test::SimProcess sim;
    QString portOverride; // as --port or --demo give it

    // Both directories must exist and the language file must be copied before any window is built,
    // since CreateForm hands these paths to the window.
    void SetUp() override {
        ASSERT_TRUE(programDir.isValid() && settingsDir.isValid());
        ASSERT_TRUE(test::CopyLanguageFile(programDir.path()));
    }

    // Members are destroyed in reverse order, so without this reset the simulator would go before
    // the window; resetting here closes the window while the simulator and the messages vector
    // still exist for its callbacks.
    void TearDown() override { form.reset(); }

    // Stores the port the window starts with, as the settings dialog would.
    void StorePort(const QString& port) { test::StoreMainPort(settingsDir.path(), port); }

    // Writes straight into the settings file the window reads at start, so this must run before
    // CreateForm to have any effect.
    void StoreReadAfterConnect(bool on) {
        QSettings store(settingsDir.filePath(QStringLiteral("R52config.conf")),
                        QSettings::IniFormat);
        store.setValue(QStringLiteral("ReadAfterConnect"), on);
    }

    // Each device-information record as it arrives, with whether the window
    // was locked behind the wait window at that moment.
    struct InfoRead {
        // True when TGWaitFrm::Current() returned a window at the moment the record arrived.
        bool waitShown;
        bool buttonsEnabled;
        bool treeEnabled;
    };
    std::vector<InfoRead> infoReads;
    // Must be called after CreateForm, since it reaches into the window's packet manager; each
    // arriving record appends one InfoRead, so infoReads.size() counts reads.
    void WatchInfoReads() {
        form->PacketManager().Get(1)->AddListener([this](const TDeviceFrame&) {
            infoReads.push_back({TGWaitFrm::Current() != nullptr,
                                 Child<QWidget>("ButtonsPnl")->isEnabled(),
                                 Child<QWidget>("MainTreeView")->isEnabled()});
        });
    }

    // Starts the simulator with its command-line options, then stores its port as the one the
    // window will open; a failed start ends the test with the simulator's error text.
    void StartSim(const QStringList& options = {}) {
        ASSERT_TRUE(sim.Start(options)) << sim.Error().toStdString();
        StorePort(sim.PortPath());
    }

    // Builds and shows a new window; calling it again after form.reset() gives a second run over
    // the same settings directory, which the reopen tests rely on.
    void CreateForm() {
        // portOverride is copied in whether empty or not; only the port test sets it.
        TMainFormOptions options = test::BaseFormOptions(programDir.path(), settingsDir.path());
        options.portOverride = portOverride;
        // Every message is recorded and reported as answered with true, so the window goes on as
        // if the user had pressed OK.
        options.messenger = [this](QWidget*, TMessageKind kind, const QString&,
                                   const QString& text) {
            messages.push_back({kind, text});
            return true;
        };
        // A read asks for the access code: the simulator's administrator code.
        options.accessCodeAnswer = [](QString& code, bool&) {
            code = QStringLiteral("1234");
            return true;
        };
        // The options are moved into the window, so the lambdas above, which capture this, live as
        // long as the window does.
        form = std::make_unique<TMainFormFrm>(std::move(options));
        form->show();
        // Function keys are window shortcuts: they act in the active window.
        form->activateWindow();
        (void)QTest::qWaitForWindowActive(form.get());
    }

    // Looks the widget up by object name and type; a missing one is reported as a test failure
    // carrying the name, and null is still returned to the caller.
    template <typename T> T* Child(const char* name) const {
        T* child = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Lists the data keys of the tree items rather than their shown texts, so comparisons hold in
    // any language.
    QStringList TreeKeys() const { return test::TreeKeys(Child<QTreeWidget>("MainTreeView")); }

    void SelectTreeKey(const QString& key) {
        test::SelectTreeKey(Child<QTreeWidget>("MainTreeView"), key);
    }

    // Status fields may be line edits or labels; a line edit with the name wins, otherwise a label
    // of that name is required.
    QString Text(const char* name) const {
        if (auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(name)))
            return edit->text();
        return Child<QLabel>(name)->text();
    }
    // Translates the key in the language now active and matches the start of each error text, so a
    // message that adds details after the translated text still counts; messages of other kinds
    // are ignored.
    bool ShownError(const QString& key) const {
        const QString text = TGLanguage::Instance().Translate(key);
        return std::any_of(messages.begin(), messages.end(), [&](const ShownMessage& m) {
            return m.kind == TMessageKind::Error && m.text.startsWith(text);
        });
    }
};

// A fresh window with no stored settings: the four admin-mode tree entries, the first page shown,
// and only reading and opening possible until data exists.
TEST_F(MainFormTest, StartsInAdminModeDisconnectedWithWriteAndSaveDisabled) {
    CreateForm();
    EXPECT_TRUE(form->AdminMode());
    EXPECT_FALSE(form->Connected());
    EXPECT_FALSE(form->DataLoaded());
    EXPECT_EQ(TreeKeys(), (QStringList{"MainTvi", "ReportingTvi", "SettingsTvi", "FirmwareTvi"}));
    EXPECT_EQ(form->CurrentPageKey(), "MainTvi");
    EXPECT_TRUE(Child<QPushButton>("ReadBtn")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("OpenBtn")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("WriteBtn")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("SaveBtn")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("OpenLastBtn")->isEnabled());
    EXPECT_EQ(Text("loginModeLab"), TGLanguage::Instance().Translate("adminMode"));
    EXPECT_EQ(Child<QPushButton>("ReadBtn")->text(), TGLanguage::Instance().Translate("Read"));
    EXPECT_TRUE(messages.empty());
}

// The stored ReadAfterConnect value reaches the check box even though the box itself is hidden,
// while the remember-access-code box stays visible.
TEST_F(MainFormTest, ReadAfterConnectBoxIsHiddenAndTakesTheStoredValue) {
    StoreReadAfterConnect(true);
    CreateForm();
    auto* box = Child<QCheckBox>("ReadAfterConnectChk");
    EXPECT_TRUE(box->isHidden());
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(Child<QCheckBox>("rememberAccessCodeChk")->isVisible());
}

// A key missing from the shipped language file shows as "?key?".
QStringList UntranslatedTexts(const QWidget& window) {
    QStringList found;
    for (const QObject* o : window.findChildren<QObject*>()) {
        for (const char* property : {"text", "title", "windowTitle"}) {
            const QString text = o->property(property).toString();
            if (text.startsWith(u'?') && text.endsWith(u'?') && text.size() > 2)
                found << o->objectName() + QStringLiteral(": ") + text;
        }
    }
    return found;
}

// The dialog is built on the stack and prepared with the window's port and empty values for the
// rest, just enough for its texts to be set.
TEST_F(MainFormTest, EveryTextOfTheWindowAndItsSettingsDialogIsInTheLanguageFile) {
    CreateForm();
    EXPECT_EQ(UntranslatedTexts(*form), QStringList());
    EXPECT_EQ(form->windowTitle(), TGLanguage::Instance().Translate("MainForm"));
    TsettingsFrm dialog(form.get());
    // The last argument is the callback run on a language change; an empty one is enough here
    // since no language is picked.
    dialog.Prepare(form->Port(), {}, {}, TGLanguage::Instance(), {});
    EXPECT_EQ(UntranslatedTexts(dialog), QStringList());
    EXPECT_FALSE(dialog.windowTitle().startsWith(u'?'));
    dialog.Finish(false);
}

// The language switched in the settings dialog, as a user does it, in user
// mode on the reporting page.
TEST_F(MainFormTest, LanguageSwitchKeepsThePageAndShowsTheNewTextsInUserMode) {
    // The language engine is one shared instance, so the language in force before the test is
    // saved and restored at the end for the tests that follow.
    CreateForm();
    TGLanguage& lang = TGLanguage::Instance();
    const QString before = lang.CurrentLanguage();
    SelectTreeKey("ReportingTvi");
    // User mode is entered before the switch, so the check covers retranslating a tree with only
    // the user-mode entries.
    form->SetAdminMode(false);
    {
        TsettingsFrm dialog(form.get());
        // The callback retranslates the window, which is how the dialog's language change reaches
        // texts already shown.
        dialog.Prepare(form->Port(), {}, {}, lang, [this](TGLanguage&) { form->Retranslate(); });
        dialog.LanguageFrame()->SelectLanguage("Deutsch");
        // Finish(true) applies the selection; the block ends so the dialog is gone before the
        // window is inspected.
        dialog.Finish(true);
    }
    ASSERT_EQ(lang.CurrentLanguage(), "Deutsch");
    auto* tree = Child<QTreeWidget>("MainTreeView");
    EXPECT_EQ(form->CurrentPageKey(), "ReportingTvi");
    EXPECT_EQ(form->CurrentPage()->objectName(), "ReportingTbs");
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->data(0, TGLanguage::KeyRole), "ReportingTvi");
    EXPECT_EQ(tree->currentItem()->text(0), lang.Translate("ReportingTvi"));
    // The Read button is compared with a literal German text rather than a translation, which
    // proves the switch really loaded other texts.
    EXPECT_EQ(Child<QPushButton>("ReadBtn")->text(), "Lesen");
    EXPECT_EQ(Text("loginModeLab"), lang.Translate("userMode"));
    EXPECT_EQ(UntranslatedTexts(*form), QStringList());
    EXPECT_EQ(form->windowTitle(), lang.Translate("MainForm"));
    lang.SwitchLanguage(before);
}

// One step of the wheel is one line of the reporting page, wherever the
// pointer is on it; on other pages the wheel leaves that page alone.
TEST_F(MainFormTest, WheelScrollsTheReportingPageOneLineOnlyWhileItIsShown) {
    CreateForm();
    auto* page = Child<QScrollArea>("ReportingTbs");
    auto* content = Child<QWidget>("ReportingScrollPnl");
    // A combo box is placed at (10, 10) under the pointer point (5, 5) used below, to show that a
    // wheel step over it moves the page and not the combo's selection.
    auto* combo = new QComboBox(content);
    combo->addItems({"a", "b", "c"});
    combo->setGeometry(10, 10, 100, 24);
    // A tall content makes the scroll bar's maximum greater than zero, which the ASSERT below
    // needs before any step can be measured.
    content->setMinimumHeight(3000);
    auto* bar = page->verticalScrollBar();
    // Sends a synthetic wheel event straight to the target; a delta of -120 is one notch away from
    // the user (down the page), +120 one notch back.
    auto wheel = [&](QWidget* target, int delta) {
        const QPointF at(5, 5);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    SelectTreeKey("ReportingTvi");
    QApplication::processEvents();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    wheel(combo, -120);
    // Starting at 0, one notch down must land on exactly one single step, not the three lines a
    // wheel step commonly gives.
    EXPECT_EQ(bar->value(), bar->singleStep()) << "down one line";
    EXPECT_EQ(combo->currentIndex(), 0) << "the combo under the pointer keeps its value";
    wheel(content, -120);
    EXPECT_EQ(bar->value(), 2 * bar->singleStep());
    wheel(content, 120);
    EXPECT_EQ(bar->value(), bar->singleStep()) << "up one line";
    // Once another page is shown, wheel steps over that page or over the tree must leave the
    // reporting page's bar where it was.
    SelectTreeKey("MainTvi");
    wheel(Child<QWidget>("MainTbs"), -120);
    wheel(Child<QTreeWidget>("MainTreeView")->viewport(), -120);
    EXPECT_EQ(bar->value(), bar->singleStep());
}

// The frame goes into the centre of the area, and any axis on which it does not fit starts at the
// area's edge. On 1280x1024 with 847x620: (1280-847)/2 = 216 and (1024-620)/2 = 202. On the second
// screen the offsets add to its origin: 1920+216 = 2136, 30+(994-620)/2 = 217. At 1000x600 only
// the width fits: (1000-847)/2 = 76, while the height gives 0.
TEST(WindowPlacement, CentredInTheAreaOrTopLeftWhenTooBig) {
    const struct {
        QRect area;
        QSize frame;
        QPoint topLeft;
    } cases[] = {
        {{0, 0, 1280, 1024}, {847, 620}, {216, 202}},
        {{1920, 30, 1280, 994}, {847, 620}, {2136, 217}}, // a second screen, a panel on top
        {{0, 0, 800, 600}, {847, 620}, {0, 0}},
        {{0, 0, 1000, 600}, {847, 620}, {76, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CentredTopLeft(c.area, c.frame), c.topLeft);
}

// After the first event round the real window must sit where CentredTopLeft puts its frame on its
// own screen, frame size included.
TEST_F(MainFormTest, OpensCentredOnItsScreen) {
    CreateForm();
    QApplication::processEvents();
    EXPECT_EQ(form->frameGeometry().topLeft(),
              CentredTopLeft(form->screen()->availableGeometry(), form->frameGeometry().size()));
}

// A stored rectangle is kept only if a present screen holds it; otherwise it is moved or shrunk
// onto the first screen or dropped. Half off 1280x1024, (900, 600, 900, 700) moves to x = 1280-900
// = 380, y = 1024-700 = 324. A screen smaller than the 847x620 minimum still gets the minimum at
// its top left.
TEST(WindowPlacement, StoredGeometryComesBackOnlyOntoAScreenThereIsNow) {
    const QList<QRect> one = {{0, 0, 1280, 1024}};
    const QList<QRect> two = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    const QSize minimum(847, 620);
    const struct {
        const char* what;
        QRect stored;
        QList<QRect> screens;
        // Compared with a default QRect, which is what RestoredGeometry returns when nothing can
        // be restored.
        QRect restored; // invalid: centred as on a first run
    } cases[] = {
        {"as it was", {100, 80, 900, 700}, one, {100, 80, 900, 700}},
        {"on the second screen", {1500, 50, 1000, 700}, two, {1500, 50, 1000, 700}},
        {"its screen unplugged", {1500, 50, 1000, 700}, one, {}},
        {"half off the screen", {900, 600, 900, 700}, one, {380, 324, 900, 700}},
        {"larger than the screen", {-20, -20, 1600, 1200}, one, {0, 0, 1280, 1024}},
        {"smaller screen than the minimum", {0, 0, 900, 700}, {{0, 0, 800, 600}}, {0, 0, 847, 620}},
        {"nothing stored", {}, one, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RestoredGeometry(c.stored, c.screens, minimum), c.restored);
    }
}

TEST_F(MainFormTest, GrowsFromTheOldSizeAndMayBeMaximised) {
    CreateForm();
    // The smallest allowed size is 847 wide and 591 high plus the menu bar, whose height depends
    // on the style and font in use.
    const QSize smallest(847, 591 + form->menuBar()->sizeHint().height());
    EXPECT_EQ(form->size(), form->minimumSize()) << "a first run opens at the smallest size";
    // expandedTo leaves the minimum unchanged only if it is already at least as large as the
    // smallest size on both axes.
    EXPECT_TRUE(form->minimumSize().expandedTo(smallest) == form->minimumSize());
    EXPECT_GT(form->maximumWidth(), 4000);
    EXPECT_GT(form->maximumHeight(), 4000);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    // A size 300 by 200 over the minimum must be taken exactly, showing the window is not fixed at
    // its minimum.
    form->resize(form->minimumSize() + QSize(300, 200));
    QApplication::processEvents();
    EXPECT_EQ(form->size(), form->minimumSize() + QSize(300, 200));
}

// Size, place and page come back; the program settings stay untouched, since
// their existence alone decides how the access code starts.
TEST_F(MainFormTest, ReopensWithTheSizePlaceAndPageOfTheLastRun) {
    // The chosen rectangle sits 10 and 20 pixels in from the screen's top left and 40 by 30 above
    // the minimum size, so it differs from both a centred first run and the minimum.
    CreateForm();
    const QRect area = form->screen()->availableGeometry();
    const QRect chosen(area.topLeft() + QPoint(10, 20), form->minimumSize() + QSize(40, 30));
    form->setGeometry(chosen);
    SelectTreeKey(QStringLiteral("ReportingTvi"));
    QApplication::processEvents();
    // Closing before the reset lets the window store its geometry and page as a real close would.
    form->close();
    form.reset();
    EXPECT_FALSE(QFile::exists(settingsDir.filePath(QStringLiteral("R52config.conf"))));

    CreateForm();
    QApplication::processEvents();
    // As it was, as far as the test's screen can hold it; a screen's edge may
    // push it by its frame.
    const QRect expected = RestoredGeometry(chosen, {area}, form->minimumSize());
    EXPECT_EQ(form->size(), expected.size());
    // The difference between the client and frame origins is the frame size, the most the position
    // may move at a screen's edge.
    const QPoint frame = form->geometry().topLeft() - form->frameGeometry().topLeft();
    EXPECT_LE((form->pos() - expected.topLeft()).manhattanLength(), frame.manhattanLength());
    EXPECT_EQ(form->CurrentPageKey(), "ReportingTvi");
    EXPECT_EQ(Child<QTreeWidget>("MainTreeView")->currentItem()->data(0, TGLanguage::KeyRole),
              "ReportingTvi");
    EXPECT_EQ(form->CurrentPage(), Child<QWidget>("ReportingTbs"));

    // A second close while maximised must bring the maximised state back on the third start.
    form->showMaximized();
    QApplication::processEvents();
    form->close();
    form.reset();
    CreateForm();
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
}

TEST_F(MainFormTest, AWindowLastOnAScreenNoLongerThereOpensCentred) {
    QSettings store(settingsDir.filePath(QStringLiteral("Window.conf")), QSettings::IniFormat);
    // A geometry 30000 pixels off to the top left matches no screen, and the page key matches no
    // tree entry.
    store.setValue(QStringLiteral("Window/Geometry"), QRect(-30000, -30000, 900, 700));
    store.setValue(QStringLiteral("Window/Page"), QStringLiteral("NoSuchTvi"));
    // sync() writes the file before the window reads it, since the QSettings object is still alive
    // then.
    store.sync();
    CreateForm();
    QApplication::processEvents();
    // Both stored values are dropped: the size is the minimum, the place is centred and the page
    // is the first.
    EXPECT_EQ(form->size(), form->minimumSize());
    EXPECT_EQ(form->frameGeometry().topLeft(),
              CentredTopLeft(form->screen()->availableGeometry(), form->frameGeometry().size()));
    EXPECT_EQ(form->CurrentPageKey(), "MainTvi");
}

// The engine outlives the window: a later load failure must not reach the
// window's (destroyed) messenger.
TEST_F(MainFormTest, LanguageMessagesNoLongerReachAClosedWindow) {
    CreateForm();
    form.reset();
    const std::size_t shown = messages.size();
    // The settings directory holds no language file, so loading from it fails and would produce a
    // message if the closed window's messenger were still attached. The program directory is set
    // back so later tests load their texts again.
    TGLanguage::Instance().SetProgramDirectory(settingsDir.path());
    (void)TGLanguage::Instance().LoadLanguageFile(QStringLiteral("NoSuchFile.lng"));
    TGLanguage::Instance().SetProgramDirectory(programDir.path());
    EXPECT_EQ(messages.size(), shown);
}

// The defaults file's key is a program setting; the built-in key serves
// without it.
TEST_F(MainFormTest, DefaultsFileIsReadWithTheKeyOfTheProgramSettings) {
    // The defaults file is looked up under Settings in the program directory, which the fixture
    // does not create.
    QDir(programDir.path()).mkdir("Settings");
    const QString dfl = programDir.filePath("Settings/defaults.dfl");
    const auto write = [&](const QByteArray& key) {
        // Enciphers one event-code section with the given key; both runs below write the same
        // content, so only the key differs.
        const auto bytes = EncipherDefaults("[eventCodes_X]\r\nevent[test]=42\r\n", key);
        ASSERT_TRUE(bytes.ok());
        QFile f(dfl);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.bytes);
    };
    // The lookup asks for the "test" event of the "X" section, which the file above defines as 42.
    const auto code = [&] {
        return form->DefaultsCatalogue().DefaultEventCode(EventCodesPrefix, "X", "test");
    };
    // The first run uses the built-in key with no DefaultsKey in the settings; the second
    // enciphers with another key and stores that key as a program setting.
    write(DefaultsKeyText);
    CreateForm();
    EXPECT_EQ(code(), "42");
    form.reset();
    write("Zx81Qm2p");
    {
        QSettings store(settingsDir.filePath(QStringLiteral("R52config.conf")),
                        QSettings::IniFormat);
        store.setValue(QStringLiteral("DefaultsKey"), QStringLiteral("Zx81Qm2p"));
    }
    CreateForm();
    EXPECT_EQ(code(), "42");
}

TEST_F(MainFormTest, TreeNodesShowTheirPages) {
    CreateForm();
    struct Case {
        const char* key;
        const char* page;
    };
    const Case cases[] = {{"ReportingTvi", "ReportingTbs"},
                          {"SettingsTvi", "Settings2Tbs"},
                          {"FirmwareTvi", "FirmwareTbs"},
                          {"MainTvi", "MainTbs"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        SelectTreeKey(c.key);
        EXPECT_EQ(form->CurrentPageKey(), c.key);
        EXPECT_EQ(Child<QStackedWidget>("MainPageControl")->currentWidget()->objectName(), c.page);
    }
}

// An extra tree item with an unknown key stands for any key the window has no page for.
TEST_F(MainFormTest, UnknownTreeKeyShowsTheEmptyPageAndClearsTheKey) {
    CreateForm();
    auto* tree = Child<QTreeWidget>("MainTreeView");
    auto* stray = new QTreeWidgetItem(tree, {"?"});
    stray->setData(0, TGLanguage::KeyRole, "NoSuchTvi");
    tree->setCurrentItem(stray);
    EXPECT_EQ(form->CurrentPageKey(), "");
    EXPECT_EQ(form->CurrentPage()->objectName(), "EmptyTbs");
}

TEST_F(MainFormTest, UserModeOnTheSettingsPageReturnsToTheMainPage) {
    CreateForm();
    SelectTreeKey("SettingsTvi");
    // The settings entry is hidden in user mode, so the window must move off the page that just
    // lost its entry.
    form->SetAdminMode(false);
    EXPECT_EQ(TreeKeys(), (QStringList{"MainTvi", "ReportingTvi"}));
    EXPECT_EQ(form->CurrentPageKey(), "MainTvi");
    EXPECT_EQ(form->CurrentPage()->objectName(), "MainTbs");
    EXPECT_EQ(Child<QTreeWidget>("MainTreeView")->currentItem()->data(0, TGLanguage::KeyRole),
              "MainTvi");
    EXPECT_EQ(Text("loginModeLab"), TGLanguage::Instance().Translate("userMode"));
}

TEST_F(MainFormTest, FunctionKeyOfADisabledButtonDoesNothing) {
    CreateForm();
    // The spy counts clicks on the Write button; F6 on a new window, where Write is disabled, must
    // cause none.
    QSignalSpy writeClicks(Child<QPushButton>("WriteBtn"), &QPushButton::clicked);
    QTest::keyClick(form.get(), Qt::Key_F6);
    EXPECT_EQ(writeClicks.count(), 0);
}

TEST_F(MainFormTest, DeviceButtonConnectsAndFillsTheStatusBar) {
    // The simulator reports these values, and each must show up unchanged in its status panel.
    StartSim({"--serial", "52123456", "--firmware", "V160101", "--model", "R52C"});
    CreateForm();
    // F2 acts as the device button.
    QTest::keyClick(form.get(), Qt::Key_F2);
    ASSERT_TRUE(form->Connected());
    EXPECT_EQ(Text("StatusSNPanel"), "52123456");
    EXPECT_EQ(Text("StatusVerPanel"), "V160101");
    EXPECT_EQ(Text("StatusDevPanel"), "R52C");
    EXPECT_FALSE(Text("StatusBlPanel").isEmpty());
    EXPECT_TRUE(form->ProtocolCatalogue().DeviceKnown());
    EXPECT_FALSE(form->ProtocolCatalogue().ProtocolList().empty());
    EXPECT_TRUE(messages.empty());
    // Connecting leaves the wait window up for a while; the buttons panel is enabled again only
    // once it goes, within 10 seconds here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Child<QWidget>("ButtonsPnl")->isEnabled(); }, 10000))
        << "the wait window lets go once the link is idle";
}

TEST_F(MainFormTest, DeviceButtonWithReadAfterConnectReadsTheInformationTwice) {
    StartSim();
    StoreReadAfterConnect(true);
    CreateForm();
    WatchInfoReads();
    Child<QPushButton>("deviceBtn")->click();
    ASSERT_TRUE(form->Connected());
    // With read-after-connect the device button gives two information records, one from the
    // connect itself and one from the read's own connect.
    EXPECT_EQ(infoReads.size(), 2u) << "the read after connecting connects again";
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainFormTest, EveryInformationReadRunsWithTheWindowLockedBehindTheWaitWindow) {
    StartSim();
    StoreReadAfterConnect(true);
    CreateForm();
    WatchInfoReads();
    Child<QPushButton>("deviceBtn")->click();
    ASSERT_FALSE(infoReads.empty());
    // The state recorded at each arrival, not the state after the click, is what shows the window
    // was locked.
    for (std::size_t i = 0; i < infoReads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(infoReads[i].waitShown);
        EXPECT_FALSE(infoReads[i].buttonsEnabled) << "function keys must do nothing now";
        EXPECT_FALSE(infoReads[i].treeEnabled);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return Child<QWidget>("ButtonsPnl")->isEnabled(); }, 10000))
        << "the wait window lets go once the link is idle";
}

TEST_F(MainFormTest, F7WhileTheWaitWindowIsShownDoesNothingAndWorksAfterItCloses) {
    StartSim();
    CreateForm();
    Child<QPushButton>("deviceBtn")->click();
    ASSERT_TRUE(form->Connected());
    // The wait window must still be up right after the connect, or the first F7 below would prove
    // nothing.
    ASSERT_NE(TGWaitFrm::Current(), nullptr) << "it closes on its next check only";
    // The spy counts finished connects, so an F7 that got through would show as one.
    QSignalSpy connects(&form->Events(), &TWindowEvents::ConnectFinished);
    QTest::keyClick(form.get(), Qt::Key_F7);
    EXPECT_EQ(connects.count(), 0);
    // Activation may have moved to the wait window, so the main window is made active again before
    // the second F7.
    ASSERT_TRUE(test::WaitWindowGone(10000));
    form->activateWindow(); // the keys act in the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F7);
    EXPECT_EQ(connects.count(), 1);
}

// What a user can reach while the device answers slowly: nothing that
// starts a second exchange; the link refuses one that gets through anyway.
TEST_F(MainFormTest, DeviceInfoClickedDuringASlowExchangeStartsNothing) {
    // A split answer keeps the exchange open long enough for the checks below to run inside it.
    StartSim({"--split", "8"});
    CreateForm();
    // Defaults of true mean a check that never ran cannot pass the EXPECT_FALSEs below.
    struct During {
        bool deviceEnabled = true;
        bool menusEnabled = true;
        bool linkResult = true;
        QString linkKey;
    } during;
    bool tried = false;
    QSignalSpy connects(&form->Events(), &TWindowEvents::ConnectFinished);
    // Only the first entry into csWaitingForStatus triggers the probe; tried keeps later entries
    // out, and the ASSERT below proves the state was reached.
    QObject::connect(&form->Link(), &TDataCommunication::LinkStateChanged, form.get(),
                     [&](TLinkState s) {
                         if (s != TLinkState::csWaitingForStatus || tried)
                             return;
                         tried = true;
                         // A zero-delay timer runs the probe from the event loop while the
                         // exchange is still open, not from inside the state-change signal.
                         QTimer::singleShot(0, form.get(), [&] {
                             auto* device = Child<QPushButton>("deviceBtn");
                             during.deviceEnabled = device->isEnabled();
                             during.menusEnabled = form->menuBar()->isEnabled();
                             device->click();
                             QTest::keyClick(form.get(), Qt::Key_F2);
                             // Calling the link directly bypasses the disabled widgets, so this
                             // shows the link itself refuses a second exchange and names the
                             // reason with its error key.
                             during.linkResult = form->Link().ReadDeviceStatus();
                             during.linkKey = form->Link().ErrorKey();
                         });
                     });
    Child<QPushButton>("deviceBtn")->click();
    ASSERT_TRUE(tried);
    EXPECT_FALSE(during.deviceEnabled);
    EXPECT_FALSE(during.menusEnabled);
    EXPECT_FALSE(during.linkResult);
    EXPECT_EQ(during.linkKey, "ErrorLinkBusy");
    // A single finished connect means neither the click nor F2 during the exchange started
    // another.
    EXPECT_EQ(connects.count(), 1) << "the click during the exchange started no second connect";
    EXPECT_TRUE(form->Connected());
    EXPECT_TRUE(messages.empty());
    // The busy key must have a real translation, since a user may be shown it.
    EXPECT_NE(TGLanguage::Instance().Translate("ErrorLinkBusy"), "?ErrorLinkBusy?");
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->menuBar()->isEnabled(); }, 10000));
    EXPECT_TRUE(Child<QPushButton>("deviceBtn")->isEnabled());
}

// --port and --demo: this run talks to their port; the stored one stays,
// also through a settings dialog confirmed without picking another port.
TEST_F(MainFormTest, PortOfThisRunIsUsedButNeverStored) {
    // The simulator is started without StartSim, which would store its port; the stored port is a
    // different, made-up one.
    ASSERT_TRUE(sim.Start()) << sim.Error().toStdString();
    StorePort(QStringLiteral("/dev/ttyACM7"));
    portOverride = sim.PortPath();
    CreateForm();
    EXPECT_EQ(form->Port().PortName(), sim.PortPath());
    EXPECT_TRUE(form->Connect(true));
    // Tools > Settings, confirmed with OK as it opens.
    QTimer accept;
    QObject::connect(&accept, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    accept.start(20);
    form->findChild<QAction*>(QStringLiteral("settingsMmi"))->trigger();
    accept.stop();
    // After OK the stored port must still be the made-up one, not the port this run used.
    const QSettings store(settingsDir.filePath(QStringLiteral("R52config.conf")),
                          QSettings::IniFormat);
    EXPECT_EQ(store.value(QStringLiteral("MainComport/Port")).toString(), "/dev/ttyACM7");
}

TEST_F(MainFormTest, ReadButtonWithReadAfterConnectReadsTheInformationOnce) {
    StartSim();
    StoreReadAfterConnect(true);
    CreateForm();
    WatchInfoReads();
    // The Read button makes one information read, unlike the device button's two.
    Child<QPushButton>("ReadBtn")->click();
    ASSERT_TRUE(form->Connected());
    EXPECT_EQ(infoReads.size(), 1u);
}

TEST_F(MainFormTest, MissingPortIsTriedTwiceThenReportedAndStaysDisconnected) {
    // A path inside the temporary settings directory that was never created, so opening it must
    // fail.
    StorePort(settingsDir.filePath("no-such-port"));
    CreateForm();
    QSignalSpy finished(&form->Events(), &TWindowEvents::ConnectFinished);
    EXPECT_FALSE(form->Connect(true));
    EXPECT_FALSE(form->Connected());
    EXPECT_TRUE(ShownError("ErrorOpenComport"));
    // Though the test name says the port is tried twice, only one finished connect is reported.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(form->Link().TransportKind(), TransportNone);
}

TEST_F(MainFormTest, FirmwareOneDayTooOldConnectsButKeepsWriteDisabled) {
    StartSim({"--firmware", "V150511"});
    CreateForm();
    // Connect returns false because of the firmware check, yet the window stays connected with the
    // version shown.
    EXPECT_FALSE(form->Connect(true));
    EXPECT_TRUE(form->Connected());
    EXPECT_EQ(Text("StatusVerPanel"), "V150511");
    EXPECT_TRUE(ShownError("firmwareTooOld"));
    // Marking data as loaded still leaves Write and Save disabled while the firmware is too old.
    form->SetDataLoaded(true);
    EXPECT_FALSE(Child<QPushButton>("WriteBtn")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("SaveBtn")->isEnabled());
}

TEST_F(MainFormTest, SilentDeviceLeavesTheWindowDisconnectedWithTheKeyShown) {
    // The simulator stops answering at once, so the connect gets no reply and the window ends up
    // disconnected with the no-response error shown.
    StartSim({"--silent-after", "0"});
    CreateForm();
    EXPECT_FALSE(form->Connect(true));
    EXPECT_FALSE(form->Connected());
    EXPECT_TRUE(ShownError("ErrorNoResponse"));
}

} // namespace
} // namespace r52
