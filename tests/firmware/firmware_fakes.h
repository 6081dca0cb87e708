#pragma once

// Stand-ins for what cannot exist here: USB events, a disk with the upload
// label (a temporary directory), and the window around the upload.

#include "firmware/disk_notification.h"
#include "firmware/firmware_copy.h"
#include "firmware/firmware_file.h"
#include "firmware/firmware_upload.h"
#include "firmware/volume_finder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <vector>

namespace r52::test {

// A firmware file: two free bytes, the shifted product mark, the variant
// letter, then `body`.
inline QByteArray FirmwareBytes(char variant, const QByteArray& mark = "R52P",
                                const QByteArray& body = "firmware body") {
    QByteArray bytes("\x01\x02", 2);
    for (const char c : mark)
        bytes.append(static_cast<char>(static_cast<uint8_t>(c) + firmware_file::MarkShift));
    bytes.append(variant);
    return bytes + body;
}

class FakeNotifier final : public TDiskNotification {
public:
    [[nodiscard]] bool Active() const override { return true; }
    void Arrive() { emit OnArrival(); }
    void Remove() { emit OnRemoval(); }
};

class FakeVolumeFinder final : public TVolumeFinder {
public:
    QString root;         // the disk's directory
    bool present = false; // the disk is there
    bool mounted = true;
    TMountResult mountResult = TMountResult::Mounted;
    int lookups = 0;
    int mounts = 0;
    std::function<void()> duringMount; // what happens while the service waits (events run)

    std::optional<TUploadVolume> FindUploadDrive(const QString& word) override {
        ++lookups;
        if (!present || word != QLatin1String(DeviceWord))
            return std::nullopt;
        return TUploadVolume{mounted ? root : QString(), QStringLiteral("/dev/sdz1"),
                             QStringLiteral("R52 UPLOAD")};
    }
    TMountResult Mount(TUploadVolume& volume, QString& detail) override {
        ++mounts;
        if (duringMount)
            duringMount();
        if (mountResult == TMountResult::Mounted) {
            mounted = true;
            volume.rootPath = root;
        } else {
            detail = QStringLiteral("no disk service");
        }
        return mountResult;
    }
};

// The window's device side: answers as told, remembers what was asked.
class FakeDevice final : public TFirmwareDevice {
public:
    QString deviceType = QStringLiteral("R52C");
    QString firmware = QStringLiteral("V150512");
    bool portOpens = true;
    int access = 1;
    QByteArray settings = QByteArray(529, '\x5A');
    QStringList startKeys; // error key of each start command in turn; empty: taken
    bool writeSucceeds = true;
    QString serial = QStringLiteral("3000000001");
    // The serial number that answers at each look after the return ("": no
    // port); when none is left, the device that left answers.
    QStringList returnSerials;
    QString backupError; // set: the backup cannot be written
    QStringList backups; // paths handed out
    QByteArray backedUp;

    QString accessCode = QStringLiteral("1234");
    QStringList calls;
    QStringList sentCodes;
    QByteArray written;
    QString writeCode;

