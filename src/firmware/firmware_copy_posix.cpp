// The copy onto the upload disk with the POSIX calls that refuse links.
#include "firmware/firmware_copy.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace r52 {

qint64 TDiskIo::FreeBytes(const QString& root) {
    struct statvfs s {};
    if (statvfs(QFile::encodeName(root).constData(), &s) != 0)
        return -1;
    return static_cast<qint64>(s.f_bavail) * static_cast<qint64>(s.f_frsize);
}

int TDiskIo::Open(const QByteArray& path, int flags) {
    return ::open(path.constData(), flags, 0644);
}

qint64 TDiskIo::Write(int fd, const char* data, qint64 size) {
    return ::write(fd, data, static_cast<size_t>(size));
}

int TDiskIo::Rename(const QByteArray& from, const QByteArray& to) {
    return ::rename(from.constData(), to.constData());
}

TDiskIo& SystemDiskIo() {
    static TDiskIo io;
    return io;
}

namespace {

enum class TEntry { None, File, Folder, Other };

// Never opens a file: a read of the directory entry itself.
TEntry Lookup(const QByteArray& path, struct stat* found = nullptr) {
    struct stat s {};
    if (lstat(path.constData(), &s) != 0)
        return errno == ENOENT ? TEntry::None : TEntry::Other;
    if (found)
        *found = s;
    if (S_ISREG(s.st_mode))
        return TEntry::File;
    return S_ISDIR(s.st_mode) ? TEntry::Folder : TEntry::Other;
}

QByteArray Native(const QString& root, const QString& name) {
    return QFile::encodeName(QDir(root).filePath(name));
}

QString Failure(const QString& name, int error) {
    return QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(std::strerror(error)));
}

