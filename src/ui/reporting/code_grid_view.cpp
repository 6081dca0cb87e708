/*
 * Turns plain Enter, Return and Delete on the current cell into requests to the page; other keys
 * keep the table's own handling.
 */
#include "ui/reporting/code_grid_view.h"

#include <QKeyEvent>

namespace r52 {

void TCodeGridView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    // The keypad flag is ignored, so Enter on the numeric keypad counts as plain; with any other
    // modifier, or with no current cell, the key goes to QTableView.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && current.isValid()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit EditRequested(current.row());
            event->accept();
            return;
        case Qt::Key_Delete:
            emit ClearRequested(current);
            event->accept();
            return;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

} // namespace r52
