#pragma once

#include <QString>

namespace r52 {

class R52SimDevice;

// The state file keeps the device's settings data (510 bytes) followed by its
// code-table block, so a simulator started again holds what was written.

// A missing file is no error (the device starts from its data). A file that
// is there but does not hold a state is one.
[[nodiscard]] bool LoadSimState(const QString& path, R52SimDevice& device, QString& error);
// Replaces the file as a whole, never leaving half a state behind.
[[nodiscard]] bool SaveSimState(const QString& path, const R52SimDevice& device, QString& error);

} // namespace r52
