#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;

namespace r52 {

// The row under the pages that tells which device is on the line: the device
// button, the device's type, serial number, boot loader and firmware, and
// the access mode. The values are set by code only, never translated.
class TDeviceStatusPnl : public QFrame {
    Q_OBJECT
public:
    explicit TDeviceStatusPnl(QWidget* parent = nullptr);

    [[nodiscard]] QPushButton* DeviceButton() const { return deviceBtn_; }
    // Holds the button, so the wait window's lock leaves the button's own
    // state (busy, too old) as it was.
    [[nodiscard]] QWidget* DeviceHolder() const { return devicePnl_; }
    [[nodiscard]] QString DeviceType() const;
    [[nodiscard]] QString FirmwareVersion() const;

    // The mode's name in the user's language; administrator mode in red.
    void ShowMode(bool admin);
    // The device button's caption, when translation left it empty.
    void NameDeviceButton(bool always);

private:
    QWidget* devicePnl_ = nullptr;
    QPushButton* deviceBtn_ = nullptr;
    QLineEdit* typePanel_ = nullptr;
    QLineEdit* firmwarePanel_ = nullptr;
    QLabel* loginModeLab_ = nullptr;
};

} // namespace r52
