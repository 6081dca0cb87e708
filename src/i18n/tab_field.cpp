/*
 * Escapes and unescapes single fields of the tab-separated files, so that a field holding tabs,
 * line breaks or backslashes survives rows split on tabs and lines split on line breaks.
 */
#include "i18n/tab_field.h"

namespace r52 {

QString EscapeTabField(const QString& text, bool lineStart) {
    // Only a "#" at the very start with lineStart set gets a backslash, so "#a" becomes "\#a"; a
    // "#" later in the text stays as it is.
    QString out = lineStart && text.startsWith(u'#') ? QStringLiteral("\\") : QString();
    out.reserve(out.size() + text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        // Doubling backslashes keeps unescaping unambiguous: the field "\\n" reads back as a
        // backslash followed by n.
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

std::optional<QString> UnescapeTabField(QStringView field) {
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != u'\\') {
            out.append(field[i]);
            continue;
        }
        // A lone backslash at the end, as in "abc\", rejects the field.
        if (++i == field.size())
            return std::nullopt;
        switch (field[i].unicode()) {
        case u'n':
            out.append(u'\n');
            break;
        case u't':
            out.append(u'\t');
            break;
        case u'r':
            out.append(u'\r');
            break;
        case u'\\':
            out.append(u'\\');
            break;
        case u'#':
            out.append(u'#');
            break;
        // Any other character after a backslash, such as x, rejects the field too.
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace r52
