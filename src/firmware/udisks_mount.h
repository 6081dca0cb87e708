#pragma once

#include "firmware/volume_finder.h"

namespace r52 {

// Mounts the block device `device` ("/dev/sdb1") through the desktop's disk
// service on the system bus; NoService when there is none. Events run while
// it waits.
[[nodiscard]] TMountResult MountWithDiskService(const QString& device, QString& mountPath,
                                                QString& detail);

} // namespace r52
