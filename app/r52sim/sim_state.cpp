#include "sim_state.h"

#include "sim_device.h"
#include "sim_settings_layout.h"

#include <QFile>
#include <QSaveFile>

namespace r52 {

bool LoadSimState(const QString& path, R52SimDevice& device, QString& error) {
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray all = f.read(64 * 1024);
    const auto split = static_cast<qsizetype>(settings_layout::DataSize);
    if (all.size() <= split || !device.RestoreState(all.left(split), all.mid(split))) {
        error = QStringLiteral("%1: not a simulator state file").arg(path);
        return false;
    }
    return true;
}

bool SaveSimState(const QString& path, const R52SimDevice& device, QString& error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(device.Settings() + device.CodeTable()) < 0 ||
        !f.commit()) {
        error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace r52
