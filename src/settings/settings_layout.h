#pragma once

// Every position inside the settings data (the 510 bytes after the frame
// header of the settings record) and inside the device information record,
// named once. Offsets are into the data area; add 19 for the record offset.

#include <array>
#include <cstddef>
#include <cstdint>

namespace r52 {

// The two reporting networks; most reporting fields exist once per network.
enum class ReportingNetwork : uint8_t { Net1 = 0, Net2 = 1 };

inline constexpr std::size_t NetworkIndex(ReportingNetwork n) {
    return static_cast<std::size_t>(n);
}

namespace settings_layout {

inline constexpr std::size_t DataSize = 510;
inline constexpr std::size_t RecordSize = 529;
inline constexpr uint8_t SettingsFrameType = 4;
inline constexpr uint8_t SettingsWriteFrameType = 5;

// Settings checksum: Crc16 over 2..509, stored at 0..1.
inline constexpr std::size_t Checksum = 0;
inline constexpr std::size_t ChecksumFirst = 2;
inline constexpr std::size_t ChecksumCount = 508;

// Per-network int32 fields: index 0 network 1, index 1 network 2.
using PerNetwork = std::array<std::size_t, 2>;
inline constexpr PerNetwork TestDelayHours = {4, 8};
inline constexpr PerNetwork TestPeriodSeconds = {12, 16};
inline constexpr PerNetwork AccountId = {20, 24};
inline constexpr PerNetwork RadioFrequency = {28, 32};
inline constexpr PerNetwork RadioKey = {36, 40};
inline constexpr PerNetwork PingPeriodSeconds = {44, 48};
inline constexpr std::size_t Int32Width = 4;

// Central-unit event and restore codes.
inline constexpr PerNetwork CentralUnitEventCode = {164, 176};
inline constexpr PerNetwork CentralUnitRestoreCode = {170, 182};

inline constexpr std::size_t ExtraRights = 189;
inline constexpr uint8_t ExtraRightReportRepetition = 0x01;
inline constexpr uint8_t ExtraRightIdentification = 0x02;

inline constexpr std::size_t MciSelfAddress = 190;

// Bits 0..6 identification, bit 7 the MCI hint flag (written to both bytes).
inline constexpr PerNetwork Identification = {199, 200};
inline constexpr uint8_t IdentificationMask = 0x7F;
inline constexpr uint8_t MciHintFlag = 0x80;

inline constexpr std::size_t EventEnables1 = 201;
inline constexpr uint8_t EnableTest = 0x01;
inline constexpr uint8_t EnableLowBattery = 0x02;
inline constexpr uint8_t EnableSleepMode = 0x04;
inline constexpr uint8_t EnableParametersChanged = 0x08;
inline constexpr uint8_t EnableSpecial = 0x10;
inline constexpr uint8_t EnableError = 0x20;
inline constexpr uint8_t Net1PingSendWhenNoEvent = 0x40;
inline constexpr uint8_t Net1TestSendWhenNoEvent = 0x80;

inline constexpr std::size_t EventEnables2 = 202;
inline constexpr uint8_t EnableMciError = 0x20;
// Shared: central-unit enable and network 2 ping send-when-no-event.
inline constexpr uint8_t EnableCentralUnit = 0x40;
inline constexpr uint8_t Net2PingSendWhenNoEvent = 0x40;
inline constexpr uint8_t Net2TestSendWhenNoEvent = 0x80;

inline constexpr std::size_t TestMode = 203;

inline constexpr std::size_t UserRights = 204;
inline constexpr uint8_t RightAccountId = 0x01;
inline constexpr uint8_t RightSystem = 0x02;
inline constexpr uint8_t RightProtocol = 0x04;
inline constexpr uint8_t RightRf = 0x08;
inline constexpr uint8_t RightReporting = 0x10;
inline constexpr uint8_t RightBothNetworks = 0x20;
inline constexpr uint8_t RightCidToUni = 0x40;
inline constexpr uint8_t RightPower = 0x80;

inline constexpr std::size_t NetworkFlags = 205;
inline constexpr std::array<uint8_t, 2> NetworkOn = {0x01, 0x02};
inline constexpr uint8_t MciTestMessage = 0x04;
inline constexpr uint8_t MciPingMessage = 0x08;
inline constexpr std::array<uint8_t, 2> UsesPanelAccount = {0x10, 0x20};

inline constexpr std::size_t AdminCode = 218;
inline constexpr std::size_t UserCode = 224;
inline constexpr std::size_t AccessCodeWidth = 6;
inline constexpr std::size_t AccessCodeMinLength = 4;

inline constexpr PerNetwork RadioPower = {232, 233};
inline constexpr uint8_t PowerLow = 2;  // 1.5 W
inline constexpr uint8_t PowerHigh = 3; // 5 W

inline constexpr PerNetwork Protocol = {234, 235};

// High nibble event report repetitions, low nibble code repetitions.
inline constexpr PerNetwork EventRepetitions = {236, 237};
// High nibble test report repetitions, low nibble the code repetitions again.
inline constexpr PerNetwork TestRepetitions = {238, 239};

// Low nibble system code, high nibble subgroup code.
inline constexpr PerNetwork SystemSubgroup = {240, 241};

inline constexpr std::size_t PanelType = 242;
inline constexpr std::size_t MciRepeaterId = 244; // low nibble

inline constexpr PerNetwork InputBlock = {245, 320};
inline constexpr std::size_t InputCount = 5;
inline constexpr std::size_t InputEntrySize = 15;
inline constexpr std::size_t InputBlockSize = InputCount * InputEntrySize;
inline constexpr std::size_t InputTimeout = 0; // u16, delay / 20
inline constexpr std::size_t InputType = 2;
inline constexpr std::size_t InputEventCode = 3;
inline constexpr std::size_t InputRestoreCode = 9;
inline constexpr int InputTimeoutUnit = 20;

// The nine event codes of each network, in stored order.
inline constexpr PerNetwork NetworkEventCodes = {398, 452};
inline constexpr std::size_t NetworkEventCodeCount = 9;
inline constexpr std::size_t EventCodeSize = 6;

inline constexpr std::size_t Speed = 506;
inline constexpr uint8_t SpeedCodeMask = 0x7F;
inline constexpr uint8_t MciInactive = 0x80;
inline constexpr std::array<int, 5> SpeedBaud = {1200, 2400, 4800, 9600, 19200};

// Year - 2000, month, day.
inline constexpr std::size_t DateStamp = 507;
inline constexpr int DateStampBaseYear = 2000;

// A stretch of the settings data.
struct ByteRange {
    std::size_t offset;
    std::size_t width;
};

// What a merge without full rights always keeps from the device: both access
// codes and both rights bytes.
inline constexpr std::array<ByteRange, 3> MergeAlwaysKept = {{
    {AdminCode, 2 * AccessCodeWidth},
    {UserRights, 1},
    {ExtraRights, 1},
}};

enum class RightsSource : uint8_t {
    User,  // device user rights AND incoming user rights
    Extra, // device extra rights AND incoming user rights
};

// One guarded group: when its bit is clear the device's bytes survive a merge.
struct MergeGroup {
    RightsSource source;
    uint8_t mask;
    std::array<ByteRange, 7> ranges;
    std::size_t rangeCount;
};

inline constexpr std::array<MergeGroup, 9> MergeGroups = {{
    {RightsSource::User, RightProtocol, {{{Protocol[0], 2}}}, 1},
    {RightsSource::User, RightAccountId, {{{AccountId[0], 8}}}, 1},
    {RightsSource::Extra, ExtraRightIdentification, {{{Identification[0], 2}}}, 1},
    {RightsSource::User, RightSystem, {{{SystemSubgroup[0], 2}}}, 1},
    {RightsSource::User, RightRf, {{{RadioFrequency[0], 8}}}, 1},
    {RightsSource::User, RightPower, {{{RadioPower[0], 2}}}, 1},
    {RightsSource::Extra, ExtraRightReportRepetition, {{{EventRepetitions[0], 4}}}, 1},
    {RightsSource::User,
     RightReporting,
     {{{EventEnables1, 2},
       {NetworkEventCodes[0], 2 * NetworkEventCodeCount* EventCodeSize},
       {InputBlock[0], InputBlockSize},
       {InputBlock[1], InputBlockSize},
       {TestDelayHours[0], 8},
       {TestPeriodSeconds[0], 8},
       {PingPeriodSeconds[0], 8}}},
     7},
    {RightsSource::User, RightBothNetworks, {{{NetworkFlags, 1}}}, 1},
}};

} // namespace settings_layout

// The data of the type-1 reply that describes the device.
namespace device_info_layout {
inline constexpr uint8_t InfoFrameType = 1;
inline constexpr std::size_t BootLoaderText = 1;
inline constexpr std::size_t FirmwareText = 22;
inline constexpr std::size_t VersionTextWidth = 21;
inline constexpr std::size_t Serial = 43;
inline constexpr std::size_t SerialWidth = 4;
inline constexpr std::size_t ProfileText = 60;
} // namespace device_info_layout

} // namespace r52