// Read and write, never through a link, never waiting on a special file.
constexpr int WriteFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// -1 with `detail` unless `path` opened as a plain file.
int OpenPlainFile(TDiskIo& io, const QByteArray& path, int flags, const QString& name,
                  QString& detail) {
    const int fd = io.Open(path, flags);
    if (fd < 0) {
        detail = Failure(name, errno);
        return -1;
    }
    struct stat s {};
    if (fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        (void)close(fd);
        detail = QStringLiteral("%1: not a plain file").arg(name);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const QByteArray& content, const QString& name, TDiskIo& io,
              QString& detail) {
    if (ftruncate(fd, 0) != 0) {
        detail = Failure(name, errno);
        return false;
    }
    qint64 done = 0;
    while (done < content.size()) {
        const qint64 n = io.Write(fd, content.constData() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            detail = Failure(name, n < 0 ? errno : ENOSPC);
            return false;
        }
        done += n;
    }
    return true;
}

// The cached pages are dropped first, so the bytes come from the disk itself.
bool ReadsBackEqual(int fd, const QByteArray& content, const QString& name, QString& detail) {
    (void)posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    QByteArray back(content.size() + 1, '\0');
    qint64 got = 0;
    while (got < back.size()) {
        const ssize_t n = pread(fd, back.data() + got, static_cast<size_t>(back.size() - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    back.truncate(got);
    if (back == content)
        return true;
    detail = QStringLiteral("%1: the disk holds %2 bytes that differ from the file's %3")
                 .arg(name)
                 .arg(back.size())
                 .arg(content.size());
    return false;
}

bool WriteSyncVerify(int fd, const QByteArray& content, const QString& name, TDiskIo& io,
                     QString& detail) {
    if (!WriteAll(fd, content, name, io, detail))
        return false;
    if (fsync(fd) != 0) {
        detail = Failure(name, errno);
        return false;
    }
    return ReadsBackEqual(fd, content, name, detail);
}

// The folder's entries (a rename) reach the disk too.
void SyncFolder(const QString& root) {
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)fsync(fd);
        (void)close(fd);
    }
}

bool SameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when the old file's name now leads to `file` (the same name, or the
// same name in other letter case on a disk that ignores case).
bool OldIsFile(const QString& root, const QString& old, const struct stat& file) {
    struct stat s {};
    return !old.isEmpty() && Lookup(Native(root, old), &s) != TEntry::None && SameEntry(s, file);
}

void RemoveOld(const QString& root, const QString& old, TDiskCopyResult& result) {
    if (old.isEmpty())
        return;
    if (unlink(Native(root, old).constData()) != 0) {
        result.detail = Failure(old, errno);
        return;
    }
    result.removed << old;
    result.keptOld.clear();
}

QString TemporaryName(const QString& name) {
    const QString temp = QStringLiteral("r52new.tmp");
    return name.compare(temp, Qt::CaseInsensitive) == 0 ? QStringLiteral("r52new2.tmp") : temp;
}

// Written and checked under a temporary name; the old file goes only after
// the rename, unless the rename put the new file in its place.
TDiskCopyResult ViaTemporary(const QByteArray& content, const QString& root, const QString& name,
                             const QString& old, TDiskIo& io) {
    TDiskCopyResult r{false, old, {}, {}};
    const QString tempName = TemporaryName(name);
    const QByteArray temp = Native(root, tempName);
    if (Lookup(temp) != TEntry::None)
        (void)unlink(temp.constData()); // left by an earlier try (a link goes itself)
    const int fd = OpenPlainFile(io, temp, WriteFlags | O_CREAT | O_EXCL, tempName, r.detail);
    if (fd < 0)
        return r;
    const bool written = WriteSyncVerify(fd, content, tempName, io, r.detail);
    (void)close(fd);
    if (written && io.Rename(temp, Native(root, name)) != 0)
        r.detail = Failure(name, errno);
    else if (written)
        r.copied = true;
    if (!r.copied) {
        (void)unlink(temp.constData());
        return r;
    }
    SyncFolder(root);
    struct stat placed {};
    if (Lookup(Native(root, name), &placed) == TEntry::File && OldIsFile(root, old, placed))
        r.keptOld.clear(); // the new file took the old one's name
    else
        RemoveOld(root, old, r);
    return r;
}

// No room for both: the name is proved writable before the old file goes.
TDiskCopyResult InPlace(const QByteArray& content, const QString& root, const QString& name,
                        const QString& old, TDiskIo& io) {
    TDiskCopyResult r{false, old, {}, {}};
    const QByteArray target = Native(root, name);
    const bool existed = Lookup(target) == TEntry::File;
    const int fd = OpenPlainFile(io, target, WriteFlags | O_CREAT, name, r.detail);
    if (fd < 0)
        return r;
    struct stat own {};
    const bool oldIsTarget = fstat(fd, &own) == 0 && OldIsFile(root, old, own);
    if (!oldIsTarget)
        RemoveOld(root, old, r);
    r.detail.clear();
    r.copied = WriteSyncVerify(fd, content, name, io, r.detail);
    (void)close(fd);
    if (r.copied) {
        SyncFolder(root);
        if (oldIsTarget)
            r.keptOld.clear();
        return r;
    }
    (void)unlink(target.constData()); // a partial file the device must not take
    if (existed)
        r.removed << name;
    if (oldIsTarget)
        r.keptOld.clear();
    return r;
}

} // namespace

QString OldFirmwareName(const QString& root) {
    for (const char* name : {upload_file::OldProgram, upload_file::OldFirmware}) {
        const TEntry entry = Lookup(Native(root, QLatin1String(name)));
        if (entry != TEntry::None && entry != TEntry::Folder)
            return QLatin1String(name);
    }
    return {};
}

TDiskCopyResult PutFirmwareOnDisk(const QByteArray& content, const QString& root,
                                  const QString& name, TDiskIo& io) {
    const QString old = OldFirmwareName(root);
    const TEntry target = Lookup(Native(root, name));
    if (target != TEntry::None && target != TEntry::File)
        return {false,
                old,
                {},
                QStringLiteral("%1: the disk holds a folder or link of that name").arg(name)};
    const qint64 free = io.FreeBytes(root);
    const bool room = free < 0 || free >= content.size() + DiskRoomReserve;
    return room ? ViaTemporary(content, root, name, old, io)
                : InPlace(content, root, name, old, io);
}

} // namespace r52
