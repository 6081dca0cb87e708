/*
 * Reads and writes the binary language file. ReadLanguageFile walks the bytes with one Reader
 * cursor: ReadNames fills the language list, then ReadEntries reads each key followed by exactly
 * one text per name, so every entry read has as many texts as there are languages. Each field is
 * checked against the bytes left before it is taken, and the first failure stops reading with an
 * error naming a byte offset. WriteLanguageFile emits the same layout and gives up at the first
 * string the format cannot hold.
 */
#include "i18n/language_file.h"

#include "i18n/win1252.h"

#include <QtEndian>
#include <cstdint>

namespace r52 {

namespace {

// A forward-only cursor over the bytes: pos_ moves only after a field has passed its checks, while
// error_ and cut_ collect what ReadLanguageFile reports.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : bytes_(bytes) {}

    // A count or length; nullopt (with error set) when the file ends or it is negative.
    std::optional<qsizetype> Int32(const QString& what) {
        // Checked first so a file ending with 1 to 3 bytes fails instead of reading past its end;
        // pos_ stays at the field, so the error names the field's first byte.
        if (bytes_.size() - pos_ < 4)
            return Fail(QStringLiteral("it ends inside the length of %1").arg(what));
        const auto value = qFromLittleEndian<int32_t>(bytes_.data() + pos_);
        // Every int32 here is a count or a length, so a negative value cannot be valid and rejects
        // the file.
        if (value < 0)
            return Fail(QStringLiteral("%1 has the negative length %2").arg(what).arg(value));
        pos_ += 4;
        return value;
    }

    std::optional<QString> String(const QString& what) {
        const auto n = Int32(what);
        if (!n)
            return std::nullopt;
        // A length larger than what is left, e.g. 1000 with 20 bytes remaining, rejects the file
        // here before any slice is taken.
        if (bytes_.size() - pos_ < *n) {
            Fail(QStringLiteral("it ends inside %1").arg(what));
            return std::nullopt;
        }
        // Example: n = 300 keeps bytes 0 to 254 and counts one cut, yet pos_ still advances by 300
        // below, so the next field starts where it should.
        QByteArrayView text = bytes_.sliced(pos_, qMin(*n, LanguageStringMaxBytes));
        if (*n > LanguageStringMaxBytes)
            ++cut_;
        // Everything from the first zero byte on is dropped from the text, although its bytes are
        // still consumed.
        if (const qsizetype zero = text.indexOf('\0'); zero >= 0)
            text = text.first(zero);
        pos_ += *n;
        return DecodeWindows1252(text);
    }

    qsizetype Left() const { return bytes_.size() - pos_; }
    const QString& Error() const { return error_; }
    int Cut() const { return cut_; }

private:
    std::nullopt_t Fail(const QString& why) {
        // For a string, pos_ is already past its length field here, so the offset names the first
        // byte of the string's text.
        error_ = QStringLiteral("Language file is damaged at byte %1: %2.").arg(pos_).arg(why);
        return std::nullopt;
    }

