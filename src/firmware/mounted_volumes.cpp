#include "firmware/volume_finder.h"

#include <QFile>
#include <QStorageInfo>

namespace r52 {

// Only disks of this machine count, and only while their device is still
// there: a disk pulled out may stay in the mount table for a moment.
std::optional<TUploadVolume> FindMountedUploadVolume(const QString& word) {
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        const QString device = QString::fromLocal8Bit(storage.device());
        if (!storage.isValid() || !device.startsWith(QLatin1String("/dev/")) ||
            !QFile::exists(device) || !IsUploadVolumeLabel(storage.name(), word))
            continue;
        return TUploadVolume{storage.rootPath(), device, storage.name()};
    }
    return std::nullopt;
}

} // namespace r52
