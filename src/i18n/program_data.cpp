/*
 * Picks the folder holding the shipped data files: the executable's folder first, then the shared
 * folder reached by the build-time relative path R52_DATA_FROM_BIN.
 */
#include "i18n/program_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace r52 {

namespace {

// Either file alone is enough to mark a folder as holding the data.
bool HoldsProgramData(const QDir& dir) {
    return QFileInfo::exists(dir.filePath(QStringLiteral("GLanguage.lng"))) ||
           QFileInfo::exists(dir.filePath(QStringLiteral("Settings/defaults.dfl")));
}

} // namespace

QString ProgramDataDirectory(const QString& executableDir) {
    const QDir beside(executableDir);
    if (HoldsProgramData(beside))
        return executableDir;
    // cleanPath resolves the relative steps, so the path returned carries no "..".
    const QString shared = QDir::cleanPath(beside.filePath(QStringLiteral(R52_DATA_FROM_BIN)));
    // Without either folder holding the files, messages name the programs' folder.
    return HoldsProgramData(QDir(shared)) ? shared : executableDir;
}

QString ProgramDataDirectory() {
    return ProgramDataDirectory(QCoreApplication::applicationDirPath());
}

} // namespace r52