    bool OpenPort() override { return Note("OpenPort"), portOpens; }
    void ClosePort() override { Note("ClosePort"); }
    bool Connect(bool showTooOld) override {
        Note(showTooOld ? "Connect(message)" : "Connect");
        return true;
    }
    void Disconnect() override { Note("Disconnect"); }
    QString DeviceType() const override { return deviceType; }
    QString FirmwareVersion() const override { return firmware; }
    int CheckDeviceAccess() override { return Note("CheckDeviceAccess"), access; }
    QByteArray CheckedSettings() const override { return access >= 0 ? settings : QByteArray(); }
    QString CurrentAccessCode() const override { return accessCode; }
    void SetCurrentAccessCode(const QString& code) override { accessCode = code; }
    bool StartFirmwareUpdate(const QString& code, TProgressGauge* gauge,
                             QString& errorKey) override {
        Note("StartFirmwareUpdate");
        sentCodes << code;
        gauge->SetProgress(2);
        errorKey = startKeys.isEmpty() ? QString() : startKeys.takeFirst();
        gauge->SetProgress(3);
        return false; // the device acknowledges: false with no key
    }
    QString DeviceSerial() const override { return serial; }
    QString StoreBackup(const QByteArray& record, QString& error) override {
        Note("StoreBackup");
        if (!backupError.isEmpty()) {
            error = backupError;
            return {};
        }
        backedUp = record;
        backups << QStringLiteral("/backups/%1-%2.cfg").arg(serial).arg(backups.size());
        return backups.last();
    }
    TReturnedDevice ConnectReturned(const QString& left) override {
        Note("ConnectReturned");
        const QString found = returnSerials.isEmpty() ? serial : returnSerials.takeFirst();
        if (found.isEmpty())
            return TReturnedDevice::NotFound;
        return found == left ? TReturnedDevice::Connected : TReturnedDevice::OtherDevice;
    }
    bool WriteSettingsBack(const QByteArray& record) override {
        Note("WriteSettingsBack");
        written = record;
        writeCode = accessCode;
        return writeSucceeds;
    }
    [[nodiscard]] int Count(const QString& call) const {
        return static_cast<int>(calls.count(call));
    }

private:
    void Note(const char* call) { calls << QString::fromLatin1(call); }
};

struct ShownMessage {
    TUploadMessage kind;
    QString key;
    QString detail;
};

class FakeView final : public TFirmwareView {
public:
    std::vector<int> progress;
    bool busy = false;
    bool keepData = false;
    bool confirm = true;
    bool retry = true;
    // Answers the questions when set (the copy again among them); else `retry`.
    std::function<bool(const ShownMessage&)> onQuestion;
    std::vector<TUploadSummary> summaries;
    std::vector<ShownMessage> messages;

    void SetProgress(int position) override { progress.push_back(position); }
    void SetBusy(bool b) override { busy = b; }
    bool KeepData() const override { return keepData; }
    bool ConfirmUpload(const TUploadSummary& summary) override {
        summaries.push_back(summary);
        return confirm;
    }
    bool ShowMessage(TUploadMessage kind, const QString& key, const QString& detail) override {
        messages.push_back({kind, key, detail});
        if (kind != TUploadMessage::Question)
            return true;
        return onQuestion ? onQuestion(messages.back()) : retry;
    }
    [[nodiscard]] int Gauge() const { return progress.empty() ? 0 : progress.back(); }
    [[nodiscard]] QStringList Keys() const {
        QStringList keys;
        for (const ShownMessage& m : messages)
            keys << m.key;
        return keys;
    }
};

// The real disk calls on a temporary directory, with the faults of a real
// upload disk on demand: little free space, a full disk, names it refuses,
// data that reads back otherwise.
class FakeDiskIo final : public TDiskIo {
public:
    qint64 free = -2;     // reported free bytes; -2: the real figure
    qint64 writable = -1; // bytes that fit before the disk is full; -1: no limit
    QStringList refused;  // names the disk cannot create
    bool corrupt = false; // every write lands with its first byte changed
    QStringList opened;   // file names opened, in turn

    qint64 FreeBytes(const QString& root) override {
        return free == -2 ? TDiskIo::FreeBytes(root) : free;
    }
    int Open(const QByteArray& path, int flags) override {
        const QString name = QString::fromLocal8Bit(path).section(QLatin1Char('/'), -1);
        opened << name;
        if ((flags & O_CREAT) && Refused(name))
            return errno = EINVAL, -1;
        return TDiskIo::Open(path, flags);
    }
    qint64 Write(int fd, const char* data, qint64 size) override {
        if (writable == 0)
            return errno = ENOSPC, -1;
        const qint64 n = writable < 0 ? size : std::min(size, writable);
        QByteArray bytes(data, n);
        if (corrupt)
            bytes[0] = static_cast<char>(bytes[0] ^ 0x55);
        const qint64 written = TDiskIo::Write(fd, bytes.constData(), n);
        if (writable > 0 && written > 0)
            writable -= written;
        return written;
    }
    int Rename(const QByteArray& from, const QByteArray& to) override {
        if (Refused(QString::fromLocal8Bit(to).section(QLatin1Char('/'), -1)))
            return errno = EINVAL, -1;
        return TDiskIo::Rename(from, to);
    }

private:
    [[nodiscard]] bool Refused(const QString& name) const { return refused.contains(name); }
};

} // namespace r52::test
