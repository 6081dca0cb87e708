/*
 * Turns the simulator's INI sources into the byte images the simulated device holds: the 510-byte
 * settings image, its factory-reset twin, the code-table block and the identity record. Named
 * settings are written by walking the layout table from sim_settings_layout, after any [raw]
 * offset=hex bytes, and each settings image is closed by a CRC over everything after its two
 * checksum bytes. Event codes are encoded in the kind the catalogue gives for their network's
 * protocol, so plain fields must be written before code fields. LoadSimDeviceData chains the whole
 * load, taking each file from the given directory when present and from the built-in copies
 * otherwise.
 */
#include "sim_data.h"

#include "protocol/crc16.h"
#include "protocol/frame.h"
#include "sim_settings_layout.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

namespace r52 {
namespace {

using sim_layout::TFieldKind;
using sim_layout::TSettingsField;

// Code-table limits: at most 300 rows of 11 bytes after an 11-byte header and before one closing
// zero byte, so 0 rows give 12 bytes and 300 rows give 3312.
constexpr std::size_t MaxCodeTableRows = 300;
constexpr std::size_t CodeTableEntrySize = 11;
constexpr std::size_t CodeTableHeaderSize = 11;

// Takes an optional leading minus, then decimal, 0x hex or 0b binary, with prefixes in either
// case. The sign is removed first and put back on the result, so "-0x10" gives -16 and "0b101"
// gives 5. Surrounding spaces are trimmed, and anything toLongLong rejects gives nothing.
std::optional<qint64> ParseNumber(const QString& text) {
    QString t = text.trimmed();
    bool negative = t.startsWith(u'-');
    if (negative)
        t.remove(0, 1);
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        base = 16;
    else if (t.startsWith(QLatin1String("0b"), Qt::CaseInsensitive))
        base = 2;
    if (base != 10)
        t.remove(0, 2);
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    return negative ? -v : v;
}

// All whitespace is dropped first, and only an even count of hex digits is accepted: "0a 1B" gives
// the bytes 0x0A 0x1B, while "abc" is refused rather than padded.
std::optional<QByteArray> ParseHex(const QString& text) {
    QString digits = text;
    digits.remove(QRegularExpression(QStringLiteral("\\s")));
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    if (!hex.match(digits).hasMatch())
        return std::nullopt;
    return QByteArray::fromHex(digits.toLatin1());
}

// Error prefix naming the entry's 1-based source line and its key.
QString Where(const TSimIniEntry& e) {
    return QStringLiteral("line %1 (%2)").arg(e.line).arg(e.key);
}

std::optional<QByteArray> ReadFile(const QString& path, QString& error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    return f.readAll();
}

// Parse errors carry only a line number, so the path is put in front here; a read failure already
// names the path through ReadFile.
std::optional<TSimIni> ReadIni(const QString& path, QString& error) {
    const auto text = ReadFile(path, error);
    if (!text)
        return std::nullopt;
    auto ini = TSimIni::Parse(*text, error);
    if (!ini)
        error = path + QStringLiteral(": ") + error;
    return ini;
}

// Writes the low `width` bytes of v, least significant first: v=0x1234 with width 2 gives 34 12.
// Negative values land as two's-complement bytes, so -1 in four bytes is FF FF FF FF.
void PutLe(QByteArray& image, std::size_t at, qint64 v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        image[static_cast<qsizetype>(at + i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Replaces one half of the byte and keeps the other, using only v's low four bits: old 0xAB with
// v=5 gives 0x5B for the high half and 0xA5 for the low half.
void PutNibble(QByteArray& image, std::size_t at, qint64 v, bool high) {
    const auto old = static_cast<uint8_t>(image[static_cast<qsizetype>(at)]);
    const auto nib = static_cast<uint8_t>(v & 0x0F);
    const uint8_t b = high ? static_cast<uint8_t>((old & 0x0F) | (nib << 4))
                           : static_cast<uint8_t>((old & 0xF0) | nib);
    image[static_cast<qsizetype>(at)] = static_cast<char>(b);
}

// Accepts ISO YYYY-MM-DD and stores the year as an offset from 2000, then the month and the day,
// one byte each; the 2000..2255 limit keeps that offset within one byte.
std::optional<QByteArray> ParseDate(const QString& text) {
    const QDate d = QDate::fromString(text, Qt::ISODate);
    if (!d.isValid() || d.year() < 2000 || d.year() > 2255)
        return std::nullopt;
    QByteArray b(3, '\0');
    b[0] = static_cast<char>(d.year() - 2000);
    b[1] = static_cast<char>(d.month());
    b[2] = static_cast<char>(d.day());
    return b;
}

struct TNumberRange {
    qint64 min;
    qint64 max;
};

// Inclusive input bounds per field kind. I32 spans INT32_MIN..UINT32_MAX, so both signed and
// unsigned spellings of a 32-bit value pass, and PutLe keeps the low four bytes. U16Div20 allows
// the stored 16-bit count times 20. Every other kind, the two nibble kinds among them, gets 0..15.
TNumberRange RangeOf(TFieldKind kind) {
    switch (kind) {
    case TFieldKind::U8:
        return {0, 255};
    case TFieldKind::I32:
        return {INT32_MIN, UINT32_MAX};
    case TFieldKind::U16Div20:
        return {0, 65535 * 20};
    default:
        return {0, 15};
    }
}

// The range is checked on the parsed value before the kind picks a layout. For example, U16Div20
// with "1000" is in range and a multiple of 20, so 50 is stored as 32 00; "1010" is in range but
// refused.
bool PutNumber(QByteArray& image, const TSettingsField& f, const QString& text, QString& error) {
    const auto v = ParseNumber(text);
    const TNumberRange r = RangeOf(f.kind);
    if (!v || *v < r.min || *v > r.max) {
        error = QStringLiteral("not a number in %1..%2").arg(r.min).arg(r.max);
        return false;
    }
    switch (f.kind) {
    case TFieldKind::U16Div20:
        if (*v % 20 != 0) {
            error = QStringLiteral("not a multiple of 20");
            return false;
        }
        PutLe(image, f.offset, *v / 20, 2);
        return true;
    case TFieldKind::LowNibble:
    case TFieldKind::HighNibble:
        PutNibble(image, f.offset, *v, f.kind == TFieldKind::HighNibble);
        return true;
    default:
        PutLe(image, f.offset, *v, f.width);
        return true;
    }
}

// A span that would run past the end of the image is refused and the image is left untouched;
// otherwise the bytes overwrite in place, so the image size never changes.
bool PutBytes(QByteArray& image, std::size_t at, const QByteArray& bytes) {
    if (at + static_cast<std::size_t>(bytes.size()) > static_cast<std::size_t>(image.size()))
        return false;
    image.replace(static_cast<qsizetype>(at), bytes.size(), bytes);
    return true;
}

// Picks the encoding by field kind and writes at f.offset. On failure, error holds only the
// reason; ApplyFields adds the section and key.
bool PutField(QByteArray& image, const TSettingsField& f, const QString& text,
              const TSimIni& catalogue, QString& error) {
    switch (f.kind) {
    case TFieldKind::Text: {
        // Text is stored as Latin-1, NUL-padded to the full width; a text exactly width characters
        // long is stored with no terminating NUL.
        const QByteArray t = text.toLatin1();
        if (t.size() > static_cast<qsizetype>(f.width)) {
            error = QStringLiteral("longer than %1 characters").arg(f.width);
            return false;
        }
        return PutBytes(image, f.offset, t.leftJustified(static_cast<qsizetype>(f.width), '\0'));
    }
    case TFieldKind::Code: {
        // The network's protocol number is read from the image as it stands at this point, which
        // is why codes are written in a second pass. f.network is 1-based here.
        const std::size_t protoAt = settings_layout::Protocol[f.network - 1];
        const int proto = static_cast<uint8_t>(image[static_cast<qsizetype>(protoAt)]);
        const auto code = EncodeEventCode(text, CodeKindOfProtocol(catalogue, proto), error);
        return code && PutBytes(image, f.offset, *code);
    }
    case TFieldKind::Date: {
        const auto d = ParseDate(text);
        if (!d)
            error = QStringLiteral("not a date YYYY-MM-DD");
        return d && PutBytes(image, f.offset, *d);
    }
    default:
        return PutNumber(image, f, text, error);
    }
}

// [raw] lines have the form offset=hex bytes; for example "0x40=01 02" writes two bytes at offset
// 64. They go in before the named fields, so a named field covering the same bytes wins. A missing
// [raw] section is not an error.
bool ApplyRaw(QByteArray& image, const TSimIni& source, QString& error) {
    const TSimIniSection* raw = source.Section(QStringLiteral("raw"));
    if (raw == nullptr)
        return true;
    for (const auto& e : raw->entries) {
        const auto at = ParseNumber(e.key);
        const auto bytes = ParseHex(e.value);
        if (!at || *at < 0 || !bytes || !PutBytes(image, static_cast<std::size_t>(*at), *bytes)) {
            error = Where(e) + QStringLiteral(": expected offset=hex bytes inside 510 bytes");
            return false;
        }
    }
    return true;
}

// Codes go last: their kind depends on the protocol bytes written before.
bool ApplyFields(QByteArray& image, const TSimIni& source, const TSimIni& catalogue, bool codes,
                 QString& error) {
    // Each pass walks the whole layout table and writes only the fields the source names. An
    // absent key leaves whatever the base image or [raw] put there.
    for (const auto& f : sim_layout::SettingsFields()) {
        if ((f.kind == TFieldKind::Code) != codes)
            continue;
        const auto value = source.Value(f.section, f.key);
        if (value && !PutField(image, f, *value, catalogue, error)) {
            error = QStringLiteral("[%1] %2: %3").arg(f.section, f.key, error);
            return false;
        }
    }
    return true;
}

// Matching ignores case, as TSimIni::Value does, so every key CheckKeys passes is also found by
// ApplyFields.
bool IsKnownField(const QString& section, const QString& key) {
    for (const auto& f : sim_layout::SettingsFields()) {
        if (f.section.compare(section, Qt::CaseInsensitive) == 0 &&
            f.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A misspelt key would silently leave its bytes as they were.
bool CheckKeys(const TSimIni& source, QString& error) {
    // Every section except [raw] may hold only layout keys. Keys in [raw] are offsets and are
    // checked by ApplyRaw instead.
    for (const auto& s : source.Sections()) {
        if (s.name.compare(QLatin1String("raw"), Qt::CaseInsensitive) == 0)
            continue;
        for (const auto& e : s.entries) {
            if (!IsKnownField(s.name, e.key)) {
                error = QStringLiteral("[%1] %2: unknown setting").arg(s.name, Where(e));
                return false;
            }
        }
    }
    return true;
}

// Packs the hex digits two per byte into exactly `bytes` bytes, cutting any extra and zero-filling
// the rest: "12345678" into 4 bytes gives 12 34 56 78.
QByteArray PackHexDigits(const QString& digits, std::size_t bytes) {
    QByteArray out(static_cast<qsizetype>(bytes), '\0');
    const QByteArray packed = QByteArray::fromHex(digits.toLatin1());
    out.replace(0, std::min(packed.size(), out.size()), packed.left(out.size()));
    return out;
}

// Kind-2 codes. The qualifier letter E, R or P becomes 1, 3 or 6 in byte 0, and the 3+2+3 hex
// digits are packed into bytes 1..4: "e123 45 678" gives 01 12 34 56 78, with zeros after. The
// text is uppercased before matching. Empty text or "0" gives a code whose only set byte is a 1 in
// byte 0.
std::optional<QByteArray> EncodeQualifierCode(const QString& text, QString& error) {
    QByteArray code(static_cast<qsizetype>(settings_layout::EventCodeSize), '\0');
    code[0] = 1;
    if (text.isEmpty() || text == QLatin1String("0"))
        return code;
    static const QRegularExpression form(
        QStringLiteral("^([ERP])([0-9A-F]{3}) ([0-9A-F]{2}) ([0-9A-F]{3})$"));
    const auto m = form.match(text.toUpper());
    if (!m.hasMatch()) {
        error = QStringLiteral("expected a code like E123 45 678");
        return std::nullopt;
    }
    const QChar q = m.captured(1)[0];
    code[0] = static_cast<char>(q == u'E' ? 1 : q == u'R' ? 3 : 6);
    code.replace(1, 4, PackHexDigits(m.captured(2) + m.captured(3) + m.captured(4), 4));
    return code;
}

// Kind-3 codes: up to 12 hex digits, padded with zeros on the right, so "ABC" becomes AB C0 00 00
// 00 00. Digits stay at the front rather than being aligned right, and empty text gives all zeros.
std::optional<QByteArray> EncodeHexCode(const QString& text, QString& error) {
    static const QRegularExpression form(QStringLiteral("^[0-9A-Fa-f]{0,12}$"));
    if (!form.match(text).hasMatch()) {
        error = QStringLiteral("expected up to 12 hexadecimal digits");
        return std::nullopt;
    }
    return PackHexDigits(text.leftJustified(12, u'0'), settings_layout::EventCodeSize);
}

// Starts from an all-zero image and applies base, then overlay, checking each for unknown keys
// first, so overlay values win where both set a field. The checksum is set once, after both have
// been written; a null overlay means only base is used.
std::optional<QByteArray> BuildImage(const TSimIni& base, const TSimIni* overlay,
                                     const TSimIni& catalogue, QString& error) {
    QByteArray image(static_cast<qsizetype>(settings_layout::DataSize), '\0');
    for (const TSimIni* source : {&base, overlay}) {
        if (source == nullptr)
            continue;
        if (!CheckKeys(*source, error) || !ApplySettingsSource(image, *source, catalogue, error))
            return std::nullopt;
    }
    SetSettingsChecksum(image);
    return image;
}

} // namespace

// Surrounding spaces are trimmed for every kind. Kinds 2 and 3 have their own forms. Any other
// kind is a plain number 0..255 in byte 0 with the rest zero, and empty text counts as 0.
std::optional<QByteArray> EncodeEventCode(const QString& text, int kind, QString& error) {
    const QString t = text.trimmed();
    if (kind == 2)
        return EncodeQualifierCode(t, error);
    if (kind == 3)
        return EncodeHexCode(t, error);
    const auto v = ParseNumber(t.isEmpty() ? QStringLiteral("0") : t);
    if (!v || *v < 0 || *v > 255) {
        error = QStringLiteral("expected a code 0..255");
        return std::nullopt;
    }
    QByteArray code(static_cast<qsizetype>(settings_layout::EventCodeSize), '\0');
    code[0] = static_cast<char>(*v);
    return code;
}

// Looks up key "ev" in section prt<N>, for example [prt7], and uses only its first character. A
// "2…" value gives 2 and a "3…" value gives 3; anything else, or no entry, gives 1.
int CodeKindOfProtocol(const TSimIni& catalogue, int protocol) {
    const auto ev = catalogue.Value(QStringLiteral("prt%1").arg(protocol), QStringLiteral("ev"));
    if (!ev || ev->isEmpty())
        return 1;
    const QChar c = ev->at(0);
    return c == u'2' ? 2 : c == u'3' ? 3 : 1;
}

// The size check guards the offset writes that follow. The order is raw bytes, then plain fields,
// then codes, so codes see the protocol bytes this same source set. A failure part-way leaves the
// image partly written.
bool ApplySettingsSource(QByteArray& image, const TSimIni& source, const TSimIni& catalogue,
                         QString& error) {
    if (image.size() != static_cast<qsizetype>(settings_layout::DataSize)) {
        error = QStringLiteral("settings image is not 510 bytes");
        return false;
    }
    return ApplyRaw(image, source, error) &&
           ApplyFields(image, source, catalogue, /*codes=*/false, error) &&
           ApplyFields(image, source, catalogue, /*codes=*/true, error);
}

// Stored high byte first, unlike the code-table block, whose check value is stored low byte first.
void SetSettingsChecksum(QByteArray& image) {
    const uint16_t crc = Crc16(AsBytes(image), 2, settings_layout::DataSize - 2);
    image[0] = static_cast<char>(crc >> 8);
    image[1] = static_cast<char>(crc & 0xFF);
}

// Longer codes are cut to the field width and shorter ones NUL-padded, so all AccessCodeWidth
// bytes are overwritten and no character of the old code remains.
void SetAccessCode(QByteArray& image, std::size_t offset, const QByteArray& code) {
    const QByteArray padded = code.left(settings_layout::AccessCodeWidth)
                                  .leftJustified(settings_layout::AccessCodeWidth, '\0');
    image.replace(static_cast<qsizetype>(offset), padded.size(), padded);
}

// Rows come from [codes] as CID=UNI,PELO, in file order, and a missing section gives an empty
// table. The block is 11 bytes per row plus the 11-byte header plus one closing zero, so two rows
// give 34 bytes.
std::optional<QByteArray> BuildCodeTableBlock(const TSimIni& source, QString& error) {
    const TSimIniSection* codes = source.Section(QStringLiteral("codes"));
    const std::size_t n = codes == nullptr ? 0 : codes->entries.size();
    if (n > MaxCodeTableRows) {
        error = QStringLiteral("more than 300 code-table rows");
        return std::nullopt;
    }
    QByteArray block(static_cast<qsizetype>(CodeTableEntrySize * n + CodeTableHeaderSize + 1),
                     '\0');
    // Total length, low byte first, at bytes 2..3. It must be in place before the check value is
    // computed, because that value covers it.
    PutLe(block, 2, block.size(), 2);
    for (std::size_t i = 0; i < n; ++i) {
        const TSimIniEntry& e = codes->entries[i];
        const QByteArray cid = e.key.toLatin1();
        const QStringList parts = e.value.split(u',');
        // -1 stands for a missing or unreadable code (plain values keep
        // optimised builds free of a false "may be used uninitialized").
        const qint64 uni = parts.size() == 2 ? ParseNumber(parts[0]).value_or(-1) : -1;
        const qint64 pelo = parts.size() == 2 ? ParseNumber(parts[1]).value_or(-1) : -1;
        // A CID has 9 bytes; shorter ones stay NUL-padded because the block starts zeroed.
        // Duplicate CIDs are not merged and each becomes its own row.
        if (cid.size() > 9 || uni < 0 || uni > 255 || pelo < 0 || pelo > 255) {
            error = Where(e) + QStringLiteral(": expected CID=UNI,PELO (CID up to 9 characters, "
                                              "codes 0..255)");
            return std::nullopt;
        }
        const std::size_t at = CodeTableHeaderSize + CodeTableEntrySize * i;
        PutBytes(block, at, cid);
        block[static_cast<qsizetype>(at + 9)] = static_cast<char>(uni);
        block[static_cast<qsizetype>(at + 10)] = static_cast<char>(pelo);
    }
    // Check value over bytes 2 to the end, stored low byte first at 0..1.
    PutLe(block, 0, Crc16(AsBytes(block), 2, static_cast<std::size_t>(block.size()) - 2), 2);
    return block;
}

// model, serial and reserved47 must be present. firmware and bootLoader may be absent and then
// stay empty, and infoByte0 defaults to 0. serial must fit in 32 unsigned bits, and reserved47
// must be exactly 13 bytes.
std::optional<TSimIdentity> ParseDeviceSource(const TSimIni& source, QString& error) {
    const QString s = QStringLiteral("device");
    TSimIdentity id;
    id.model = source.Value(s, "model").value_or(QString()).toLatin1();
    id.firmwareVersion = source.Value(s, "firmware").value_or(QString()).toLatin1();
    id.bootLoader = source.Value(s, "bootLoader").value_or(QString()).toLatin1();
    const auto serial = ParseNumber(source.Value(s, "serial").value_or(QString()));
    const auto byte0 = ParseNumber(source.Value(s, "infoByte0").value_or("0"));
    const auto reserved = ParseHex(source.Value(s, "reserved47").value_or(QString()));
    if (id.model.isEmpty() || !serial || *serial < 0 || *serial > UINT32_MAX || !byte0 ||
        *byte0 < 0 || *byte0 > 255 || !reserved || reserved->size() != 13) {
        error = QStringLiteral("[device] needs model, firmware, bootLoader, serial (u32), "
                               "infoByte0 (0..255) and reserved47 (13 hex bytes)");
        return std::nullopt;
    }
    id.serial = static_cast<uint32_t>(*serial);
    id.infoByte0 = static_cast<uint8_t>(*byte0);
    id.infoReserved = *reserved;
    return id;
}

// A file missing from `dir` is taken from the built-in copies.
std::optional<TSimDeviceData> LoadSimDeviceData(const QString& dir, QString& error) {
    // Decided per file: the copy in dir if it exists, otherwise the one under BuiltInSimDataDir,
    // so dir may hold only the files that differ.
    const auto path = [&](const char* name) {
        const QString own = dir + u'/' + QLatin1String(name);
        return QFile::exists(own) ? own : QLatin1String(BuiltInSimDataDir) + u'/' + name;
    };
    // Each step runs only when the one before succeeded, so error keeps the first failure.
    // catalogue.ini is read twice: its raw bytes are kept for the profile text, and its parsed
    // form resolves code kinds.
    const auto catalogueText = ReadFile(path("catalogue.ini"), error);
    const auto catalogue = catalogueText ? ReadIni(path("catalogue.ini"), error) : std::nullopt;
    const auto device = catalogue ? ReadIni(path("device.ini"), error) : std::nullopt;
    const auto settings = device ? ReadIni(path("settings.ini"), error) : std::nullopt;
    const auto factory = settings ? ReadIni(path("factory.ini"), error) : std::nullopt;
    const auto table = factory ? ReadIni(path("code_table.ini"), error) : std::nullopt;
    if (!table)
        return std::nullopt;
    // Puts the path of the file whose content was refused in front of the reason.
    const auto fail = [&](const char* name) -> std::optional<TSimDeviceData> {
        error = path(name) + QStringLiteral(": ") + error;
        return std::nullopt;
    };
    const auto id = ParseDeviceSource(*device, error);
    if (!id)
        return fail("device.ini");
    const auto image = BuildImage(*settings, nullptr, *catalogue, error);
    if (!image)
        return fail("settings.ini");
    // The factory image is settings.ini with factory.ini laid over it, so factory.ini needs only
    // the values that differ.
    const auto reset = BuildImage(*settings, &*factory, *catalogue, error);
    if (!reset)
        return fail("factory.ini");
    const auto block = BuildCodeTableBlock(*table, error);
    if (!block)
        return fail("code_table.ini");
    return TSimDeviceData{*id, *catalogueText, *image, *reset, *block};
}

} // namespace r52
