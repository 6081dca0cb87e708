#include "firmware/firmware_copy.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace r52 {

// A target that cannot be synchronised at all (a special file) is left to
// the read-back, which then tells whether it holds the firmware.
bool SyncFileToDisk(int fd) {
    return fd >= 0 && (fsync(fd) == 0 || errno == EINVAL);
}

void DropCachedPages(int fd) {
    if (fd >= 0)
        (void)posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
}

} // namespace r52
