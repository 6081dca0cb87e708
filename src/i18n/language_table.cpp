/*
 * Converts between the tab-separated language table and LanguageFile, and lists what would keep a
 * table from becoming a usable language file. ParseLanguageTable takes the first line that is not
 * skipped as the header, whose names fix how many fields every later row must have, and stops at
 * the first bad line. FormatLanguageTable writes the form the parser reads back;
 * CheckLanguageTable runs content checks and ends with a trial WriteLanguageFile.
 */
#include "i18n/language_table.h"

#include "i18n/g_language.h"
#include "i18n/tab_field.h"

#include <QSet>

namespace r52 {

namespace {

// `line` is 1-based.
QString LineError(qsizetype line, const QString& why) {
    return QStringLiteral("line %1: %2").arg(line).arg(why);
}

// Fills `fields` with the unescaped fields of one row; empty on success, else why not.
QString SplitRow(QStringView row, qsizetype expected, QStringList& fields) {
    // Split on raw tabs before unescaping, so an escaped \t inside a field never splits it.
    // `expected` 0 (the header) accepts any count; a header of key, English, Deutsch makes every
    // row need 3 fields.
    const QList<QStringView> parts = row.split(u'\t');
    if (expected > 0 && parts.size() != expected)
        return QStringLiteral("%1 fields where the header has %2").arg(parts.size()).arg(expected);
    for (const QStringView part : parts) {
        const auto field = UnescapeTabField(part);
        if (!field)
            return QStringLiteral("a backslash that starts no \\n, \\t, \\r, \\# or \\\\");
        fields.append(*field);
    }
    return {};
}

QString ParseHeader(const QStringList& fields, LanguageFile& file) {
    // Compared after unescaping and case-sensitively; at least one language name is required.
    if (fields.size() < 2 || fields.first() != QLatin1String("key"))
        return QStringLiteral("the header must be \"key\" followed by the language names");
    file.languages = fields.mid(1);
    return {};
}

} // namespace

LanguageTableRead ParseLanguageTable(QStringView text) {
    LanguageFile file;
    bool haveHeader = false;
    const QList<QStringView> lines = text.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QStringView line = lines[n];
        // Strips the \r of CRLF line ends.
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A row always holds a tab, so a line of blanks alone is not one.
        if ((line.trimmed().isEmpty() && !line.contains(u'\t')) || line.startsWith(u'#'))
            continue;
        // The comment test looks at the raw line, so a row whose key starts with an escaped \#
        // reaches this point and is read as a row.
        QStringList fields;
        QString error = SplitRow(line, haveHeader ? file.languages.size() + 1 : 0, fields);
        // The first row read becomes the header; each later row is one entry, key first and texts
        // after, with duplicate keys kept.
        if (error.isEmpty() && !haveHeader)
            error = ParseHeader(fields, file);
        else if (error.isEmpty())
            file.entries.push_back({fields.first(), fields.mid(1)});
        if (!error.isEmpty())
            return {std::nullopt, LineError(n + 1, error)};
        // Set only after a line was accepted, since any error has already returned.
        haveHeader = true;
    }
    if (!haveHeader)
        return {std::nullopt, QStringLiteral("the table has no header line")};
    return {std::move(file), QString()};
}

QString FormatLanguageTable(const LanguageFile& file) {
    QStringList header{QStringLiteral("key")};
    for (const QString& name : file.languages)
        header.append(EscapeTabField(name));
    // Only the key column starts a line, so only the key gets the escape for a leading "#".
    QString out = header.join(u'\t') + u'\n';
    for (const LanguageEntry& entry : file.entries) {
        QStringList row{EscapeTabField(entry.key, true)};
        for (const QString& text : entry.texts)
            row.append(EscapeTabField(text));
        out += row.join(u'\t') + u'\n';
    }
    return out;
}

QStringList CheckLanguageTable(const LanguageFile& file) {
    QStringList problems;
    QSet<QString> seen;
    for (const LanguageEntry& entry : file.entries) {
        if (entry.key.isEmpty())
            problems.append(QStringLiteral("an entry has an empty key"));
        // Keys are compared case-folded, so "Read" after "read" is reported; each repeat after the
        // first occurrence is reported once.
        if (seen.contains(entry.key.toCaseFolded()))
            problems.append(QStringLiteral("\"%1\" is given twice").arg(entry.key));
        seen.insert(entry.key.toCaseFolded());
        // Bounded by both counts; a text count that differs from the language count is left to the
        // trial write below.
        for (qsizetype l = 0; l < entry.texts.size() && l < file.languages.size(); ++l) {
            if (entry.texts[l].trimmed().isEmpty())
                problems.append(
                    QStringLiteral("\"%1\" has no %2 text").arg(entry.key, file.languages[l]));
            // Every text is compared with the first language's text, so the first language always
            // agrees with itself.
            if (CountPlaceholders(entry.texts[l]) != CountPlaceholders(entry.texts.first()))
                problems.append(QStringLiteral("the %1 text of \"%2\" has another number of %s")
                                    .arg(file.languages[l], entry.key));
        }
    }
    // Catches what the binary format refuses; only the write's first error appears, because the
    // write stops there.
    if (const LanguageFileWrite written = WriteLanguageFile(file); !written.bytes)
        problems.append(written.error);
    return problems;
}

} // namespace r52
