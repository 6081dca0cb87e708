/*
 * Reads a small INI dialect into an ordered list of sections holding key=value entries, each
 * remembering its 1-based source line for error messages. Section and Value ignore case and return
 * the first match, so a repeated section or key is kept in the list but never returned by a
 * lookup.
 */
#include "sim_ini.h"

#include <QList>

namespace r52 {

std::optional<TSimIni> TSimIni::Parse(const QByteArray& text, QString& error) {
    TSimIni ini;
    // The text is split on \n and each line trimmed, which also removes the \r of CRLF files.
    // Lines starting with ; or # are comments.
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        const int lineNo = static_cast<int>(i + 1);
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            ini.sections_.push_back({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // A key needs at least one character before '=', and entries before the first [section]
        // are refused.
        if (eq <= 0 || ini.sections_.empty()) {
            error = QStringLiteral("line %1: expected [section] or key=value").arg(lineNo);
            return std::nullopt;
        }
        ini.sections_.back().entries.push_back(
            {line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), lineNo});
    }
    return ini;
}

const TSimIniSection* TSimIni::Section(const QString& name) const {
    for (const auto& s : sections_) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

std::optional<QString> TSimIni::Value(const QString& section, const QString& key) const {
    const TSimIniSection* s = Section(section);
    if (s == nullptr)
        return std::nullopt;
    for (const auto& e : s->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return e.value;
    }
    return std::nullopt;
}

// Rebuilds the section as key=value lines joined by \n, with no trailing newline; an empty section
// gives empty text.
QByteArray SectionText(const TSimIniSection& section) {
    QByteArray text;
    for (const auto& e : section.entries) {
        if (!text.isEmpty())
            text.append('\n');
        text.append((e.key + u'=' + e.value).toLatin1());
    }
    return text;
}

} // namespace r52
