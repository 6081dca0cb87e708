#pragma once

// Putting the firmware file on the device's upload disk. The disk is outside
// input: every name on it is checked without following links, and the old
// firmware file goes only once the new one is safely there, or, where the
// disk has no room for both, only after the new name was proved to be
// writable.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace r52 {

// The old firmware files in the root of the upload disk, in the order they
// are looked for.
namespace upload_file {
inline constexpr const char* OldProgram = "r52.prg";
inline constexpr const char* OldFirmware = "r52.fw";
} // namespace upload_file

// A firmware file is far smaller; anything larger is refused before it is read.
inline constexpr qint64 MaxFirmwareFileSize = 64LL * 1024 * 1024;

// Reads the whole firmware file. False with `detail` when it cannot be read
// or is too large.
[[nodiscard]] bool ReadFirmwareContent(const QString& path, QByteArray& content, QString& detail);

// The system calls the copy makes on the disk; the system's own by default.
// A test stands in for a disk that is full or refuses a name. Each returns
// like its system call: -1 with errno set on failure.
class TDiskIo {
public:
    virtual ~TDiskIo() = default;
    // Bytes the disk mounted at `root` can still take; -1 when unknown.
    [[nodiscard]] virtual qint64 FreeBytes(const QString& root);
    [[nodiscard]] virtual int Open(const QByteArray& path, int flags);
    [[nodiscard]] virtual qint64 Write(int fd, const char* data, qint64 size);
    [[nodiscard]] virtual int Rename(const QByteArray& from, const QByteArray& to);
};

[[nodiscard]] TDiskIo& SystemDiskIo();

// What a copy left on the disk.
struct TDiskCopyResult {
    bool copied = false; // the disk holds the file, forced out and read back equal
    QString keptOld;     // the old firmware file still on the disk (empty: none)
    QStringList removed; // files that were on the disk and are gone now
    QString detail;      // why the copy failed
};

// Beside the firmware, a room reserve for the file system's own rounding.
inline constexpr qint64 DiskRoomReserve = 64 * 1024;

// The old firmware file in `root`: "r52.prg" when it is there, else "r52.fw"
// when that is there, else empty. A link counts as there (it is removed, never
// followed).
[[nodiscard]] QString OldFirmwareName(const QString& root);

// Puts `content` into `root` under `name`, and removes the old firmware file
// (see OldFirmwareName) unless the new file took its place.
// With room for the new file beside the old: written under a temporary name,
// forced out, read back, renamed to `name`; only then the old file goes. A
// failure leaves the disk as it was.
// Without that room: `name` is opened first (a name the disk refuses, a link
// or a folder there changes nothing), then the old file goes and the data is
// written, forced out and read back; a failure then removes the partial file,
// and the result names what is gone.
[[nodiscard]] TDiskCopyResult PutFirmwareOnDisk(const QByteArray& content, const QString& root,
                                                const QString& name, TDiskIo& io = SystemDiskIo());

} // namespace r52
