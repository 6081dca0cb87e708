#include "settings/atomic_file.h"

#include <QSaveFile>

namespace r52 {

// Unbuffered, so a short write shows in write()'s count: a buffered write
// fails only in the flush inside commit(), which commit() does not notice.
bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace r52
