/*
 * Builds, once, the table that maps each settings.ini section and key to its place in the settings
 * data: the general fields first, then for each network n the sections networkN and inputsN.
 * Offsets, widths and the per-network arrays come from settings_layout. The function-local static
 * in SettingsFields builds the table on its first call and returns the same vector afterwards.
 */
#include "sim_settings_layout.h"

namespace r52::sim_layout {
namespace {

using namespace settings_layout;

using K = TFieldKind;

// Keys for the network event codes, in the order their codes lie in the data.
const char* const EventNames[NetworkEventCodeCount] = {
    "sleepMode", "lowBattery", "lowBatteryRestore", "parametersChanged",
    "test",      "special",    "mciError",          "mciErrorRestore",
    "error"};

void AddGeneral(std::vector<TSettingsField>& f) {
    const QString g = QStringLiteral("general");
    f.push_back({g, "extraRights", ExtraRights, 1, K::U8, 0});
    f.push_back({g, "mciAddress", MciSelfAddress, 1, K::U8, 0});
    f.push_back({g, "eventEnables", EventEnables1, 1, K::U8, 0});
    f.push_back({g, "eventEnables2", EventEnables2, 1, K::U8, 0});
    f.push_back({g, "testMode", TestMode, 1, K::U8, 0});
    f.push_back({g, "userRights", UserRights, 1, K::U8, 0});
    f.push_back({g, "networkFlags", NetworkFlags, 1, K::U8, 0});
    f.push_back({g, "adminCode", AdminCode, AccessCodeWidth, K::Text, 0});
    f.push_back({g, "userCode", UserCode, AccessCodeWidth, K::Text, 0});
    f.push_back({g, "panelType", PanelType, 1, K::U8, 0});
    f.push_back({g, "mciRepeater", MciRepeaterId, 1, K::LowNibble, 0});
    f.push_back({g, "mciSpeed", Speed, 1, K::U8, 0});
    f.push_back({g, "date", DateStamp, 3, K::Date, 0});
}

void AddNetwork(std::vector<TSettingsField>& f, int n) {
    const QString s = QStringLiteral("network%1").arg(n);
    // Networks are numbered from 1, and the per-network offset arrays are indexed from 0.
    const std::size_t i = static_cast<std::size_t>(n - 1);
    f.push_back({s, "protocol", Protocol[i], 1, K::U8, n});
    f.push_back({s, "accountId", AccountId[i], 4, K::I32, n});
    f.push_back({s, "testDelayHours", TestDelayHours[i], 4, K::I32, n});
    f.push_back({s, "testPeriodSeconds", TestPeriodSeconds[i], 4, K::I32, n});
    f.push_back({s, "pingPeriodSeconds", PingPeriodSeconds[i], 4, K::I32, n});
    f.push_back({s, "rfFrequency", RadioFrequency[i], 4, K::I32, n});
    f.push_back({s, "vek3Key", RadioKey[i], 4, K::I32, n});
    f.push_back({s, "identification", Identification[i], 1, K::U8, n});
    f.push_back({s, "power", RadioPower[i], 1, K::U8, n});
    // One byte holds two values, one in each nibble. codeRepetitions is listed twice, once in the
    // low nibble of each of the two bytes, because the device keeps that value in both.
    f.push_back({s, "eventRepetitions", EventRepetitions[i], 1, K::HighNibble, n});
    f.push_back({s, "codeRepetitions", EventRepetitions[i], 1, K::LowNibble, n});
    f.push_back({s, "codeRepetitions", TestRepetitions[i], 1, K::LowNibble, n});
    f.push_back({s, "testRepetitions", TestRepetitions[i], 1, K::HighNibble, n});
    f.push_back({s, "system", SystemSubgroup[i], 1, K::LowNibble, n});
    f.push_back({s, "subgroup", SystemSubgroup[i], 1, K::HighNibble, n});
    f.push_back({s, "centralEvent", CentralUnitEventCode[i], EventCodeSize, K::Code, n});
    f.push_back({s, "centralRestore", CentralUnitRestoreCode[i], EventCodeSize, K::Code, n});
    // The event codes lie back to back, so event e sits e code widths after the block's start. For
    // example, lowBatteryRestore (e = 2) is at NetworkEventCodes[i] + 2 * EventCodeSize.
    for (std::size_t e = 0; e < NetworkEventCodeCount; ++e)
        f.push_back({s, EventNames[e], NetworkEventCodes[i] + e * EventCodeSize, EventCodeSize,
                     K::Code, n});
}

void AddInputs(std::vector<TSettingsField>& f, int n) {
    const QString s = QStringLiteral("inputs%1").arg(n);
    // Each input entry starts InputEntrySize bytes after the one before it, and its fields are
    // offsets within the entry. Keys read input1.event, input2.event and so on.
    const std::size_t block = InputBlock[n - 1];
    for (std::size_t k = 0; k < InputCount; ++k) {
        const std::size_t at = block + k * InputEntrySize;
        const QString p = QStringLiteral("input%1.").arg(k + 1);
        if (n == 1) { // network 2 entries carry only their codes
            f.push_back({s, p + "timeout", at + InputTimeout, 2, K::U16Div20, n});
            f.push_back({s, p + "type", at + InputType, 1, K::U8, n});
        }
        f.push_back({s, p + "event", at + InputEventCode, EventCodeSize, K::Code, n});
        f.push_back({s, p + "restore", at + InputRestoreCode, EventCodeSize, K::Code, n});
    }
}

std::vector<TSettingsField> BuildFields() {
    std::vector<TSettingsField> f;
    AddGeneral(f);
    // The sections come in the order network1, inputs1, network2, inputs2.
    for (int n = 1; n <= 2; ++n) {
        AddNetwork(f, n);
        AddInputs(f, n);
    }
    return f;
}

} // namespace

const std::vector<TSettingsField>& SettingsFields() {
    static const std::vector<TSettingsField> fields = BuildFields();
    return fields;
}

} // namespace r52::sim_layout
