// The upload disk on Linux: mounted volumes first, then file systems udev
// knows of that nobody has mounted; those are mounted through the desktop's
// disk service.
#include "firmware/udisks_mount.h"
#include "firmware/volume_finder.h"

#include <QByteArray>
#include <QStorageInfo>
#include <libudev.h>

namespace r52 {

namespace {

// udev's encoded label: "\x20" and the like stand for the raw bytes.
QString DecodeLabel(const char* encoded) {
    const QByteArray in(encoded);
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        bool ok = false;
        // An escape is a backslash, "x" and two hex digits. When the digits do not parse as hex,
        // the backslash is copied as a plain byte.
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            const int byte = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(byte));
                // Together with the loop's ++i, this skips all four characters of the escape.
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    // The rebuilt bytes are read as UTF-8, so an escaped multi-byte character comes back whole.
    return QString::fromUtf8(out);
}

// An absent property gives a null QString. That never equals "filesystem", and the label rule
// rejects it.
QString Property(udev_device* device, const char* name) {
    const char* value = udev_device_get_property_value(device, name);
    return value ? QString::fromUtf8(value) : QString();
}

std::optional<TUploadVolume> UnmountedVolume(udev* context, const char* syspath,
                                             const QString& word) {
    udev_device* device = udev_device_new_from_syspath(context, syspath);
    if (!device)
        return std::nullopt;
    std::optional<TUploadVolume> found;
    // ID_FS_LABEL_ENC is used when udev gives it; otherwise the plain ID_FS_LABEL is taken.
    const char* encoded = udev_device_get_property_value(device, "ID_FS_LABEL_ENC");
    const QString label = encoded ? DecodeLabel(encoded) : Property(device, "ID_FS_LABEL");
    // Only devices with a node whose ID_FS_USAGE is "filesystem" count. rootPath stays empty, so
    // Mounted() is false on the result.
    const char* node = udev_device_get_devnode(device);
    if (node && Property(device, "ID_FS_USAGE") == QLatin1String("filesystem") &&
        IsUploadVolumeLabel(label, word))
        found = TUploadVolume{QString(), QString::fromLocal8Bit(node), label};
    // Released whether or not it matched, on every path after a successful creation.
    udev_device_unref(device);
    return found;
}

// Mounted devices are found by FindMountedUploadVolume; this sees the rest.
std::optional<TUploadVolume> FindUnmountedUploadVolume(const QString& word) {
    udev* context = udev_new();
    if (!context)
        return std::nullopt;
    udev_enumerate* list = udev_enumerate_new(context);
    std::optional<TUploadVolume> found;
    if (list && udev_enumerate_add_match_subsystem(list, "block") >= 0 &&
        udev_enumerate_scan_devices(list) >= 0) {
        // The loop stops at the first match, so of several matching disks the first one udev lists
        // is taken.
        for (udev_list_entry* e = udev_enumerate_get_list_entry(list); e && !found;
             e = udev_list_entry_get_next(e))
            found = UnmountedVolume(context, udev_list_entry_get_name(e), word);
    }
    // list is null when udev_enumerate_new failed; context is always non-null here.
    if (list)
        udev_enumerate_unref(list);
    udev_unref(context);
    return found;
}

// An exact text match against each mount's device field, the same field FindMountedUploadVolume
// reads.
bool IsMounted(const QString& device) {
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes())
        if (QString::fromLocal8Bit(storage.device()) == device)
            return true;
    return false;
}

class TLinuxVolumeFinder final : public TVolumeFinder {
public:
    // Mounted volumes come first, as the interface requires; udev is asked only when none matches.
    std::optional<TUploadVolume> FindUploadDrive(const QString& word) override {
        if (auto mounted = FindMountedUploadVolume(word))
            return mounted;
        auto unmounted = FindUnmountedUploadVolume(word);
        // Mounted somewhere this process cannot see as a volume: not ours to mount.
        if (unmounted && IsMounted(unmounted->device))
            return std::nullopt;
        return unmounted;
    }

    // volume changes only on success. On NoService or Failed, rootPath stays empty and detail
    // holds whatever the service reported.
    TMountResult Mount(TUploadVolume& volume, QString& detail) override {
        QString path;
        const TMountResult result = MountWithDiskService(volume.device, path, detail);
        if (result == TMountResult::Mounted)
            volume.rootPath = path;
        return result;
    }
};

} // namespace

std::unique_ptr<TVolumeFinder> CreateSystemVolumeFinder() {
    return std::make_unique<TLinuxVolumeFinder>();
}

} // namespace r52
