/*
 * Holds an INI-style catalogue as ordered sections of ordered key/value pairs, with case-folded
 * hash indexes for look-ups; names keep their own spelling for Text. Parsing reads line by line:
 * the first of repeated keys wins, and a repeated section header adds its keys to the first
 * section of that name. The model and version words choose the device section ("model_version",
 * else "model"), and loading, replacing, SetModel and SetVersion choose it again. Device and
 * protocol queries check DeviceKnown first. Catalogue numbers pass through ParseCatalogueNumber,
 * which rejects anything above the caller's maximum.
 */
#include "settings/config_data_module.h"

#include <QSet>
#include <QStringView>
#include <limits>

namespace r52 {
namespace {

// Account IDs, list values and frequencies fit 32 bits unsigned.
constexpr qint64 Max32 = 0xFFFFFFFFLL;
constexpr qint64 MaxInputCount = 255;
constexpr int MaxCodeDigits = 12; // six bytes of nibbles
constexpr int MaxProtocolNumber = 0xFFFF;

// Every section and key look-up goes through case folding, so "[PRT5]" and "[prt5]" are the same
// section.
QString Folded(QStringView s) {
    return s.toString().toCaseFolded();
}

// Everything after the first NUL is dropped, so zero padding after the text is never parsed.
QString CutAtNul(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

QString CutAtNul(const QByteArray& latin1) {
    const qsizetype nul = latin1.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? latin1 : latin1.left(nul));
}

// Letters of either case count 10..35. Any other character gives 99, which is above every allowed
// base, so the digit check rejects it.
int DigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'Z')
        return u - u'A' + 10;
    return 99;
}

// Items of a comma-separated list, blanks around each item dropped.
QStringList ListItems(const QString& value) {
    QStringList items = value.split(u',');
    for (QString& item : items)
        item = item.trimmed();
    return items;
}

} // namespace

QString RadixWord(TRadix radix) {
    switch (radix) {
    case TRadix::Hex:
        return QStringLiteral("hex");
    case TRadix::Oct:
        return QStringLiteral("oct");
    case TRadix::Dec:
        break;
    }
    return QStringLiteral("dec");
}

// No sign, blanks or prefix are accepted. Before each step the value must not exceed (max - digit)
// / base: with base 10 and max 255, "255" passes (25 <= 25) but "256" fails (25 > 24). The digit >
// max test is needed because with max 8, (8 - 9) / 10 is 0, which would let "9" through.
std::optional<qint64> ParseCatalogueNumber(const QString& text, int base, qint64 max) {
    if (text.isEmpty() || base < 2 || base > 36 || max < 0)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        const int digit = DigitValue(c);
        if (digit >= base || digit > max)
            return std::nullopt;
        if (value > (max - digit) / base)
            return std::nullopt; // overlong: would pass max
        value = value * base + digit;
    }
    return value;
}

// Only a leading "-" is accepted ("+" fails), and the magnitude has the same bound, so "-" alone
// gives nullopt.
std::optional<qint64> ParseCatalogueSigned(const QString& text, qint64 max) {
    if (text.startsWith(u'-')) {
        const auto magnitude = ParseCatalogueNumber(text.mid(1), 10, max);
        return magnitude ? std::optional<qint64>(-*magnitude) : std::nullopt;
    }
    return ParseCatalogueNumber(text, 10, max);
}

// --- content -------------------------------------------------------------

void TConfigDataModule::Clear() {
    sections_.clear();
    sectionIndex_.clear();
    ChooseDeviceSection();
}

void TConfigDataModule::LoadText(const QString& text) {
    Clear();
    Parse(CutAtNul(text));
    ChooseDeviceSection();
}

// A repeated name returns the existing section, which keeps its first spelling. The returned
// reference is valid only until another new section is added; Parse drops it by asking again at
// each header.
TConfigDataModule::Section& TConfigDataModule::SectionFor(const QString& name) {
    const QString folded = Folded(name);
    const auto it = sectionIndex_.constFind(folded);
    if (it != sectionIndex_.constEnd())
        return sections_[static_cast<std::size_t>(*it)];
    sectionIndex_.insert(folded, static_cast<int>(sections_.size()));
    sections_.push_back(Section{name, {}, {}});
    return sections_.back();
}

