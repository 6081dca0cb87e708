/*
 * Builds the status row under the pages: the device button in its own holder widget, then four
 * caption-and-value pairs, a stretch, and the access-mode label. The values are read-only line
 * edits that take no focus. Only the type and firmware fields are kept as members. The
 * serial-number and boot-loader fields are reached by their object names, which is how the main
 * window's StatusText reads any of them. ShowMode and NameDeviceButton are the only methods that
 * set text after construction.
 */
#include "ui/main/device_status_panel.h"

#include "ui/widget_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace r52 {

namespace {

// A read-only value panel: its text is set by code only, never translated.
QLineEdit* StatusValue(QWidget* parent, const char* name) {
    // Named gives the edit the object name that StatusText looks up later.
    auto* value = Named(new QLineEdit(parent), name);
    value->setReadOnly(true);
    value->setFocusPolicy(Qt::NoFocus);
    value->setMinimumWidth(90);
    return value;
}

} // namespace

TDeviceStatusPnl::TDeviceStatusPnl(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Panel3"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 0);
    // The holder is the widget the wait lock disables. The button keeps its own enabled state
    // (busy, firmware too old), and that state shows again once the holder is enabled.
    devicePnl_ = Named(new QWidget(this), "DevicePnl");
    auto* holder = new QHBoxLayout(devicePnl_);
    holder->setContentsMargins(0, 0, 0, 0);
    deviceBtn_ = Named(new QPushButton(devicePnl_), "deviceBtn");
    holder->addWidget(deviceBtn_);
    row->addWidget(devicePnl_);
    typePanel_ = StatusValue(this, "StatusDevPanel");
    firmwarePanel_ = StatusValue(this, "StatusVerPanel");
    // Pairs are laid out left to right in this order. Each caption label gets its own object name,
    // and the value edit after it keeps the name given to StatusValue.
    const std::pair<const char*, QLineEdit*> pairs[] = {
        {"DevLab", typePanel_},
        {"SNLab", StatusValue(this, "StatusSNPanel")},
        {"BLLab", StatusValue(this, "StatusBlPanel")},
        {"SWLab", firmwarePanel_}};
    for (const auto& [caption, value] : pairs) {
        row->addWidget(Named(new QLabel(this), caption));
        row->addWidget(value);
    }
    row->addStretch();
    loginModeLab_ = Named(new QLabel(this), "loginModeLab");
    row->addWidget(loginModeLab_);
}

QString TDeviceStatusPnl::DeviceType() const {
    return typePanel_->text();
}

QString TDeviceStatusPnl::FirmwareVersion() const {
    return firmwarePanel_->text();
}

void TDeviceStatusPnl::ShowMode(bool admin) {
    loginModeLab_->setText(T(admin ? QStringLiteral("adminMode") : QStringLiteral("userMode")));
    // An empty style sheet drops the red again when the user mode is shown.
    loginModeLab_->setStyleSheet(admin ? QStringLiteral("color: red;") : QString());
}

// With always false the caption is set only while the button has no text, so a caption from the
// language file survives a retranslation. Connect and Disconnect pass true and always reset it.
void TDeviceStatusPnl::NameDeviceButton(bool always) {
    if (always || deviceBtn_->text().isEmpty())
        deviceBtn_->setText(T(QStringLiteral("device")));
}

} // namespace r52
