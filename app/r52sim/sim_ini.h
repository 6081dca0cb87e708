#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace r52 {

// One key=value line of a simulator data file, in file order.
struct TSimIniEntry {
    QString key;
    QString value;
    int line = 0; // 1-based, for error messages
};

struct TSimIniSection {
    QString name;
    std::vector<TSimIniEntry> entries;
};

// A small ordered INI document: sections of key=value lines, ';' and '#'
// comment lines. Order and repeated keys are kept, because the code table
// lists its rows as lines. Names compare case-insensitively.
class TSimIni {
public:
    // Returns an empty optional and sets `error` when a line is neither a
    // section header, a comment, a blank nor a key=value pair.
    [[nodiscard]] static std::optional<TSimIni> Parse(const QByteArray& text, QString& error);

    [[nodiscard]] const TSimIniSection* Section(const QString& name) const;
    [[nodiscard]] std::optional<QString> Value(const QString& section, const QString& key) const;
    [[nodiscard]] const std::vector<TSimIniSection>& Sections() const { return sections_; }

private:
    std::vector<TSimIniSection> sections_;
};

// The lines of one section as the device sends them: "key=value" joined by
// "\n", comments and blanks left out.
[[nodiscard]] QByteArray SectionText(const TSimIniSection& section);

} // namespace r52
