#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace r52 {

// A disk whose volume label names it as the device's upload disk.
struct TUploadVolume {
    QString rootPath; // where it is mounted; empty while it is not
    QString device;   // e.g. "/dev/sdb1"
    QString label;
    [[nodiscard]] bool Mounted() const { return !rootPath.isEmpty(); }
};

enum class TMountResult {
    Mounted,   // rootPath is set
    NoService, // nothing here mounts disks for the user: they must mount it
    Failed,    // the service refused; the detail says why
};

// The label rule: upper-cased, cut to 11 characters (the length of a FAT
// label), split at blanks; the first word must equal `word`.
[[nodiscard]] bool IsUploadVolumeLabel(const QString& label, const QString& word);

// Finds the upload disk among the system's disks and mounts it when it came
// unmounted.
class TVolumeFinder {
public:
    virtual ~TVolumeFinder() = default;
    // A mounted disk comes before an unmounted one; nothing when none matches.
    [[nodiscard]] virtual std::optional<TUploadVolume> FindUploadDrive(const QString& word) = 0;
    // May run the event loop while the service waits (for a password):
    // anything, a Cancel too, can happen before it returns.
    [[nodiscard]] virtual TMountResult Mount(TUploadVolume& volume, QString& detail) = 0;
};

// The first mounted disk of this machine whose label matches.
[[nodiscard]] std::optional<TUploadVolume> FindMountedUploadVolume(const QString& word);

// Mounted volumes, disks the system knows but has not mounted, and the
// desktop's disk service for mounting.
[[nodiscard]] std::unique_ptr<TVolumeFinder> CreateSystemVolumeFinder();

} // namespace r52
