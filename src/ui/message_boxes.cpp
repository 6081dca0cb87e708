/*
 * Supplies the messenger that shows a real modal QMessageBox with the kind's icon and buttons,
 * returning true for one-button boxes and for Yes on a question.
 */
#include "ui/message_boxes.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace r52 {

TMessenger DefaultMessenger() {
    return [](QWidget* parent, TMessageKind kind, const QString& caption, const QString& text) {
        // An empty caption falls back to the application name as the title.
        const QString title = caption.isEmpty() ? QCoreApplication::applicationName() : caption;
        switch (kind) {
        case TMessageKind::Error:
            QMessageBox::critical(parent, title, text);
            return true;
        case TMessageKind::Information:
            QMessageBox::information(parent, title, text);
            return true;
        case TMessageKind::Question:
            // Only Yes gives true; No, or closing the box, gives false.
            return QMessageBox::question(parent, title, text) == QMessageBox::Yes;
        case TMessageKind::Plain:
            // Plain leaves the switch and gets the plain box below, with no icon and one OK
            // button.
            break;
        }
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
        box.exec();
        return true;
    };
}

} // namespace r52