void TConfigDataModule::Parse(const QString& text) {
    // Key lines before any header join the last existing section, and are dropped when there is
    // none.
    Section* current = sections_.empty() ? nullptr : &sections_.back();
    const QStringView all(text);
    qsizetype pos = 0;
    // CR, LF and CRLF each end a line. The loop runs until pos passes the size, so a last line
    // without a break is still read.
    while (pos <= all.size()) {
        qsizetype end = pos;
        while (end < all.size() && all[end] != u'\r' && all[end] != u'\n')
            ++end;
        const QStringView line = all.sliced(pos, end - pos).trimmed();
        pos = end + ((end + 1 < all.size() && all[end] == u'\r' && all[end + 1] == u'\n') ? 2 : 1);
        if (line.isEmpty() || line[0] == u';' || line[0] == u'#')
            continue;
        if (line[0] == u'[') {
            // The last "]" ends the name, so "[a]b]" names "a]b". Without one the rest of the line
            // is the name, and "[]" gives an empty name.
            const qsizetype close = line.lastIndexOf(u']');
            const QStringView name = close > 0 ? line.sliced(1, close - 1) : line.sliced(1);
            current = &SectionFor(name.trimmed().toString());
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // This test also drops lines that start with "=", which have an empty key.
        if (current == nullptr || eq <= 0)
            continue; // outside any section, or not key=value
        const QString key = line.first(eq).trimmed().toString();
        const QString folded = Folded(key);
        if (key.isEmpty() || current->index.contains(folded))
            continue; // the first of repeated keys wins
        current->index.insert(folded, static_cast<int>(current->keys.size()));
        // The value is everything after the first "=", trimmed, so it may itself contain "=".
        current->keys.emplace_back(key, line.sliced(eq + 1).trimmed().toString());
    }
}

// Writes CRLF lines with no spaces around "=". Comments and blank lines are not kept, and sections
// without keys are still written.
QString TConfigDataModule::Text() const {
    QString out;
    for (const Section& section : sections_) {
        out += u'[' + section.name + QStringLiteral("]\r\n");
        for (const auto& [key, value] : section.keys)
            out += key + u'=' + value + QStringLiteral("\r\n");
    }
    return out;
}

void TConfigDataModule::ReplaceWithDeviceSection(const QString& text) {
    Clear();
    // Built directly rather than as "[model]" text, so an odd model word
    // (brackets, line breaks) cannot bend the document's structure.
    SectionFor(model_);
    Parse(CutAtNul(text));
    ChooseDeviceSection();
}

void TConfigDataModule::ReplaceWithDeviceSection(const QByteArray& latin1Text) {
    ReplaceWithDeviceSection(CutAtNul(latin1Text));
}

// Parsed onto the document rather than onto its text form: the same result
// (leading key lines join the last section), without letting an odd section
// name re-read from that text split into other sections. The device section
// stays the one the information record chose, even when the text brings a
// section that the choice would prefer.
void TConfigDataModule::AppendText(const QString& text) {
    // The device section is not chosen again, so it stays as it was before the append.
    Parse(CutAtNul(text));
}

void TConfigDataModule::AppendText(const QByteArray& latin1Text) {
    AppendText(CutAtNul(latin1Text));
}

void TConfigDataModule::SetModel(const QString& word) {
    model_ = word;
    ChooseDeviceSection();
}

void TConfigDataModule::SetVersion(const QString& word) {
    version_ = word;
    ChooseDeviceSection();
}

TDefaultsError TConfigDataModule::LoadFile(const QString& fileName, const QByteArray& key) {
    // Clearing first means a failed read leaves an empty document and returns the error. On
    // success the bytes are read as Latin-1 through LoadText.
    Clear();
    const TDefaultsResult text = ReadDefaultsFile(fileName, key);
    if (text.ok())
        LoadText(QString::fromLatin1(text.bytes));
    return text.error;
}

// An empty model word names no device: nothing has identified one yet.
void TConfigDataModule::ChooseDeviceSection() {
    deviceSection_.clear();
    if (model_.isEmpty())
        return;
    const Section* chosen = nullptr;
    // With model "R52" and version "2", "R52_2" is tried before "R52". Both look-ups ignore case,
    // and the stored name is the section's own spelling.
    if (!version_.isEmpty())
        chosen = Find(model_ + u'_' + version_);
    if (chosen == nullptr)
        chosen = Find(model_);
    if (chosen != nullptr)
        deviceSection_ = chosen->name;
}

// --- state ---------------------------------------------------------------

int TConfigDataModule::CodeKind(int network) const {
    // Networks other than 1 or 2 report kind 1 and 0 digits, and SetCodeKind ignores them.
    return network == 1 || network == 2 ? codeKind_[network - 1] : 1;
}

int TConfigDataModule::Digits(int network) const {
    return network == 1 || network == 2 ? digits_[network - 1] : 0;
}

void TConfigDataModule::SetCodeKind(int network, int kind, int digits) {
    if (network != 1 && network != 2)
        return;
    codeKind_[network - 1] = kind;
    digits_[network - 1] = digits;
}

// --- generic access ------------------------------------------------------

const TConfigDataModule::Section* TConfigDataModule::Find(const QString& section) const {
    const auto it = sectionIndex_.constFind(Folded(section));
    // The pointer points into sections_ and is valid only until a new section is added.
    return it == sectionIndex_.constEnd() ? nullptr : &sections_[static_cast<std::size_t>(*it)];
}

const QString* TConfigDataModule::Find(const QString& section, const QString& key) const {
    const Section* s = Find(section);
    if (s == nullptr)
        return nullptr;
    const auto it = s->index.constFind(Folded(key));
    return it == s->index.constEnd() ? nullptr : &s->keys[static_cast<std::size_t>(*it)].second;
}

bool TConfigDataModule::HasSection(const QString& section) const {
    return Find(section) != nullptr;
}

bool TConfigDataModule::HasKey(const QString& section, const QString& key) const {
    return Find(section, key) != nullptr;
}

QString TConfigDataModule::Value(const QString& section, const QString& key,
                                 const QString& fallback) const {
    const QString* v = Find(section, key);
    // A key that is present but empty returns its empty value; the fallback is used only when the
    // key is missing.
    return v ? *v : fallback;
}

QStringList TConfigDataModule::SectionNames() const {
    QStringList names;
    for (const Section& s : sections_)
        names << s.name;
    return names;
}

QStringList TConfigDataModule::KeyNames(const QString& section) const {
    QStringList names;
    if (const Section* s = Find(section))
        for (const auto& kv : s->keys)
            names << kv.first;
    return names;
}

// --- device section ------------------------------------------------------

const QString* TConfigDataModule::DeviceValue(const QString& key) const {
    return DeviceKnown() ? Find(deviceSection_, key) : nullptr;
}

QList<TPanelEntry> TConfigDataModule::PanelList() const {
    QList<TPanelEntry> panels;
    const QString* list = DeviceValue(QStringLiteral("pnL"));
    if (list == nullptr)
        return panels;
    for (const QString& item : ListItems(*list)) {
        // Items that are not plain decimal numbers are skipped. A panel missing from [sPa] gets an
        // empty name.
        const auto number = ParseCatalogueNumber(item, 10, std::numeric_limits<int>::max());
        if (number)
            panels.append({PanelName(static_cast<int>(*number)), static_cast<int>(*number)});
    }
    return panels;
}

QList<TProtocolEntry> TConfigDataModule::ProtocolList() const {
    QList<TProtocolEntry> protocols;
    const QString* list = DeviceValue(QStringLiteral("prt"));
    if (list == nullptr)
        return protocols;
    const QStringList items = ListItems(*list);
    const QSet<QString> offered(items.cbegin(), items.cend()); // one look-up per section
    for (const Section& s : sections_) {
        // Sections are scanned in document order, so protocols come out in section order, not in
        // the order of the "prt" list. An offered protocol without its section is left out.
        if (!s.name.startsWith(u"prt", Qt::CaseInsensitive))
            continue;
        const QString suffix = s.name.mid(3);
        const auto number = ParseCatalogueNumber(suffix, 10, MaxProtocolNumber);
        // Only canonical numbers: the other queries find a protocol as "prt"N.
        if (!number || QString::number(*number) != suffix || !offered.contains(suffix))
            continue;
        const int n = static_cast<int>(*number);
        protocols.append({ProtocolName(n), n});
    }
    return protocols;
}

qint64 TConfigDataModule::FrequencyLow() const {
    const QString* v = DeviceValue(QStringLiteral("rFF"));
    // A missing or unreadable value returns -1, and so does a value above 32 bits.
    return v ? ParseCatalogueNumber(*v, 10, Max32).value_or(-1) : -1;
}

qint64 TConfigDataModule::FrequencyHigh() const {
    const QString* v = DeviceValue(QStringLiteral("rFT"));
    return v ? ParseCatalogueNumber(*v, 10, Max32).value_or(-1) : -1;
}

int TConfigDataModule::InputCount() const {
    const QString* v = DeviceValue(QStringLiteral("inC"));
    // A missing value, an unreadable one or one above 255 gives 0 inputs.
    return v ? static_cast<int>(ParseCatalogueNumber(*v, 10, MaxInputCount).value_or(0)) : 0;
}

QString TConfigDataModule::PanelName(int number) const {
    if (!DeviceKnown())
        return {};
    // Names come from the [sPa] section, not from the device section.
    return Value(QStringLiteral("sPa"), QString::number(number));
}

// --- protocol sections ---------------------------------------------------

const QString* TConfigDataModule::ProtocolValue(int protocol, const QString& key) const {
    if (!DeviceKnown())
        return nullptr;
    // Protocol sections are "prt" plus the decimal number; case folding also finds "PRT5".
    return Find(QStringLiteral("prt") + QString::number(protocol), key);
}

QString TConfigDataModule::ProtocolName(int protocol) const {
    return ProtocolText(protocol, QStringLiteral("n"));
}

QString TConfigDataModule::ProtocolText(int protocol, const QString& key) const {
    const QString* v = ProtocolValue(protocol, key);
    return v ? *v : QString();
}

int TConfigDataModule::ProtocolCodeKind(int protocol) const {
    const QString* v = ProtocolValue(protocol, QStringLiteral("ev"));
    if (v == nullptr || v->isEmpty())
        return 1;
    const QChar first = v->at(0);
    // Only a first character of "2" or "3" changes the kind; anything else, including a missing
    // value, gives 1.
    return first == u'2' ? 2 : first == u'3' ? 3 : 1;
}

int TConfigDataModule::ProtocolDigits(int protocol) const {
    const QString* v = ProtocolValue(protocol, QStringLiteral("ev"));
    if (v == nullptr || !v->startsWith(u'3'))
        return 0;
    const qsizetype colon = v->indexOf(u':');
    if (colon < 0)
        return 0;
    // The digits follow the colon: "3:8" gives 8. A missing colon, unreadable text or more than 12
    // gives 0.
    return static_cast<int>(
        ParseCatalogueNumber(v->mid(colon + 1).trimmed(), 10, MaxCodeDigits).value_or(0));
}

TRadix TConfigDataModule::ProtocolRadix(int protocol) const {
    const QString* v = ProtocolValue(protocol, QStringLiteral("aIF"));
    if (v == nullptr || v->isEmpty())
        return TRadix::Dec;
    const QChar last = v->back();
    // The radix is taken from the last character of aIF: "h" is Hex, "o" is Oct and anything else
    // Dec.
    return last == u'h' ? TRadix::Hex : last == u'o' ? TRadix::Oct : TRadix::Dec;
}

qint64 TConfigDataModule::AccountId(int protocol, const char* key) const {
    const QString* v = ProtocolValue(protocol, QString::fromLatin1(key));
    if (v == nullptr || v->isEmpty())
        return 0; // "0d"
    // The last character, the radix letter, is dropped whatever it is. The rest is read in the
    // base of aIF's radix, for aIT too. An unreadable value gives 0.
    return ParseCatalogueNumber(v->chopped(1), RadixBase(ProtocolRadix(protocol)), Max32)
        .value_or(0);
}

qint64 TConfigDataModule::AccountIdLow(int protocol) const {
    return AccountId(protocol, "aIF");
}

qint64 TConfigDataModule::AccountIdHigh(int protocol) const {
    return AccountId(protocol, "aIT");
}

bool TConfigDataModule::HexSwitchOffered(int protocol) const {
    const QString* v = ProtocolValue(protocol, QStringLiteral("hd"));
    // Read as signed decimal: any nonzero value, "-1" included, offers the switch. Unreadable text
    // does not.
    return v && ParseCatalogueSigned(*v, Max32).value_or(0) != 0;
}

QList<TValueItem> TConfigDataModule::ValueList(const QString& section, const QString& key) const {
    QList<TValueItem> items;
    // DeviceKnown is required here even though the section is named by the caller.
    const QString* list = DeviceKnown() ? Find(section, key) : nullptr;
    if (list == nullptr)
        return items;
    for (const QString& item : ListItems(*list)) {
        QString digits = item;
        // Every "0x" is removed, not only a leading one. Items are read as hex either way, so
        // "0x1F" and "1F" both give 31, while the item's own text is kept as its label.
        digits.remove(QStringLiteral("0x"));
        if (const auto value = ParseCatalogueNumber(digits, 16, Max32))
            items.append({item, *value});
    }
    return items;
}

QList<TValueItem> TConfigDataModule::Systems(int protocol) const {
    return ValueList(QStringLiteral("prt") + QString::number(protocol), QStringLiteral("sys"));
}

QList<TValueItem> TConfigDataModule::Subgroups(int protocol) const {
    return ValueList(QStringLiteral("prt") + QString::number(protocol), QStringLiteral("grp"));
}

QList<TValueItem> TConfigDataModule::Panels(int protocol) const {
    return ValueList(QStringLiteral("prt") + QString::number(protocol), QStringLiteral("pnL"));
}

std::optional<int> TConfigDataModule::Repetitions(int protocol, const char* key) const {
    const QString* v = ProtocolValue(protocol, QString::fromLatin1(key));
    if (v == nullptr)
        return std::nullopt;
    const auto n = ParseCatalogueNumber(*v, 10, 8);
    // Reading the value with max 8 and requiring one character rejects "0", "9" and "01", even
    // though "01" would read as 1.
    if (!n || *n < 1 || v->size() != 1)
        return std::nullopt; // only the items "1" to "8"
    return static_cast<int>(*n);
}

std::optional<int> TConfigDataModule::EventRepetitions(int protocol) const {
    return Repetitions(protocol, "rr");
}

std::optional<int> TConfigDataModule::TestRepetitions(int protocol) const {
    return Repetitions(protocol, "tr");
}

std::optional<int> TConfigDataModule::CodeRepetitions(int protocol) const {
    return Repetitions(protocol, "er");
}

// --- default-codes catalogue --------------------------------------------

QString TConfigDataModule::DefaultEventCode(const QString& prefix, const QString& protocolName,
                                            const QString& key) const {
    // The section is prefix plus protocol name and the key is "event[key]"; when either is missing
    // the result is "0".
    return Value(prefix + protocolName, QStringLiteral("event[") + key + u']', QStringLiteral("0"));
}

QString TConfigDataModule::DefaultRestoreCode(const QString& prefix, const QString& protocolName,
                                              const QString& key) const {
    return Value(prefix + protocolName, QStringLiteral("restore[") + key + u']',
                 QStringLiteral("0"));
}

bool TConfigDataModule::SectionsEqual(const QString& a, const QString& b) const {
    const Section* first = Find(a);
    const Section* second = Find(b);
    // Two missing sections count as equal; one missing and one present do not.
    if (first == nullptr || second == nullptr)
        return first == second;
    if (first->keys.size() != second->keys.size())
        return false;
    // Keys match ignoring case and values must match exactly; order does not matter. Keys are
    // unique within a section, so equal sizes plus every key of b found in a means the same key
    // set.
    for (const auto& [key, value] : second->keys) {
        const auto it = first->index.constFind(Folded(key));
        if (it == first->index.constEnd() ||
            first->keys[static_cast<std::size_t>(*it)].second != value)
            return false;
    }
    return true;
}

} // namespace r52
