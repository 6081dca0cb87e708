#pragma once

#include "ui/message_boxes.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace r52 {

class TFrequencyListStore;

// The frequency list on the settings page: every channel (never filtered),
// Add / Remove / double-click to edit; each change is saved at once.
class TFrequencyListFra : public QWidget {
    Q_OBJECT
public:
    TFrequencyListFra(QStandardItemModel& table, TFrequencyListStore& store, TMessenger messenger,
                      QWidget* parent = nullptr);

    // Fills the table from the store; a damaged or unreadable store is
    // reported (and left as it is).
    void Load();
    void Add();
    void Remove();
    void EditRow(int row);
    [[nodiscard]] QTableView* Grid() const { return grid_; }

    // The dialog runner; tests answer instead of a person. It gets the dialog
    // prepared with the entry and returns whether it closed with OK.
    using TDialogRunner = std::function<bool(class TFrequencyFrm&)>;
    void SetDialogRunner(TDialogRunner runner) { runDialog_ = std::move(runner); }

private:
    void AttachModel();
    bool RunDialog(QString& code, QString& frequency);
    void Save();

    QStandardItemModel& table_;
    TFrequencyListStore& store_;
    TMessenger messenger_;
    TDialogRunner runDialog_;
    QLabel* caption_;
    QAbstractItemModel* headers_;
    QTableView* grid_;
    QPushButton* addBtn_;
    QPushButton* removeBtn_;
};

} // namespace r52
