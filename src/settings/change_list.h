#pragma once

// What a write changes in a device, in the names `r52cli show` uses: the
// settings fields whose value differs between the device's image and the
// image that will be sent (after the merge of the code's rights).

#include "settings/field_table.h"

#include <QString>
#include <vector>

namespace r52 {

struct TSettingChange {
    QString name;   // e.g. "settings.network1.accountId"
    int network;    // 1 or 2; 0 for fields of the whole device
    QString field;  // the name inside its network (or after "settings.")
    QString before; // the device's value
    QString after;  // the value written
    // An access code: named as changed, its values empty (never shown).
    bool secret = false;
    // The setting in the user's words (the field table's label) and both
    // values as the pages show them; r52cli --names prints name and values.
    TFieldLabel label{};
    TFieldShown shownBefore{};
    TFieldShown shownAfter{};
    friend bool operator==(const TSettingChange&, const TSettingChange&) = default;
};

// The changed settings fields, in table order. Both images are read with the
// catalogue of `device`, the device the image is meant for. Values name what
// the user knows beside the number (account ID in its radix, protocol and
// panel names). Uninterpreted bytes that differ are named by offset when no
// field explains the difference.
[[nodiscard]] std::vector<TSettingChange> ListSettingChanges(const TConfigView& device,
                                                             const TDeviceFrame& written);

// "settings.network1.accountId: 6699 (1A2B) -> 6700 (1A2C)"; an access code
// "settings.adminCode: changed (codes are not shown)".
[[nodiscard]] QString ChangeLine(const TSettingChange& change);
// The same in the user's words: "Network 1 Account ID: 1A2B -> 1A2C",
// "Administrator code: changed (codes are not shown)".
[[nodiscard]] QString ChangeLine(const TSettingChange& change, TGLanguage& lang);
// A value as shown: its shown form, or the plain text when it has none (a
// change made by hand).
[[nodiscard]] QString ShownBefore(const TSettingChange& change, TGLanguage& lang);
[[nodiscard]] QString ShownAfter(const TSettingChange& change, TGLanguage& lang);

// The setting in the user's words and language, as the pages name it ("Date
// of last change"; with `withNetwork` "Network 1 Account ID"). A field
// without a label, or whose text the language file lacks, keeps its name.
// Any thread.
[[nodiscard]] QString ChangeWords(const TSettingChange& change, bool withNetwork);

} // namespace r52
