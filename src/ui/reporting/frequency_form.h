#pragma once

#include "ui/message_boxes.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace r52 {

// Edits one channel of the frequency list. OK closes only with a frequency
// the device can use; Cancel and the close box always close.
class TFrequencyFrm : public QDialog {
    Q_OBJECT
public:
    explicit TFrequencyFrm(TMessenger messenger, QWidget* parent = nullptr);

    void SetEntry(const QString& code, const QString& frequency);
    [[nodiscard]] QString Code() const;
    [[nodiscard]] QString Frequency() const;

    void done(int result) override;

private:
    TMessenger messenger_;
    QLabel* codeLab_;
    QLineEdit* codeEdt_;
    QLabel* frequencyLab_;
    QLineEdit* frequencyEdt_;
    QPushButton* okBtn_;
    QPushButton* cancelBtn_;
};

} // namespace r52
