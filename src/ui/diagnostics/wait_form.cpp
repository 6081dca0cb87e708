/*
 * Shows a single frameless, always-on-top "please wait" window over the host, and the window
 * closes itself. ShowWaitWindow creates it, records it in g_current, locks the host and shows it.
 * Its timer then polls LinkIdle every 100 ms, and on the first idle answer it unlocks, hides and
 * schedules its own deletion.
 */
#include "ui/diagnostics/wait_form.h"

#include "i18n/g_language.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace r52 {

namespace {
// A QPointer reads null once the window is destroyed, so Current never hands out a pointer to a
// deleted window.
QPointer<TGWaitFrm> g_current;
} // namespace

TGWaitFrm::TGWaitFrm(TWaitHost& host)
    : QDialog(host.HostWidget(), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      host_(host), pleaseWaitLbl_(new QLabel(this)), checkStateTmr_(new QTimer(this)) {
    setObjectName(QStringLiteral("GWaitFrm"));
    pleaseWaitLbl_->setObjectName(QStringLiteral("PleaseWaitLbl"));
    pleaseWaitLbl_->setAlignment(Qt::AlignCenter);
    // A longer text (another language, larger fonts) takes more lines.
    pleaseWaitLbl_->setWordWrap(true);
    checkStateTmr_->setObjectName(QStringLiteral("CheckStateTmr"));
    setMinimumSize(240, 69);
    // Without a title bar it needs an edge of its own to stand out.
    setStyleSheet(QStringLiteral("#GWaitFrm { border: 1px solid palette(dark); "
                                 "background: palette(base); }"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pleaseWaitLbl_);
    connect(checkStateTmr_, &QTimer::timeout, this, &TGWaitFrm::CheckState);
    checkStateTmr_->start(CheckIntervalMs);
}

TGWaitFrm::~TGWaitFrm() {
    // Release does nothing when CheckState has already released, so the nested host lock is undone
    // only once.
    Release();
    TGLanguage::Instance().ForgetForm(this);
}

void TGWaitFrm::Release() {
    if (locked_)
        host_.LockForWait(false);
    locked_ = false;
}

TGWaitFrm* TGWaitFrm::Current() {
    return g_current.data();
}

void TGWaitFrm::CheckState() {
    if (!host_.LinkIdle())
        return;
    checkStateTmr_->stop();
    Release();
    hide();
    deleteLater();
    // Cleared at once rather than at the deferred deletion, so a ShowWaitWindow called in between
    // builds a new window instead of keeping the dying one.
    g_current.clear();
}

void ShowWaitWindow(TWaitHost& host) {
    if (g_current)
        return;
    auto* wait = new TGWaitFrm(host);
    g_current = wait;
    TGLanguage::Instance().TranslateForm(wait);
    const int width = wait->minimumWidth();
    wait->resize(width, std::max(wait->minimumHeight(), wait->heightForWidth(width)));
    // Top right of the main window, just below its button bar.
    QWidget* main = host.HostWidget();
    const QWidget* bar = main->findChild<QWidget*>(QStringLiteral("ButtonsPnl"));
    // Two pixels below the button bar's bottom edge, or at the top when there is no ButtonsPnl;
    // the next line puts it four pixels in from the right edge.
    const int top = bar ? bar->mapTo(main, QPoint(0, bar->height())).y() + 2 : 0;
    wait->move(main->mapToGlobal(QPoint(main->width() - wait->width() - 4, top)));
    wait->Lock();
    wait->show();
}

} // namespace r52
