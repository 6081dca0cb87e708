#pragma once

// A user at the keyboard for GUI tests: answers every dialog that comes up
// (file dialogs, access-code questions, message boxes) by typing into it once
// it is the active window, and counts the dialogs shown. The wait window is
// not a question and is left alone.

#include "ui/diagnostics/wait_form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

namespace r52::test {

// Makes `window` the focus window and waits for it. Its QWindow is asked
// directly: QWidget::activateWindow() does not reach every platform, and
// QWidget::isActiveWindow() also says yes for a window that merely shares
// activation with the active one, where keys and focus still go elsewhere
// (QFileDialog then overwrites the name being typed).
inline bool ActivateWindow(QWidget* window) {
    QPointer<QWidget> guard(window);
    if (!window || !window->windowHandle())
        return false;
    window->windowHandle()->requestActivate();
    return QTest::qWaitFor(
        [&] { return !guard || QGuiApplication::focusWindow() == guard->windowHandle(); }, 2000);
}

class KeyboardUser : public QObject {
public:
    // Acts on the dialog's focused control.
    using Answer = std::function<void(QWidget& focused)>;

    KeyboardUser() {
        // Qt's own file dialog, the same on every desktop: typed into like any other.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        qApp->installEventFilter(this);
    }
    ~KeyboardUser() override { qApp->removeEventFilter(this); }
    KeyboardUser(const KeyboardUser&) = delete;
    KeyboardUser& operator=(const KeyboardUser&) = delete;

    // How dialogs of class `className` ("QFileDialog", "r52::TAccessCodeFrm",
    // ...) are answered from now on; a dialog without an answer gets Escape.
    void On(const QString& className, Answer answer) { answers_[className] = std::move(answer); }

    // A key press per character; one outside ASCII comes as its text, as an
    // input method gives it.
    static void TypeKeys(QWidget& focused, const QString& text) {
        for (const char32_t c : text.toUcs4()) {
            if (c < 0x80)
                QTest::keyClick(&focused, static_cast<char>(c));
            else
                QTest::sendKeyEvent(QTest::Click, &focused, Qt::Key_unknown,
                                    QString::fromUcs4(&c, 1), Qt::NoModifier);
        }
    }

    // Types `text` and presses Return.
    static Answer Type(const QString& text) {
        return [text](QWidget& focused) {
            TypeKeys(focused, text);
            // Keys go to an open completion list first, as it holds the
            // keyboard: Return there closes it, the next one is the dialog's.
            QPointer<QWidget> dialog(focused.window());
            for (int presses = 0; presses < 3 && dialog && dialog->isVisible(); ++presses)
                QTest::keyClick(KeyTarget(focused), Qt::Key_Return);
        };
    }
    static Answer Press(Qt::Key key) {
        return [key](QWidget& focused) { QTest::keyClick(&focused, key); };
    }

    // The class names of the dialogs shown since the last Forget, in order.
    [[nodiscard]] const QStringList& Shown() const { return shown_; }
    [[nodiscard]] qsizetype Shown(const QString& className) const {
        return shown_.count(className);
    }
    // The texts of the message boxes shown since the last Forget, in order
    // with Shown(); other dialogs leave an empty text.
    [[nodiscard]] const QStringList& Texts() const { return texts_; }
    void Forget() {
        shown_.clear();
        texts_.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() != QEvent::Show || !dialog || qobject_cast<TGWaitFrm*>(dialog))
            return false;
        const QString name = QString::fromLatin1(dialog->metaObject()->className());
        shown_ << name;
        const auto* box = qobject_cast<QMessageBox*>(dialog);
        texts_ << (box ? box->text() : QString());
        // Answered from its own event loop, as a person would once it is there.
        QTimer::singleShot(0, this, [this, dialog = QPointer<QDialog>(dialog), name] {
            AnswerDialog(dialog, name);
        });
        return false;
    }

private:
    static QWidget* KeyTarget(QWidget& focused) {
        const auto* edit = qobject_cast<QLineEdit*>(&focused);
        QCompleter* completer = edit ? edit->completer() : nullptr;
        if (completer && completer->popup() && completer->popup()->isVisible())
            return completer->popup();
        return &focused;
    }

    void AnswerDialog(const QPointer<QDialog>& dialog, const QString& name) {
        if (!dialog || !dialog->isVisible())
            return;
        // A person waits for the dialog to have the keyboard.
        (void)ActivateWindow(dialog);
        if (!dialog)
            return;
        QWidget* focused = FocusOf(*dialog);
        focused->setFocus(Qt::ActiveWindowFocusReason);
        const auto answer = answers_.constFind(name);
        if (answer == answers_.constEnd())
            QTest::keyClick(focused, Qt::Key_Escape);
        else
            (*answer)(*focused);
    }

    // Where the dialog's keys go: its focus widget, else the first control
    // that takes the keyboard (the offscreen platform may not have given
    // the dialog the focus yet; keys are sent to the control itself).
    static QWidget* FocusOf(QDialog& dialog) {
        if (QWidget* focused = dialog.focusWidget())
            return focused;
        for (QWidget* w = dialog.nextInFocusChain(); w && w != &dialog; w = w->nextInFocusChain())
            if (w->isVisibleTo(&dialog) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                return w;
        return &dialog;
    }

    QHash<QString, Answer> answers_;
    QStringList shown_;
    QStringList texts_;
};

} // namespace r52::test
