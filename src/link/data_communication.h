#pragma once

#include "link/link_state.h"
#include "link/serial_transport.h"
#include "protocol/frame.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <algorithm>
#include <functional>

namespace r52 {

class TProgressGauge;

// Where an operation with the device stands, after each frame sent and each
// piece of a reply received.
struct TLinkProgress {
    bool toDevice = false; // a request went out; else reply bytes came in
    uint8_t frameType = 0; // of the request (a reply answers the last request)
    int frame = 0;         // frames of this operation so far, sent and received, this one included
    qint64 bytes = 0;      // bytes of this operation on the line so far, both ways
};

// Held by the owner while it creates and while it destroys the link.
QMutex& LinkLock();

// 0: not connected; 1: the serial port.
inline constexpr uint8_t TransportNone = 0;
inline constexpr uint8_t TransportSerial = 1;

// The conversation with the device. Device operations return a boolean and
// leave a message key in ErrorKey(); all of them run on the main thread.
class TDataCommunication : public QObject {
    Q_OBJECT
public:
    explicit TDataCommunication(TSerialTransport* port, QObject* parent = nullptr);

    virtual void OnReceived(const QByteArray& bytes) = 0;
    [[nodiscard]] virtual bool ReadSettings(const QByteArray& accessCode, bool keepOnly,
                                            bool restore = false) = 0;
    [[nodiscard]] virtual bool ReadDeviceStatus() = 0;
    [[nodiscard]] virtual bool ReadDeviceProfileText() = 0;
    [[nodiscard]] virtual bool SendPacket(const QByteArray& frame) = 0;
    [[nodiscard]] virtual bool StartFirmwareUpdate(const QByteArray& accessCode,
                                                   TProgressGauge* gauge) = 0;
    [[nodiscard]] virtual QByteArray BuildStatusRequest() const = 0;
    [[nodiscard]] virtual QByteArray BuildProfileTextRequest(uint16_t offset) const = 0;

    [[nodiscard]] TSerialTransport* Port() const { return port_; }
    [[nodiscard]] uint8_t TransportKind() const { return transportKind_; }
    void SetTransportKind(uint8_t kind) { transportKind_ = kind; }
    [[nodiscard]] TLinkState LinkState() const { return linkState_; }
    [[nodiscard]] const QString& ErrorKey() const { return errorKey_; }
    void SetErrorKey(const QString& key) { errorKey_ = key; }

    [[nodiscard]] bool IsConnected() const { return transportKind_ != TransportNone; }

signals:
    // Every change of LinkState(); the wait window closes on csIdle.
    void LinkStateChanged(r52::TLinkState state);

protected:
    void SetLinkState(TLinkState state);

private:
    QPointer<TSerialTransport> port_;
    uint8_t transportKind_ = TransportNone;
    TLinkState linkState_ = TLinkState::csIdle;
    QString errorKey_;
};

class TDataCommunicationT : public TDataCommunication {
    Q_OBJECT
public:
    using DataCallback = std::function<void(const TDeviceFrame&)>;

    static constexpr int DefaultResponseTimeoutMs = 15000;
    // Transfers stop here: offsets are 16-bit, and a device that never ends a
    // transfer must not keep the tool busy for ever.
    static constexpr qsizetype MaxTransferSize = 0xFFFF;

    // The link does not open the port; it only listens to what it delivers.
    TDataCommunicationT(TSerialTransport* port, DataCallback onData, QObject* parent = nullptr);

    void OnReceived(const QByteArray& bytes) override;
    [[nodiscard]] bool ReadSettings(const QByteArray& accessCode, bool keepOnly,
                                    bool restore = false) override;
    [[nodiscard]] bool ReadDeviceStatus() override;
    [[nodiscard]] bool ReadDeviceProfileText() override;
    [[nodiscard]] bool SendPacket(const QByteArray& frame) override;
    [[nodiscard]] bool StartFirmwareUpdate(const QByteArray& accessCode,
                                           TProgressGauge* gauge) override;
    [[nodiscard]] QByteArray BuildStatusRequest() const override;
    [[nodiscard]] QByteArray BuildProfileTextRequest(uint16_t offset) const override;

