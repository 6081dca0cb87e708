// The main window for a keyboard-only user and a screen reader: Tab in
// reading order, Alt+letter captions, accessible names and tooltips on every
// page, in English and in German.
#include "i18n/g_language.h"
#include "main_form_fixture.h"
#include "ui/keyboard_access.h"
#include "ui/main/main_form.h"
#include "ui/reading_order.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace r52 {
namespace {

// Tree keys of the four pages each test walks. Each key is turned into a shown page by ShowPage
// through SelectTreeKey.
const QStringList Pages = {QStringLiteral("MainTvi"), QStringLiteral("ReportingTvi"),
                           QStringLiteral("SettingsTvi"), QStringLiteral("FirmwareTvi")};
// Language names handed to SwitchLanguage. The first entry is the reference that the tooltip test
// compares the others against.
const QStringList Languages = {QStringLiteral("English"), QStringLiteral("Deutsch")};

// Widgets without an object name fall back to their class name. Two unnamed widgets of one class
// then give the same string, so a contains() check on TabRound's result can match either of them.
QString Name(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// Shared fixture for the keyboard and screen-reader tests. TGLanguage is a process-wide instance,
// so the language in use before each test is stored in languageBefore and put back in TearDown;
// otherwise a German run would leak into later tests.
class KeyboardAccessTest : public ::testing::Test {
protected:
    QTemporaryDir programDir;
    QTemporaryDir settingsDir;
    std::unique_ptr<TMainFormFrm> form;
    QString languageBefore;

    // The language file is copied into programDir before the form is built, because the form is
    // constructed from options pointing at that folder.
    void SetUp() override {
        ASSERT_TRUE(programDir.isValid() && settingsDir.isValid());
        ASSERT_TRUE(test::CopyLanguageFile(programDir.path()));
        form = std::make_unique<TMainFormFrm>(
            test::BaseFormOptions(programDir.path(), settingsDir.path()));
        form->show();
        form->activateWindow();
        // Tab, Alt+letter and function keys act only in the active window, so a window that never
        // becomes active fails here rather than in every test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        languageBefore = TGLanguage::Instance().CurrentLanguage();
    }

    // The language is restored before the form is destroyed, because UseLanguage calls Retranslate
    // on the form.
    void TearDown() override {
        UseLanguage(languageBefore);
        form.reset();
    }

    // Retranslate runs only when the switch succeeded. A failed switch leaves both the singleton
    // and the form in the previous language, so the two stay consistent.
    void UseLanguage(const QString& language) {
        if (TGLanguage::Instance().SwitchLanguage(language))
            form->Retranslate();
    }

    // Pending events are processed after the tree selection so the page change has taken effect
    // before CurrentPage is read.
    QWidget* ShowPage(const QString& key) {
        test::SelectTreeKey(form->findChild<QTreeWidget*>(QStringLiteral("MainTreeView")), key);
        QApplication::processEvents();
        return form->CurrentPage();
    }

    // What the user can reach on `page` now: shown, enabled and taking Tab.
    static QList<QWidget*> Reachable(QWidget* page) {
        // isVisible is true only for widgets actually shown on screen, so controls of pages not
        // currently displayed drop out here, as do disabled ones.
        QList<QWidget*> controls;
        for (QWidget* w : ReadingOrder(page))
            if (w->isVisible() && w->isEnabled())
                controls << w;
        return controls;
    }

    // Every control of `page` a user can meet, enabled or not.
    static QList<QWidget*> Controls(QWidget* page) {
        // isVisibleTo(page) ignores whether the page itself is on screen and keeps disabled
        // controls. This gives the full set the accessibility and tooltip tests check, not just
        // what Tab reaches now.
        QList<QWidget*> controls;
        for (QWidget* w : ReadingOrder(page))
            if (w->isVisibleTo(page))
                controls << w;
        return controls;
    }

    // Tabs from the Read button round the window once; the controls in the order met.
    QStringList TabRound() {
        // The round starts on ReadBtn with a Tab focus reason and presses Tab until focus returns
        // to it or no widget holds focus. The cap of 200 ends the loop if focus cycles without
        // ever coming back to the start. For example, with 38 reachable controls, met holds 38
        // names and the 38th press lands on ReadBtn again.
        QWidget* start = form->findChild<QWidget*>(QStringLiteral("ReadBtn"));
        start->setFocus(Qt::TabFocusReason);
        QStringList met{Name(start)};
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (!now || now == start)
                break;
            met << Name(now);
        }
        return met;
    }
};

TEST_F(KeyboardAccessTest, TabWalksTheMainPageInReadingOrderAndReachesEveryControl) {
    QWidget* page = ShowPage(QStringLiteral("MainTvi"));
    // The order a reader takes: button bar, page list, network 1's column
    // top to bottom, then network 2's, the panel, the codes, the connection,
    // and the device button of the status bar.
    const QStringList reading = {"ReadBtn",
                                 "OpenLastBtn",
                                 "WriteBtn",
                                 "OpenBtn",
                                 "SaveBtn",
                                 "MainTreeView",
                                 "network1OnChk",
                                 "Format1Cmb",
                                 "Network1AccountID1Edt",
                                 "Subgroup1Cmb",
                                 "useSecurityPanelAccChk",
                                 "identification1Cmb",
                                 "System1Cmb",
                                 "vek3rfKeyEdt",
                                 "RFCodeF1Cmb",
                                 "powerCm1",
                                 "EventReport1RepetitionsCmb",
                                 "TestReportRepetitionsCmb",
                                 "network2OnChk",
                                 "Format2Cmb",
                                 "Network2AccountID2Edt",
                                 "Subgroup2Cmb",
                                 "useSecurityPanelAccCh2",
                                 "identification2Cmb",
                                 "System2Cmb",
                                 "vek3rfKeyEd2",
                                 "RFCodeF2Cmb",
                                 "powerCm2",
                                 "EventReport2RepetitionsCmb",
                                 "TestReportRepetitionsCm2",
                                 "SecurityPanelCmb",
                                 "AdminCodeEdt",
                                 "ChangeBt2",
                                 "UserCodeEdt",
                                 "ChangeBt1",
                                 "rememberAccessCodeChk",
                                 "RestoreBtn",
                                 "deviceBtn"};
    // The expected order is the reading list filtered by the current state. A listed control that
    // is hidden or disabled right now is dropped, so the test follows whatever the page enables
    // without editing the list.
    QStringList expected;
    for (const QString& name : reading) {
        const auto* w = form->findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        if (w->isVisible() && w->isEnabled())
            expected << name;
    }
    // Guards against an expectation so short that a nearly empty tab round would match it.
    ASSERT_GT(expected.size(), 10);
    const QStringList met = TabRound();
    EXPECT_EQ(met, expected) << met.join(' ').toStdString();
    // Nothing on the page is left out of the round.
    for (QWidget* w : Reachable(page))
        EXPECT_TRUE(met.contains(Name(w))) << Name(w).toStdString();
}

// For each language and page, collects the labels a user can trigger: those with a buddy that
// takes Tab focus and that are visible in the window. Mnemonic letters must be unique among them.
// A label without a letter is allowed only if its text equals a captioned label's text. That check
// runs after the whole scan because the repeat may come before its original.
TEST_F(KeyboardAccessTest, EveryCaptionHasAMnemonicOfItsOwnOnItsPageInBothLanguages) {
    for (const QString& language : Languages) {
        UseLanguage(language);
        for (const QString& key : Pages) {
            SCOPED_TRACE((language + ' ' + key).toStdString());
            QWidget* page = ShowPage(key);
            const auto* pages = form->findChild<QStackedWidget*>(QStringLiteral("MainPageControl"));
            QHash<QChar, QString> used;
            QStringList captions;
            QStringList repeats;
            for (QLabel* label : form->findChildren<QLabel*>()) {
                QWidget* buddy = label->buddy();
                // A label counts if it lies on the current page or outside the stacked pages
                // altogether. This way the shared bars around the pages are checked together with
                // every page, while labels of hidden pages are left out.
                const bool onPage = page->isAncestorOf(label) || !pages->isAncestorOf(label);
                if (!buddy || !onPage || !(buddy->focusPolicy() & Qt::TabFocus) ||
                    !label->isVisibleTo(form.get()))
                    continue;
                // A null QChar means the caption has no mnemonic; an escaped "&&" does not count,
                // as the MnemonicOf cases further on show.
                const QChar letter = MnemonicOf(label->text());
                if (letter.isNull()) {
                    // Only a caption repeating another one's text may go without.
                    repeats << WithoutMnemonic(label->text());
                    continue;
                }
                captions << WithoutMnemonic(label->text());
                EXPECT_FALSE(used.contains(letter))
                    << Name(label).toStdString() << " and " << used.value(letter).toStdString()
                    << " share " << QString(letter).toStdString();
                used.insert(letter, Name(label));
            }
            for (const QString& text : repeats)
                EXPECT_TRUE(captions.contains(text)) << text.toStdString() << " has no mnemonic";
        }
    }
}

// Presses Alt plus each visible label's letter and expects focus on its buddy field. Only labels
// found inside the page are tried here, and the buddy must be visible and enabled.
TEST_F(KeyboardAccessTest, AltAndTheUnderlinedLetterFocusTheCaptionedField) {
    for (const QString& language : Languages) {
        UseLanguage(language);
        int total = 0;
        for (const QString& key : Pages) {
            QWidget* page = ShowPage(key);
            int pressed = 0;
            for (QLabel* label : page->findChildren<QLabel*>()) {
                QWidget* field = label->buddy();
                const QChar letter = MnemonicOf(label->text());
                if (!field || letter.isNull() || !label->isVisible() || !field->isVisible() ||
                    !field->isEnabled())
                    continue;
                SCOPED_TRACE((language + ' ' + Name(label) + " Alt+" + letter).toStdString());
                // Focus is parked on the page list before every press, so a field that already
                // held focus cannot pass without the shortcut doing anything.
                form->findChild<QWidget*>(QStringLiteral("MainTreeView"))->setFocus();
                QTest::keyClick(form.get(), letter.toLatin1(), Qt::AltModifier);
                QWidget* focused = QApplication::focusWidget();
                // Focus may land on the field itself, on a widget whose focus proxy is the field,
                // or on a child of the field, such as the inner editor of a composite control.
                EXPECT_TRUE(focused == field || (focused && focused->focusProxy() == field) ||
                            (focused && field->isAncestorOf(focused)))
                    << (focused ? Name(focused).toStdString() : "nothing");
                ++pressed;
            }
            total += pressed;
        }
        // Each language must have pressed more than three shortcuts across the pages, so an empty
        // loop cannot pass silently.
        EXPECT_GT(total, 3);
    }
}

// Queries the accessibility interface of every control visible within each page. The name must be
// non-blank and contain no question mark. Every control except a push button must also carry a
// description.
TEST_F(KeyboardAccessTest, EveryControlOfEveryPageHasAnAccessibleNameAndAnInputADescription) {
    for (const QString& language : Languages) {
        UseLanguage(language);
        for (const QString& key : Pages) {
            QWidget* page = ShowPage(key);
            const QList<QWidget*> controls = Controls(page);
            ASSERT_FALSE(controls.isEmpty()) << key.toStdString();
            for (QWidget* w : controls) {
                SCOPED_TRACE((language + ' ' + key + ' ' + Name(w)).toStdString());
                QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(w);
                ASSERT_NE(reader, nullptr);
                const QString name = reader->text(QAccessible::Name);
                EXPECT_FALSE(name.trimmed().isEmpty());
                EXPECT_FALSE(name.contains(u'?')) << name.toStdString();
                if (!qobject_cast<QPushButton*>(w)) {
                    EXPECT_FALSE(reader->text(QAccessible::Description).isEmpty());
                }
            }
        }
    }
}

// The page is shown once, and the language switches reuse it. The spoken name is the network
// caption, a comma and space, then the field caption. The description opens with the tooltip text
// and mentions one of the three number bases. The spoken value mirrors the field's current text.
TEST_F(KeyboardAccessTest, ScreenReaderHearsNetworkCaptionAndRangeOfTheAccountId) {
    ShowPage(QStringLiteral("MainTvi"));
    for (const QString& language : Languages) {
        UseLanguage(language);
        SCOPED_TRACE(language.toStdString());
        auto* edit = form->findChild<QLineEdit*>(QStringLiteral("Network1AccountID1Edt"));
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(edit);
        TGLanguage& lang = TGLanguage::Instance();
        const QString caption = lang.Translate(QStringLiteral("Network1AccountID1"));
        EXPECT_EQ(reader->text(QAccessible::Name),
                  lang.Translate(QStringLiteral("network1")) + QStringLiteral(", ") + caption);
        const QString description = reader->text(QAccessible::Description);
        EXPECT_TRUE(description.startsWith(lang.Translate(QStringLiteral("NetworkAccountIDTip"))))
            << description.toStdString();
        EXPECT_TRUE(description.contains(lang.Translate(QStringLiteral("decimal"))) ||
                    description.contains(lang.Translate(QStringLiteral("hexadecimal"))) ||
                    description.contains(lang.Translate(QStringLiteral("octal"))))
            << description.toStdString();
        EXPECT_EQ(reader->text(QAccessible::Value), edit->text());
    }
}

// The settings: every control of the pages but the buttons that start something.
TEST_F(KeyboardAccessTest, EverySettingHasATooltipInBothLanguages) {
    // Maps each widget's Name to its first-language tooltip. Because Languages lists English
    // first, every later language's tooltip is compared with the English one, and an identical
    // text fails as untranslated.
    QHash<QString, QString> english;
    for (const QString& language : Languages) {
        UseLanguage(language);
        for (const QString& key : Pages) {
            QWidget* page = ShowPage(key);
            for (QWidget* w : Controls(page)) {
                if (qobject_cast<QPushButton*>(w))
                    continue;
                SCOPED_TRACE((language + ' ' + Name(w)).toStdString());
                const QString tip = w->toolTip();
                EXPECT_FALSE(tip.trimmed().isEmpty());
                EXPECT_FALSE(tip.contains(u'?')) << tip.toStdString();
                if (language == Languages.first()) {
                    english.insert(Name(w), tip);
                } else {
                    EXPECT_NE(tip, english.value(Name(w))) << "not translated";
                }
            }
        }
    }
}

// With --demo the window says where it is and names the codes it was given.
TEST(DemoWindowTest, TitleAndStatusBarNameTheSimulatedDeviceAndItsCodes) {
    // A standalone test without the fixture, so it saves and restores the language itself after
    // the loop. options.demo carries the two codes, and both must appear in the visible note
    // together with the F7 key name.
    QTemporaryDir programDir;
    QTemporaryDir settingsDir;
    ASSERT_TRUE(test::CopyLanguageFile(programDir.path()));
    TMainFormOptions options = test::BaseFormOptions(programDir.path(), settingsDir.path());
    options.demo = {QStringLiteral("4321"), QStringLiteral("8765")};
    TMainFormFrm form(std::move(options));
    form.show();
    TGLanguage& lang = TGLanguage::Instance();
    const QString before = lang.CurrentLanguage();
    for (const QString& language : Languages) {
        if (lang.SwitchLanguage(language))
            form.Retranslate();
        SCOPED_TRACE(language.toStdString());
        // The demo title is the demoTitle template filled with the translated plain window title.
        EXPECT_EQ(form.windowTitle(),
                  lang.Translate(QStringLiteral("demoTitle"), {lang.Translate("MainForm")}));
        const auto* note = form.findChild<QLabel*>(QStringLiteral("NoLangDemoNoteLab"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        EXPECT_TRUE(note->text().contains("4321") && note->text().contains("8765"))
            << note->text().toStdString();
        EXPECT_TRUE(note->text().contains("F7")) << note->text().toStdString();
    }
    if (lang.SwitchLanguage(before))
        form.Retranslate();
}

// The counterpart to the demo test: with no demo codes, the title is exactly the translated window
// title and the demo note stays hidden.
TEST(DemoWindowTest, AnOrdinaryRunSaysNothingOfADemonstration) {
    QTemporaryDir programDir;
    QTemporaryDir settingsDir;
    ASSERT_TRUE(test::CopyLanguageFile(programDir.path()));
    TMainFormFrm form(test::BaseFormOptions(programDir.path(), settingsDir.path()));
    form.show();
    EXPECT_EQ(form.windowTitle(), TGLanguage::Instance().Translate("MainForm"));
    EXPECT_FALSE(form.findChild<QLabel*>(QStringLiteral("NoLangDemoNoteLab"))->isVisible());
}

// Loads the built language file, so the keys below must exist in it. The cases show the lookup
// order: first the control's full name plus "Tip", then the name without its final mark. A name
// matching neither yields an empty key.
TEST(ToolTipKeyTest, TheControlsOwnNameComesBeforeItsKeyAndTheKeyBeforeItsBareForm) {
    TGLanguage& lang = TGLanguage::Instance();
    ASSERT_TRUE(lang.LoadLanguageFile(QStringLiteral(R52_BIN_DIR "/GLanguage.lng")).status ==
                LanguageLoadStatus::Loaded);
    struct Case {
        const char* name;
        const char* key;
    };
    const Case cases[] = {
        {"powerChk", "powerChkTip"},         // a user right, not the power list
        {"powerCm2", "powerTip"},            // key of the name less its mark
        {"Format2Cmb", "FormatTip"},         // both networks share the text
        {"periodMinEdt", "periodMinEdtTip"}, // test minutes, not the ping period
        {"periodMinEd3", "periodMinTip"},    // the ping period
        {"Network2AccountID2Edt", "NetworkAccountIDTip"},
        {"NoSuchThingEdt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToolTipKey(QString::fromLatin1(c.name), lang), QString::fromLatin1(c.key));
    }
}

// "&&" reads as a literal ampersand and marks nothing, while a single "&" marks the next letter,
// which is reported in lower case. In "R&&&D" the first pair becomes "&" and the third ampersand
// marks d, giving "R&D" with letter d.
TEST(MnemonicTextTest, MarksAndLettersAreReadAsQtShowsThem) {
    struct Case {
        const char* text;
        const char* plain;
        char letter; // 0: none
    };
    const Case cases[] = {{"&Account ID", "Account ID", 'a'},
                          {"Account &ID", "Account ID", 'i'},
                          {"R&&D", "R&D", 0},
                          {"R&&&D", "R&D", 'd'},
                          {"plain", "plain", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WithoutMnemonic(QString::fromLatin1(c.text)), QString::fromLatin1(c.plain));
        EXPECT_EQ(MnemonicOf(QString::fromLatin1(c.text)),
                  c.letter ? QChar(QLatin1Char(c.letter)) : QChar());
    }
}

} // namespace
} // namespace r52
