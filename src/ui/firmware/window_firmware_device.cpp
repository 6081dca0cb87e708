#include "ui/firmware/window_firmware_device.h"

#include "link/data_communication.h"
#include "protocol/packet_manager.h"
#include "settings/backup_store.h"
#include "settings/device_info.h"
#include "ui/diagnostics/wait_form.h"
#include "ui/window_services.h"

#include <QDateTime>
#include <algorithm>

namespace r52 {

TWindowFirmwareDevice::TWindowFirmwareDevice(TDeviceServices& window, TPortLister lister)
    : window_(window), lister_(std::move(lister)) {}

// Only proves the port can be opened; every exchange opens it anew.
bool TWindowFirmwareDevice::OpenPort() {
    TSerialTransport& port = window_.Port();
    if (!OpenPortWithDiscovery(port, lister_))
        return false;
    (void)port.Close();
    return true;
}

void TWindowFirmwareDevice::ClosePort() {
    (void)window_.Port().Close();
}

bool TWindowFirmwareDevice::Connect(bool showTooOld) {
    return window_.Connect(showTooOld);
}

void TWindowFirmwareDevice::Disconnect() {
    window_.Disconnect();
}

QString TWindowFirmwareDevice::StatusText(const char* panel) const {
    return window_.StatusText(panel);
}

QString TWindowFirmwareDevice::DeviceType() const {
    return StatusText("StatusDevPanel");
}

QString TWindowFirmwareDevice::FirmwareVersion() const {
    return StatusText("StatusVerPanel");
}

// The check reads the settings into the link's buffer; they are kept for
// the write-back after the upload.
int TWindowFirmwareDevice::CheckDeviceAccess() {
    checkedSettings_.clear();
    const int mode = accessCheck_ ? accessCheck_() : -1;
    const QByteArray& buffer = window_.Link().SettingsBuffer();
    if (buffer.size() == static_cast<qsizetype>(FrameMaxSize))
        checkedSettings_ = buffer;
    return mode;
}

QString TWindowFirmwareDevice::DeviceSerial() const {
    return TBackupStore::DeviceName(ParseDeviceInfo(window_.PacketManager().Get(1)->Record()));
}

// In the store SetBackupStore names.
QString TWindowFirmwareDevice::StoreBackup(const QByteArray& record, QString& error) {
    TDeviceFrame settings;
    std::copy_n(record.cbegin(), std::min<qsizetype>(record.size(), FrameMaxSize),
                settings.bytes.begin());
    const ConfigFileParts parts{window_.PacketManager().Get(1)->Record(),
                                window_.Link().TextBuffer(), settings,
                                window_.CurrentAccessCode().toLatin1()};
    const TBackupStore* store = backupStore_ ? backupStore_() : nullptr;
    if (!store) {
        error = QStringLiteral("no backup store");
        return {};
    }
    return store->Store(parts, QDateTime::currentDateTime(), error);
}

// The quiet open first: an arrival that brought no serial port is no error
// to show. The connect reads the device information with its serial number.
TReturnedDevice TWindowFirmwareDevice::ConnectReturned(const QString& serial) {
    if (!OpenPort() || !window_.Connect(false))
        return TReturnedDevice::NotFound;
    if (DeviceSerial() == serial)
        return TReturnedDevice::Connected;
    window_.Disconnect();
    return TReturnedDevice::OtherDevice;
}

QString TWindowFirmwareDevice::CurrentAccessCode() const {
    return window_.CurrentAccessCode();
}

void TWindowFirmwareDevice::SetCurrentAccessCode(const QString& code) {
    window_.SetCurrentAccessCode(code);
}

bool TWindowFirmwareDevice::StartFirmwareUpdate(const QString& code, TProgressGauge* gauge,
                                                QString& errorKey) {
    TDataCommunicationT& link = window_.Link();
    // Without a connection nothing is sent, and the empty key that the link
    // would leave must not read as the device's consent.
    if (!link.IsConnected()) {
        errorKey = KeyForState(TLinkState::csNoConnection);
        return false;
    }
    link.SetErrorKey(QString());
    ShowWaitWindow(window_);
    const bool result = link.StartFirmwareUpdate(code.toLatin1(), gauge);
    errorKey = link.ErrorKey();
    return result;
}

bool TWindowFirmwareDevice::WriteSettingsBack(const QByteArray& record) {
    return writer_ && writer_(record);
}

} // namespace r52
