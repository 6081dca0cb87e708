#pragma once

#include <QLabel>
#include <QString>

namespace r52 {

// The simulated device a demonstration runs on, as its data names it.
struct TDemoAccess {
    QString adminCode; // empty: not a demonstration
    QString userCode;

    [[nodiscard]] bool Active() const { return !adminCode.isEmpty(); }
};

// Tells a newcomer on the simulated device where they are: the window's
// title says it talks to the simulated R52, and this status-bar label names
// the access codes and the key that reads the device.
class TDemoNoteLbl : public QLabel {
    Q_OBJECT
public:
    TDemoNoteLbl(TDemoAccess access, QWidget* window, QWidget* parent = nullptr);

    // Puts the texts in the user's language (again); call after the window was translated.
    void Apply();

    [[nodiscard]] static QString HintText(const TDemoAccess& access);

private:
    TDemoAccess access_;
    QWidget* window_;
};

} // namespace r52
