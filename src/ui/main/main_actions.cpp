/*
 * Makes each main button reachable through a QAction that works through the button. Triggering the
 * action clicks the button if the button is enabled, and the action's enabled state follows the
 * button's, optionally narrowed by a gate. Bind records each action, button and gate and installs
 * this object as an event filter on the button. Each EnabledChange of a button then resyncs its
 * action. Sync resyncs every action when only a gate's inputs changed. The actions are added to
 * the window with window-wide shortcuts, and FillDeviceMenu reuses four of them.
 */
#include "ui/main/main_actions.h"

#include "ui/widget_names.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QWidget>

namespace r52 {

TMainActions::TMainActions(QWidget& window, const TMainButtons& buttons,
                           std::function<bool()> firmwareReachable)
    : QObject(&window), window_(window) {
    read_ = Bind("ReadDeviceMmi", buttons.read, {QKeySequence(Qt::Key_F7)});
    openLast_ = Bind("OpenLastMmi", buttons.openLast, {});
    write_ = Bind("WriteDeviceMmi", buttons.write, {QKeySequence(Qt::Key_F6)});
    open_ = Bind("OpenFileMmi", buttons.open, {QKeySequence(Qt::Key_F3)});
    save_ = Bind("SaveFileMmi", buttons.save, {QKeySequence(Qt::Key_F5)});
    // The device information action answers both F2 and F8.
    device_ =
        Bind("DeviceInfoMmi", buttons.device, {QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_F8)});
    restore_ = Bind("RestoreFactoryMmi", buttons.restore, {QKeySequence(Qt::Key_F11)});
    firmware_ = Bind("FirmwareStartMmi", buttons.firmware, {QKeySequence(Qt::Key_F9)},
                     std::move(firmwareReachable));
}

// The action runs the button's flow by clicking it, so a flow has one entry
// whether it starts from the button, a key or a menu.
QAction* TMainActions::Bind(const char* name, QAbstractButton* button,
                            const QList<QKeySequence>& keys, std::function<bool()> gate) {
    // The action is parented to this object, which is itself a child of the window.
    auto* action = Named(new QAction(this), name);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    window_.addAction(action);
    // The button is the connection's context object, so the connection is dropped when the button
    // is destroyed.
    connect(action, &QAction::triggered, button, [button] {
        if (button->isEnabled())
            button->click();
    });
    // The filter is what keeps the action in step with later enable and disable calls on the
    // button.
    button->installEventFilter(this);
    bindings_.push_back({action, button, std::move(gate)});
    // The filter only reacts to later changes, so the first sync takes the button's state at once.
    SyncOne(bindings_.back());
    return action;
}

void TMainActions::FillDeviceMenu(QMenu& menu) const {
    menu.addAction(read_);
    menu.addAction(write_);
    menu.addSeparator();
    menu.addAction(device_);
    menu.addAction(restore_);
}

void TMainActions::SyncOne(const Binding& binding) {
    // Example: the firmware start button is enabled but its gate (administrator mode) returns
    // false; the action is disabled, so F9 does nothing in user mode.
    binding.action->setEnabled(binding.button->isEnabled() && (!binding.gate || binding.gate()));
}

void TMainActions::Sync() {
    for (const Binding& binding : bindings_)
        SyncOne(binding);
}

bool TMainActions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // One button can sit behind several actions, so every binding with this button is
        // resynced.
        for (const Binding& binding : bindings_)
            if (binding.button == watched)
                SyncOne(binding);
    }
    // Returning false lets every event go on to the button.
    return false;
}

} // namespace r52
