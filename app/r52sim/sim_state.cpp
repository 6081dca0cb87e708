/*
 * Loads and saves the simulator's state file, whose first DataSize bytes are the settings data and
 * the rest is the code table.
 */
#include "sim_state.h"

#include "settings/atomic_file.h"
#include "sim_device.h"
#include "sim_settings_layout.h"

#include <QFile>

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
    // At most 64 KiB is read. A file of DataSize bytes or fewer has no code table and is refused,
    // as is one that RestoreState rejects.
    if (all.size() <= split || !device.RestoreState(all.left(split), all.mid(split))) {
        error = QStringLiteral("%1: not a simulator state file").arg(path);
        return false;
    }
    return true;
}

bool SaveSimState(const QString& path, const R52SimDevice& device, QString& error) {
    if (WriteFileAtomically(path, device.Settings() + device.CodeTable()))
        return true;
    error = QStringLiteral("%1: cannot be written").arg(path);
    return false;
}

} // namespace r52
