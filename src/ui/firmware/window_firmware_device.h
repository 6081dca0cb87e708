#pragma once

#include "firmware/firmware_upload.h"
#include "link/port_discovery.h"

#include <functional>

namespace r52 {

class TBackupStore;
class TDeviceServices;

// The main window's device operations, as the firmware upload needs them.
class TWindowFirmwareDevice final : public TFirmwareDevice {
public:
    TWindowFirmwareDevice(TDeviceServices& window, TPortLister lister);

    // The settings flows of the window: the access check (1, 0, -1) and the
    // write of a settings record with the held code (true when written).
    // Unset, the check fails and nothing is written.
    void SetAccessCheck(std::function<int()> check) { accessCheck_ = std::move(check); }
    void SetSettingsWriter(std::function<bool(const QByteArray&)> writer) {
        writer_ = std::move(writer);
    }
    // Where the settings read before the upload are kept: the store of the
    // window's safe writes, so File > "Restore previous device settings..."
    // offers them. Unset, no backup can be kept.
    void SetBackupStore(std::function<const TBackupStore*()> store) {
        backupStore_ = std::move(store);
    }

    bool OpenPort() override;
    void ClosePort() override;
    bool Connect(bool showTooOld) override;
    void Disconnect() override;
    QString DeviceType() const override;
    QString FirmwareVersion() const override;
    int CheckDeviceAccess() override;
    QByteArray CheckedSettings() const override { return checkedSettings_; }
    QString DeviceSerial() const override;
    QString StoreBackup(const QByteArray& record, QString& error) override;
    TReturnedDevice ConnectReturned(const QString& serial) override;
    QString CurrentAccessCode() const override;
    void SetCurrentAccessCode(const QString& code) override;
    bool StartFirmwareUpdate(const QString& code, TProgressGauge* gauge,
                             QString& errorKey) override;
    bool WriteSettingsBack(const QByteArray& record) override;

private:
    [[nodiscard]] QString StatusText(const char* panel) const;

    TDeviceServices& window_;
    TPortLister lister_;
    std::function<int()> accessCheck_;
    std::function<bool(const QByteArray&)> writer_;
    std::function<const TBackupStore*()> backupStore_;
    QByteArray checkedSettings_;
};

} // namespace r52
