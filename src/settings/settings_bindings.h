#pragma once

// The binding tables of the device information record (type 1) and of the
// settings record (type 4): every field the window shows, in the order the
// passes run. The order matters: protocols before account IDs, the network 1
// input block before network 2's, and where two bindings share a control or a
// bit the later one decides.

#include "settings/data_binding.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace r52 {

class R52PacketManager;

// What a routine of a binding does; the UI maps each to its code.
enum class TBindRoutine : uint8_t {
    None,
    Standard,       // by the target's control class and the kind
    GatedStandard,  // standard while the row's gate is open
    Node,           // named event node (core)
    InputBlock,     // input table (core)
    DateStamp,      // collect: today's date (core)
    FirstWord,      // caption := first word of the text
    VersionWords,   // version and device type panels, catalogue model and version
    Serial,         // serial number panel and the serial-changed flag
    ProfileSection, // the profile text becomes the catalogue's device section
    CodeMode,       // the edit holds the held code: the row's mode
    RightApplied,   // a right was shown: its controls follow
    ProtocolShow,   // both account ID edits := 1, then standard
    TestPeriod,     // seconds <-> hours (target) and minutes (partner), reporting gate
    PingPeriod,     // seconds <-> minutes
    MciActive,      // checked := bit 7 clear
    Speed,          // bits 0..6 speed code, bit 7 from the partner check box
    Identification, // bits 0..6 item index, bit 7 kept; collect behind the gate
    HexKey,         // int32 as hexadecimal text
};

// One binding. Offsets are into the record's data.
struct TBindingRow {
    int number;
    const char* target; // object name, node name, or null
    std::size_t offset;
    uint8_t kind;
    TBindRoutine show;
    TBindRoutine collect;
    TBindRoutine afterShow = TBindRoutine::None;
    const char* gate = nullptr;    // right check box of the gate, null: none
    const char* partner = nullptr; // a second control the routine fills
    bool adminCode = false;        // CodeMode: the administrator code edit
};

[[nodiscard]] std::span<const TBindingRow> DeviceInfoBindingTable();
[[nodiscard]] std::span<const TBindingRow> SettingsBindingTable();

// The object name of the input table target.
inline constexpr const char* InputTableTarget = "InputTable";

enum class TRoutineRole : uint8_t { Show, Collect, AfterShow };

// Gives the code of one routine of a row; an empty function means no routine.
using TRoutineFactory = std::function<R52DataBinder::Routine(
    TBindRoutine routine, TRoutineRole role, const TBindingRow& row)>;

// Creates every binding, the device information handler's first, through the
// packet manager's handlers of types 1 and 4. Returns the settings bindings.
std::vector<R52DataBinder*> CreateBindings(R52PacketManager& manager,
                                           const TRoutineFactory& factory);

// The core routines (nodes, input table, date stamp) over `tables`; empty for
// routines that need the window.
[[nodiscard]] R52DataBinder::Routine CoreRoutine(TBindRoutine routine, TRoutineRole role,
                                                 const TBindingTables& tables);

} // namespace r52
