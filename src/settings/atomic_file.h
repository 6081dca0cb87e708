#pragma once

// Whole-file writes that either put every byte in place or leave the old file
// as it was: the bytes go to a temporary file that is renamed over the target
// only when all of them were written.

#include <QByteArray>
#include <QString>

namespace r52 {

// False when the file cannot be created, a write falls short (disk full, size
// limit) or the rename fails; the target is then untouched, no temporary file
// is left behind, and `error` (when given) holds the system's reason.
[[nodiscard]] bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes,
                                       QString* error = nullptr);

} // namespace r52
