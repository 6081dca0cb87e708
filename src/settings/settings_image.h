#pragma once

// The settings record: the 529-byte frame that holds a device's whole
// configuration, with typed access to every field the tool interprets. Bytes
// that no accessor names are never touched.

#include "protocol/frame.h"
#include "settings/event_code.h"
#include "settings/settings_layout.h"

#include <QByteArray>
#include <QDate>

namespace r52 {

// The nine event codes that each network stores in a row.
enum class NetworkEvent : uint8_t {
    SleepMode = 0,
    LowBattery,
    LowBatteryRestore,
    ParametersChanged,
    Test,
    Special,
    MciError,
    MciErrorRestore,
    Error,
};

// One input entry; network 2 entries carry only the two codes.
struct InputEntry {
    uint16_t timeoutStored = 0; // delay / 20
    uint8_t type = 0;           // 0 None, 1 NC, 2 NO, 3 EOL
    EventCodeBytes eventCode{};
    EventCodeBytes restoreCode{};
    friend bool operator==(const InputEntry&, const InputEntry&) = default;
};

class TSettingsImage {
public:
    // An empty settings record: a type-4 header, Length 19, zero data.
    TSettingsImage();
    explicit TSettingsImage(const TDeviceFrame& record) : record_(record) {}

    [[nodiscard]] const TDeviceFrame& Record() const { return record_; }
    [[nodiscard]] TDeviceFrame& Record() { return record_; }
    // Views into the image: never taken from a temporary, which would leave
    // them pointing at a destroyed record.
    [[nodiscard]] std::span<const uint8_t, FrameMaxDataSize> Data() const& {
        return record_.DataArea();
    }
    [[nodiscard]] std::span<uint8_t, FrameMaxDataSize> Data() & { return record_.DataArea(); }
    std::span<const uint8_t, FrameMaxDataSize> Data() const&& = delete;

    // Raw access by data offset (callers pass settings_layout names).
    [[nodiscard]] uint8_t U8(std::size_t offset) const { return Data()[offset]; }
    void SetU8(std::size_t offset, uint8_t v) { Data()[offset] = v; }
    [[nodiscard]] int32_t I32(std::size_t offset) const;
    void SetI32(std::size_t offset, int32_t v);
    [[nodiscard]] bool Bit(std::size_t offset, uint8_t mask) const { return U8(offset) & mask; }
    void SetBit(std::size_t offset, uint8_t mask, bool on);

    // Settings checksum: Crc16 over 2..509; stored high byte first at 0..1.
    [[nodiscard]] uint16_t ComputeChecksum() const;
    [[nodiscard]] uint16_t StoredChecksum() const;
    void SetChecksum();

    // int32 fields per network.
    [[nodiscard]] int32_t TestDelayHours(ReportingNetwork n) const;
    void SetTestDelayHours(ReportingNetwork n, int32_t v);
    [[nodiscard]] int32_t TestPeriodSeconds(ReportingNetwork n) const;
    void SetTestPeriodSeconds(ReportingNetwork n, int32_t v);
    [[nodiscard]] int32_t AccountId(ReportingNetwork n) const;
    void SetAccountId(ReportingNetwork n, int32_t v);
    [[nodiscard]] int32_t RadioFrequency(ReportingNetwork n) const;
    void SetRadioFrequency(ReportingNetwork n, int32_t v);
    [[nodiscard]] int32_t RadioKey(ReportingNetwork n) const;
    void SetRadioKey(ReportingNetwork n, int32_t v);
    [[nodiscard]] int32_t PingPeriodSeconds(ReportingNetwork n) const;
    void SetPingPeriodSeconds(ReportingNetwork n, int32_t v);

    // Six-byte codes.
    [[nodiscard]] EventCodeBytes Code(std::size_t offset) const;
    void SetCode(std::size_t offset, const EventCodeBytes& code);
    [[nodiscard]] static std::size_t EventCodeOffset(ReportingNetwork n, NetworkEvent e);
    [[nodiscard]] EventCodeBytes EventCode(ReportingNetwork n, NetworkEvent e) const;
    void SetEventCode(ReportingNetwork n, NetworkEvent e, const EventCodeBytes& code);
    [[nodiscard]] EventCodeBytes CentralUnitCode(ReportingNetwork n, bool restore) const;
    void SetCentralUnitCode(ReportingNetwork n, bool restore, const EventCodeBytes& code);

    // Inputs 0..4. Network 2 reads and writes only the two codes; its first
    // three bytes per entry are kept as they are. Out-of-range index: no-op.
    [[nodiscard]] InputEntry Input(ReportingNetwork n, std::size_t index) const;
    void SetInput(ReportingNetwork n, std::size_t index, const InputEntry& entry);

    // Rights bytes.
    [[nodiscard]] uint8_t UserRights() const { return U8(settings_layout::UserRights); }
    void SetUserRights(uint8_t v) { SetU8(settings_layout::UserRights, v); }
    [[nodiscard]] uint8_t ExtraRights() const { return U8(settings_layout::ExtraRights); }
    void SetExtraRights(uint8_t v) { SetU8(settings_layout::ExtraRights, v); }

