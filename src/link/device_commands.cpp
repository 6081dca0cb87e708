// The device command set: each operation is one or more exchanges of the link.
#include "diagnostics/dev_log.h"
#include "link/data_communication.h"
#include "link/progress_gauge.h"
#include "protocol/crc16.h"

#include <algorithm>

namespace r52 {

using enum TLinkState;

namespace {

// Each WriteTable request carries at most this many bytes of the block, so a 600-byte block goes
// out as 256, 256 and 88.
inline constexpr qsizetype BlockChunkSize = 256;

// Reads the block's total length, stored low byte first in bytes 2 and 3; for example 0x58, 0x02
// gives 0x0258 = 600. The caller must make sure the block holds at least 4 bytes.
uint16_t BlockTotalLength(const QByteArray& block) {
    return static_cast<uint16_t>(static_cast<uint8_t>(block[2]) |
                                 (static_cast<uint8_t>(block[3]) << 8));
}

} // namespace

QByteArray TDataCommunicationT::BuildStatusRequest() const {
    return BuildRequest(frame_type::Status, 0, {});
}

QByteArray TDataCommunicationT::BuildProfileTextRequest(uint16_t offset) const {
    return BuildRequest(frame_type::ProfileText, offset, {});
}

// Without any zero byte, the whole buffer counts as text.
QByteArray TDataCommunicationT::ProfileText() const {
    const qsizetype end = textBuffer_.indexOf('\0');
    return end < 0 ? textBuffer_ : textBuffer_.left(end);
}

// Makes one attempt with no retry, and only a data reply counts as success.
bool TDataCommunicationT::ReadDeviceStatus() {
    if (!BeginOperation())
        return false;
    SendAndWait(BuildStatusRequest(), 1, {csDataReceived}, csWaitingForStatus);
    ErrorKeyForState(LinkState(), {csDataReceived});
    return FinishOperation(LinkState() == csDataReceived);
}

// True whenever connected; a later part that does not come ends the text
// without an error key.
bool TDataCommunicationT::ReadDeviceProfileText() {
    if (!BeginOperation())
        return false;
    // The text is gathered afresh. Each reply adds to this buffer, and the buffer's size becomes
    // the offset of the next request.
    textBuffer_.clear();
    RequestTextFrom(0, {csDataReceived});
    while (LinkState() == csDataReceived && !textBuffer_.contains('\0')) {
        // Past 0xFFFF bytes the next offset would no longer fit the 16-bit field. The loop stops
        // here with the unknown-error key instead of asking for a wrapped offset.
        if (textBuffer_.size() > MaxTransferSize) {
            ErrorKeyForState(csErrorUnknown, {});
            break;
        }
        RequestTextFrom(static_cast<uint16_t>(textBuffer_.size()),
                        {csWaitingForText, csDataReceived});
    }
    return FinishOperation(true);
}

void TDataCommunicationT::RequestTextFrom(uint16_t offset, TStateSet keySet) {
    // An acknowledgement or an unknown error also ends the wait without another try. Only a data
    // reply keeps the caller's loop going.
    SendAndWait(BuildProfileTextRequest(offset), 1, {csDataReceived, csResponseOK, csErrorUnknown},
                csWaitingForText);
    ErrorKeyForState(LinkState(), keySet);
}

// True only with a whole record: a record cut short by a missing reply is
// never passed on, and fails with "ErrorNoResponse" unless a refusal named
// the cause.
bool TDataCommunicationT::ReadSettings(const QByteArray& accessCode, bool keepOnly, bool restore) {
    // A restore runs as its own operation, so the access code and keepOnly play no part in it.
    if (restore)
        return RestoreFactorySettings();
    if (!BeginOperation())
        return false;
    settingsBuffer_.clear();
    RequestSettingsFrom(accessCode, 0, {csDataReceived});
    // This records whether the first part came. If the first part fails, its own key is already
    // set, and this flag keeps the no-response key from being added on top.
    bool arrived = false;
    while (LinkState() == csDataReceived) {
        arrived = true;
        // The `>=` test stops the loop even if a reply overshoots the record size. The `==` test
        // below then counts such a record as incomplete.
        if (settingsBuffer_.size() >= static_cast<qsizetype>(FrameMaxSize))
            break;
        // The buffer holds the frame header followed by the data, so the offset counts data bytes
        // only. With the header plus 40 data bytes, the offset is 40.
        const auto offset = static_cast<uint16_t>(settingsBuffer_.size() - FrameHeaderSize);
        RequestSettingsFrom(accessCode, offset, {csWaitingForSettings, csDataReceived});
    }
    const bool complete = settingsBuffer_.size() == static_cast<qsizetype>(FrameMaxSize);
    if (arrived && !complete && ErrorKey().isEmpty())
        SetErrorKey(KeyForState(csWaitingForSettings));
    // With keepOnly the record stays in SettingsBuffer() and is not passed to the callback.
    if (complete && !keepOnly)
        RaiseSettingsRecord();
    return FinishOperation(complete);
}

void TDataCommunicationT::RequestSettingsFrom(const QByteArray& accessCode, uint16_t offset,
                                              TStateSet keySet) {
    SendAndWait(BuildRequest(frame_type::ReadSettings, offset, accessCode), 1, {csDataReceived},
                csWaitingForSettings);
    ErrorKeyForState(LinkState(), keySet);
}

// The caller guarantees the buffer holds exactly FrameMaxSize bytes, so the copy never reads past
// its end. Without a callback nothing happens.
void TDataCommunicationT::RaiseSettingsRecord() {
    if (!onData_)
        return;
    TDeviceFrame record;
    std::copy_n(settingsBuffer_.cbegin(), FrameMaxSize, record.bytes.begin());
    onData_(record);
}

bool TDataCommunicationT::RestoreFactorySettings() {
    if (!BeginOperation())
        return false;
    // Only an acknowledgement counts; a data reply or a refusal fails the operation.
    SendAndWait(BuildRequest(frame_type::FactoryReset, 0, {}), 1, {csResponseOK},
                csWaitingForReply);
    ErrorKeyForState(LinkState(), {csResponseOK});
    const bool restored = LinkState() == csResponseOK;
    if (restored)
        emit ShowMessage(QStringLiteral("SettingsRestoredOk"));
    return FinishOperation(restored);
}

// True when the device answered with data or refused the access code; an
// acknowledgement gives false (the write workflow reads it that way).
bool TDataCommunicationT::SendPacket(const QByteArray& frame) {
    if (!BeginOperation())
        return false;
    DevLog(QStringLiteral("Sending packet."));
    DevLog(QStringLiteral("Send action is csWaitingForStatus [%1]")
               .arg(StateNumber(csWaitingForStatus)));
    DevLog(
        QStringLiteral("Waiting for result csDataReceived [%1]").arg(StateNumber(csDataReceived)));
    // Up to three attempts are made. An acknowledgement ends the retries but still returns false
    // below.
    SendAndWait(frame, 3, {csDataReceived, csResponseOK}, csWaitingForStatus);
    ErrorKeyForState(LinkState(), {csDataReceived});
    const TLinkState state = LinkState();
    if (state == csDataReceived || state == csResponseWrongPassword) {
        DevLog(QStringLiteral("Received response %1 [%2]")
                   .arg(state == csDataReceived ? QStringLiteral("csDataReceived")
                                                : QStringLiteral("csResponseWrongPassword"))
                   .arg(StateNumber(state)));
        return FinishOperation(true);
    }
    DevLog(QStringLiteral("Received response is [%1]").arg(StateNumber(state)));
    return FinishOperation(false);
}

// An acknowledgement gives false with an empty key: the device consents.
bool TDataCommunicationT::StartFirmwareUpdate(const QByteArray& accessCode, TProgressGauge* gauge) {
    if (!BeginOperation())
        return false;
    // The gauge is optional. It moves to 2 before the request and to 3 once the wait is over,
    // whatever the outcome.
    if (gauge)
        gauge->SetProgress(2);
    SendAndWait(BuildRequest(frame_type::StartFirmware, 0, accessCode), 1,
                {csResponseOK, csResponseWrongPassword, csResponseCRCError}, csWaitingForStatus);
    ErrorKeyForState(LinkState(), {csResponseOK});
    const bool result = LinkState() == csDataReceived;
    if (gauge)
        gauge->SetProgress(3);
    return FinishOperation(result);
}

// The total length sits in block bytes 2 and 3; until they arrived it is unknown.
bool TDataCommunicationT::BlockComplete() const {
    // For example, with a length of 600 in bytes 2 and 3, the block is complete once at least 600
    // bytes are held. The size test comes first, so a shorter buffer never has bytes 2 and 3 read.
    return blockBuffer_.size() >= 4 && blockBuffer_.size() >= BlockTotalLength(blockBuffer_);
}

// True whenever connected; the key tells whether the first part came.
bool TDataCommunicationT::ReadTableBlock(const QByteArray& accessCode, uint16_t firstOffset) {
    if (!BeginOperation())
        return false;
    blockBuffer_.clear();
    RequestBlockFrom(accessCode, firstOffset, {csDataReceived});
    while (LinkState() == csDataReceived && !BlockComplete()) {
        if (blockBuffer_.size() > MaxTransferSize) {
            ErrorKeyForState(csErrorUnknown, {});
            break;
        }
        // Only the first request uses firstOffset; every later part is asked for at the number of
        // bytes already held.
        RequestBlockFrom(accessCode, static_cast<uint16_t>(blockBuffer_.size()),
                         {csWaitingForBlock, csDataReceived});
    }
    return FinishOperation(true);
}

void TDataCommunicationT::RequestBlockFrom(const QByteArray& accessCode, uint16_t offset,
                                           TStateSet keySet) {
    SendAndWait(BuildRequest(frame_type::ReadTable, offset, accessCode), 1,
                {csDataReceived, csResponseOK, csErrorUnknown}, csWaitingForBlock);
    ErrorKeyForState(LinkState(), keySet);
}

// Writes the block buffer in chunks of 256 bytes. A block that cannot hold
// its own length field, or claims more bytes than it has, is refused with
// "ErrorUnknown" before anything is sent.
bool TDataCommunicationT::WriteTableBlock(const QByteArray& accessCode, uint16_t firstOffset) {
    if (!BeginOperation())
        return false;
    // The size test runs first, so BlockTotalLength never reads past a buffer shorter than 4
    // bytes. Because total ≤ size, every chunk below stays inside the buffer.
    if (blockBuffer_.size() < 4 || BlockTotalLength(blockBuffer_) > blockBuffer_.size()) {
        ErrorKeyForState(csErrorUnknown, {});
        return FinishOperation(false);
    }
    // The CRC covers everything from byte 2 to the end of the buffer, including the length field.
    // It leaves out only its own two bytes, which it then fills.
    const uint16_t crc =
        Crc16(AsBytes(blockBuffer_), 2, static_cast<std::size_t>(blockBuffer_.size()) - 2);
    blockBuffer_[0] = static_cast<char>(crc & 0xFF); // low byte first, as the code-table files
    blockBuffer_[1] = static_cast<char>(crc >> 8);
    const qsizetype total = BlockTotalLength(blockBuffer_);
    qsizetype offset = firstOffset;
    qsizetype sent = SendBlockChunk(accessCode, offset);
    // The loop goes on only while each chunk is acknowledged and data remains. With total 600 and
    // firstOffset 0, chunks go out at offsets 0, 256 and 512, and after the 88-byte chunk 512 + 88
    // = 600 ends it.
    while (LinkState() == csResponseOK && offset + sent < total) {
        offset += sent;
        sent = SendBlockChunk(accessCode, offset);
    }
    return FinishOperation(true);
}

qsizetype TDataCommunicationT::SendBlockChunk(const QByteArray& accessCode, qsizetype offset) {
    const qsizetype total = BlockTotalLength(blockBuffer_);
    // An offset at or past the total gives size 0. One empty chunk is then sent, and the caller's
    // loop stops because offset + 0 ≥ total.
    const qsizetype size = std::clamp<qsizetype>(total - offset, 0, BlockChunkSize);
    // Capping the start at total keeps the subspan inside the buffer even when the offset lies
    // beyond it.
    const auto chunk = AsBytes(blockBuffer_)
                           .subspan(static_cast<std::size_t>(std::min(offset, total)),
                                    static_cast<std::size_t>(size));
    SendAndWait(
        BuildRequest(frame_type::WriteTable, static_cast<uint16_t>(offset), accessCode, chunk), 1,
        {csResponseOK, csErrorUnknown}, csWaitingForBlockAck);
    ErrorKeyForState(LinkState(), {csResponseOK});
    // The caller adds the returned size to its offset to place the next chunk.
    return size;
}

} // namespace r52
