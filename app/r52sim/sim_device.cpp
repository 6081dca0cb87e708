/*
 * Answers one request frame at a time from the device data it was built with, and keeps the
 * settings image and code table as the tool writes them. Answer routes by frame type. Status,
 * profile text and factory reset need no access code; reads, writes and firmware start need the
 * stored administrator or user code; unknown types get a CRC refusal. Reads are served in pieces
 * addressed by offset. Settings writes land in the image chunk by chunk, while a table write is
 * gathered in pendingTable_ and taken over whole. writeCode_ lets a multi-chunk settings write
 * continue under the code it started with.
 */
#include "sim_device.h"

#include "sim_settings_layout.h"

#include <algorithm>

namespace r52 {
namespace {

// Information-record offsets: each text field holds 20 characters and a NUL, the serial takes four
// bytes least significant first, 13 reserved bytes follow, and the profile text starts at 60. The
// table-block limits match BuildCodeTableBlock's 0 to 300 rows.
constexpr std::size_t InfoBootLoader = 1;
constexpr std::size_t InfoFirmware = 22;
constexpr std::size_t InfoTextField = 21; // 20 characters and a NUL
constexpr std::size_t InfoSerial = 43;
constexpr std::size_t InfoReserved = 47;
constexpr std::size_t InfoProfile = 60;
constexpr std::size_t LargestTableBlock = 12 + 300 * 11;
constexpr std::size_t SmallestTableBlock = 12;

// Builds a whole reply frame: a header with type and value, the optional data, and then its CRC,
// which is set once the data is in place.
TDeviceFrame Reply(uint8_t type, uint16_t value, const QByteArray& data = {}) {
    TDeviceFrame f;
    InitFrame(f, type, value);
    SetFrameData(f, AsBytes(data));
    SetFrameCrc(f);
    return f;
}

// The part of `source` from `offset` on, at most one reply's worth. Past the
// end there is nothing left to send, which the device says with a bare
// acknowledgement (a data reply cannot be empty).
TDeviceFrame Piece(uint8_t type, uint16_t offset, const QByteArray& source) {
    // For example, a 510-byte image read at offset 256 gives 254 bytes, and at offset 512 gives
    // the bare acknowledgement.
    if (offset >= source.size())
        return Reply(type, offset);
    return Reply(type, offset,
                 source.mid(offset, static_cast<qsizetype>(R52SimDevice::ReplyPieceSize)));
}

// Codes are NUL-padded in their field, so the text ends at the first NUL, and a field that starts
// with NUL reads as empty.
QByteArray CodeText(std::span<const uint8_t> bytes) {
    QByteArray code(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
    const qsizetype nul = code.indexOf('\0');
    return nul < 0 ? code : code.left(nul);
}

// Keeps at most 20 characters, so the field's last byte stays the NUL from the zeroed record.
void PutText(QByteArray& record, std::size_t at, const QByteArray& text) {
    const QByteArray t = text.left(static_cast<qsizetype>(InfoTextField - 1));
    record.replace(static_cast<qsizetype>(at), t.size(), t);
}

} // namespace

// A catalogue that fails to parse leaves catalogue_ empty. The device still answers, but its
// information record then carries no profile section.
R52SimDevice::R52SimDevice(TSimDeviceData data) : data_(std::move(data)) {
    QString error;
    if (auto ini = TSimIni::Parse(data_.catalogue, error))
        catalogue_ = std::move(*ini);
}

TDeviceFrame R52SimDevice::CrcRefusal(uint16_t value) {
    return Reply(FrameTypeCrcRefused, value);
}

TDeviceFrame R52SimDevice::CodeRefusal(const TDeviceFrame& request) {
    return Reply(FrameTypeCodeRefused, request.Value());
}

TDeviceFrame R52SimDevice::Answer(const TDeviceFrame& request) {
    const uint8_t type = request.FrameType();
    const uint16_t value = request.Value();
    // Any other request ends a settings write under way, so the carried-over code cannot be reused
    // by a later, unrelated write.
    if (type != frame_type::WriteSettings)
        writeCode_.clear();
    switch (type) {
    case frame_type::Status:
        return Reply(type, 0, InfoRecord());
    case frame_type::ProfileText:
        return Piece(type, value, ProfileText());
    case frame_type::FactoryReset:
        return FactoryReset(request);
    case frame_type::ReadSettings:
    case frame_type::WriteSettings:
    case frame_type::ReadTable:
    case frame_type::WriteTable:
    case frame_type::StartFirmware:
        break;
    default:
        // Unknown requests get an answer rather than silence, so the tool
        // does not sit out its whole time-out.
        return CrcRefusal(value);
    }
    if (!CodeAccepted(request))
        return CodeRefusal(request);
    switch (type) {
    case frame_type::ReadSettings:
        return Piece(type, value, data_.settings);
    case frame_type::WriteSettings:
        return WriteSettings(request);
    case frame_type::ReadTable:
        return Piece(type, value, data_.codeTable);
    case frame_type::WriteTable:
        return WriteTable(request);
    default:
        // Starting the firmware only sets the flag; the stored data stays as it is.
        firmwareStarted_ = true;
        return Reply(type, value);
    }
}

// The second window of a settings write is also taken with the code that
// opened the write: the first window may just have changed the codes, and
// refusing the rest would leave half a new image in the device.
bool R52SimDevice::CodeAccepted(const TDeviceFrame& request) const {
    // An empty code is refused, so a device whose stored codes are blank admits no coded request.
    const QByteArray code = CodeText(request.AccessCode());
    if (code.isEmpty())
        return false;
    // A chunk at offset 0 is never admitted through writeCode_; it must carry a stored code, and
    // that chunk is what opens the write.
    if (request.FrameType() == frame_type::WriteSettings && request.Value() != 0 &&
        code == writeCode_)
        return true;
    return code == AdminCode() || code == UserCode();
}

QByteArray R52SimDevice::StoredCode(std::size_t at) const {
    const auto* image = reinterpret_cast<const uint8_t*>(data_.settings.constData());
    return CodeText(std::span<const uint8_t>(image + at, settings_layout::AccessCodeWidth));
}

QByteArray R52SimDevice::AdminCode() const {
    return StoredCode(settings_layout::AdminCode);
}

QByteArray R52SimDevice::UserCode() const {
    return StoredCode(settings_layout::UserCode);
}

// Copies the chunk at its offset without recomputing the checksum, so the image holds exactly what
// the tool sent. For example, 510 bytes sent as chunks at 0 (256 bytes) and at 256 (254 bytes):
// the first remembers its code, and the second ends at 510 and clears it.
TDeviceFrame R52SimDevice::WriteSettings(const TDeviceFrame& request) {
    const std::span<const uint8_t> data = request.Data();
    const std::size_t at = request.Value();
    if (data.empty() || at + data.size() > settings_layout::DataSize)
        return CrcRefusal(request.Value());
    std::copy(data.begin(), data.end(), reinterpret_cast<uint8_t*>(data_.settings.data()) + at);
    ++changes_;
    const bool last = at + data.size() == settings_layout::DataSize;
    writeCode_ = last ? QByteArray() : CodeText(request.AccessCode());
    return Reply(request.FrameType(), request.Value());
}

// A block is taken over only when its last chunk has arrived, so a write cut
// short leaves the old table in place.
TDeviceFrame R52SimDevice::WriteTable(const TDeviceFrame& request) {
    const std::span<const uint8_t> data = request.Data();
    const std::size_t at = request.Value();
    // A chunk at offset 0 with at least the length bytes starts a new block. The total is read low
    // byte first from bytes 2..3, and a total outside 12..3312 leaves no pending block, so this
    // chunk and later ones are refused.
    if (at == 0 && data.size() >= 4) {
        const std::size_t total = data[2] | (data[3] << 8);
        pendingTable_.clear();
        if (total >= SmallestTableBlock && total <= LargestTableBlock)
            pendingTable_ = QByteArray(static_cast<qsizetype>(total), '\0');
    }
    const auto size = static_cast<std::size_t>(pendingTable_.size());
    if (data.empty() || size == 0 || at + data.size() > size)
        return CrcRefusal(request.Value());
    std::copy(data.begin(), data.end(), reinterpret_cast<uint8_t*>(pendingTable_.data()) + at);
    // Only a chunk ending exactly at the total completes the block.
    if (at + data.size() == size) {
        data_.codeTable = pendingTable_;
        pendingTable_.clear();
        ++changes_;
    }
    return Reply(request.FrameType(), request.Value());
}

// Restores the factory settings image. The code table stays as it is, a half-written table is
// dropped, and the firmware flag is cleared.
TDeviceFrame R52SimDevice::FactoryReset(const TDeviceFrame& request) {
    data_.settings = data_.factory;
    pendingTable_.clear();
    firmwareStarted_ = false;
    ++changes_;
    return Reply(request.FrameType(), request.Value());
}

// When both codes are empty it returns early, so the checksum is not rewritten either.
void R52SimDevice::OverrideCodes(const QByteArray& adminCode, const QByteArray& userCode) {
    if (adminCode.isEmpty() && userCode.isEmpty())
        return;
    if (!adminCode.isEmpty())
        SetAccessCode(data_.settings, settings_layout::AdminCode, adminCode);
    if (!userCode.isEmpty())
        SetAccessCode(data_.settings, settings_layout::UserCode, userCode);
    SetSettingsChecksum(data_.settings);
}

// The table's length field at bytes 2..3 must equal its size. Neither check value is verified, and
// changes_ is not advanced.
bool R52SimDevice::RestoreState(const QByteArray& settings, const QByteArray& codeTable) {
    const auto tableSize = static_cast<std::size_t>(codeTable.size());
    if (settings.size() != static_cast<qsizetype>(settings_layout::DataSize) ||
        tableSize < SmallestTableBlock || tableSize > LargestTableBlock ||
        (static_cast<uint8_t>(codeTable[2]) | (static_cast<uint8_t>(codeTable[3]) << 8)) !=
            codeTable.size())
        return false;
    data_.settings = settings;
    data_.codeTable = codeTable;
    return true;
}

// XOR with 0x01 flips only bit 0: 0x30 becomes 0x31, and a second call turns it back.
void R52SimDevice::AlterSettingsByte(std::size_t offset) {
    if (offset >= static_cast<std::size_t>(data_.settings.size()))
        return;
    const auto at = static_cast<qsizetype>(offset);
    data_.settings[at] = static_cast<char>(data_.settings[at] ^ 0x01);
    ++changes_;
}

// Prefers a section named model_firmware, such as R52C_V150512, and falls back to the model alone;
// when neither exists the text is empty.
QByteArray R52SimDevice::DeviceSectionText() const {
    const TSimIdentity& id = data_.identity;
    const TSimIniSection* s =
        catalogue_.Section(QString::fromLatin1(id.model + '_' + id.firmwareVersion));
    if (s == nullptr)
        s = catalogue_.Section(QString::fromLatin1(id.model));
    return s == nullptr ? QByteArray() : SectionText(*s);
}

// Layout: byte 0, the boot loader at 1, "firmware model" at 22, the serial at 43..46, reserved
// bytes at 47..59, then the profile text and its NUL.
QByteArray R52SimDevice::InfoRecord() const {
    const TSimIdentity& id = data_.identity;
    QByteArray record(static_cast<qsizetype>(InfoProfile), '\0');
    record[0] = static_cast<char>(id.infoByte0);
    PutText(record, InfoBootLoader, id.bootLoader);
    PutText(record, InfoFirmware, id.firmwareVersion + ' ' + id.model);
    for (std::size_t i = 0; i < 4; ++i)
        record[static_cast<qsizetype>(InfoSerial + i)] =
            static_cast<char>((id.serial >> (8 * i)) & 0xFF);
    record.replace(static_cast<qsizetype>(InfoReserved), 13,
                   id.infoReserved.left(13).leftJustified(13, '\0'));
    // The profile text is cut, if need be, so that its NUL still fits.
    const auto room = static_cast<qsizetype>(FrameMaxDataSize - InfoProfile - 1);
    // 60 record bytes plus room plus the NUL add up to FrameMaxDataSize, so the record fits in one
    // frame's data.
    record.append(DeviceSectionText().left(room));
    record.append('\0');
    return record;
}

// Served in pieces by offset through Piece.
QByteArray R52SimDevice::ProfileText() const {
    return data_.catalogue + '\0';
}

} // namespace r52
