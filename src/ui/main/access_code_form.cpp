/*
 * The access-code dialog and the function that runs it. The constructor builds the edit, the
 * hidden hint label, the remember box and OK in a grid, and wires each edit change to UpdateOk.
 * UpdateOk keeps the hint and OK's enabled state in step with the typed text. RunAccessCodeDialog
 * translates the dialog, seeds the remember box, runs it modally and copies the values out only
 * when the dialog is accepted.
 */
#include "ui/main/access_code_form.h"

#include "i18n/g_language.h"
#include "settings/access_code.h"
#include "settings/settings_layout.h"
#include "ui/widget_names.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace r52 {

namespace {

constexpr int MinCode = static_cast<int>(settings_layout::AccessCodeMinLength);
constexpr int MaxCode = static_cast<int>(settings_layout::AccessCodeWidth);

} // namespace

TAccessCodeFrm::TAccessCodeFrm(QWidget* parent)
    : QDialog(parent), accessCodeEdt_(new QLineEdit(this)),
      hintLab_(Named(new QLabel(this), "NoLangCodeHintLab")), rememberChk_(new QCheckBox(this)),
      okBtn_(new QPushButton(this)) {
    setObjectName(QStringLiteral("AccessCodeFrm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("AccessCodeLab"));
    accessCodeEdt_->setObjectName(QStringLiteral("AccessCodeEdt"));
    rememberChk_->setObjectName(QStringLiteral("RememberChk"));
    okBtn_->setObjectName(QStringLiteral("OKBtn"));
    accessCodeEdt_->setEchoMode(QLineEdit::Password);
    // Typing stops at MaxCode characters, so the length check in UpdateOk can only fail at the
    // short end.
    accessCodeEdt_->setMaxLength(MaxCode);
    okBtn_->setDefault(true);
    hintLab_->setWordWrap(true);
    hintLab_->hide();
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(accessCodeEdt_, 0, 1);
    grid->addWidget(hintLab_, 1, 0, 1, 2);
    grid->addWidget(rememberChk_, 2, 0, 1, 2);
    // OK is on the last row, right column. The hint and remember rows span both columns.
    grid->addWidget(okBtn_, 3, 1, Qt::AlignRight);
    connect(accessCodeEdt_, &QLineEdit::textChanged, this, &TAccessCodeFrm::UpdateOk);
    connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
    // Runs once before any text is typed, so OK's state and the hidden hint already match the
    // empty edit.
    UpdateOk();
}

QString TAccessCodeFrm::Code() const {
    return accessCodeEdt_->text();
}

bool TAccessCodeFrm::Remember() const {
    return rememberChk_->isChecked();
}

void TAccessCodeFrm::SetRemember(bool on) {
    rememberChk_->setChecked(on);
}

// The mask: OK only with 4 to 6 characters the device can store.
void TAccessCodeFrm::UpdateOk() {
    const QString text = accessCodeEdt_->text();
    // UnstorableCodeChar returns empty when every character can be stored. Any other result is
    // shown in the hint and also blocks OK.
    const QString bad = UnstorableCodeChar(text);
    hintLab_->setText(bad.isEmpty() ? QString() : T(QStringLiteral("codeCharNotStored"), {bad}));
    hintLab_->setVisible(!bad.isEmpty());
    okBtn_->setEnabled(bad.isEmpty() && text.size() >= MinCode && text.size() <= MaxCode);
}

bool RunAccessCodeDialog(QWidget* parent, QString& code, bool& remember) {
    TAccessCodeFrm dialog(parent);
    TGLanguage& lang = TGLanguage::Instance();
    // Translation runs before SetRemember and exec, so the dialog shows translated texts from its
    // first paint.
    lang.TranslateForm(&dialog);
    dialog.SetRemember(remember);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Runs on both outcomes, before the local dialog is destroyed at the end of the function.
    lang.ForgetForm(&dialog);
    if (!ok)
        return false;
    code = dialog.Code();
    // Only the accepted path writes through the references; a cancel leaves `code` and `remember`
    // exactly as the caller passed them.
    remember = dialog.Remember();
    return true;
}

} // namespace r52