    QByteArrayView bytes_;
    qsizetype pos_ = 0;
    QString error_;
    int cut_ = 0;
};

// A count of zero gives no languages; on failure `names` may hold a partial list, which
// ReadLanguageFile discards.
bool ReadNames(Reader& in, QStringList& names) {
    const auto count = in.Int32(QStringLiteral("the language count"));
    if (!count)
        return false;
    for (qsizetype i = 0; i < *count; ++i) {
        const auto name = in.String(QStringLiteral("the name of language %1").arg(i + 1));
        if (!name)
            return false;
        names.append(*name);
    }
    return true;
}

// Reads the key and then exactly `languages` texts; the labels carry 1-based numbers for the error
// message.
bool ReadEntry(Reader& in, qsizetype index, qsizetype languages, LanguageEntry& entry) {
    const auto key = in.String(QStringLiteral("the key of entry %1").arg(index + 1));
    if (!key)
        return false;
    entry.key = *key;
    for (qsizetype l = 0; l < languages; ++l) {
        const auto text =
            in.String(QStringLiteral("text %1 of the key \"%2\"").arg(l + 1).arg(entry.key));
        if (!text)
            return false;
        entry.texts.append(*text);
    }
    return true;
}

bool ReadEntries(Reader& in, qsizetype languages, std::vector<LanguageEntry>& entries) {
    const auto count = in.Int32(QStringLiteral("the entry count"));
    if (!count)
        return false;
    // No space is reserved from the count, so a huge count in a short file fails once the bytes
    // run out instead of allocating for it.
    for (qsizetype i = 0; i < *count; ++i) {
        LanguageEntry entry;
        if (!ReadEntry(in, i, languages, entry))
            return false;
        entries.push_back(std::move(entry));
    }
    return true;
}

void AppendInt32(QByteArray& out, qsizetype value) {
    char le[4];
    // Narrowed to int32; the string lengths written through here never exceed 255.
    qToLittleEndian<int32_t>(static_cast<int32_t>(value), le);
    out.append(le, 4);
}

// Empty when the string was appended, else why not.
QString AppendString(QByteArray& out, const QString& text, const QString& what) {
    QChar bad;
    // Encoding comes first; the later checks look at the encoded bytes, one per character.
    const auto bytes = EncodeWindows1252(text, &bad);
    if (!bytes)
        return QStringLiteral("%1 contains the character U+%2, which Windows-1252 cannot hold")
            .arg(what)
            .arg(bad.unicode(), 4, 16, QLatin1Char('0'));
    if (bytes->contains('\0'))
        return QStringLiteral("%1 contains a zero character").arg(what);
    // A 256-character string is refused here, whereas reading would cut it.
    if (bytes->size() > LanguageStringMaxBytes)
        return QStringLiteral("%1 is %2 bytes long; at most %3 fit")
            .arg(what)
            .arg(bytes->size())
            .arg(LanguageStringMaxBytes);
    AppendInt32(out, bytes->size());
    out.append(*bytes);
    return {};
}

QString AppendEntry(QByteArray& out, const LanguageEntry& entry, const QStringList& languages) {
    // Checked before the key is appended, so no byte of a mismatched entry is written.
    if (entry.texts.size() != languages.size())
        return QStringLiteral("the key \"%1\" has %2 texts for %3 languages")
            .arg(entry.key)
            .arg(entry.texts.size())
            .arg(languages.size());
    QString error = AppendString(out, entry.key, QStringLiteral("the key \"%1\"").arg(entry.key));
    // Stops at the first failing string; bytes already appended stay in `out`, but every caller
    // drops `out` when an error comes back.
    for (qsizetype l = 0; error.isEmpty() && l < languages.size(); ++l)
        error = AppendString(out, entry.texts[l],
                             QStringLiteral("the %1 text of \"%2\"").arg(languages[l], entry.key));
    return error;
}

} // namespace

LanguageFileRead ReadLanguageFile(QByteArrayView bytes) {
    Reader in(bytes);
    LanguageFile file;
    // Short-circuit: entries are read only after the names, with the name count as the number of
    // texts per entry. The cut count is returned even for a rejected file.
    if (!ReadNames(in, file.languages) || !ReadEntries(in, file.languages.size(), file.entries))
        return {std::nullopt, in.Error(), in.Cut()};
    return {std::move(file), QString(), in.Cut()};
}

LanguageFileWrite WriteLanguageFile(const LanguageFile& file) {
    QByteArray out;
    // The count goes out before the names; on any error the whole buffer is dropped, so a
    // half-written file is never returned.
    AppendInt32(out, file.languages.size());
    for (const QString& name : file.languages) {
        const QString error =
            AppendString(out, name, QStringLiteral("the language name \"%1\"").arg(name));
        if (!error.isEmpty())
            return {std::nullopt, error};
    }
    AppendInt32(out, static_cast<qsizetype>(file.entries.size()));
    for (const LanguageEntry& entry : file.entries) {
        const QString error = AppendEntry(out, entry, file.languages);
        if (!error.isEmpty())
            return {std::nullopt, error};
    }
    return {std::move(out), QString()};
}

} // namespace r52
