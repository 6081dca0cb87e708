#pragma once

#include "ui/message_boxes.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace r52 {

// Changes one access code: the current code (when asked), the new code and
// its repetition, each 4 to 6 characters shown as stars. A character the
// device cannot store is named below the edits and keeps OK disabled.
class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    TPasswordDlg(bool askOldCode, TMessenger messenger, QWidget* parent = nullptr);

    [[nodiscard]] bool AsksOldCode() const;
    [[nodiscard]] QString OldCode() const;
    [[nodiscard]] QString NewCode() const;

    void done(int result) override;

private:
    [[nodiscard]] QString UnstorableChar() const;
    void UpdateOk();

    TMessenger messenger_;
    QLabel* oldPasswordLab_;
    QLineEdit* oldPasswordEdt_;
    QLineEdit* newPasswordEdt_;
    QLineEdit* repeatNewPassEdt_;
    QLabel* hintLab_;
    QPushButton* okBtn_;
    QPushButton* cancelBtn_;
};

// The code change for `codeEdit` (the administrator or the user code edit):
// runs the dialog and, when the old code was asked, checks it against the
// edit. True when the edit took a new code.
bool ChangeCode(QWidget* parent, QLineEdit& codeEdit, bool askOldCode, const TMessenger& messenger);

} // namespace r52
