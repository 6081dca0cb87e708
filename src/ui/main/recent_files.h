#pragma once

// The configuration files opened or saved last, newest first, kept in the
// per-user settings: "Open last" opens the first, File lists them all.

#include <QSettings>
#include <QStringList>

namespace r52 {

class TRecentFiles {
public:
    // Enough to find this week's sites again without a long menu.
    static constexpr int MaxFiles = 8;

    explicit TRecentFiles(QSettings& store) : store_(store) {}

    // Newest first; at most MaxFiles, no name twice.
    [[nodiscard]] QStringList Files() const;
    // Puts `path` (made absolute) first.
    void Add(const QString& path);
    // Forgets `path`, e.g. once it no longer opens.
    void Remove(const QString& path);

private:
    void Store(const QStringList& files);

    QSettings& store_;
};

} // namespace r52
