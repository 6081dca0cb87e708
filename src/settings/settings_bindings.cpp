/*
 * Declares the binding rows of the device information record and of the settings record, and turns
 * them into data binders. Each row names a target, an offset into the record's data, a kind, and
 * the routines that show, collect and follow up the value. CreateBindings asks a caller-supplied
 * factory for each routine and creates the binders on the packet manager's handlers. CoreRoutine
 * supplies the routines that need no window (event nodes, the input table and the collect-time
 * date stamp) and returns an empty routine for the others.
 */
#include "settings/settings_bindings.h"

#include "settings/settings_image.h"

#include <QDate>

namespace r52 {

namespace {

using R = TBindRoutine;
namespace k = binding_kind;

// These name the right check boxes used in the gate column. Each one matches the target of a
// settings row (rows 7, 5 and 12), so every gated row refers to a control that the same table
// binds.
constexpr const char* Reporting = "ReportingSettingsChk";
constexpr const char* ProtocolRight = "ProtocolChk";
constexpr const char* IdentificationRight = "identificationChk";

// clang-format off
constexpr TBindingRow InfoRows[] = {
//   #  target            offset kind    show              collect      after-show
    {1, "StatusBlPanel",   1,    k::Text, R::FirstWord,     R::Standard},
    {2, "StatusVerPanel",  22,   k::Text, R::VersionWords,  R::Standard},
    {3, "StatusSNPanel",   43,   k::Int32, R::Serial,       R::Standard},
    {4, nullptr,           60,   k::Text, R::Standard,      R::Standard, R::ProfileSection},
};

// Several rows share one offset and differ only in a numeric kind; rows 3 to 10, for example, all
// sit at offset 204. Some targets appear twice: rrHintChk at rows 57 and 88 (offsets 199 and 200),
// TestReportCodeRepetitionCmb at rows 79 and 83, and TestReportCodeRepetitionCm2 at rows 81 and
// 85, so for these the later row decides. Row 34 has no target and only a collect routine, the
// date stamp. Rows 52 and 53 both bind the input table, network 1's block at 245 before network
// 2's at 320. Rows 37, 39 and 62 also fill a partner control, and rows 39 and 62 are gated by the
// reporting right.
constexpr TBindingRow SettingsRows[] = {
//   #   target                          offset kind        show               collect            after-show       gate / partner
    {1,  "UserCodeEdt",                  224, k::Text,       R::Standard,       R::Standard,       R::CodeMode},
    {2,  "AdminCodeEdt",                 218, k::Text,       R::Standard,       R::Standard,       R::CodeMode, nullptr, nullptr, true},
    {3,  "AccountIDChk",                 204, 11,            R::Standard,       R::Standard,       R::RightApplied},
    {4,  "SystemChk",                    204, 12,            R::Standard,       R::Standard,       R::RightApplied},
    {5,  "ProtocolChk",                  204, 13,            R::Standard,       R::Standard,       R::RightApplied},
    {6,  "RFChk",                        204, 14,            R::Standard,       R::Standard,       R::RightApplied},
    {7,  "ReportingSettingsChk",         204, 15,            R::Standard,       R::Standard,       R::RightApplied},
    {8,  "BothFrequenciesAllowedChk",    204, 16,            R::Standard,       R::Standard,       R::RightApplied},
    {9,  "CIDtoUNIChk",                  204, 17,            R::Standard,       R::Standard,       R::RightApplied},
    {10, "powerChk",                     204, 18,            R::Standard,       R::Standard,       R::RightApplied},
    {11, "reportRepeatsChk",             189, 11,            R::Standard,       R::Standard},
    {12, "identificationChk",            189, 12,            R::Standard,       R::Standard,       R::RightApplied},
    {13, "Format1Cmb",                   234, k::Byte,       R::ProtocolShow,   R::GatedStandard,  R::None, ProtocolRight},
    {14, "Format2Cmb",                   235, k::Byte,       R::ProtocolShow,   R::GatedStandard,  R::None, ProtocolRight},
    {15, "network1OnChk",                205, 11,            R::Standard,       R::Standard},
    {16, "network2OnChk",                205, 12,            R::Standard,       R::Standard},
    {17, "Network1AccountID1Edt",        20,  k::Int32,      R::Standard,       R::Standard},
    {18, "Network2AccountID2Edt",        24,  k::Int32,      R::Standard,       R::Standard},
    {19, "System1Cmb",                   240, k::LowNibble,  R::Standard,       R::Standard},
    {20, "Subgroup1Cmb",                 240, k::HighNibble, R::Standard,       R::Standard},
    {21, "System2Cmb",                   241, k::LowNibble,  R::Standard,       R::Standard},
    {22, "Subgroup2Cmb",                 241, k::HighNibble, R::Standard,       R::Standard},
    {23, "RFCodeF1Cmb",                  28,  k::Int32,      R::Standard,       R::Standard},
    {24, "RFCodeF2Cmb",                  32,  k::Int32,      R::Standard,       R::Standard},
    {25, "SecurityPanelCmb",             242, k::Byte,       R::Standard,       R::Standard},
    {26, "test_1",                       201, 11,            R::Node,           R::Node},
    {27, "lowBatteryCode_1",             201, 12,            R::Node,           R::Node},
    {28, "SleepModeCode_1",              201, 13,            R::Node,           R::Node},
    {29, "ParametersChangedCode_1",      201, 14,            R::Node,           R::Node},
    {30, "specialCode_1",                201, 15,            R::Node,           R::Node},
    {31, "errorCode_1",                  201, 16,            R::Node,           R::Node},
    {32, "mciErrorCode_1",               202, 16,            R::Node,           R::Node},
    {33, "centralUnitCode_1",            202, 17,            R::Node,           R::Node},
    {34, nullptr,                        507, k::DateStamp,  R::None,           R::DateStamp},
    {35, "selfAddrCmb",                  190, k::Byte,       R::Standard,       R::Standard},
    {36, "activeChk",                    506, 18,            R::MciActive,      R::MciActive},
    {37, "speedCmb",                     506, k::Byte,       R::Speed,          R::Speed,          R::None, nullptr, "activeChk"},
    {38, "DelayHEdt",                    4,   k::Int32,      R::Standard,       R::Standard},
    {39, "PeriodHEdt",                   12,  k::Int32,      R::TestPeriod,     R::TestPeriod,     R::None, Reporting, "periodMinEdt"},
    {40, "SendNoEventCh1",               201, 18,            R::Standard,       R::Standard},
    {41, "test_0_1_0",                   422, k::Byte,       R::Node,           R::Node},
    {42, "lowBatteryCode_0_1_0",         404, k::Byte,       R::Node,           R::Node},
    {43, "SleepModeCode_0_1_0",          398, k::Byte,       R::Node,           R::Node},
    {44, "lowBatteryCode_0_1_1",         410, k::Byte,       R::Node,           R::Node},
    {45, "ParametersChangedCode_0_1_0",  416, k::Byte,       R::Node,           R::Node},
    {46, "specialCode_0_1_0",            428, k::Byte,       R::Node,           R::Node},
    {47, "errorCode_0_1_0",              446, k::Byte,       R::Node,           R::Node},
    {48, "mciErrorCode_0_1_0",           434, k::Byte,       R::Node,           R::Node},
    {49, "mciErrorCode_0_1_1",           440, k::Byte,       R::Node,           R::Node},
    {50, "centralUnitCode_0_1_0",        164, k::Byte,       R::Node,           R::Node},
    {51, "centralUnitCode_0_1_1",        170, k::Byte,       R::Node,           R::Node},
    {52, InputTableTarget,               245, k::InputBlock, R::InputBlock,     R::InputBlock},
    {53, InputTableTarget,               320, k::InputBlock, R::InputBlock,     R::InputBlock},
    {54, "powerCm1",                     232, k::Byte,       R::Standard,       R::Standard},
    {55, "sendNoEventCh3",               201, 17,            R::Standard,       R::Standard},
    {56, "periodMinEd3",                 44,  k::Int32,      R::PingPeriod,     R::PingPeriod},
    {57, "rrHintChk",                    199, 18,            R::Standard,       R::Standard},
    {58, "identification1Cmb",           199, k::Byte,       R::Identification, R::Identification, R::None, IdentificationRight},
    {59, "useSecurityPanelAccChk",       205, 15,            R::Standard,       R::Standard},
    {60, "vek3rfKeyEdt",                 36,  k::Int32,      R::HexKey,         R::HexKey},
    {61, "delayHEd2",                    8,   k::Int32,      R::Standard,       R::Standard},
    {62, "periodHEd2",                   16,  k::Int32,      R::TestPeriod,     R::TestPeriod,     R::None, Reporting, "periodMinEd2"},
    {63, "SendNoEventCh2",               202, 18,            R::Standard,       R::Standard},
    {64, "test_0_2_0",                   476, k::Byte,       R::Node,           R::Node},
    {65, "lowBatteryCode_0_2_0",         458, k::Byte,       R::Node,           R::Node},
    {66, "SleepModeCode_0_2_0",          452, k::Byte,       R::Node,           R::Node},
    {67, "lowBatteryCode_0_2_1",         464, k::Byte,       R::Node,           R::Node},
    {68, "ParametersChangedCode_0_2_0",  470, k::Byte,       R::Node,           R::Node},
    {69, "specialCode_0_2_0",            482, k::Byte,       R::Node,           R::Node},
    {70, "errorCode_0_2_0",              500, k::Byte,       R::Node,           R::Node},
    {71, "mciErrorCode_0_2_0",           488, k::Byte,       R::Node,           R::Node},
    {72, "mciErrorCode_0_2_1",           494, k::Byte,       R::Node,           R::Node},
    {73, "centralUnitCode_0_2_0",        176, k::Byte,       R::Node,           R::Node},
    {74, "centralUnitCode_0_2_1",        182, k::Byte,       R::Node,           R::Node},
    {75, "powerCm2",                     233, k::Byte,       R::Standard,       R::Standard},
    {76, "useSecurityPanelAccCh2",       205, 16,            R::Standard,       R::Standard},
    {77, "vek3rfKeyEd2",                 40,  k::Int32,      R::HexKey,         R::HexKey},
    {78, "TestReportRepetitionsCmb",     238, k::HighNibble, R::Standard,       R::Standard},
    {79, "TestReportCodeRepetitionCmb",  238, k::LowNibble,  R::Standard,       R::Standard},
    {80, "TestReportRepetitionsCm2",     239, k::HighNibble, R::Standard,       R::Standard},
    {81, "TestReportCodeRepetitionCm2",  239, k::LowNibble,  R::Standard,       R::Standard},
    {82, "EventReport1RepetitionsCmb",   236, k::HighNibble, R::Standard,       R::Standard},
    {83, "TestReportCodeRepetitionCmb",  236, k::LowNibble,  R::Standard,       R::Standard},
    {84, "EventReport2RepetitionsCmb",   237, k::HighNibble, R::Standard,       R::Standard},
    {85, "TestReportCodeRepetitionCm2",  237, k::LowNibble,  R::Standard,       R::Standard},
    {86, "sendnoEventCh4",               202, 17,            R::Standard,       R::Standard},
    {87, "periodMinEd4",                 48,  k::Int32,      R::PingPeriod,     R::PingPeriod},
    {88, "rrHintChk",                    200, 18,            R::Standard,       R::Standard},
    {89, "identification2Cmb",           200, k::Byte,       R::Identification, R::Identification, R::None, IdentificationRight},
    {90, "rrTestMsgChk",                 205, 13,            R::Standard,       R::Standard},
    {91, "rrPingMsgChk",                 205, 14,            R::Standard,       R::Standard},
    {92, "repeaterIDCmb",                244, k::LowNibble,  R::Standard,       R::Standard},
    {93, "TestModeChk",                  203, k::Byte,       R::Standard,       R::Standard},
};
// clang-format on

std::vector<R52DataBinder*> CreateFor(R52DataHandler& handler, std::span<const TBindingRow> rows,
                                      const TRoutineFactory& factory) {
    // For each row the factory is called three times, once per role, and a binder is created with
    // the three routines, any of which may be empty. The pointers come back in table order.
    std::vector<R52DataBinder*> made;
    for (const TBindingRow& row : rows)
        made.push_back(
            &R52DataBinder::Create(handler, row, factory(row.show, TRoutineRole::Show, row),
                                   factory(row.collect, TRoutineRole::Collect, row),
                                   factory(row.afterShow, TRoutineRole::AfterShow, row)));
    return made;
}

} // namespace

// The span views a static table, so it stays valid for the whole program.
std::span<const TBindingRow> DeviceInfoBindingTable() {
    return InfoRows;
}

std::span<const TBindingRow> SettingsBindingTable() {
    return SettingsRows;
}

// Both handlers are dereferenced, so the manager must already hold handlers of types 1 and 4. The
// device information bindings are created first and their pointers are dropped; only the settings
// bindings are returned.
std::vector<R52DataBinder*> CreateBindings(R52PacketManager& manager,
                                           const TRoutineFactory& factory) {
    (void)CreateFor(*manager.Get(1), InfoRows, factory);
    return CreateFor(*manager.Get(4), SettingsRows, factory);
}

R52DataBinder::Routine CoreRoutine(TBindRoutine routine, TRoutineRole role,
                                   const TBindingTables& tables) {
    // The routines capture the tables' address, not a copy, so the tables must outlive every
    // routine returned here.
    const TBindingTables* t = &tables;
    const bool collect = role == TRoutineRole::Collect;
    // No core routine runs after show, whatever the routine kind.
    if (role == TRoutineRole::AfterShow)
        return {};
    switch (routine) {
    // Node and InputBlock each have both a show and a collect routine, chosen by role.
    case R::Node:
        if (collect)
            return [t](R52DataBinder& b) { CollectEventNode(*t, b); };
        return [t](R52DataBinder& b) { ShowEventNode(*t, b); };
    case R::InputBlock:
        if (collect)
            return [t](R52DataBinder& b) { CollectInputBlock(*t, b); };
        return [t](R52DataBinder& b) { ShowInputBlock(*t, b); };
    // The date stamp exists only on collect; a request for its show routine gets an empty one.
    case R::DateStamp:
        if (!collect)
            return {};
        // Copies the owner's record into a settings image, sets today's date there and writes the
        // whole record back, so only the date bytes can differ from before. SetDateStamp leaves
        // the image unchanged if the date is invalid.
        return [](R52DataBinder& b) {
            TSettingsImage image(b.Owner().Record());
            image.SetDateStamp(QDate::currentDate());
            b.Owner().Record() = image.Record();
        };
    // Every other routine, such as Standard or HexKey, gets an empty routine from here.
    default:
        return {};
    }
}

} // namespace r52
