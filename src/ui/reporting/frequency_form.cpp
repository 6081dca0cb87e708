/*
 * A modal dialog for one frequency list entry: a code edit of at most 20 characters and a
 * frequency edit that takes only 1 to 9 digits. The caller fills it with SetEntry, runs it, and
 * reads Code and Frequency afterwards. done keeps the dialog open when an accepted frequency fails
 * FrequencyAllowed, and shows the error through the messenger.
 */
#include "ui/reporting/frequency_form.h"

#include "i18n/g_language.h"
#include "settings/frequency_list_store.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace r52 {

TFrequencyFrm::TFrequencyFrm(TMessenger messenger, QWidget* parent)
    : QDialog(parent), messenger_(std::move(messenger)) {
    setObjectName(QStringLiteral("FrequencyFrm"));
    codeLab_ = new QLabel(this);
    codeLab_->setObjectName(QStringLiteral("CodeLab"));
    codeEdt_ = new QLineEdit(this);
    codeEdt_->setObjectName(QStringLiteral("CodeEdt"));
    codeEdt_->setMaxLength(20);
    frequencyLab_ = new QLabel(this);
    frequencyLab_->setObjectName(QStringLiteral("FrequencyLab"));
    frequencyEdt_ = new QLineEdit(this);
    frequencyEdt_->setObjectName(QStringLiteral("FrequencyEdt"));
    // The validator caps the text at nine digits, so toLongLong in done cannot overflow. The text
    // can still be empty.
    frequencyEdt_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{1,9}")), frequencyEdt_));
    codeLab_->setBuddy(codeEdt_);
    frequencyLab_->setBuddy(frequencyEdt_);

    okBtn_ = new QPushButton(this);
    okBtn_->setObjectName(QStringLiteral("OkBtn"));
    okBtn_->setDefault(true);
    cancelBtn_ = new QPushButton(this);
    cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
    connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(codeLab_, codeEdt_);
    form->addRow(frequencyLab_, frequencyEdt_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(okBtn_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancelBtn_, QDialogButtonBox::RejectRole);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);
    codeEdt_->setMinimumWidth(200);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void TFrequencyFrm::SetEntry(const QString& code, const QString& frequency) {
    codeEdt_->setText(code);
    frequencyEdt_->setText(frequency);
}

QString TFrequencyFrm::Code() const {
    return codeEdt_->text();
}

QString TFrequencyFrm::Frequency() const {
    return frequencyEdt_->text();
}

// Every way of closing passes here, so the check covers OK and any other accept. A rejection goes
// through unchecked.
void TFrequencyFrm::done(int result) {
    if (result == QDialog::Accepted) {
        bool ok = false;
        const qint64 hz = frequencyEdt_->text().toLongLong(&ok);
        // An empty or unparsable text is checked as 0 rather than skipped.
        if (!FrequencyAllowed(ok ? hz : 0)) {
            messenger_(this, TMessageKind::Error, QString(),
                       TGLanguage::Instance().Translate(QStringLiteral("WrongFrequencyValue")));
            // Focus and selection go back to the frequency so it can be retyped. Returning without
            // QDialog::done keeps the dialog open.
            frequencyEdt_->setFocus();
            frequencyEdt_->selectAll();
            return;
        }
    }
    QDialog::done(result);
}

} // namespace r52
