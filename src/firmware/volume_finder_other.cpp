// Platforms without a disk service of ours: mounted volumes only; an
// unmounted disk is the user's to mount.
#include "firmware/volume_finder.h"

namespace r52 {

namespace {

class TMountedVolumeFinder final : public TVolumeFinder {
public:
    std::optional<TUploadVolume> FindUploadDrive(const QString& word) override {
        return FindMountedUploadVolume(word);
    }
    TMountResult Mount(TUploadVolume&, QString&) override { return TMountResult::NoService; }
};

} // namespace

std::unique_ptr<TVolumeFinder> CreateSystemVolumeFinder() {
    return std::make_unique<TMountedVolumeFinder>();
}

} // namespace r52
