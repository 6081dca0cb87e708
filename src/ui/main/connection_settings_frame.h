#pragma once

#include "ui/message_boxes.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace r52 {

// The connection settings on the main page: remember the access code, read
// after connecting (hidden), restore factory settings.
class TConnectionSettingsFra : public QWidget {
    Q_OBJECT
public:
    explicit TConnectionSettingsFra(QWidget* parent = nullptr);

    [[nodiscard]] bool RememberCode() const { return rememberCode_; }
    // Also sets the check box.
    void SetRememberCode(bool on);
    [[nodiscard]] bool ReadAfterConnect() const;
    void SetReadAfterConnect(bool on);
    // The main window keeps the option but hides its box: only the stored
    // value sets it.
    void HideReadAfterConnect();
    [[nodiscard]] QPushButton* RestoreButton() const { return restoreBtn_; }
    // Replaces what the restore button does (the main window runs its own flow).
    void SetRestoreHandler(std::function<void()> handler);
    // Asks the frame's own restore question; the real message box unless set.
    void SetMessenger(TMessenger messenger) { messenger_ = std::move(messenger); }

signals:
    // Raised by the frame's own restore handler after the user confirmed.
    void RestoreRequested();

private:
    bool rememberCode_ = false;
    QCheckBox* rememberAccessCodeChk_;
    QCheckBox* readAfterConnectChk_;
    QPushButton* restoreBtn_;
    QLabel* restoreDefaultsSettingsLab_;
    std::function<void()> restoreHandler_;
    TMessenger messenger_ = DefaultMessenger();
};

} // namespace r52
