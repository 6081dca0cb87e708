#pragma once

#include "settings/defaults_file.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace r52 {

// One item of a catalogue list: the text as written and its number.
struct TValueItem {
    QString text;
    qint64 value = 0;
    friend bool operator==(const TValueItem&, const TValueItem&) = default;
};

// A protocol the device offers: its name ("n") and number N of section "prt"N.
struct TProtocolEntry {
    QString name;
    int number = 0;
    friend bool operator==(const TProtocolEntry&, const TProtocolEntry&) = default;
};

// A security panel of the device: its "sPa" name and decimal number.
struct TPanelEntry {
    QString name;
    int number = 0;
    friend bool operator==(const TPanelEntry&, const TPanelEntry&) = default;
};

enum class TRadix { Dec, Hex, Oct };

// "dec", "hex" or "oct": the translation key of a radix.
[[nodiscard]] QString RadixWord(TRadix radix);
// 16, 8 or 10: the number base of a radix.
[[nodiscard]] constexpr int RadixBase(TRadix radix) {
    return radix == TRadix::Hex ? 16 : radix == TRadix::Oct ? 8 : 10;
}

// Section prefixes of the default-codes catalogue.
inline constexpr const char* EventCodesPrefix = "eventCodes_";
inline constexpr const char* InputsPrefix = "inputs_";

// Holder of one INI catalogue (the protocol catalogue or the default-codes
// catalogue) and the queries on it.
//
// Text rules: lines end in LF, CR LF or CR; leading and trailing blanks of a
// line are ignored; blank lines and lines starting with ";" or "#" are
// comments; "[name]" starts a section; "key=value" adds a key (blanks around
// key and value dropped); other lines and lines before the first section are
// ignored. Section and key names compare without regard to case. Sections keep
// the order of their first appearance, keys the order within their section.
// A repeated section continues the first one; of repeated keys the first wins.
//
// Numbers in values are parsed strictly (no sign unless stated, no blanks, at
// most what fits the field); a malformed number gives the key's default.
class TConfigDataModule {
public:
    // --- content ---------------------------------------------------------
    // Empties the document; model, version and code kinds stay.
    void Clear();
    // Replaces the document with the INI text (taken up to its first NUL).
    void LoadText(const QString& text);
    // The document as INI lines joined with CR LF, with a trailing CR LF.
    [[nodiscard]] QString Text() const;
    // The document becomes one section named by the model word, holding the
    // lines of `text` (up to its first NUL); the device section is chosen again.
    void ReplaceWithDeviceSection(const QString& text);
    void ReplaceWithDeviceSection(const QByteArray& latin1Text);
    // The document's lines followed by `text` (up to its first NUL). The
    // device section is not chosen again: only the three calls below the
    // loading ones (ReplaceWithDeviceSection, SetModel, SetVersion) choose it.
    void AppendText(const QString& text);
    void AppendText(const QByteArray& latin1Text);
    void SetModel(const QString& word);
    void SetVersion(const QString& word);
    // Replaces the content with the deciphered defaults file. On any error the
    // catalogue ends up empty and the error is returned (callers may ignore it).
    TDefaultsError LoadFile(const QString& fileName, const QByteArray& key = DefaultsKeyText);

    // --- state -----------------------------------------------------------
    [[nodiscard]] QString Model() const { return model_; }
    [[nodiscard]] QString Version() const { return version_; }
    [[nodiscard]] QString DeviceSection() const { return deviceSection_; }
    [[nodiscard]] bool DeviceKnown() const { return !deviceSection_.isEmpty(); }
    // Code kind and kind-3 digit count of network 1 or 2 (1 and 0 at creation).
    [[nodiscard]] int CodeKind(int network) const;
    [[nodiscard]] int Digits(int network) const;
    // Ignored for a network other than 1 or 2.
    void SetCodeKind(int network, int kind, int digits);

    // --- generic access --------------------------------------------------
    [[nodiscard]] bool HasSection(const QString& section) const;
    [[nodiscard]] bool HasKey(const QString& section, const QString& key) const;
    [[nodiscard]] QString Value(const QString& section, const QString& key,
                                const QString& fallback = {}) const;
    [[nodiscard]] QStringList SectionNames() const;
    [[nodiscard]] QStringList KeyNames(const QString& section) const;

