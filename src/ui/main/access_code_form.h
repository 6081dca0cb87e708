#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace r52 {

// Asks for the access code: 4 to 6 characters the device can store, shown as
// stars, and whether to remember it. A character the device cannot store is
// named below the edit and keeps OK disabled. OK is the default button;
// closing cancels.
class TAccessCodeFrm : public QDialog {
    Q_OBJECT
public:
    explicit TAccessCodeFrm(QWidget* parent = nullptr);

    [[nodiscard]] QString Code() const;
    [[nodiscard]] bool Remember() const;
    void SetRemember(bool on);

private:
    void UpdateOk();

    QLineEdit* accessCodeEdt_;
    QLabel* hintLab_;
    QCheckBox* rememberChk_;
    QPushButton* okBtn_;
};

// Runs the dialog modally over `parent`, centred on it. The edit starts empty
// whatever `code` holds. On OK `code` and `remember` take the dialog's values
// and the result is true; otherwise nothing changes.
bool RunAccessCodeDialog(QWidget* parent, QString& code, bool& remember);

} // namespace r52
