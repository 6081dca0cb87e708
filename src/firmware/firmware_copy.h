#pragma once

#include <QByteArray>
#include <QString>

namespace r52 {

// A firmware file is far smaller; anything larger is refused before it is read.
inline constexpr qint64 MaxFirmwareFileSize = 64LL * 1024 * 1024;

// Reads the whole firmware file. False with `detail` when it cannot be read
// or is too large.
[[nodiscard]] bool ReadFirmwareContent(const QString& path, QByteArray& content, QString& detail);

// Writes `content` to `target` (replacing it), forces it to the disk and reads
// it back from there. False with `detail` when any step fails or the disk
// holds something else.
[[nodiscard]] bool CopyFirmwareVerified(const QByteArray& content, const QString& target,
                                        QString& detail);

// Platform part: pushes the file's data to the device (false on failure) and
// asks the system to forget its cached pages, so the next read comes from the
// disk itself.
[[nodiscard]] bool SyncFileToDisk(int fd);
void DropCachedPages(int fd);

} // namespace r52