    // --- device section (defaults when the device is unknown) ------------
    [[nodiscard]] QList<TPanelEntry> PanelList() const;       // "pnL" + "sPa"
    [[nodiscard]] QList<TProtocolEntry> ProtocolList() const; // "prt", document order
    [[nodiscard]] qint64 FrequencyLow() const;                // "rFF", -1
    [[nodiscard]] qint64 FrequencyHigh() const;               // "rFT", -1
    [[nodiscard]] int InputCount() const;                     // "inC", 0; at most 255
    [[nodiscard]] QString PanelName(int number) const;        // "sPa"

    // --- protocol sections "prt"N (defaults when the device is unknown) --
    [[nodiscard]] QString ProtocolName(int protocol) const;        // "n"
    [[nodiscard]] int ProtocolCodeKind(int protocol) const;        // "ev": 1, 2 or 3
    [[nodiscard]] int ProtocolDigits(int protocol) const;          // "3:d": d (0..12), else 0
    [[nodiscard]] TRadix ProtocolRadix(int protocol) const;        // last letter of "aIF"
    [[nodiscard]] qint64 AccountIdLow(int protocol) const;         // "aIF", 0
    [[nodiscard]] qint64 AccountIdHigh(int protocol) const;        // "aIT" in aIF's radix, 0
    [[nodiscard]] bool HexSwitchOffered(int protocol) const;       // "hd"
    [[nodiscard]] QList<TValueItem> Systems(int protocol) const;   // "sys"
    [[nodiscard]] QList<TValueItem> Subgroups(int protocol) const; // "grp"
    [[nodiscard]] QList<TValueItem> Panels(int protocol) const;    // "pnL", hexadecimal
    // "rr", "tr", "er": 1..8, none when missing or not one of those.
    [[nodiscard]] std::optional<int> EventRepetitions(int protocol) const;
    [[nodiscard]] std::optional<int> TestRepetitions(int protocol) const;
    [[nodiscard]] std::optional<int> CodeRepetitions(int protocol) const;
    // The key's text in section "prt" + protocol.
    [[nodiscard]] QString ProtocolText(int protocol, const QString& key) const;
    // A comma-separated hexadecimal list ("0x" optional); malformed items are
    // left out.
    [[nodiscard]] QList<TValueItem> ValueList(const QString& section, const QString& key) const;

    // --- default-codes catalogue (no device section involved) ------------
    // "event[" + key + "]" of section prefix + protocol name; "0" when absent.
    [[nodiscard]] QString DefaultEventCode(const QString& prefix, const QString& protocolName,
                                           const QString& key) const;
    [[nodiscard]] QString DefaultRestoreCode(const QString& prefix, const QString& protocolName,
                                             const QString& key) const;
    // Equal when both are missing, or both exist with the same number of keys
    // and every key of `b` is in `a` with the same value.
    [[nodiscard]] bool SectionsEqual(const QString& a, const QString& b) const;

private:
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> keys; // in order, first of a name only
        QHash<QString, int> index;                     // folded key -> position in keys
    };

    void Parse(const QString& text);
    Section& SectionFor(const QString& name);
    void ChooseDeviceSection();
    [[nodiscard]] const Section* Find(const QString& section) const;
    [[nodiscard]] const QString* Find(const QString& section, const QString& key) const;
    [[nodiscard]] const QString* DeviceValue(const QString& key) const;
    [[nodiscard]] const QString* ProtocolValue(int protocol, const QString& key) const;
    [[nodiscard]] std::optional<int> Repetitions(int protocol, const char* key) const;
    [[nodiscard]] qint64 AccountId(int protocol, const char* key) const;

    std::vector<Section> sections_;
    QHash<QString, int> sectionIndex_; // folded name -> position in sections_
    QString model_;
    QString version_;
    QString deviceSection_;
    int codeKind_[2] = {1, 1};
    int digits_[2] = {0, 0};
};

// Strict number readers for catalogue values: digits only (and, for the
// signed reader, one leading "-"), nothing else, at most `max`. None when the
// text is empty, malformed or too large.
[[nodiscard]] std::optional<qint64> ParseCatalogueNumber(const QString& text, int base, qint64 max);
[[nodiscard]] std::optional<qint64> ParseCatalogueSigned(const QString& text, qint64 max);

} // namespace r52
