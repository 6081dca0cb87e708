#include "firmware/udisks_mount.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QFileInfo>
#include <QVariantMap>

namespace r52 {

namespace {

const QString Service = QStringLiteral("org.freedesktop.UDisks2");
// Mounting may wait for the user to authenticate.
constexpr int MountTimeoutMs = 120000;

// The service's object path of a block device: characters other than
// letters and digits become "_" and two hex digits.
QString BlockObjectPath(const QString& device) {
    QString name;
    for (const char c : QFileInfo(device).fileName().toUtf8()) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            name += QLatin1Char(c);
        else
            name += QStringLiteral("_%1").arg(static_cast<uint8_t>(c), 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + name;
}

bool ServiceMissing(QDBusError::ErrorType type) {
    return type == QDBusError::ServiceUnknown || type == QDBusError::NoServer ||
           type == QDBusError::Disconnected || type == QDBusError::UnknownObject;
}

} // namespace

TMountResult MountWithDiskService(const QString& device, QString& mountPath, QString& detail) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        detail = bus.lastError().message();
        return TMountResult::NoService;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        Service, BlockObjectPath(device), QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
        QStringLiteral("Mount"));
    call << QVariantMap{};
    // The window stays live while the service asks for a password: Cancel
    // still works, and the caller is ready for it.
    const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, MountTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        mountPath = reply.arguments().first().toString();
        return mountPath.isEmpty() ? TMountResult::Failed : TMountResult::Mounted;
    }
    const QDBusError error(reply);
    detail = error.message();
    return ServiceMissing(error.type()) ? TMountResult::NoService : TMountResult::Failed;
}

} // namespace r52
