/*
 * Reads a firmware file whole into memory, refusing it by size before any byte is read; each
 * failure returns false with its reason in `detail`.
 */
#include "firmware/firmware_copy.h"

#include <QFile>

namespace r52 {

bool ReadFirmwareContent(const QString& path, QByteArray& content, QString& detail) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        detail = file.errorString();
        return false;
    }
    // Checked on the size the open file reports, so a file of exactly MaxFirmwareFileSize bytes
    // still passes.
    if (file.size() > MaxFirmwareFileSize) {
        detail = QStringLiteral("%1: larger than %2 bytes").arg(path).arg(MaxFirmwareFileSize);
        return false;
    }
    content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        detail = file.errorString();
        return false;
    }
    return true;
}

} // namespace r52
