/*
 * Keeps a newest-first list of file paths under one QSettings key, cleaning and trimming it on
 * each read and saving it at once on each change.
 */
#include "ui/main/recent_files.h"

#include <QFileInfo>

namespace r52 {

namespace {

const QString& Key() {
    static const QString key = QStringLiteral("RecentFiles");
    return key;
}

} // namespace

QStringList TRecentFiles::Files() const {
    QStringList files = store_.value(Key()).toStringList();
    files.removeAll(QString());
    // removeDuplicates keeps the first, newest occurrence of a name.
    files.removeDuplicates();
    return files.mid(0, MaxFiles);
}

void TRecentFiles::Add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = Files();
    // Re-adding a listed file moves it to the front: with [a, b, c], Add(c) stores [c, a, b].
    files.removeAll(absolute);
    files.prepend(absolute);
    Store(files.mid(0, MaxFiles));
}

void TRecentFiles::Remove(const QString& path) {
    QStringList files = Files();
    files.removeAll(QFileInfo(path).absoluteFilePath());
    // Removes both the absolute form and the path as given, so an entry stored in either form
    // goes.
    files.removeAll(path);
    Store(files);
}

void TRecentFiles::Store(const QStringList& files) {
    store_.setValue(Key(), files);
    store_.sync();
}

} // namespace r52
