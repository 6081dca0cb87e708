#include "firmware/firmware_copy.h"

#include <QFile>
#include <QFileInfo>

namespace r52 {

bool ReadFirmwareContent(const QString& path, QByteArray& content, QString& detail) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        detail = file.errorString();
        return false;
    }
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

namespace {

bool WriteAndSync(const QByteArray& content, const QString& target, QString& detail) {
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        detail = out.errorString();
        return false;
    }
    if (out.write(content) != content.size() || !out.flush()) {
        detail = out.errorString();
        return false;
    }
    if (!SyncFileToDisk(out.handle())) {
        detail = QStringLiteral("%1: the data did not reach the disk").arg(target);
        return false;
    }
    DropCachedPages(out.handle());
    out.close();
    return true;
}

bool ReadBackEquals(const QByteArray& content, const QString& target, QString& detail) {
    QFile in(target);
    if (!in.open(QIODevice::ReadOnly)) {
        detail = in.errorString();
        return false;
    }
    const QByteArray back = in.read(content.size() + 1);
    if (back != content) {
        detail = QStringLiteral("%1: the disk holds %2 bytes that differ from the file's %3")
                     .arg(target)
                     .arg(back.size())
                     .arg(content.size());
        return false;
    }
    return true;
}

} // namespace

bool CopyFirmwareVerified(const QByteArray& content, const QString& target, QString& detail) {
    return WriteAndSync(content, target, detail) && ReadBackEquals(content, target, detail);
}

} // namespace r52
