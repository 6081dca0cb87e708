/*
 * Shows the access codes of a demonstration run in the status bar and renames the window to match.
 * Apply hides the label and changes nothing else when the demonstration data has no administrator
 * code.
 */
#include "ui/main/demo_note.h"

#include "ui/widget_names.h"

namespace r52 {

TDemoNoteLbl::TDemoNoteLbl(TDemoAccess access, QWidget* window, QWidget* parent)
    : QLabel(parent), access_(std::move(access)), window_(window) {
    // The label gets a fixed object name of its own, so it can be found by name like the window's
    // other widgets.
    setObjectName(QStringLiteral("NoLangDemoNoteLab"));
    setTextFormat(Qt::PlainText);
}

QString TDemoNoteLbl::HintText(const TDemoAccess& access) {
    return T(QStringLiteral("demoHint"), {access.adminCode, access.userCode});
}

void TDemoNoteLbl::Apply() {
    setVisible(access_.Active());
    if (!access_.Active())
        return;
    setText(HintText(access_));
    setToolTip(T(QStringLiteral("demoHintTip")));
    window_->setWindowTitle(T(QStringLiteral("demoTitle"), {T(QStringLiteral("MainForm"))}));
}

} // namespace r52
