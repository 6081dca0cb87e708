/*
 * Shows a modal chooser with two read-only tables that select a single row: the device's backups
 * and the device's journal of writes. Each backup row gives its local time and what restoring it
 * would change; the journal is listed newest first. Tooltips carry the detail: the backup path,
 * the port, and one line per changed value. readable_ holds one flag per backup row and gates the
 * restore button, so an unreadable backup cannot be accepted by button or by double-click.
 * ChooseBackup translates the dialog, fills both tables, runs it and returns the selected row or
 * -1.
 */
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
    // Selectable but not editable; the tooltip carries what the short cell text leaves out.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(tip);
    return item;
}

// "2: Network 1 Account ID, Date of last change" - the count and the
// settings in the user's words, each with its network.
QString DifferenceText(const TBackupChoice& b) {
    TGLanguage& lang = TGLanguage::Instance();
    // Unreadable backups have no differences listed, so they get their own text rather than
    // looking the same as the device.
    if (!b.readable)
        return lang.Translate(QStringLiteral("backupUnreadable"));
    if (b.differences.empty())
        return lang.Translate(QStringLiteral("backupSameAsDevice"));
    QStringList names;
    for (const TSettingChange& c : b.differences)
        names << ChangeWords(c, true);
    return QStringLiteral("%1: %2").arg(b.differences.size()).arg(names.join(QStringLiteral(", ")));
}

// One line per setting: its words, the device's value and the backup's.
QString DifferenceLines(const TBackupChoice& b) {
    QStringList lines;
    for (const TSettingChange& c : b.differences)
        lines << (c.secret ? QStringLiteral("%1: %2").arg(ChangeWords(c, true), ShownNewValue(c))
                           : QStringLiteral("%1: %2 -> %3")
                                 .arg(ChangeWords(c, true), ShownBefore(c, TGLanguage::Instance()),
                                      ShownNewValue(c)));
    return lines.join(u'\n');
}

// "written, verify passed"; a failure adds its message.
QString OutcomeText(const TJournalRecord& r) {
    const QString text = JournalOutcomeText(r);
    return r.error.isEmpty() ? text : text + QStringLiteral(": ") + r.error;
}

// "1: Network 1 Account ID"; the values one line each in the tip.
void FillJournalRow(QTableWidget* grid, int row, const TJournalRecord& r) {
    QStringList words;
    QStringList lines;
    for (const TJournalChange& c : r.changes) {
        words << c.words;
        // A change with neither a before nor an after value shows just its words in the tip.
        lines << (c.before.isEmpty() && c.after.isEmpty()
                      ? c.words
                      : QStringLiteral("%1: %2 -> %3").arg(c.words, c.before, c.after));
    }
    // The backup path, when the write kept one, ends the tip.
    if (!r.backup.isEmpty())
        lines << r.backup;
    // Shown in local time in the locale's short format; for example, a record at 12:00 UTC shows
    // as 14:00 where the offset is +2.
    const QString time = QLocale().toString(r.time.toLocalTime(), QLocale::ShortFormat);
    grid->setItem(row, 0, Cell(time, r.backup));
    grid->setItem(row, 1, Cell(r.source, r.port));
    grid->setItem(row, 2, Cell(OutcomeText(r), OutcomeText(r)));
    // For example, two changes named A and B give "2: A, B" in the cell, with their value lines in
    // the tip.
    grid->setItem(row, 3,
                  Cell(QStringLiteral("%1: %2").arg(r.changes.size()).arg(words.join(", ")),
                       lines.join(u'\n')));
}

