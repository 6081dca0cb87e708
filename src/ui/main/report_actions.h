#pragma once

// File > "Export report..." and File > "Print..." (Ctrl+P): the settings the
// window shows as a configuration report in the window's language. The
// actions are enabled exactly when Save is: there are settings to report.

#include "ui/file_dialogs.h"

#include <QObject>
#include <functional>

class QAbstractButton;
class QAction;
class QMenu;
class QWidget;

namespace r52 {

class TSettingsWorkflow;
class TWorkflowServices;
struct TConfigReport;

class TReportActions : public QObject {
    Q_OBJECT
public:
    // `workflow` gives the window's settings flows (they may come later than
    // the menu); `follow`: the button whose enabled state the actions take
    // (Save). A null chooser is the real file dialog. The actions and a
    // separator after them are added to `menu`.
    TReportActions(TWorkflowServices& form, std::function<TSettingsWorkflow&()> workflow,
                   TFileChooser chooser, QAbstractButton& follow, QMenu& menu);

    [[nodiscard]] QAction* Export() const { return export_; }
    [[nodiscard]] QAction* Print() const { return print_; }

    // Asks for a name (.pdf or .html) and writes the report there; false
    // when cancelled or failed (the user was told why).
    bool ExportReport();
    // The print dialog, then the report on the chosen printer.
    bool PrintReport();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] TConfigReport MakeReport();
    [[nodiscard]] QString Origin() const;
    void ShowError(const QString& text);

    TWorkflowServices& form_;
    std::function<TSettingsWorkflow&()> workflow_;
    TFileChooser chooser_;
    QAbstractButton& follow_;
    QAction* export_;
    QAction* print_;
};

} // namespace r52
