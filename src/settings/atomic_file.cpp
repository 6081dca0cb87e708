#include "settings/atomic_file.h"

#include <QSaveFile>

namespace r52 {

namespace {

bool Failed(QSaveFile& file, QString* error) {
    if (error)
        *error = file.errorString();
    file.cancelWriting();
    return false;
}

} // namespace

// Unbuffered, so a short write shows in write()'s count: a buffered write
// fails only in the flush inside commit(), which commit() does not notice.
bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes, QString* error) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failed(file, error);
    // A short write says nothing; writing the rest makes the system say why.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return Failed(file, error);
        done += n;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace r52
