#include "link/data_communication.h"

#include "diagnostics/dev_log.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace r52 {

using enum TLinkState;

namespace {

// True when the frame being collected starts with a length field no frame
// can have: line noise rather than a reply with a wrong check value.
bool StartsAsNoise(const QByteArray& buffered, const QByteArray& incoming) {
    const QByteArray head = (buffered + incoming.left(2)).left(2);
    if (head.size() < 2)
        return false;
    const std::size_t length = static_cast<uint8_t>(head[0]) |
                               (static_cast<std::size_t>(static_cast<uint8_t>(head[1])) << 8);
    return length < FrameHeaderSize || length > FrameMaxSize;
}

} // namespace

QMutex& LinkLock() {
    static QMutex lock;
    return lock;
}

QString KeyForState(TLinkState s) {
    switch (s) {
    case csIdle:
        return QStringLiteral("Idle");
    case csDataReceived:
        return QStringLiteral("DataReceived");
    case csWaitingForReply:
    case csWaitingForStatus:
    case csWaitingForBlock:
    case csWaitingForBlockAck:
    case csWaitingForText:
    case csWaitingForSettings:
        return QStringLiteral("ErrorNoResponse");
    case csResponseOK:
        return QStringLiteral("ResponseOK");
    case csErrorUnknown:
        return QStringLiteral("ErrorUnknown");
    case csErrorAbort:
        return QStringLiteral("ErrorAbort");
    case csResponseWrongPassword:
        return QStringLiteral("ErrorWrongPassword");
    case csResponseCRCError:
    case csReceiveError: // an undecodable reply is a check-value error on our side
        return QStringLiteral("ErrorCRC");
    case csVersionOK:
        return QStringLiteral("VersionOK");
    case csNoConnection:
        return QStringLiteral("NoConnectionToObject");
    }
    return {};
}

TDataCommunication::TDataCommunication(TSerialTransport* port, QObject* parent)
    : QObject(parent), port_(port) {}

void TDataCommunication::SetLinkState(TLinkState state) {
    if (state == linkState_)
        return;
    linkState_ = state;
    emit LinkStateChanged(state);
}

TDataCommunicationT::TDataCommunicationT(TSerialTransport* port, DataCallback onData,
                                         QObject* parent)
    : TDataCommunication(port, parent), onData_(std::move(onData)) {
    if (port) {
        connect(port, &TSerialTransport::BlockReceived, this, &TDataCommunicationT::OnReceived);
        connect(port, &TSerialTransport::PortLost, this, &TDataCommunicationT::OnPortLost);
    }
}

// The wait ends at once instead of at its time-out; the key says why.
void TDataCommunicationT::OnPortLost() {
    DevLog(QStringLiteral("The serial port was lost."));
    if (!busy_)
        return;
    portLost_ = true;
    SetLinkState(csNoConnection);
}

void TDataCommunicationT::OnReceived(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        SetLinkState(csNoConnection);
        return;
    }
    const bool noise = StartsAsNoise(receiveBuffer_, bytes);
    CountReceived(bytes.size(), receiveBuffer_.isEmpty());
    TDeviceFrame frame;
    switch (DecodeFrame(bytes, receiveBuffer_, frame)) {
    case DecodeStatus::Incomplete:
        return;
    case DecodeStatus::CrcError:
        // Stray bytes on the line are not the reply: the decoder has dropped
        // them and the reply may still follow, so the wait goes on. Ending
        // here would leave that reply to be taken for the next request's.
        if (!noise)
            SetLinkState(csReceiveError);
        return;
    case DecodeStatus::Complete:
        HandleFrame(frame);
        return;
    }
}

void TDataCommunicationT::HandleFrame(const TDeviceFrame& frame) {
    switch (ClassifyReply(frame)) {
    case ReplyKind::Acknowledge:
        SetLinkState(csResponseOK);
        break;
    case ReplyKind::CrcRefused:
        SetLinkState(csResponseCRCError);
        break;
    case ReplyKind::CodeRefused:
        SetLinkState(csResponseWrongPassword);
        break;
    case ReplyKind::DataReply:
        TakeDataReply(frame);
        break;
    }
    CollectByState(frame);
}

// Data replies nobody waits for (e.g. while a block chunk is acknowledged)
// change nothing.
void TDataCommunicationT::TakeDataReply(const TDeviceFrame& frame) {
    const TLinkState state = LinkState();
    if (state == csWaitingForReply || state == csWaitingForStatus) {
        SetLinkState(csDataReceived);
        if (onData_)
            onData_(frame);
    } else if (state == csWaitingForBlock) {
        StoreBlockData(frame);
        SetLinkState(csDataReceived);
    }
}

// The buffer grows by the reply's data size, with zero bytes: a reply at
// another offset than asked leaves a gap, and stale memory must never reach
// the code table through it. The data goes to the offset the device names;
// what would reach past the grown buffer is dropped.
void TDataCommunicationT::StoreBlockData(const TDeviceFrame& frame) {
    const auto data = frame.Data();
    blockBuffer_.resize(blockBuffer_.size() + static_cast<qsizetype>(data.size()), '\0');
    const qsizetype at = frame.Value();
    if (at >= blockBuffer_.size())
        return;
    const auto n =
        std::min<qsizetype>(static_cast<qsizetype>(data.size()), blockBuffer_.size() - at);
    std::memcpy(blockBuffer_.data() + at, data.data(), static_cast<std::size_t>(n));
}

