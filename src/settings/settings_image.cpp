/*
 * Reads and writes the fields of a device settings record by offset within its data area. Numbers
 * of several bytes are little-endian, small values sit in nibbles or single bits, and per-network
 * fields find their offset through the network's index. The checksum is a CRC16 over a fixed
 * range, stored high byte first; the setters never update it, so SetChecksum has to run after the
 * other changes. MergeSettings combines the device's record with an incoming one according to the
 * rights both of them grant.
 */
#include "settings/settings_image.h"

#include "protocol/crc16.h"

#include <algorithm>

namespace r52 {

namespace sl = settings_layout;

namespace {

// The per-network offset tables are indexed by NetworkIndex, so one accessor serves both networks.
std::size_t At(const sl::PerNetwork& offsets, ReportingNetwork n) {
    return offsets[NetworkIndex(n)];
}

// A NUL is refused because StoredAccessCode stops at the first zero byte and would cut the code
// short.
bool CodeLengthValid(const QByteArray& code) {
    const auto n = static_cast<std::size_t>(code.size());
    return n >= sl::AccessCodeMinLength && n <= sl::AccessCodeWidth && !code.contains('\0');
}

// Byte ranges are relative to the data area; frame_offset::Data shifts them to frame positions in
// both frames.
void CopyRange(TDeviceFrame& to, const TDeviceFrame& from, sl::ByteRange r) {
    const std::size_t at = frame_offset::Data + r.offset;
    std::copy_n(from.bytes.begin() + static_cast<std::ptrdiff_t>(at), r.width,
                to.bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

uint8_t DataByte(const TDeviceFrame& f, std::size_t offset) {
    return f.DataArea()[offset];
}

} // namespace

TSettingsImage::TSettingsImage() {
    InitFrame(record_, sl::SettingsFrameType, 0);
}

// The byte at offset is the lowest. For example, bytes 10 00 00 00 (hex) give 16, and FF FF FF FF
// give -1 after the cast.
int32_t TSettingsImage::I32(std::size_t offset) const {
    const auto d = Data();
    const uint32_t v = d[offset] | (uint32_t{d[offset + 1]} << 8) |
                       (uint32_t{d[offset + 2]} << 16) | (uint32_t{d[offset + 3]} << 24);
    return static_cast<int32_t>(v);
}

void TSettingsImage::SetI32(std::size_t offset, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (std::size_t i = 0; i < sl::Int32Width; ++i)
        Data()[offset + i] = static_cast<uint8_t>(u >> (8 * i));
}

void TSettingsImage::SetBit(std::size_t offset, uint8_t mask, bool on) {
    const uint8_t b = U8(offset);
    SetU8(offset, static_cast<uint8_t>(on ? (b | mask) : (b & ~mask)));
}

uint16_t TSettingsImage::ComputeChecksum() const {
    return Crc16(Data(), sl::ChecksumFirst, sl::ChecksumCount);
}

// Unlike the little-endian numbers, the checksum is stored high byte first: a CRC of 0x1234 is
// stored as 12 then 34.
uint16_t TSettingsImage::StoredChecksum() const {
    return static_cast<uint16_t>((U8(sl::Checksum) << 8) | U8(sl::Checksum + 1));
}

// Must run after every other change in the checked range, or the stored value no longer matches
// ComputeChecksum.
void TSettingsImage::SetChecksum() {
    const uint16_t c = ComputeChecksum();
    SetU8(sl::Checksum, static_cast<uint8_t>(c >> 8));
    SetU8(sl::Checksum + 1, static_cast<uint8_t>(c & 0xFF));
}

int32_t TSettingsImage::TestDelayHours(ReportingNetwork n) const {
    return I32(At(sl::TestDelayHours, n));
}
void TSettingsImage::SetTestDelayHours(ReportingNetwork n, int32_t v) {
    SetI32(At(sl::TestDelayHours, n), v);
}
int32_t TSettingsImage::TestPeriodSeconds(ReportingNetwork n) const {
    return I32(At(sl::TestPeriodSeconds, n));
}
void TSettingsImage::SetTestPeriodSeconds(ReportingNetwork n, int32_t v) {
    SetI32(At(sl::TestPeriodSeconds, n), v);
}
int32_t TSettingsImage::AccountId(ReportingNetwork n) const {
    return I32(At(sl::AccountId, n));
}
void TSettingsImage::SetAccountId(ReportingNetwork n, int32_t v) {
    SetI32(At(sl::AccountId, n), v);
}
int32_t TSettingsImage::RadioFrequency(ReportingNetwork n) const {
    return I32(At(sl::RadioFrequency, n));
}
void TSettingsImage::SetRadioFrequency(ReportingNetwork n, int32_t v) {
    SetI32(At(sl::RadioFrequency, n), v);
}
int32_t TSettingsImage::RadioKey(ReportingNetwork n) const {
    return I32(At(sl::RadioKey, n));
}
void TSettingsImage::SetRadioKey(ReportingNetwork n, int32_t v) {
    SetI32(At(sl::RadioKey, n), v);
}
int32_t TSettingsImage::PingPeriodSeconds(ReportingNetwork n) const {
    return I32(At(sl::PingPeriodSeconds, n));
}
void TSettingsImage::SetPingPeriodSeconds(ReportingNetwork n, int32_t v) {
    SetI32(At(sl::PingPeriodSeconds, n), v);
}

EventCodeBytes TSettingsImage::Code(std::size_t offset) const {
    EventCodeBytes code{};
    std::copy_n(Data().begin() + static_cast<std::ptrdiff_t>(offset), code.size(), code.begin());
    return code;
}

void TSettingsImage::SetCode(std::size_t offset, const EventCodeBytes& code) {
    std::copy(code.begin(), code.end(), Data().begin() + static_cast<std::ptrdiff_t>(offset));
}

// A network's event codes lie one after another, EventCodeSize bytes each, in NetworkEvent order.
// The offset is the network's base plus the event value times EventCodeSize.
std::size_t TSettingsImage::EventCodeOffset(ReportingNetwork n, NetworkEvent e) {
    return At(sl::NetworkEventCodes, n) + static_cast<std::size_t>(e) * sl::EventCodeSize;
}

EventCodeBytes TSettingsImage::EventCode(ReportingNetwork n, NetworkEvent e) const {
    return Code(EventCodeOffset(n, e));
}

void TSettingsImage::SetEventCode(ReportingNetwork n, NetworkEvent e, const EventCodeBytes& code) {
    SetCode(EventCodeOffset(n, e), code);
}

EventCodeBytes TSettingsImage::CentralUnitCode(ReportingNetwork n, bool restore) const {
    return Code(At(restore ? sl::CentralUnitRestoreCode : sl::CentralUnitEventCode, n));
}

void TSettingsImage::SetCentralUnitCode(ReportingNetwork n, bool restore,
                                        const EventCodeBytes& code) {
    SetCode(At(restore ? sl::CentralUnitRestoreCode : sl::CentralUnitEventCode, n), code);
}

// An index at or past InputCount yields a default entry. Only network 1's entries carry a timeout
// (16 bits, low byte first) and a type; for network 2 those stay at their defaults, and only the
// two codes are read.
InputEntry TSettingsImage::Input(ReportingNetwork n, std::size_t index) const {
    InputEntry e;
    if (index >= sl::InputCount)
        return e;
    const std::size_t at = At(sl::InputBlock, n) + index * sl::InputEntrySize;
    if (n == ReportingNetwork::Net1) {
        e.timeoutStored =
            static_cast<uint16_t>(U8(at + sl::InputTimeout) | (U8(at + sl::InputTimeout + 1) << 8));
        e.type = U8(at + sl::InputType);
    }
    e.eventCode = Code(at + sl::InputEventCode);
    e.restoreCode = Code(at + sl::InputRestoreCode);
    return e;
}

// An out-of-range index is ignored. For network 2 the entry's timeout and type are not written,
// matching what Input reads.
void TSettingsImage::SetInput(ReportingNetwork n, std::size_t index, const InputEntry& entry) {
    if (index >= sl::InputCount)
        return;
    const std::size_t at = At(sl::InputBlock, n) + index * sl::InputEntrySize;
    if (n == ReportingNetwork::Net1) {
        SetU8(at + sl::InputTimeout, static_cast<uint8_t>(entry.timeoutStored & 0xFF));
        SetU8(at + sl::InputTimeout + 1, static_cast<uint8_t>(entry.timeoutStored >> 8));
        SetU8(at + sl::InputType, entry.type);
    }
    SetCode(at + sl::InputEventCode, entry.eventCode);
    SetCode(at + sl::InputRestoreCode, entry.restoreCode);
}

uint8_t TSettingsImage::Identification(ReportingNetwork n) const {
    return U8(At(sl::Identification, n)) & sl::IdentificationMask;
}

// Only the MciHintFlag bit of the old byte is kept, alongside v's masked bits; every other bit of
// the byte is cleared.
void TSettingsImage::SetIdentification(ReportingNetwork n, uint8_t v) {
    const std::size_t at = At(sl::Identification, n);
    SetU8(at, static_cast<uint8_t>((U8(at) & sl::MciHintFlag) | (v & sl::IdentificationMask)));
}

// Read from network 1's byte only; SetMciHint keeps the flag equal in both bytes.
bool TSettingsImage::MciHint() const {
    return Bit(sl::Identification[0], sl::MciHintFlag);
}

void TSettingsImage::SetMciHint(bool on) {
    SetBit(sl::Identification[0], sl::MciHintFlag, on);
    SetBit(sl::Identification[1], sl::MciHintFlag, on);
}

bool TSettingsImage::NetworkOn(ReportingNetwork n) const {
    return Bit(sl::NetworkFlags, sl::NetworkOn[NetworkIndex(n)]);
}
void TSettingsImage::SetNetworkOn(ReportingNetwork n, bool on) {
    SetBit(sl::NetworkFlags, sl::NetworkOn[NetworkIndex(n)], on);
}
bool TSettingsImage::UsesPanelAccount(ReportingNetwork n) const {
    return Bit(sl::NetworkFlags, sl::UsesPanelAccount[NetworkIndex(n)]);
}
void TSettingsImage::SetUsesPanelAccount(ReportingNetwork n, bool on) {
    SetBit(sl::NetworkFlags, sl::UsesPanelAccount[NetworkIndex(n)], on);
}

// The two networks keep these flags in different bytes, EventEnables1 and EventEnables2, each with
// its own mask.
bool TSettingsImage::TestSendWhenNoEvent(ReportingNetwork n) const {
    return n == ReportingNetwork::Net1 ? Bit(sl::EventEnables1, sl::Net1TestSendWhenNoEvent)
                                       : Bit(sl::EventEnables2, sl::Net2TestSendWhenNoEvent);
}
void TSettingsImage::SetTestSendWhenNoEvent(ReportingNetwork n, bool on) {
    if (n == ReportingNetwork::Net1)
        SetBit(sl::EventEnables1, sl::Net1TestSendWhenNoEvent, on);
    else
        SetBit(sl::EventEnables2, sl::Net2TestSendWhenNoEvent, on);
}
bool TSettingsImage::PingSendWhenNoEvent(ReportingNetwork n) const {
    return n == ReportingNetwork::Net1 ? Bit(sl::EventEnables1, sl::Net1PingSendWhenNoEvent)
                                       : Bit(sl::EventEnables2, sl::Net2PingSendWhenNoEvent);
}
void TSettingsImage::SetPingSendWhenNoEvent(ReportingNetwork n, bool on) {
    if (n == ReportingNetwork::Net1)
        SetBit(sl::EventEnables1, sl::Net1PingSendWhenNoEvent, on);
    else
        SetBit(sl::EventEnables2, sl::Net2PingSendWhenNoEvent, on);
}

uint8_t TSettingsImage::RadioPower(ReportingNetwork n) const {
    return U8(At(sl::RadioPower, n));
}
void TSettingsImage::SetRadioPower(ReportingNetwork n, uint8_t v) {
    SetU8(At(sl::RadioPower, n), v);
}
uint8_t TSettingsImage::Protocol(ReportingNetwork n) const {
    return U8(At(sl::Protocol, n));
}
void TSettingsImage::SetProtocol(ReportingNetwork n, uint8_t v) {
    SetU8(At(sl::Protocol, n), v);
}

uint8_t TSettingsImage::Nibble(std::size_t offset, bool high) const {
    const uint8_t b = U8(offset);
    return high ? static_cast<uint8_t>(b >> 4) : static_cast<uint8_t>(b & 0x0F);
}

// v is cut to 4 bits and the other nibble is kept. For example, byte 0x3A with high true and v 5
// becomes 0x5A, and v 0x17 would store 7.
void TSettingsImage::SetNibble(std::size_t offset, bool high, uint8_t v) {
    const uint8_t b = U8(offset);
    const uint8_t n = v & 0x0F;
    SetU8(offset, high ? static_cast<uint8_t>((b & 0x0F) | (n << 4))
                       : static_cast<uint8_t>((b & 0xF0) | n));
}

uint8_t TSettingsImage::EventRepetitions(ReportingNetwork n) const {
    return Nibble(At(sl::EventRepetitions, n), true);
}
void TSettingsImage::SetEventRepetitions(ReportingNetwork n, uint8_t v) {
    SetNibble(At(sl::EventRepetitions, n), true, v);
}
uint8_t TSettingsImage::CodeRepetitions(ReportingNetwork n) const {
    return Nibble(At(sl::EventRepetitions, n), false);
}
// The code repetitions go to the low nibble of both the event and the test repetition bytes, while
// CodeRepetitions reads the event byte's.
void TSettingsImage::SetCodeRepetitions(ReportingNetwork n, uint8_t v) {
    SetNibble(At(sl::EventRepetitions, n), false, v);
    SetNibble(At(sl::TestRepetitions, n), false, v);
}
uint8_t TSettingsImage::TestRepetitions(ReportingNetwork n) const {
    return Nibble(At(sl::TestRepetitions, n), true);
}
void TSettingsImage::SetTestRepetitions(ReportingNetwork n, uint8_t v) {
    SetNibble(At(sl::TestRepetitions, n), true, v);
}
uint8_t TSettingsImage::SystemCode(ReportingNetwork n) const {
    return Nibble(At(sl::SystemSubgroup, n), false);
}
void TSettingsImage::SetSystemCode(ReportingNetwork n, uint8_t v) {
    SetNibble(At(sl::SystemSubgroup, n), false, v);
}
uint8_t TSettingsImage::SubgroupCode(ReportingNetwork n) const {
    return Nibble(At(sl::SystemSubgroup, n), true);
}
void TSettingsImage::SetSubgroupCode(ReportingNetwork n, uint8_t v) {
    SetNibble(At(sl::SystemSubgroup, n), true, v);
}
uint8_t TSettingsImage::MciRepeaterId() const {
    return Nibble(sl::MciRepeaterId, false);
}
void TSettingsImage::SetMciRepeaterId(uint8_t v) {
    SetNibble(sl::MciRepeaterId, false, v);
}

uint8_t TSettingsImage::SpeedCode() const {
    return U8(sl::Speed) & sl::SpeedCodeMask;
}
// The MciInactive bit is kept and the code is masked; any other bit of the byte is cleared.
void TSettingsImage::SetSpeedCode(uint8_t code) {
    SetU8(sl::Speed,
          static_cast<uint8_t>((U8(sl::Speed) & sl::MciInactive) | (code & sl::SpeedCodeMask)));
}
bool TSettingsImage::MciActive() const {
    return !Bit(sl::Speed, sl::MciInactive);
}
void TSettingsImage::SetMciActive(bool active) {
    SetBit(sl::Speed, sl::MciInactive, !active);
}

QByteArray TSettingsImage::AdminCode() const {
    return StoredAccessCode(record_, sl::AdminCode);
}
QByteArray TSettingsImage::UserCode() const {
    return StoredAccessCode(record_, sl::UserCode);
}

bool TSettingsImage::SetAdminCode(const QByteArray& code) {
    return SetAccessCodeAt(sl::AdminCode, code);
}

bool TSettingsImage::SetUserCode(const QByteArray& code) {
    return SetAccessCodeAt(sl::UserCode, code);
}

// An invalid code is refused before any byte is written. The code fills the field from its start
// and the rest of AccessCodeWidth is zeroed, so no byte of a longer earlier code remains.
bool TSettingsImage::SetAccessCodeAt(std::size_t offset, const QByteArray& code) {
    if (!CodeLengthValid(code))
        return false;
    const auto n = static_cast<std::size_t>(code.size());
    for (std::size_t i = 0; i < sl::AccessCodeWidth; ++i)
        SetU8(offset + i, i < n ? static_cast<uint8_t>(code[static_cast<qsizetype>(i)]) : 0);
    return true;
}

// The year is stored as an offset from DateStampBaseYear, followed by the month and the day, one
// byte each. Bytes that form no real date give an invalid QDate.
QDate TSettingsImage::DateStamp() const {
    return QDate(sl::DateStampBaseYear + U8(sl::DateStamp), U8(sl::DateStamp + 1),
                 U8(sl::DateStamp + 2));
}

void TSettingsImage::SetDateStamp(const QDate& date) {
    if (!date.isValid())
        return;
    // Years before the base store 0 and years past the base plus 255 store 255, so such dates do
    // not read back as written.
    const int year = std::clamp(date.year() - sl::DateStampBaseYear, 0, 0xFF);
    SetU8(sl::DateStamp, static_cast<uint8_t>(year));
    SetU8(sl::DateStamp + 1, static_cast<uint8_t>(date.month()));
    SetU8(sl::DateStamp + 2, static_cast<uint8_t>(date.day()));
}

// Codes start at 1: code 1 maps to the first SpeedBaud entry, and 0 or any code past the table
// gives 0.
int SpeedCodeBaud(uint8_t code) {
    if (code < 1 || code > sl::SpeedBaud.size())
        return 0;
    return sl::SpeedBaud[code - 1];
}

// Reads up to the first zero byte within AccessCodeWidth, or the whole width when there is none.
QByteArray StoredAccessCode(const TDeviceFrame& record, std::size_t offset) {
    const auto d = record.DataArea().subspan(offset, sl::AccessCodeWidth);
    const auto end = std::find(d.begin(), d.end(), uint8_t{0});
    return QByteArray(reinterpret_cast<const char*>(d.data()),
                      static_cast<qsizetype>(end - d.begin()));
}

// The administrator code is checked first, so if both stored codes are equal, a match returns 1.
int CheckAccessCode(const QByteArray& held, const TDeviceFrame& record) {
    if (held == StoredAccessCode(record, sl::AdminCode))
        return 1;
    if (held == StoredAccessCode(record, sl::UserCode))
        return 0;
    return -1;
}

// Both frames must have the same type, either settings or settings-write; otherwise the result is
// false and device is left untouched. With full set, the incoming record replaces device as it is.
bool MergeSettings(TDeviceFrame& device, const TDeviceFrame& incoming, bool full) {
    const uint8_t type = device.FrameType();
    if (type != incoming.FrameType() ||
        (type != sl::SettingsFrameType && type != sl::SettingsWriteFrameType))
        return false;
    TDeviceFrame result = incoming;
    // Starts from incoming and restores the ranges the device always keeps. Each group then keeps
    // incoming's bytes only if its mask meets the combined rights; otherwise the device's ranges
    // are restored. For example, device user rights 0101 and incoming 0011 (binary) combine to
    // 0001, so a User group with mask 0010 keeps the device's bytes.
    if (!full) {
        for (const auto& r : sl::MergeAlwaysKept)
            CopyRange(result, device, r);
        const uint8_t incomingRights = DataByte(incoming, sl::UserRights);
        const uint8_t user = DataByte(device, sl::UserRights) & incomingRights;
        // The device's extra rights meet the incoming *user* rights here.
        const uint8_t extra = DataByte(device, sl::ExtraRights) & incomingRights;
        for (const auto& g : sl::MergeGroups) {
            const uint8_t rights = g.source == sl::RightsSource::User ? user : extra;
            if ((rights & g.mask) != 0)
                continue;
            for (std::size_t i = 0; i < g.rangeCount; ++i)
                CopyRange(result, device, g.ranges[i]);
        }
    }
    // device changes only here, after all the work has been done on a copy.
    device = result;
    return true;
}

} // namespace r52
