#pragma once

#include <QTableView>

namespace r52 {

// A grid of codes that the keyboard edits as the mouse does: Enter (or
// Return) on a row asks for its editor, as a double-click does; Delete asks
// to clear the code of the current cell. Whether that is allowed is the
// page's decision.
class TCodeGridView : public QTableView {
    Q_OBJECT
public:
    explicit TCodeGridView(QWidget* parent = nullptr) : QTableView(parent) {}

signals:
    void EditRequested(int row);
    void ClearRequested(const QModelIndex& cell);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace r52
