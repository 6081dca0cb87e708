/*
 * Asks for a new access code twice, and for the current code when asked, in starred edits capped
 * at the stored width. Every keystroke in any edit reruns UpdateOk, which names the first
 * character the device cannot store in a hint. It also enables OK only when that check passes and
 * each required edit holds at least MinCode characters. On OK, done still refuses a mismatched
 * repetition with a message and keeps the dialog open. ChangeCode translates and runs the dialog,
 * then compares the typed old code with the given code edit before copying the new code into that
 * edit.
 */
#include "ui/main/password_dialog.h"

#include "i18n/g_language.h"
#include "settings/access_code.h"
#include "settings/settings_layout.h"
#include "ui/widget_names.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace r52 {

namespace {

constexpr int MinCode = static_cast<int>(settings_layout::AccessCodeMinLength);
constexpr int MaxCode = static_cast<int>(settings_layout::AccessCodeWidth);

// Shared by the three code edits: starred, and never longer than the device's code field.
QLineEdit* CodeEdit(QWidget* parent, const char* name) {
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(MaxCode);
    return edit;
}

} // namespace

TPasswordDlg::TPasswordDlg(bool askOldCode, TMessenger messenger, QWidget* parent)
    : QDialog(parent), messenger_(std::move(messenger)),
      oldPasswordLab_(Named(new QLabel(this), "OldPasswordLab")),
      oldPasswordEdt_(CodeEdit(this, "OldPasswordEdt")),
      newPasswordEdt_(CodeEdit(this, "NewPasswordEdt")),
      repeatNewPassEdt_(CodeEdit(this, "repeatNewPassEdt")),
      hintLab_(Named(new QLabel(this), "NoLangCodeHintLab")), okBtn_(new QPushButton(this)),
      cancelBtn_(new QPushButton(this)) {
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    okBtn_->setObjectName(QStringLiteral("OKBtn"));
    cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
    okBtn_->setDefault(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(oldPasswordLab_, 0, 0);
    grid->addWidget(oldPasswordEdt_, 0, 1);
    grid->addWidget(Named(new QLabel(this), "NewPasswordLab"), 1, 0);
    grid->addWidget(newPasswordEdt_, 1, 1);
    grid->addWidget(Named(new QLabel(this), "repeatNewPassLab"), 2, 0);
    grid->addWidget(repeatNewPassEdt_, 2, 1);
    hintLab_->setWordWrap(true);
    hintLab_->hide();
    grid->addWidget(hintLab_, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okBtn_);
    buttons->addWidget(cancelBtn_);
    grid->addLayout(buttons, 4, 0, 1, 2);
    // Without the old code, the first row stays visible but disabled; AsksOldCode reads this
    // enabled state back.
    oldPasswordLab_->setEnabled(askOldCode);
    oldPasswordEdt_->setEnabled(askOldCode);
    for (QLineEdit* edit : {oldPasswordEdt_, newPasswordEdt_, repeatNewPassEdt_})
        connect(edit, &QLineEdit::textChanged, this, &TPasswordDlg::UpdateOk);
    connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
    // Called once here because no text has changed yet; with empty edits and a positive minimum,
    // OK starts disabled.
    UpdateOk();
}

bool TPasswordDlg::AsksOldCode() const {
    return oldPasswordEdt_->isEnabled();
}

QString TPasswordDlg::OldCode() const {
    return oldPasswordEdt_->text();
}

QString TPasswordDlg::NewCode() const {
    return newPasswordEdt_->text();
}

// The first character of the three edits that the device cannot store.
QString TPasswordDlg::UnstorableChar() const {
    // Checks the old edit first, then the new one, then the repetition; the first non-empty answer
    // wins. An empty string means all three pass.
    for (const QLineEdit* edit : {oldPasswordEdt_, newPasswordEdt_, repeatNewPassEdt_}) {
        const QString bad = UnstorableCodeChar(edit->text());
        if (!bad.isEmpty())
            return bad;
    }
    return {};
}

void TPasswordDlg::UpdateOk() {
    const QString bad = UnstorableChar();
    hintLab_->setText(bad.isEmpty() ? QString() : T(QStringLiteral("codeCharNotStored"), {bad}));
    hintLab_->setVisible(!bad.isEmpty());
    // When no old code is asked, its edit's length is ignored. For example, with a minimum of 4,
    // an unasked old edit and "1234" in both new edits enable OK, while "123" in either keeps it
    // disabled.
    const bool oldOk = !AsksOldCode() || oldPasswordEdt_->text().size() >= MinCode;
    okBtn_->setEnabled(bad.isEmpty() && oldOk && newPasswordEdt_->text().size() >= MinCode &&
                       repeatNewPassEdt_->text().size() >= MinCode);
}

// OK closes only with a new code of 4 or more characters typed twice alike.
void TPasswordDlg::done(int result) {
    // Only acceptance is checked; Cancel and closing the window reach QDialog::done unchanged.
    if (result == QDialog::Accepted) {
        if (!UnstorableChar().isEmpty())
            return; // the hint below the edits says why
        // Equal lengths are not enough: "1234" and "1243" both enable OK but stop here with an
        // error, leaving the dialog open for another try.
        if (newPasswordEdt_->text() != repeatNewPassEdt_->text()) {
            messenger_(this, TMessageKind::Error, QString(), T("wrongRepeatedPass"));
            return;
        }
        if (newPasswordEdt_->text().size() < MinCode) {
            messenger_(this, TMessageKind::Error, QString(), T("passTooShort"));
            return;
        }
    }
    QDialog::done(result);
}

bool ChangeCode(QWidget* parent, QLineEdit& codeEdit, bool askOldCode,
                const TMessenger& messenger) {
    TPasswordDlg dialog(askOldCode, messenger, parent);
    TGLanguage& lang = TGLanguage::Instance();
    // Translated before exec, since the labels and buttons are created without text; ForgetForm
    // follows exec while the dialog still exists.
    lang.TranslateForm(&dialog);
    const bool ok = dialog.exec() == QDialog::Accepted;
    lang.ForgetForm(&dialog);
    if (!ok)
        return false;
    // The old code is compared only after the dialog has closed. A wrong one ends the change with
    // a plain message and leaves codeEdit untouched, so the user must start over.
    if (dialog.AsksOldCode() && dialog.OldCode() != codeEdit.text()) {
        messenger(parent, TMessageKind::Plain, QString(), T("BadAccessCode"));
        return false;
    }
    // The only path that returns true, after the edit has taken the new code.
    codeEdit.setText(dialog.NewCode());
    return true;
}

} // namespace r52
