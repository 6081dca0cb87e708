/*
 * Builds two menu actions that turn the settings the window shows into a configuration report,
 * exported to a chosen PDF or HTML file or printed. Each report is made fresh from the workflow's
 * shown settings, the code table when it holds entries, the defaults catalogue, an origin text and
 * the current time. An event filter makes the actions' enabled state copy the followed button, so
 * they stay in step without the window wiring them. Failures are logged and shown through the
 * window's messenger.
 */
#include "ui/main/report_actions.h"

#include "diagnostics/dev_log.h"
#include "i18n/g_language.h"
#include "report/config_report.h"
#include "report/report_document.h"
#include "settings/code_table_rows.h"
#include "settings/config_file.h"
#include "settings/device_info.h"
#include "settings/memory_tables.h"
#include "ui/main/safe_write.h"
#include "ui/main/settings_workflow.h"
#include "ui/widget_names.h"
#include "ui/window_services.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

namespace r52 {

TReportActions::TReportActions(TWorkflowServices& form,
                               std::function<TSettingsWorkflow&()> workflow, TFileChooser chooser,
                               QAbstractButton& follow, QMenu& menu)
    : QObject(form.HostWidget()), form_(form), workflow_(std::move(workflow)),
      chooser_(chooser ? std::move(chooser) : DefaultFileChooser()), follow_(follow),
      export_(Named(new QAction(this), "ExportReportMmi")),
      print_(Named(new QAction(this), "PrintReportMmi")) {
    print_->setShortcuts(QKeySequence::Print);
    print_->setShortcutContext(Qt::WindowShortcut);
    // Added to the host widget as well as the menu, so Ctrl+P works anywhere in the window and not
    // only through the menu.
    form_.HostWidget()->addAction(print_);
    connect(export_, &QAction::triggered, this, [this] { (void)ExportReport(); });
    connect(print_, &QAction::triggered, this, [this] { (void)PrintReport(); });
    // The filter sees only later changes, so the loop below copies the button's present state
    // once.
    follow_.installEventFilter(this);
    for (QAction* a : {export_, print_}) {
        a->setEnabled(follow_.isEnabled());
        menu.addAction(a);
    }
    menu.addSeparator();
}

bool TReportActions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &follow_ && event->type() == QEvent::EnabledChange)
        for (QAction* a : {export_, print_})
            a->setEnabled(follow_.isEnabled());
    // Returning false lets the button handle its own event as usual.
    return false;
}

// Where the settings shown came from: the device's port, or the file last
// opened or saved.
QString TReportActions::Origin() const {
    // workflow_ is called on each use rather than stored, since the flows may exist only after
    // this object.
    if (workflow_().ReadFromDevice())
        return QStringLiteral("%1 %2").arg(form_.StatusText("StatusDevPanel"),
                                           QDir::toNativeSeparators(form_.Port().PortName()));
    const QStringList files = form_.SafeWrite().Recent().Files();
    // Empty when no file has been opened or saved yet.
    return files.isEmpty() ? QString() : QDir::toNativeSeparators(files.first());
}

TConfigReport TReportActions::MakeReport() {
    const ConfigFileParts parts = workflow_().ShownSettings();
    // The readout is built from the shown parts, so the report matches what the window shows,
    // whether it came from the device or from a file.
    TDeviceReadout shown{parts.infoRecord, ParseDeviceInfo(parts.infoRecord), parts.profileText,
                         parts.settingsRecord};
    const TConfigView view = MakeConfigView(shown, parts.accessCode);
    // The code table only once it holds something: read, opened or typed.
    const std::vector<CodeTableEntry> codes = CollectCodeTableEntries(form_.Tables().CodeTable());
    return BuildConfigReport({&view, &form_.DefaultsCatalogue(), codes.empty() ? nullptr : &codes,
                              Origin(), QDateTime::currentDateTime()},
                             TGLanguage::Instance());
}

void TReportActions::ShowError(const QString& text) {
    (void)form_.Messenger()(form_.HostWidget(), TMessageKind::Error, QString(), text);
}

bool TReportActions::ExportReport() {
    TFileDialogSpec spec;
    spec.save = true;
    spec.caption = T("ExportReportDialog");
    spec.filter = QStringLiteral("PDF (*.pdf);;HTML (*.html *.htm)");
    spec.defaultSuffix = QStringLiteral("pdf");
    // An empty path means the chooser was cancelled: no message, just false.
    const QString path = chooser_(form_.HostWidget(), spec);
    if (path.isEmpty())
        return false;
    // A name whose format ReportFormatOf does not recognise is refused before any report is made.
    if (ReportFormatOf(path) == TReportFormat::Unknown) {
        ShowError(T("ErrorReportName"));
        return false;
    }
    QString reason;
    // The report's language follows the window's current language.
    const QString language = ReportLanguageCode(TGLanguage::Instance().CurrentLanguage());
    if (!WriteReportFile(path, MakeReport(), language, reason)) {
        DevLog(QStringLiteral("Report not written: %1: %2").arg(path, reason));
        // The message adds the path and the writer's reason after the translated text, so the user
        // sees which file failed and why.
        ShowError(T("ErrorExportReport") + QStringLiteral("\n\n%1: %2").arg(path, reason));
        return false;
    }
    DevLog(QStringLiteral("Report written to ") + path);
    return true;
}

bool TReportActions::PrintReport() {
    // Made before the dialog so its title can name the print job; cancelling the dialog prints
    // nothing and returns false.
    const TConfigReport report = MakeReport();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.title);
    QPrintDialog dialog(&printer, form_.HostWidget());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    PrintReportHtml(
        ReportHtml(report, ReportLanguageCode(TGLanguage::Instance().CurrentLanguage())), printer);
    DevLog(QStringLiteral("Report printed."));
    return true;
}

} // namespace r52
