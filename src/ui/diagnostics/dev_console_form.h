#pragma once

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace r52 {

// The developer console: shows the developer log's lines and switches logging
// on and off. Its texts are fixed English texts and are not translated.
class TdevConsoleFrm : public QDialog {
    Q_OBJECT
public:
    explicit TdevConsoleFrm(QWidget* parent = nullptr);

    // The one console of the run, created hidden on first use.
    static TdevConsoleFrm& Instance();

protected:
    // Opens at the newest line: that is the one the user came for.
    void showEvent(QShowEvent* event) override;

private:
    void ScrollToNewest();
    void AppendLine(const QString& line);
    void Reload();

    QCheckBox* logEverythingChk_;
    QPlainTextEdit* logMmo_;
    QPushButton* clearBtn_;
};

// Shows the console modally (Ctrl+Alt+A).
void ShowDevConsole();

} // namespace r52
