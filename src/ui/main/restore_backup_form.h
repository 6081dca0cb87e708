#pragma once

// File > "Restore previous device settings...": the connected device's
// backups, newest first, each with its time and what differs from the device
// now, and beside them the device's writes from the journal; the chosen
// backup is written back.

#include "settings/change_list.h"
#include "settings/write_journal.h"

#include <QDateTime>
#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace r52 {

struct TBackupChoice {
    QString path;
    QDateTime time; // UTC
    bool readable = false;
    std::vector<TSettingChange> differences; // device now -> backup
};

class TRestoreBackupFrm : public QDialog {
    Q_OBJECT
public:
    explicit TRestoreBackupFrm(QWidget* parent = nullptr);

    // Fills the list (local times); the first row is selected.
    void SetBackups(const std::vector<TBackupChoice>& backups);
    // Fills the journal's list with the device's writes, newest first, and
    // says how many damaged lines were skipped.
    void SetJournal(const TJournalContents& journal);
    // The selected row, or -1.
    [[nodiscard]] int Selected() const;

private:
    void UpdateButton();

    QLabel* heading_;
    QTableWidget* grid_;
    QLabel* journalHeading_;
    QTableWidget* journal_;
    QLabel* damaged_;
    QPushButton* restore_;
    std::vector<bool> readable_;
};

// Runs the list modally (translated, forgotten when it closes); the index of
// the backup chosen, or -1 when cancelled.
int ChooseBackup(QWidget* parent, const std::vector<TBackupChoice>& backups,
                 const TJournalContents& journal);

} // namespace r52
