#pragma once

// The commands of the main window's buttons as actions. Each action carries
// its function keys as window shortcuts and sits in the menus; triggering it
// clicks its button once. It is enabled exactly when its button is (with an
// optional extra condition), so whatever disables a button, the wait lock
// included, disables its keys and menu items too.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <functional>
#include <vector>

class QAbstractButton;
class QAction;
class QMenu;
class QWidget;

namespace r52 {

// The buttons behind the actions; all belong to one window.
struct TMainButtons {
    QAbstractButton* read = nullptr;
    QAbstractButton* openLast = nullptr;
    QAbstractButton* write = nullptr;
    QAbstractButton* open = nullptr;
    QAbstractButton* save = nullptr;
    QAbstractButton* device = nullptr;   // device information (connect)
    QAbstractButton* restore = nullptr;  // factory settings
    QAbstractButton* firmware = nullptr; // start of the firmware upload
};

class TMainActions : public QObject {
    Q_OBJECT
public:
    // Makes the actions on `window` (their shortcuts act while it is the
    // active window). `firmwareReachable`: the firmware page is offered now.
    TMainActions(QWidget& window, const TMainButtons& buttons,
                 std::function<bool()> firmwareReachable);

    [[nodiscard]] QAction* Read() const { return read_; }
    [[nodiscard]] QAction* OpenLast() const { return openLast_; }
    [[nodiscard]] QAction* Write() const { return write_; }
    [[nodiscard]] QAction* Open() const { return open_; }
    [[nodiscard]] QAction* Save() const { return save_; }
    [[nodiscard]] QAction* DeviceInfo() const { return device_; }
    [[nodiscard]] QAction* Restore() const { return restore_; }
    [[nodiscard]] QAction* Firmware() const { return firmware_; }

    // Device: Read, Write, Device info, Restore factory settings.
    void FillDeviceMenu(QMenu& menu) const;
    // Every action takes its button's state again (after a change the
    // buttons cannot report, such as the access mode).
    void Sync();

protected:
    // Follows the enabled state of the buttons; never consumes an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QAction* action;
        QAbstractButton* button;
        std::function<bool()> gate;
    };
    QAction* Bind(const char* name, QAbstractButton* button, const QList<QKeySequence>& keys,
                  std::function<bool()> gate = {});
    void SyncOne(const Binding& binding);

    QWidget& window_;
    std::vector<Binding> bindings_;
    QAction* read_;
    QAction* openLast_;
    QAction* write_;
    QAction* open_;
    QAction* save_;
    QAction* device_;
    QAction* restore_;
    QAction* firmware_;
};

} // namespace r52