    // Identification 0..2 (bits 0..6); the MCI hint flag (bit 7) is read from
    // network 1's byte and written to both.
    [[nodiscard]] uint8_t Identification(ReportingNetwork n) const;
    void SetIdentification(ReportingNetwork n, uint8_t v);
    [[nodiscard]] bool MciHint() const;
    void SetMciHint(bool on);

    [[nodiscard]] bool NetworkOn(ReportingNetwork n) const;
    void SetNetworkOn(ReportingNetwork n, bool on);
    [[nodiscard]] bool UsesPanelAccount(ReportingNetwork n) const;
    void SetUsesPanelAccount(ReportingNetwork n, bool on);
    [[nodiscard]] bool TestSendWhenNoEvent(ReportingNetwork n) const;
    void SetTestSendWhenNoEvent(ReportingNetwork n, bool on);
    // Network 2's flag shares its bit with the central-unit enable.
    [[nodiscard]] bool PingSendWhenNoEvent(ReportingNetwork n) const;
    void SetPingSendWhenNoEvent(ReportingNetwork n, bool on);

    [[nodiscard]] uint8_t RadioPower(ReportingNetwork n) const;
    void SetRadioPower(ReportingNetwork n, uint8_t v);
    [[nodiscard]] uint8_t Protocol(ReportingNetwork n) const;
    void SetProtocol(ReportingNetwork n, uint8_t v);

    // Nibbles. Code repetitions live in two bytes per network; the setter
    // writes both, the getter reads the first.
    [[nodiscard]] uint8_t EventRepetitions(ReportingNetwork n) const;
    void SetEventRepetitions(ReportingNetwork n, uint8_t v);
    [[nodiscard]] uint8_t CodeRepetitions(ReportingNetwork n) const;
    void SetCodeRepetitions(ReportingNetwork n, uint8_t v);
    [[nodiscard]] uint8_t TestRepetitions(ReportingNetwork n) const;
    void SetTestRepetitions(ReportingNetwork n, uint8_t v);
    [[nodiscard]] uint8_t SystemCode(ReportingNetwork n) const;
    void SetSystemCode(ReportingNetwork n, uint8_t v);
    [[nodiscard]] uint8_t SubgroupCode(ReportingNetwork n) const;
    void SetSubgroupCode(ReportingNetwork n, uint8_t v);
    [[nodiscard]] uint8_t MciRepeaterId() const;
    void SetMciRepeaterId(uint8_t v);

    [[nodiscard]] uint8_t MciSelfAddress() const { return U8(settings_layout::MciSelfAddress); }
    void SetMciSelfAddress(uint8_t v) { SetU8(settings_layout::MciSelfAddress, v); }
    [[nodiscard]] uint8_t TestMode() const { return U8(settings_layout::TestMode); }
    void SetTestMode(uint8_t v) { SetU8(settings_layout::TestMode, v); }
    [[nodiscard]] uint8_t PanelType() const { return U8(settings_layout::PanelType); }
    void SetPanelType(uint8_t v) { SetU8(settings_layout::PanelType, v); }

    // Speed byte: code 1..5 in bits 0..6, bit 7 set = MCI inactive.
    [[nodiscard]] uint8_t SpeedCode() const;
    void SetSpeedCode(uint8_t code);
    [[nodiscard]] bool MciActive() const;
    void SetMciActive(bool active);

    // Access codes: six bytes each, read up to the first NUL; set cuts to six
    // characters and pads with NUL. A code outside 4..6 characters is refused.
    [[nodiscard]] QByteArray AdminCode() const;
    [[nodiscard]] bool SetAdminCode(const QByteArray& code);
    [[nodiscard]] QByteArray UserCode() const;
    [[nodiscard]] bool SetUserCode(const QByteArray& code);

    // Date of the last save or write. Invalid when the bytes name no date.
    // The setter ignores an invalid date and keeps the year within 2000..2255.
    [[nodiscard]] QDate DateStamp() const;
    void SetDateStamp(const QDate& date);

    friend bool operator==(const TSettingsImage&, const TSettingsImage&) = default;

private:
    [[nodiscard]] uint8_t Nibble(std::size_t offset, bool high) const;
    void SetNibble(std::size_t offset, bool high, uint8_t v);
    [[nodiscard]] bool SetAccessCodeAt(std::size_t offset, const QByteArray& code);

    TDeviceFrame record_;
};

// Baud rate of an MCI speed code 1..5; 0 for any other code.
[[nodiscard]] int SpeedCodeBaud(uint8_t code);

// The six-byte field at `offset` of a record's data, read up to its first NUL.
[[nodiscard]] QByteArray StoredAccessCode(const TDeviceFrame& record, std::size_t offset);

// 1 when `held` equals the admin code, 0 when it equals the user code, -1
// otherwise (admin wins when both are equal). Exact, case-sensitive.
[[nodiscard]] int CheckAccessCode(const QByteArray& held, const TDeviceFrame& record);

// Merges `incoming` (a settings image from a file) into `device` (the image
// just read from the device). Unless both records have the same frame type 4
// or 5 nothing changes and false is returned. With `full` the result is the
// incoming record byte for byte; without, the device keeps its codes, rights
// bytes and every guarded group whose right is clear.
bool MergeSettings(TDeviceFrame& device, const TDeviceFrame& incoming, bool full);

} // namespace r52
