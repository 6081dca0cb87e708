#include "ui/main/restore_backup_form.h"

#include "i18n/g_language.h"
#include "ui/main/write_changes_form.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace r52 {

namespace {

QTableWidgetItem* Cell(const QString& text, const QString& tip) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(tip);
    return item;
}

// "2: Network 1 Account ID, Date of last change" - the count and the
// settings in the user's words, each with its network.
QString DifferenceText(const TBackupChoice& b) {
    TGLanguage& lang = TGLanguage::Instance();
    if (!b.readable)
        return lang.Translate(QStringLiteral("backupUnreadable"));
    if (b.differences.empty())
        return lang.Translate(QStringLiteral("backupSameAsDevice"));
    QStringList names;
    for (const TSettingChange& c : b.differences)
        names << SettingWords(c, true);
    return QStringLiteral("%1: %2").arg(b.differences.size()).arg(names.join(QStringLiteral(", ")));
}

// One line per setting: its words, the device's value and the backup's.
QString DifferenceLines(const TBackupChoice& b) {
    QStringList lines;
    for (const TSettingChange& c : b.differences)
        lines << (c.secret ? QStringLiteral("%1: %2").arg(SettingWords(c, true), ShownNewValue(c))
                           : QStringLiteral("%1: %2 -> %3")
                                 .arg(SettingWords(c, true), ShownBefore(c, TGLanguage::Instance()),
                                      ShownNewValue(c)));
    return lines.join(u'\n');
}

} // namespace

TRestoreBackupFrm::TRestoreBackupFrm(QWidget* parent)
    : QDialog(parent), heading_(new QLabel(this)), grid_(new QTableWidget(0, 2, this)) {
    setObjectName(QStringLiteral("RestoreBackupFrm"));
    heading_->setObjectName(QStringLiteral("BackupsLab"));
    heading_->setWordWrap(true);
    grid_->setObjectName(QStringLiteral("NoLangBackupsGrd"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(this);
    restore_ = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    restore_->setObjectName(QStringLiteral("RestoreChosenBtn"));
    restore_->setDefault(true);
    buttons->addButton(QString(), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(grid_, &QTableWidget::itemSelectionChanged, this, &TRestoreBackupFrm::UpdateButton);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (restore_->isEnabled())
            accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(grid_, 1);
    layout->addWidget(buttons);
    resize(640, 360);
}

void TRestoreBackupFrm::SetBackups(const std::vector<TBackupChoice>& backups) {
    TGLanguage& lang = TGLanguage::Instance();
    grid_->setHorizontalHeaderLabels({lang.Translate(QStringLiteral("backupTime")),
                                      lang.Translate(QStringLiteral("backupDiffers"))});
    grid_->setRowCount(static_cast<int>(backups.size()));
    readable_.clear();
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const TBackupChoice& b = backups[static_cast<std::size_t>(row)];
        const QString time = QLocale().toString(b.time.toLocalTime(), QLocale::ShortFormat);
        grid_->setItem(row, 0, Cell(time, b.path));
        grid_->setItem(row, 1, Cell(DifferenceText(b), DifferenceLines(b)));
        readable_.push_back(b.readable);
    }
    grid_->resizeColumnToContents(0);
    if (!backups.empty())
        grid_->selectRow(0);
    UpdateButton();
}

int TRestoreBackupFrm::Selected() const {
    const auto rows = grid_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// A backup that could not be read cannot be written back.
void TRestoreBackupFrm::UpdateButton() {
    const int row = Selected();
    restore_->setEnabled(row >= 0 && readable_[static_cast<std::size_t>(row)]);
}

int ChooseBackup(QWidget* parent, const std::vector<TBackupChoice>& backups) {
    TRestoreBackupFrm dialog(parent);
    TGLanguage& lang = TGLanguage::Instance();
    lang.TranslateForm(&dialog);
    dialog.SetBackups(backups);
    const int chosen = dialog.exec() == QDialog::Accepted ? dialog.Selected() : -1;
    lang.ForgetForm(&dialog);
    return chosen;
}

} // namespace r52