void TDataCommunicationT::CollectByState(const TDeviceFrame& frame) {
    const auto data = frame.Data();
    if (LinkState() == csWaitingForText) {
        textBuffer_.append(reinterpret_cast<const char*>(data.data()),
                           static_cast<qsizetype>(data.size()));
        SetLinkState(csDataReceived);
    } else if (LinkState() == csWaitingForSettings) {
        AppendSettings(frame);
        SetLinkState(csDataReceived);
    }
}

// The first reply is kept whole (its header becomes the record's header);
// later replies add data, never past one full record.
void TDataCommunicationT::AppendSettings(const TDeviceFrame& frame) {
    if (settingsBuffer_.isEmpty()) {
        const auto used = frame.Used();
        settingsBuffer_ = QByteArray(reinterpret_cast<const char*>(used.data()),
                                     static_cast<qsizetype>(used.size()));
        return;
    }
    const auto data = frame.Data();
    const qsizetype room = static_cast<qsizetype>(FrameMaxSize) - settingsBuffer_.size();
    const qsizetype n = std::clamp<qsizetype>(static_cast<qsizetype>(data.size()), 0, room);
    settingsBuffer_.append(reinterpret_cast<const char*>(data.data()), n);
}

bool TDataCommunicationT::Send(const QByteArray& bytes) {
    if (TransportKind() == TransportNone || !Port())
        return false;
    if (!Port()->Write(bytes))
        return false;
    CountSent(bytes);
    return true;
}

void TDataCommunicationT::CountSent(const QByteArray& bytes) {
    QByteArray scratch;
    TDeviceFrame frame;
    if (DecodeFrame(bytes, scratch, frame) == DecodeStatus::Complete)
        progress_.frameType = frame.FrameType();
    progress_.toDevice = true;
    ++progress_.frame;
    progress_.bytes += bytes.size();
    emit Progress(progress_);
}

void TDataCommunicationT::CountReceived(qsizetype count, bool frameStarts) {
    progress_.toDevice = false;
    if (frameStarts || progress_.frame == 0)
        ++progress_.frame;
    progress_.bytes += count;
    emit Progress(progress_);
}

void TDataCommunicationT::SendAndWait(const QByteArray& request, int attempts, TStateSet accepted,
                                      TLinkState waiting) {
    DevLog(QStringLiteral("Attempt count is [%1]").arg(attempts));
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        DevLog(QStringLiteral("Packet send attempt [%1]").arg(attempt));
        if (!BeginAttempt(request, waiting))
            break;
        if (!accepted.Contains(waiting))
            WaitWhile(waiting);
        const int state = StateNumber(LinkState());
        DevLog(
            QStringLiteral("While ended because communication state changed to [%1]").arg(state));
        if (accepted.Contains(LinkState())) {
            DevLog(QStringLiteral("The response is as expected [%1]").arg(state));
            break;
        }
        if (LinkState() == waiting) {
            DevLog(QStringLiteral("The operation timed out."));
            EndExchange(); // the next attempt opens the port afresh
        }
    }
    EndExchange();
}

// A port that cannot be opened or written ends the exchange as
// csNoConnection, so the operation reports "NoConnectionToObject".
bool TDataCommunicationT::BeginAttempt(const QByteArray& request, TLinkState waiting) {
    TSerialTransport* port = Port();
    if (!port || !(port->IsOpen() || port->Open())) {
        SetLinkState(csNoConnection);
        return false;
    }
    // A partial frame left by a timed-out attempt must not prefix this reply.
    receiveBuffer_.clear();
    SetLinkState(waiting);
    DevLog(QStringLiteral("Current communication state is [%1]").arg(StateNumber(waiting)));
    DevLog(QStringLiteral("And waiting for the response [%1 ms]").arg(responseTimeoutMs_));
    if (!Send(request)) {
        SetLinkState(csNoConnection);
        return false;
    }
    return true;
}

// Received blocks reach OnReceived from inside this loop.
void TDataCommunicationT::WaitWhile(TLinkState waiting) {
    if (LinkState() != waiting)
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &TDataCommunication::LinkStateChanged, &loop, [&loop, waiting](TLinkState s) {
        if (s != waiting)
            loop.quit();
    });
    timer.start(responseTimeoutMs_);
    loop.exec();
}

void TDataCommunicationT::EndExchange() {
    if (Port() && Port()->IsOpen())
        (void)Port()->Close();
}

void TDataCommunicationT::ErrorKeyForState(TLinkState state, TStateSet accepted) {
    if (accepted.Contains(state)) {
        SetErrorKey({});
        return;
    }
    const QString key =
        state == csNoConnection && portLost_ ? QStringLiteral("ErrorPortLost") : KeyForState(state);
    if (!key.isEmpty())
        SetErrorKey(key);
}

// Without a transport: false, the key unchanged. While another operation
// waits (a click that got through during an exchange): false with
// "ErrorLinkBusy", and the running one goes on undisturbed.
bool TDataCommunicationT::BeginOperation() {
    if (!IsConnected())
        return false;
    if (busy_) {
        DevLog(QStringLiteral("Refused: another operation is still running."));
        SetErrorKey(QStringLiteral("ErrorLinkBusy"));
        return false;
    }
    busy_ = true;
    portLost_ = false;
    progress_ = {};
    return true;
}

bool TDataCommunicationT::FinishOperation(bool result) {
    busy_ = false;
    SetLinkState(csIdle);
    return result;
}

} // namespace r52
