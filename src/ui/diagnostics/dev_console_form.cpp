/*
 * A console dialog over the TDevLog singleton. On construction it loads the lines the log already
 * holds, then follows LineAdded and Cleared through queued connections. The checkbox and the Clear
 * button act on the log itself, and the log's Cleared signal then empties the view. One instance
 * serves the whole run through Instance, and ShowDevConsole opens it modally.
 */
#include "ui/diagnostics/dev_console_form.h"

#include "diagnostics/dev_log.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace r52 {

TdevConsoleFrm::TdevConsoleFrm(QWidget* parent)
    : QDialog(parent), logEverythingChk_(new QCheckBox(QStringLiteral("Enable logging."), this)),
      logMmo_(new QPlainTextEdit(this)), clearBtn_(new QPushButton(QStringLiteral("Clear"), this)) {
    setObjectName(QStringLiteral("devConsoleFrm"));
    setWindowTitle(QStringLiteral("Developers console"));
    logEverythingChk_->setObjectName(QStringLiteral("logEverythingChk"));
    logMmo_->setObjectName(QStringLiteral("logMmo"));
    clearBtn_->setObjectName(QStringLiteral("clearBtn"));
    // Read-only, unwrapped and monospace, so the log's columns line up.
    logMmo_->setReadOnly(true);
    logMmo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    logMmo_->setFont(QFont(QStringLiteral("monospace")));

    auto* bar = new QHBoxLayout;
    bar->addWidget(logEverythingChk_);
    bar->addStretch();
    bar->addWidget(clearBtn_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(logMmo_);
    resize(720, 420);

    TDevLog& log = TDevLog::Instance();
    // The box starts at the log's current state, so it never contradicts it.
    logEverythingChk_->setChecked(log.Enabled());
    connect(logEverythingChk_, &QCheckBox::toggled, this,
            [](bool on) { TDevLog::Instance().SetEnabled(on); });
    connect(clearBtn_, &QPushButton::clicked, this, [] { TDevLog::Instance().Clear(); });
    // Lines may be appended on any thread: let Qt bring them to this one.
    connect(&log, &TDevLog::LineAdded, this, &TdevConsoleFrm::AppendLine, Qt::QueuedConnection);
    // Queued like LineAdded, so a clear lands in order after the lines queued before it.
    connect(&log, &TDevLog::Cleared, logMmo_, &QPlainTextEdit::clear, Qt::QueuedConnection);
    // Fills the view with the lines logged before the console existed.
    Reload();
}

TdevConsoleFrm& TdevConsoleFrm::Instance() {
    static auto* console = new TdevConsoleFrm; // no owner: lives for the run
    return *console;
}

void TdevConsoleFrm::AppendLine(const QString& line) {
    logMmo_->appendPlainText(line);
}

void TdevConsoleFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ScrollToNewest();
}

void TdevConsoleFrm::ScrollToNewest() {
    // Moving the cursor to the end and then scrolling to the maximum shows the last line.
    logMmo_->moveCursor(QTextCursor::End);
    QScrollBar* bar = logMmo_->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TdevConsoleFrm::Reload() {
    // Replaces the whole text, joined one log line per row.
    logMmo_->setPlainText(TDevLog::Instance().Lines().join('\n'));
}

void ShowDevConsole() {
    TdevConsoleFrm& console = TdevConsoleFrm::Instance();
    // The same instance is reused, so its text carries over between openings.
    console.exec();
}

} // namespace r52
