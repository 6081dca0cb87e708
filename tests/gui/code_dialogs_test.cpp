// The access-code dialog and the code change dialog, driven as a user does:
// the modal dialog is found while it runs and answered through its controls.
#include "ui/main/access_code_form.h"
#include "ui/main/password_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace r52 {
namespace {

// Runs `answer` on the modal dialog once it is shown.
void WhenShown(const std::function<void(QWidget&)>& answer) {
    QTimer::singleShot(0, [answer] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

template <typename T> T* In(QWidget& dialog, const char* name) {
    T* child = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

TEST(AccessCodeDialog, StartsEmptyTakesFourToSixCharactersAndTheRememberFlag) {
    QString code = QStringLiteral("held");
    bool remember = false;
    WhenShown([](QWidget& d) {
        auto* edit = In<QLineEdit>(d, "AccessCodeEdt");
        auto* ok = In<QPushButton>(d, "OKBtn");
        EXPECT_TRUE(edit->text().isEmpty()) << "the held code is never shown";
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        edit->setText(QStringLiteral("123"));
        EXPECT_FALSE(ok->isEnabled());
        edit->setText(QStringLiteral("1234567"));
        EXPECT_EQ(edit->text(), QStringLiteral("123456")) << "a 7th character cannot be typed";
        EXPECT_TRUE(ok->isEnabled());
        edit->setText(QStringLiteral("a#b4"));
        In<QCheckBox>(d, "RememberChk")->setChecked(true);
        ok->click();
    });
    ASSERT_TRUE(RunAccessCodeDialog(nullptr, code, remember));
    EXPECT_EQ(code, QStringLiteral("a#b4"));
    EXPECT_TRUE(remember);
}

TEST(AccessCodeDialog, ClosingChangesNothing) {
    QString code = QStringLiteral("1234");
    bool remember = true;
    WhenShown([](QWidget& d) {
        In<QLineEdit>(d, "AccessCodeEdt")->setText(QStringLiteral("9999"));
        d.close();
    });
    EXPECT_FALSE(RunAccessCodeDialog(nullptr, code, remember));
    EXPECT_EQ(code, QStringLiteral("1234"));
    EXPECT_TRUE(remember);
}

struct Box {
    TMessageKind kind;
    QString text;
};

class PasswordDialog : public ::testing::Test {
protected:
    std::vector<Box> boxes;
    TMessenger messenger = [this](QWidget*, TMessageKind kind, const QString&,
                                  const QString& text) {
        boxes.push_back({kind, text});
        return true;
    };
    QLineEdit codeEdit;

    static void Fill(QWidget& d, const char* old, const char* fresh, const char* repeat) {
        auto* oldEdit = In<QLineEdit>(d, "OldPasswordEdt");
        if (oldEdit->isEnabled())
            oldEdit->setText(QString::fromLatin1(old));
        In<QLineEdit>(d, "NewPasswordEdt")->setText(QString::fromLatin1(fresh));
        In<QLineEdit>(d, "repeatNewPassEdt")->setText(QString::fromLatin1(repeat));
    }
};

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
        In<QPushButton>(d, "CancelBtn")->click();
    });
    EXPECT_FALSE(ChangeCode(nullptr, codeEdit, true, messenger));
    EXPECT_EQ(codeEdit.text(), QStringLiteral("1234"));
}

} // namespace
} // namespace r52
