#pragma once

// One table of the named fields of a configuration: the device information,
// the profile text, the file's access code and every interpreted field of the
// settings image, with event and input codes in the text form of their
// network's protocol. Showing and comparing configurations both use it.

#include "i18n/g_language.h"
#include "settings/config_data_module.h"
#include "settings/config_file.h"
#include "settings/device_workflow.h"
#include "settings/frequency_list_store.h"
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
    // The RF channels that name a frequency (the window's list; the initial
    // list unless set).
    QList<TFrequencyEntry> frequencies = InitialFrequencyList();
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
// `network` (1 or 2) puts "Network N" before it; 0 for the whole device.
struct TFieldLabel {
    QString key;
    QString subject;
    bool subjectIsKey = false;
    int network = 0;
    friend bool operator==(const TFieldLabel&, const TFieldLabel&) = default;
};

// A value as the pages show it: `text`, followed by the text of the language
// key `key` (its "%s" filled with `args`) when a key is given. So a flag is
// {"", "Yes"}, a power {"1.5 ", "watts"}, an account ID {"1A2B"}.
struct TFieldShown {
    QString text;
    QString key;
    QStringList args;
    friend bool operator==(const TFieldShown&, const TFieldShown&) = default;
};

struct TNamedField {
    QString name;     // dotted path, e.g. "settings.network1.accountId"
    QJsonValue value; // number, text or flag: the stable form for scripts
    // Codes are compared as their texts in their network's code kind: the
    // same bytes read in another protocol's kind are another code.
    // Never: derived from other fields (a name, the account ID's text, ...).
    TFieldCompare compare = TFieldCompare::Always;
    TFieldLabel label{};
    TFieldShown shown{};
    // An access code: no list shows its value unless asked for by name;
    // `shown` then says only whether one is set.
    bool secret = false;
    // False for what the user does not edit: the device's information, the
    // file's code and values derived from settings (labelled all the same).
    bool userSetting = true;
};

// --- Labels and displayed values (for every list, the report, r52cli) ----
// `lang` is the translation engine of the language wanted: the window's
// TGLanguage::Instance(), or one of a fixed language (see
// FixedLanguageChoiceStore) for r52cli --lang.

// "Network 1 Account ID", "IN3: restore code", "Date of last change";
// `withNetwork` false leaves "Network N" off (a list with its own column).
[[nodiscard]] QString LabelText(const TFieldLabel& label, TGLanguage& lang,
                                bool withNetwork = true);
// The field's label; its name when it has none.
[[nodiscard]] QString FieldLabelText(const TNamedField& field, TGLanguage& lang,
                                     bool withNetwork = true);
[[nodiscard]] QString ShownText(const TFieldShown& shown, TGLanguage& lang);
// The value as the pages show it: account ID in its radix, codes in their
// network's code kind, names instead of numbers, flags "Yes"/"No"; an access
// code only "set"/"not set".
[[nodiscard]] QString FieldDisplayText(const TNamedField& field, TGLanguage& lang);
// The field named `name`, or nullptr.
[[nodiscard]] const TNamedField* FindField(const std::vector<TNamedField>& fields,
                                           const QString& name);

// Every field, in a fixed order.
[[nodiscard]] std::vector<TNamedField> ListFields(const TConfigView& view);

// A value as text: numbers in decimal, flags "yes"/"no", text as it is.
[[nodiscard]] QString FieldText(const QJsonValue& value);

// Nested objects along the dotted names. Access codes are null unless
// `withCodes`.
[[nodiscard]] QJsonObject FieldsToJson(const std::vector<TNamedField>& fields,
                                       bool withCodes = false);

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
