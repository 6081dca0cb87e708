#pragma once

// Changes fields of a configuration by the names `r52cli show` gives them,
// each value checked against the configuration's own catalogue (protocol
// offered, account ID in the protocol's radix and range, frequency in the
// device's range, codes in their network's code kind) and the fixed ranges
// of the settings image.

#include "settings/field_table.h"

#include <QString>
#include <optional>
#include <vector>

namespace r52 {

struct TFieldAssignment {
    QString name; // as `show` names it; "settings." may be left out
    QString value;
};

struct TFieldRefusal {
    QString name;   // the full field name
    QString value;  // as given (or, for a field a change made invalid, as it stands)
    QString reason; // what is allowed
};

// "NAME=VALUE" (the value may be empty or hold "="); none without a name.
[[nodiscard]] std::optional<TFieldAssignment> ParseAssignment(const QString& text);

// Applies every assignment to `view.settings`, then checks each against the
// result (so a protocol and an account ID of its range can be set together).
// A protocol change also re-checks its network's account ID, system and
// subgroup, and, as the window does, gives the network the new protocol's
// default codes from `defaults` (the default-codes catalogue) before the
// codes the run sets itself; without a catalogue (null) it is refused unless
// the run sets every code of that network. Returns the refusals; when there is
// any, `view` is unchanged.
[[nodiscard]] std::vector<TFieldRefusal> SetFields(TConfigView& view,
                                                   const std::vector<TFieldAssignment>& changes,
                                                   const TConfigDataModule* defaults = nullptr);

// The full name SetFields gives `name` ("settings." added where it was left
// out), and empty when `view` has such a field that SetFields may set; else
// why not ("no such field ...", "cannot be set: ..."). A sheet's columns are
// checked with it before any of its cells.
[[nodiscard]] QString FullFieldName(const QString& name);
[[nodiscard]] QString WhyNotSettableField(const TConfigView& view, const QString& name);

// "settings.network1.power=4 refused; allowed: 2 (1.5 W) or 3 (5 W)".
[[nodiscard]] QString RefusalLine(const TFieldRefusal& refusal);

} // namespace r52
