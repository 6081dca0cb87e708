// The journal's append on POSIX systems: O_APPEND and one write() per line
// (read access only to look at the last byte).
#include "settings/write_journal.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace r52 {

namespace {

QString SystemReason(const QString& path) {
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
}

// True when the file is empty or ends in a newline.
bool EndsWithNewline(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size == 0)
        return true;
    char last = '\n';
    return pread(fd, &last, 1, st.st_size - 1) != 1 || last == '\n';
}

} // namespace

bool AppendLineAtomically(const QString& path, const QByteArray& line, QString& error) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = SystemReason(path);
        return false;
    }
    // A line cut short before (a full disk) must not swallow this one.
    const QByteArray bytes = EndsWithNewline(fd) ? line : '\n' + line;
    ssize_t written = -1;
    do {
        written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
    } while (written < 0 && errno == EINTR);
    const bool whole = written == static_cast<ssize_t>(bytes.size());
    if (!whole)
        error = written < 0 ? SystemReason(path)
                            : QStringLiteral("%1: only %2 of %3 bytes could be written.")
                                  .arg(path)
                                  .arg(written)
                                  .arg(bytes.size());
    if (::close(fd) != 0 && whole) {
        error = SystemReason(path);
        return false;
    }
    return whole;
}

} // namespace r52
