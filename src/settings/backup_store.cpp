#include "settings/backup_store.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

namespace r52 {

namespace {

constexpr const char* TimeFormat = "yyyyMMdd-HHmmss-zzz";

// "<device>_<yyyyMMdd-HHmmss-zzz>Z.cfg": fixed widths, so names sort by time.
const QRegularExpression& NamePattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d+|unknown)_(\\d{8}-\\d{6}-\\d{3})Z\\.cfg$"));
    return pattern;
}

QString FileName(const QString& device, const QDateTime& utc) {
    return QStringLiteral("%1_%2Z.cfg").arg(device, utc.toString(QLatin1String(TimeFormat)));
}

// Read as UTC directly: a local reading could fall into a summer-time gap.
QDateTime ParseUtc(const QString& text) {
    const QDate date = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(text.mid(9), QStringLiteral("HHmmss-zzz"));
    return date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
}

// Several ports may write at once; one store at a time keeps the choice of a
// free name and the pruning from racing each other.
QMutex& StoreLock() {
    static QMutex lock;
    return lock;
}

// Backups hold both access codes, so only their owner may read them.
bool MakePrivateFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

QString TBackupStore::DefaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/R52config/backups");
}

QString TBackupStore::DeviceName(const TDeviceInfo& info) {
    return info.hasSerial ? QString::number(info.serial) : QStringLiteral("unknown");
}

TBackupStore::TBackupStore(QString folder) : folder_(std::move(folder)) {}

QString TBackupStore::Store(const ConfigFileParts& parts, const QDateTime& when,
                            QString& error) const {
    const QMutexLocker locker(&StoreLock());
    if (folder_.isEmpty() || !MakePrivateFolder(folder_)) {
        error = QStringLiteral("The folder %1 cannot be made private to you.").arg(folder_);
        return {};
    }
    const QString device = DeviceName(ParseDeviceInfo(parts.infoRecord));
    QDateTime utc = when.toUTC();
    // Two backups in the same millisecond (two writes to one device) stay apart.
    while (QFile::exists(QDir(folder_).filePath(FileName(device, utc))))
        utc = utc.addMSecs(1);
    const QString path = QDir(folder_).filePath(FileName(device, utc));
    if (!SaveConfigFile(path, parts).isEmpty()) {
        error =
            QStringLiteral("%1 cannot be written (no permission or the disk is full).").arg(path);
        return {};
    }
    (void)QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Prune(device, path, utc);
    return path;
}

std::vector<TBackupEntry> TBackupStore::List(const QString& device) const {
    std::vector<TBackupEntry> entries;
    const QStringList names = QDir(folder_).entryList({QStringLiteral("*.cfg")}, QDir::Files);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = NamePattern().match(name);
        if (!m.hasMatch() || m.captured(1) != device)
            continue;
        const QDateTime time = ParseUtc(m.captured(2));
        if (!time.isValid())
            continue;
        entries.push_back({QDir(folder_).filePath(name), device, time});
    }
    std::sort(entries.begin(), entries.end(),
              [](const TBackupEntry& a, const TBackupEntry& b) { return a.time > b.time; });
    return entries;
}

// The time in a name is the clock's word when the backup was made. Names
// dated after the new one come from a clock that ran ahead and was put back:
// they are not newer, so they never push the new one (or the ones just
// before it, which a write in progress elsewhere may rely on) out. Each side
// keeps its newest; the new backup itself is never removed.
void TBackupStore::Prune(const QString& device, const QString& kept, const QDateTime& made) const {
    std::size_t before = 0;
    std::size_t after = 0;
    for (const TBackupEntry& e : List(device)) {
        if (e.path == kept)
            continue;
        std::size_t& count = e.time > made ? after : before;
        const std::size_t limit = e.time > made ? KeepPerDevice : KeepPerDevice - 1;
        if (++count > limit)
            (void)QFile::remove(e.path);
    }
}

} // namespace r52
