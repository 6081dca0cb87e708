#pragma once

#include "ui/message_boxes.h"

#include <QGroupBox>
#include <functional>

class QLineEdit;
class QPushButton;

namespace r52 {

// The device's two access codes on the main page (administrator mode only),
// each with its change button. The edits are filled and collected by the
// bindings; they change only through the code change dialog.
class TPasswordsFra : public QGroupBox {
    Q_OBJECT
public:
    TPasswordsFra(std::function<bool()> adminMode, TMessenger messenger, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* AdminCodeEdit() const { return adminCodeEdt_; }
    [[nodiscard]] QLineEdit* UserCodeEdit() const { return userCodeEdt_; }
    // The change dialog for one code: the administrator code always asks the
    // current one, the user code only in user mode.
    bool ChangeAdminCode();
    bool ChangeUserCode();

private:
    std::function<bool()> adminMode_;
    TMessenger messenger_;
    QLineEdit* adminCodeEdt_;
    QLineEdit* userCodeEdt_;
    QPushButton* changeBt1_;
    QPushButton* changeBt2_;
};

} // namespace r52
