#pragma once

// One table of the named fields of a configuration: the device information,
// the profile text, the file's access code and every interpreted field of the
// settings image, with event and input codes in the text form of their
// network's protocol. Showing and comparing configurations both use it.

#include "settings/config_data_module.h"
#include "settings/config_file.h"
#include "settings/device_workflow.h"
#include "settings/settings_image.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <span>
#include <vector>

namespace r52 {

// A configuration as a file holds it, with the catalogue that explains it.
struct TConfigView {
    TDeviceFrame infoFrame;
    TDeviceInfo info;
    QByteArray profileText; // the profile-text pieces joined, as stored
    QByteArray accessCode;  // of the settings frame, up to its first NUL
    TSettingsImage settings;
    TConfigDataModule catalogue;
};

// The view of a file that passed its checks.
[[nodiscard]] TConfigView MakeConfigView(const OpenConfigResult& file);
// The view of what was read from a device (settings may still be empty).
[[nodiscard]] TConfigView MakeConfigView(const TDeviceReadout& device, const QByteArray& code);

// A rights flag as `show` names it ("rights." + name): a bit of the user-rights
// byte, or of the extra-rights byte when `extra` is set.
struct TRightFlag {
    const char* name;
    bool extra;
    uint8_t mask;
    const char* labelKey; // the key of its check box's text on the settings page
};
[[nodiscard]] std::span<const TRightFlag> RightFlagList();

// A code each network stores, by event key: `event` and `restore` are a
// NetworkEvent, CentralUnit for the central-unit codes, or (restore) NoRestore.
struct TNetworkCode {
    static constexpr int CentralUnit = -2;
    static constexpr int NoRestore = -1;
    const char* key;
    int event;
    int restore;
};
[[nodiscard]] std::span<const TNetworkCode> NetworkCodeList();
// The code `which` (an `event` or `restore` of the list) of network `n`.
[[nodiscard]] EventCodeBytes NetworkCode(const TSettingsImage& s, ReportingNetwork n, int which,
                                         bool restore);
void SetNetworkCode(TSettingsImage& s, ReportingNetwork n, int which, bool restore,
                    const EventCodeBytes& code);

enum class TFieldCompare {
    Always,   // compared by diff
    Fallback, // compared only when no other field of its record differs
    Never,    // shown, never compared (derived from other fields)
};

// A setting in the user's words: the language key of its label, worded as
// the pages word it. With a subject the key's text takes it as its "%s": an
// event key (translated too) or an input's name ("IN1", shown as it is).
// Empty for fields that are no setting the user edits.
struct TFieldLabel {
    QString key;
    QString subject;
    bool subjectIsKey = false;
    friend bool operator==(const TFieldLabel&, const TFieldLabel&) = default;
};

struct TNamedField {
    QString name;     // dotted path, e.g. "settings.network1.accountId"
    QJsonValue value; // number, text or flag
    // Codes are compared as their texts in their network's code kind: the
    // same bytes read in another protocol's kind are another code.
    TFieldCompare compare = TFieldCompare::Always;
    TFieldLabel label{};
};

// Every field, in a fixed order.
[[nodiscard]] std::vector<TNamedField> ListFields(const TConfigView& view);

// A value as text: numbers in decimal, flags "yes"/"no", text as it is.
[[nodiscard]] QString FieldText(const QJsonValue& value);

// Nested objects along the dotted names.
[[nodiscard]] QJsonObject FieldsToJson(const std::vector<TNamedField>& fields);

struct TFieldDifference {
    QString name;
    QString a;
    QString b;
    friend bool operator==(const TFieldDifference&, const TFieldDifference&) = default;
};

// The fields whose values differ, in table order. A fallback field (the raw
// bytes of a record) is named only when nothing else of its record differs,
// so bytes no field interprets are never missed.
[[nodiscard]] std::vector<TFieldDifference> DiffFields(const TConfigView& a, const TConfigView& b);
// The same for field lists already made by ListFields.
[[nodiscard]] std::vector<TFieldDifference> DiffFields(const std::vector<TNamedField>& fa,
                                                       const std::vector<TNamedField>& fb);

} // namespace r52
