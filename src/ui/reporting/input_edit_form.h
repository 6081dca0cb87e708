#pragma once

#include "ui/message_boxes.h"

#include <QDialog>
#include <QString>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace r52 {

class TZelHexEdit;

// How one network's codes are edited in the dialog.
struct TCodeEditNetwork {
    int kind = 1;                  // code kind of the network's protocol
    int digits = 0;                // kind 3: the number of hex digits
    bool codesInHex = false;       // the network's codes-in-hex switch
    bool available = false;        // the network may be edited
    bool restoreApplicable = true; // the row has a restore code on this network
    bool customised = false;       // the page's codes-customised flag
};

// One row of a grid, codes in the tables' stored form.
struct TCodeEditRow {
    std::array<QString, 2> eventCode; // [0] network 1, [1] network 2
    std::array<QString, 2> restoreCode;
    int type = 0;     // input mode: 0 None, 1 NC, 2 NO, 3 EOL
    int timeout = 20; // input mode: the delay
    bool on = true;   // event mode: the event is switched on
};

// The modal editor of one row of the event or input grid. The dialog only
// edits its own copy; after exec() returns Accepted, Result() is the row to
// write back and Customised(n) the page's new flag for network n.
class TInputEditFrm : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Input, Event };

    TInputEditFrm(Mode mode, const QString& caption, const std::array<TCodeEditNetwork, 2>& nets,
                  const TCodeEditRow& row, TMessenger messenger, QWidget* parent = nullptr);
    ~TInputEditFrm() override;

    // The row to store: converted codes (kind 1 typed in hex is stored as
    // decimal); in event mode the codes of disabled edits as they were.
    [[nodiscard]] TCodeEditRow Result() const;
    [[nodiscard]] bool Customised(int n) const { return customised_[Index(n)]; }

    // The mask a network's code edits take.
    [[nodiscard]] static QString CodeMask(int kind, int digits, bool codesInHex);
    // What an edit shows of a stored code, and what is stored of an edit's text.
    [[nodiscard]] static QString DisplayCode(const QString& stored, const TCodeEditNetwork& net);
    [[nodiscard]] static QString StoredCode(const QString& typed, const TCodeEditNetwork& net);

    // Enables the edits by the switch, the input type and the networks.
    void UpdateEditorControls();

public slots:
    void accept() override;

private:
    struct CodeEdit {
        QLineEdit* edit = nullptr;
        QLabel* label = nullptr;
        int network = 1;
        bool restore = false;
        QString shown; // the text the edit was filled with
    };

    void BuildControls();
    void Fill(const TCodeEditRow& row);
    [[nodiscard]] bool CodesValid();
    [[nodiscard]] bool DelayValid();
    void ReportNotValid(const QString& text, const QString& nameKey);
    [[nodiscard]] QString CodeResult(const CodeEdit& code, const QString& original) const;
    [[nodiscard]] static int Index(int n) { return n == 2 ? 1 : 0; }

    Mode mode_;
    std::array<TCodeEditNetwork, 2> nets_;
    TCodeEditRow row_;
    TMessenger messenger_;
    std::array<bool, 2> customised_{};

    QComboBox* statusCmb_ = nullptr;
    QLabel* statusLab_ = nullptr;
    QCheckBox* typeEventsChb_ = nullptr;
    // Order of the checks: network 1 event, network 2 event, network 1
    // restore, network 2 restore.
    std::array<CodeEdit, 4> codes_;
    TZelHexEdit* delayEdt_ = nullptr;
    QLabel* delayLab_ = nullptr;
};

} // namespace r52