    [[nodiscard]] bool RestoreFactorySettings();
    [[nodiscard]] bool ReadTableBlock(const QByteArray& accessCode, uint16_t firstOffset);
    [[nodiscard]] bool WriteTableBlock(const QByteArray& accessCode, uint16_t firstOffset);

    // False (nothing sent) without a transport or when the port refuses the bytes.
    [[nodiscard]] bool Send(const QByteArray& bytes);
    // Sends `request` up to `attempts` times until LinkState() is in `accepted`.
    // A time-out closes the port and the next attempt reopens it. Ends with the
    // port closed; LinkState() tells how it ended.
    void SendAndWait(const QByteArray& request, int attempts, TStateSet accepted,
                     TLinkState waiting);
    void ErrorKeyForState(TLinkState state, TStateSet accepted);

    [[nodiscard]] const QByteArray& SettingsBuffer() const { return settingsBuffer_; }
    [[nodiscard]] const QByteArray& TextBuffer() const { return textBuffer_; }
    // An opened configuration file, or the earlier device put back, brings
    // its own profile text.
    void SetTextBuffer(const QByteArray& text) { textBuffer_ = text; }
    // The text up to its first zero byte.
    [[nodiscard]] QByteArray ProfileText() const;
    [[nodiscard]] const QByteArray& BlockBuffer() const { return blockBuffer_; }
    // The code-table window fills the block before WriteTableBlock.
    void SetBlockBuffer(const QByteArray& block) { blockBuffer_ = block; }

    // An operation is running (it waits for the device); another one is
    // refused meanwhile.
    [[nodiscard]] bool Busy() const { return busy_; }

    [[nodiscard]] int ResponseTimeoutMs() const { return responseTimeoutMs_; }
    // Below zero counts as zero: a timer refuses a negative interval, and the
    // wait would then never end.
    void SetResponseTimeoutMs(int ms) { responseTimeoutMs_ = std::max(ms, 0); }

signals:
    // A message key for the main window to show (e.g. "SettingsRestoredOk").
    void ShowMessage(const QString& key);
    // A frame went out or reply bytes came in during an operation.
    void Progress(const r52::TLinkProgress& progress);

private:
    void HandleFrame(const TDeviceFrame& frame);
    void TakeDataReply(const TDeviceFrame& frame);
    void StoreBlockData(const TDeviceFrame& frame);
    void CollectByState(const TDeviceFrame& frame);
    void AppendSettings(const TDeviceFrame& frame);
    [[nodiscard]] bool BeginAttempt(const QByteArray& request, TLinkState waiting);
    void WaitWhile(TLinkState waiting);
    void EndExchange();
    void RequestSettingsFrom(const QByteArray& accessCode, uint16_t offset, TStateSet keySet);
    void RaiseSettingsRecord();
    [[nodiscard]] bool BlockComplete() const;
    void RequestTextFrom(uint16_t offset, TStateSet keySet);
    void RequestBlockFrom(const QByteArray& accessCode, uint16_t offset, TStateSet keySet);
    [[nodiscard]] qsizetype SendBlockChunk(const QByteArray& accessCode, qsizetype offset);
    [[nodiscard]] bool BeginOperation();
    [[nodiscard]] bool FinishOperation(bool result);
    void OnPortLost();
    void CountSent(const QByteArray& bytes);
    void CountReceived(qsizetype count, bool frameStarts);

    DataCallback onData_;
    QByteArray receiveBuffer_;
    QByteArray blockBuffer_;
    QByteArray textBuffer_;
    QByteArray settingsBuffer_;
    int responseTimeoutMs_ = DefaultResponseTimeoutMs;
    bool busy_ = false;
    bool portLost_ = false;  // the port went away during this operation
    TLinkProgress progress_; // of the running operation
};

} // namespace r52
