#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QTimer;

namespace r52 {

// What the wait window needs of the window it covers.
class TWaitHost {
public:
    virtual ~TWaitHost() = default;
    // Disables (true) or re-enables (false) the button bar, page tree, pages
    // and function keys. Locks nest: the window stays locked until every lock
    // has been undone.
    virtual void LockForWait(bool locked) = 0;
    // Whether the device link is idle (no exchange running).
    [[nodiscard]] virtual bool LinkIdle() const = 0;
    [[nodiscard]] virtual QWidget* HostWidget() = 0;
};

// "Please wait" while the device link works. It closes itself on the first
// check that finds the link idle; nobody else closes it.
class TGWaitFrm : public QDialog {
    Q_OBJECT
public:
    static constexpr int CheckIntervalMs = 100;

    explicit TGWaitFrm(TWaitHost& host);
    ~TGWaitFrm() override;

    // The shown wait window, or nullptr.
    static TGWaitFrm* Current();

    // Where the exchange stands (frame and bytes), under "Please wait".
    void SetProgressText(const QString& text);

    void Lock() {
        host_.LockForWait(true);
        locked_ = true;
    }

private:
    void CheckState();
    void Release();

    TWaitHost& host_;
    QLabel* pleaseWaitLbl_;
    QLabel* progressLbl_;
    QTimer* checkStateTmr_;
    bool locked_ = false;
};

// Shows the wait window over `host`, or keeps the one already shown.
void ShowWaitWindow(TWaitHost& host);

} // namespace r52