QTableWidget* ReadOnlyGrid(int columns, const char* name, QWidget* parent) {
    auto* grid = new QTableWidget(0, columns, parent);
    grid->setObjectName(QLatin1String(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    // The last column stretches, so the differences and changes text gets the spare width.
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace

TRestoreBackupFrm::TRestoreBackupFrm(QWidget* parent)
    : QDialog(parent), heading_(new QLabel(this)), grid_(ReadOnlyGrid(2, "NoLangBackupsGrd", this)),
      journalHeading_(new QLabel(this)), journal_(ReadOnlyGrid(4, "NoLangJournalGrd", this)),
      damaged_(new QLabel(this)) {
    setObjectName(QStringLiteral("RestoreBackupFrm"));
    heading_->setObjectName(QStringLiteral("BackupsLab"));
    heading_->setWordWrap(true);
    journalHeading_->setObjectName(QStringLiteral("JournalLab"));
    journalHeading_->setWordWrap(true);
    damaged_->setObjectName(QStringLiteral("NoLangJournalDamagedLab"));
    damaged_->setWordWrap(true);
    damaged_->hide();
    auto* buttons = new QDialogButtonBox(this);
    restore_ = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    restore_->setObjectName(QStringLiteral("RestoreChosenBtn"));
    restore_->setDefault(true);
    buttons->addButton(QString(), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Each selection change re-checks whether the chosen backup is readable.
    connect(grid_, &QTableWidget::itemSelectionChanged, this, &TRestoreBackupFrm::UpdateButton);
    // A double-click restores only when the button would; on an unreadable row it does nothing.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (restore_->isEnabled())
            accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(grid_, 1);
    layout->addWidget(journalHeading_);
    layout->addWidget(journal_, 1);
    layout->addWidget(damaged_);
    layout->addWidget(buttons);
    resize(720, 520);
}

void TRestoreBackupFrm::SetBackups(const std::vector<TBackupChoice>& backups) {
    TGLanguage& lang = TGLanguage::Instance();
    // The headers are set on each fill, in the current language.
    grid_->setHorizontalHeaderLabels({lang.Translate(QStringLiteral("backupTime")),
                                      lang.Translate(QStringLiteral("backupDiffers"))});
    grid_->setRowCount(static_cast<int>(backups.size()));
    // Rebuilt together with the rows, so readable_[row] describes grid_ row row.
    readable_.clear();
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const TBackupChoice& b = backups[static_cast<std::size_t>(row)];
        const QString time = QLocale().toString(b.time.toLocalTime(), QLocale::ShortFormat);
        grid_->setItem(row, 0, Cell(time, b.path));
        grid_->setItem(row, 1, Cell(DifferenceText(b), DifferenceLines(b)));
        readable_.push_back(b.readable);
    }
    grid_->resizeColumnToContents(0);
    // The UpdateButton call below also covers an empty list, where nothing is selected and the
    // button stays disabled.
    if (!backups.empty())
        grid_->selectRow(0);
    UpdateButton();
}

void TRestoreBackupFrm::SetJournal(const TJournalContents& journal) {
    TGLanguage& lang = TGLanguage::Instance();
    journal_->setHorizontalHeaderLabels({lang.Translate(QStringLiteral("journalTime")),
                                         lang.Translate(QStringLiteral("journalSource")),
                                         lang.Translate(QStringLiteral("journalOutcome")),
                                         lang.Translate(QStringLiteral("journalChanges"))});
    const auto& records = journal.records;
    journal_->setRowCount(static_cast<int>(records.size()));
    for (int row = 0; row < journal_->rowCount(); ++row)
        FillJournalRow(journal_, row, records[records.size() - 1 - static_cast<std::size_t>(row)]);
    journal_->resizeColumnsToContents();
    // Only an empty journal replaces the heading; otherwise it keeps the text TranslateForm gave
    // it.
    if (records.empty())
        journalHeading_->setText(lang.Translate(QStringLiteral("noJournal")));
    // Shown when any lines were damaged or the journal could not be read; an error text takes the
    // place of the damaged-line count.
    damaged_->setVisible(!journal.damaged.empty() || !journal.error.isEmpty());
    damaged_->setText(journal.error.isEmpty()
                          ? lang.Translate(QStringLiteral("journalDamaged"),
                                           {QString::number(journal.damaged.size())})
                          : journal.error);
}

int TRestoreBackupFrm::Selected() const {
    const auto rows = grid_->selectionModel()->selectedRows();
    // Single selection means at most one row; -1 when none is selected.
    return rows.isEmpty() ? -1 : rows.first().row();
}

// A backup that could not be read cannot be written back.
void TRestoreBackupFrm::UpdateButton() {
    const int row = Selected();
    // The row comes from grid_, whose rows match readable_ one to one after SetBackups.
    restore_->setEnabled(row >= 0 && readable_[static_cast<std::size_t>(row)]);
}

int ChooseBackup(QWidget* parent, const std::vector<TBackupChoice>& backups,
                 const TJournalContents& journal) {
    TRestoreBackupFrm dialog(parent);
    TGLanguage& lang = TGLanguage::Instance();
    lang.TranslateForm(&dialog);
    dialog.SetBackups(backups);
    dialog.SetJournal(journal);
    // Selected is read after exec, while the dialog still exists; a cancel gives -1 whatever row
    // was selected.
    const int chosen = dialog.exec() == QDialog::Accepted ? dialog.Selected() : -1;
    // Pairs with TranslateForm above and runs before the dialog goes out of scope.
    lang.ForgetForm(&dialog);
    return chosen;
}

} // namespace r52
