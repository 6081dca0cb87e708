#pragma once

#include "settings/settings_layout.h"

#include <QString>
#include <cstddef>
#include <vector>

// The named settings of the simulator's settings.ini and where each goes in
// the 510-byte settings data; the offsets themselves come from the settings
// layout.
namespace r52::sim_layout {

enum class TFieldKind {
    U8,
    I32,
    U16Div20,   // stored as value / 20
    LowNibble,  // value 0..15 in bits 0..3
    HighNibble, // value 0..15 in bits 4..7
    Text,       // NUL-padded, at most the field's width
    Code,       // event code in the code kind of the network's protocol
    Date,       // YYYY-MM-DD as year - 2000, month, day
};

struct TSettingsField {
    QString section; // as in settings.ini
    QString key;
    std::size_t offset = 0;
    std::size_t width = 0;
    TFieldKind kind = TFieldKind::U8;
    int network = 0; // 1 or 2 for codes: whose protocol gives the code kind
};

// Every named field of settings.ini. A key may appear twice when the device
// keeps the same value in two places.
[[nodiscard]] const std::vector<TSettingsField>& SettingsFields();

} // namespace r52::sim_layout
