// The access-code dialog and the code change dialog, driven as a user does:
// the modal dialog is found while it runs and answered through its controls.
#include "i18n/g_language.h"
#include "ui/main/access_code_form.h"
#include "ui/main/password_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace r52 {
namespace {

// Runs `answer` on the modal dialog once it is shown.
void WhenShown(const std::function<void(QWidget&)>& answer) {
    // The zero-delay timer fires only once an event loop runs, which here is the modal loop
    // started by the dialog call that follows, so each test registers its answer before making
    // that call. A failing ASSERT_NE leaves only this lambda, not the test.
    QTimer::singleShot(0, [answer] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

// Looks a child up by object name. A missing child records a failure that names it, and null is
// still returned to the caller.
template <typename T> T* In(QWidget& dialog, const char* name) {
    T* child = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// The code starts as "held" and the flag as false, so the test can tell the values passed in from
// what the dialog gives back. The edit must open empty, and after OK both values carry what was
// typed.
TEST(AccessCodeDialog, StartsEmptyTakesFourToSixCharactersAndTheRememberFlag) {
    QString code = QStringLiteral("held");
    bool remember = false;
    WhenShown([](QWidget& d) {
        auto* edit = In<QLineEdit>(d, "AccessCodeEdt");
        auto* ok = In<QPushButton>(d, "OKBtn");
        EXPECT_TRUE(edit->text().isEmpty()) << "the held code is never shown";
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        // With three characters OK stays disabled. Seven are cut to six by the edit itself, and
        // six enable OK, so in this test the accepted length runs from four to six.
        edit->setText(QStringLiteral("123"));
        EXPECT_FALSE(ok->isEnabled());
        edit->setText(QStringLiteral("1234567"));
        EXPECT_EQ(edit->text(), QStringLiteral("123456")) << "a 7th character cannot be typed";
        EXPECT_TRUE(ok->isEnabled());
        // A four-character code with a letter and a symbol is accepted, so the code is not
        // restricted to digits.
        edit->setText(QStringLiteral("a#b4"));
        In<QCheckBox>(d, "RememberChk")->setChecked(true);
        ok->click();
    });
    // RunAccessCodeDialog blocks until the dialog closes, and the timer answer above runs inside
    // it. It returns true for OK, after which code and remember hold what the dialog received.
    ASSERT_TRUE(RunAccessCodeDialog(nullptr, code, remember));
    EXPECT_EQ(code, QStringLiteral("a#b4"));
    EXPECT_TRUE(remember);
}

TEST(AccessCodeDialog, ClosingChangesNothing) {
    QString code = QStringLiteral("1234");
    bool remember = true;
    WhenShown([](QWidget& d) {
        In<QLineEdit>(d, "AccessCodeEdt")->setText(QStringLiteral("9999"));
        // Closing the window instead of pressing OK must discard the typed "9999" and keep the
        // remember flag as it was passed in.
        d.close();
    });
    EXPECT_FALSE(RunAccessCodeDialog(nullptr, code, remember));
    EXPECT_EQ(code, QStringLiteral("1234"));
    EXPECT_TRUE(remember);
}

// One message the dialog reported through the messenger, kept so tests can count the messages and
// read them.
struct Box {
    TMessageKind kind;
    QString text;
};

class PasswordDialog : public ::testing::Test {
protected:
    std::vector<Box> boxes;
    // Stands in for message boxes. It records the kind and text, ignores the parent and caption,
    // and answers true without showing a window, so the modal flow never waits on a second dialog.
    TMessenger messenger = [this](QWidget*, TMessageKind kind, const QString&,
                                  const QString& text) {
        boxes.push_back({kind, text});
        return true;
    };
    // Holds the current code. ChangeCode compares the old code against it and writes the new code
    // into it only when it returns true.
    QLineEdit codeEdit;

    // The old-code edit is filled only when it is enabled. With false as the third argument of
    // ChangeCode it is disabled, and the `old` value is then ignored.
    static void Fill(QWidget& d, const char* old, const char* fresh, const char* repeat) {
        auto* oldEdit = In<QLineEdit>(d, "OldPasswordEdt");
        if (oldEdit->isEnabled())
            oldEdit->setText(QString::fromLatin1(old));
        In<QLineEdit>(d, "NewPasswordEdt")->setText(QString::fromLatin1(fresh));
        In<QLineEdit>(d, "repeatNewPassEdt")->setText(QString::fromLatin1(repeat));
    }
};

// With false as the mode argument, the old-code field is disabled and no old code is asked for. OK
// stays disabled until both new fields are filled with the same code, and the change succeeds
// without any message.
TEST_F(PasswordDialog, UserCodeInAdminModeNeedsNoOldCode) {
    codeEdit.setText(QStringLiteral("5678"));
    WhenShown([](QWidget& d) {
        EXPECT_FALSE(In<QLineEdit>(d, "OldPasswordEdt")->isEnabled());
        auto* ok = In<QPushButton>(d, "OKBtn");
        EXPECT_FALSE(ok->isEnabled());
        Fill(d, "", "4321", "4321");
        EXPECT_TRUE(ok->isEnabled());
        ok->click();
    });
    EXPECT_TRUE(ChangeCode(nullptr, codeEdit, false, messenger));
    EXPECT_EQ(codeEdit.text(), QStringLiteral("4321"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PasswordDialog, DifferingRepetitionKeepsTheDialogOpen) {
    codeEdit.setText(QStringLiteral("1234"));
    WhenShown([this](QWidget& d) {
        // The repetition differs, so the first click must report exactly one message and leave the
        // dialog visible. The user can then correct the repetition, and the second click succeeds
        // with "4444".
        Fill(d, "1234", "4444", "5555");
        In<QPushButton>(d, "OKBtn")->click();
        EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
        ASSERT_EQ(boxes.size(), 1u);
        In<QLineEdit>(d, "repeatNewPassEdt")->setText(QStringLiteral("4444"));
        In<QPushButton>(d, "OKBtn")->click();
    });
    EXPECT_TRUE(ChangeCode(nullptr, codeEdit, true, messenger));
    EXPECT_EQ(codeEdit.text(), QStringLiteral("4444"));
}

// An old code of "0000" against the held "1234" makes ChangeCode return false with one message.
// Unlike a differing repetition, this ends the dialog, and the held code stays "1234".
TEST_F(PasswordDialog, WrongOldCodeLeavesTheCodeAsItWas) {
    codeEdit.setText(QStringLiteral("1234"));
    WhenShown([](QWidget& d) {
        EXPECT_TRUE(In<QLineEdit>(d, "OldPasswordEdt")->isEnabled());
        Fill(d, "0000", "4444", "4444");
        In<QPushButton>(d, "OKBtn")->click();
    });
    EXPECT_FALSE(ChangeCode(nullptr, codeEdit, true, messenger));
    EXPECT_EQ(codeEdit.text(), QStringLiteral("1234"));
    ASSERT_EQ(boxes.size(), 1u);
}

TEST_F(PasswordDialog, CancelChangesNothing) {
    codeEdit.setText(QStringLiteral("1234"));
    WhenShown([](QWidget& d) {
        Fill(d, "1234", "4444", "4444");
        // Cancel returns false even though the form holds a valid change.
        In<QPushButton>(d, "CancelBtn")->click();
    });
    EXPECT_FALSE(ChangeCode(nullptr, codeEdit, true, messenger));
    EXPECT_EQ(codeEdit.text(), QStringLiteral("1234"));
}

// Codes typed with a character the device cannot store. The build's language
// file gives the hint its text.
class CodeCharacters : public ::testing::Test {
protected:
    // Loads the language file from the build's binary directory into the process-wide engine. The
    // hint texts checked below come from that file, so the fixture stops if it does not load.
    void SetUp() override {
        TGLanguage::Instance().SetProgramDirectory(QStringLiteral(R52_BIN_DIR));
        ASSERT_EQ(TGLanguage::Instance().LoadLanguageFile().status, LanguageLoadStatus::Loaded);
    }

    // Types `text` into the edit as keys pressed on it; a character no key of
    // the test keyboard has comes as the keyboard layout delivers it, a key
    // event carrying its text.
    static void Type(QWidget& d, const char* edit, const QString& text) {
        // Focus matters because QTest::keyClick and the synthetic key events are delivered as
        // typing into this edit.
        auto* e = In<QLineEdit>(d, edit);
        e->setFocus();
        e->clear();
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A high surrogate with a partner after it is typed as one unit. For "4\U0001F600"
            // (three UTF-16 units), index 0 sends '4' through keyClick; index 1 takes both
            // surrogates as one key event and moves i to 2, which ends the loop.
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
            const QString typed = text.mid(i, pair ? 2 : 1);
            i += pair ? 1 : 0;
            // Single ASCII characters are typed as real key presses. Everything else is sent as a
            // press and a release with Key_unknown carrying the text, which the edit inserts.
            if (typed.size() == 1 && typed[0].unicode() < 0x80) {
                QTest::keyClick(e, typed[0].toLatin1());
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
            QApplication::sendEvent(e, &press);
            QApplication::sendEvent(e, &release);
        }
        // The edit must end up holding the input exactly, so any filtering or length cap on the
        // edit fails here, before the dialog's own checks.
        EXPECT_EQ(e->text(), text) << edit;
    }

    struct Case {
        QString typed;
        // Stored as UTF-8 bytes and turned into a QString with fromUtf8 where it is used.
        const char* named; // the character the hint names; empty: none
    };
    // The first three cases contain a character outside Latin-1 that the hint must name. The last
    // contains only Latin-1, so it must be accepted with no hint.
    const std::vector<Case> cases = {
        {QStringLiteral("\u20AC123"), "\u20AC"}, // a look-alike "?123" unlocks nothing
        {QStringLiteral("\u0142234"), "\u0142"},
        {QStringLiteral("4\U0001F600"), "\U0001F600"},
        {QStringLiteral("\u00E9123"), ""}, // Latin-1: one byte the device stores
    };
};

TEST_F(CodeCharacters, AccessCodeQuestion_NamesTheCharacterAndKeepsOkDisabled) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QString code;
        bool remember = false;
        WhenShown([&c](QWidget& d) {
            Type(d, "AccessCodeEdt", c.typed);
            auto* hint = In<QLabel>(d, "NoLangCodeHintLab");
            const QString named = QString::fromUtf8(c.named);
            // For every case, OK is enabled exactly when no character is named, and the hint is
            // visible exactly when one is. isVisibleTo reads the label's state relative to the
            // dialog.
            EXPECT_EQ(In<QPushButton>(d, "OKBtn")->isEnabled(), named.isEmpty());
            EXPECT_EQ(hint->isVisibleTo(&d), !named.isEmpty());
            if (!named.isEmpty()) {
                EXPECT_TRUE(hint->text().contains(named)) << hint->text().toStdString();
                EXPECT_TRUE(hint->text().contains(QStringLiteral("cannot store")))
                    << hint->text().toStdString();
            }
            // The test expects Return to accept only when OK is enabled. If the dialog is still
            // visible afterwards, it is closed, so the blocking call returns false.
            QTest::keyClick(In<QLineEdit>(d, "AccessCodeEdt"), Qt::Key_Return);
            if (d.isVisible())
                d.close();
        });
        const bool ok = RunAccessCodeDialog(nullptr, code, remember);
        EXPECT_EQ(ok, QString::fromUtf8(c.named).isEmpty());
        // On refusal the code stays the empty QString it started as.
        EXPECT_EQ(code, ok ? c.typed : QString());
    }
}

// Same cases in the mode without an old code. A refused code must be shown only through the hint
// and a disabled OK, never through a message. The dialog is then left with Cancel, so ChangeCode
// returns false and "5678" remains.
TEST_F(CodeCharacters, CodeChangeDialog_RefusesANewCodeTheDeviceCannotStore) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A fresh edit and message log for each case keep one case's result out of the next.
        QLineEdit codeEdit;
        codeEdit.setText(QStringLiteral("5678"));
        std::vector<QString> boxes;
        const TMessenger messenger = [&boxes](QWidget*, TMessageKind, const QString&,
                                              const QString& text) {
            boxes.push_back(text);
            return true;
        };
        WhenShown([&c](QWidget& d) {
            Type(d, "NewPasswordEdt", c.typed);
            Type(d, "repeatNewPassEdt", c.typed);
            const QString named = QString::fromUtf8(c.named);
            auto* hint = In<QLabel>(d, "NoLangCodeHintLab");
            EXPECT_EQ(In<QPushButton>(d, "OKBtn")->isEnabled(), named.isEmpty());
            EXPECT_EQ(hint->isVisibleTo(&d), !named.isEmpty());
            EXPECT_TRUE(named.isEmpty() || hint->text().contains(named))
                << hint->text().toStdString();
            QTest::keyClick(In<QLineEdit>(d, "repeatNewPassEdt"), Qt::Key_Return);
            if (d.isVisible())
                In<QPushButton>(d, "CancelBtn")->click();
        });
        const bool changed = ChangeCode(nullptr, codeEdit, false, messenger);
        EXPECT_EQ(changed, QString::fromUtf8(c.named).isEmpty());
        EXPECT_EQ(codeEdit.text(), changed ? c.typed : QStringLiteral("5678"));
        EXPECT_TRUE(boxes.empty());
    }
}

} // namespace
} // namespace r52
