/*
 * Builds, fills and runs the confirmation dialog that comes before a write. The constructor makes
 * a wrapped summary label, a read-only four-column table, the option box (checked) and Write and
 * Cancel buttons with empty text. SetChanges sets the headers and summary from translations and
 * makes one row per change. AskWriteChanges translates the dialog, fills it, copies the caller's
 * option state in, runs it modally and hands the option state back.
 */
#include "ui/main/write_changes_form.h"

#include "i18n/g_language.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace r52 {

namespace {

QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Without ItemIsEditable the cells can be selected but not edited. The tooltip repeats the
    // text, so a value cut off by the column width can still be read in full.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(text);
    return item;
}

} // namespace

TWriteChangesFrm::TWriteChangesFrm(QWidget* parent)
    : QDialog(parent), summary_(new QLabel(this)), grid_(new QTableWidget(0, 4, this)),
      askAgain_(new QCheckBox(this)) {
    setObjectName(QStringLiteral("WriteChangesFrm"));
    summary_->setObjectName(QStringLiteral("NoLangChangesSummaryLab"));
    summary_->setWordWrap(true);
    grid_->setObjectName(QStringLiteral("NoLangChangesGrd"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    askAgain_->setObjectName(QStringLiteral("AskBeforeWriteChk"));
    // Checked by default, so a dialog whose option is never set keeps asking.
    askAgain_->setChecked(true);
    auto* buttons = new QDialogButtonBox(this);
    // Both buttons get empty text here; AskWriteChanges runs TranslateForm on the dialog before
    // showing it.
    QPushButton* write = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    write->setObjectName(QStringLiteral("WriteBtn"));
    write->setDefault(true);
    buttons->addButton(QString(), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(grid_, 1);
    layout->addWidget(askAgain_);
    layout->addWidget(buttons);
    resize(640, 400);
}

void TWriteChangesFrm::SetChanges(const std::vector<TSettingChange>& changes) {
    TGLanguage& lang = TGLanguage::Instance();
    // The headers are translated again on each call, using the language in force at that moment.
    grid_->setHorizontalHeaderLabels({lang.Translate(QStringLiteral("changeNetwork")),
                                      lang.Translate(QStringLiteral("changeField")),
                                      lang.Translate(QStringLiteral("changeDeviceValue")),
                                      lang.Translate(QStringLiteral("changeNewValue"))});
    // An empty list shows the noSettingChanges text above a table with zero rows.
    summary_->setText(lang.Translate(changes.empty() ? QStringLiteral("noSettingChanges")
                                                     : QStringLiteral("settingChanges")));
    // The loop runs to rowCount, which was just set from changes.size(), so every row index is
    // valid in changes.
    grid_->setRowCount(static_cast<int>(changes.size()));
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const TSettingChange& c = changes[static_cast<std::size_t>(row)];
        // Network 0 shows as an empty cell; any other network shows as its number.
        grid_->setItem(row, 0, Cell(c.network == 0 ? QString() : QString::number(c.network)));
        grid_->setItem(row, 1, Cell(ChangeWords(c, false)));
        grid_->setItem(row, 2, Cell(ShownBefore(c, lang)));
        grid_->setItem(row, 3, Cell(ShownNewValue(c)));
    }
    grid_->resizeColumnsToContents();
}

bool TWriteChangesFrm::AskAgain() const {
    return askAgain_->isChecked();
}

void TWriteChangesFrm::SetAskAgain(bool on) {
    askAgain_->setChecked(on);
}

QString ShownNewValue(const TSettingChange& change) {
    TGLanguage& lang = TGLanguage::Instance();
    // Only the new value is hidden for a secret change; the other three columns are filled as for
    // any change.
    return change.secret ? lang.Translate(QStringLiteral("codeNotShown"))
                         : ShownAfter(change, lang);
}

bool AskWriteChanges(QWidget* parent, const std::vector<TSettingChange>& changes, bool& askAgain) {
    TWriteChangesFrm dialog(parent);
    TGLanguage& lang = TGLanguage::Instance();
    lang.TranslateForm(&dialog);
    dialog.SetChanges(changes);
    dialog.SetAskAgain(askAgain);
    const bool write = dialog.exec() == QDialog::Accepted;
    // The option state is taken whether the user chose Write or Cancel, so unticking the box and
    // then cancelling still stops the question.
    askAgain = dialog.AskAgain();
    // The dialog is a local, so the translation engine is told to forget it before it is
    // destroyed.
    lang.ForgetForm(&dialog);
    return write;
}

} // namespace r52
