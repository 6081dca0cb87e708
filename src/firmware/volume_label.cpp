/*
 * Matches a volume label against the upload word: "upload 2" matches "UPLOAD"; `word` itself is
 * not upper-cased.
 */
#include "firmware/volume_finder.h"

#include <QStringList>

namespace r52 {

bool IsUploadVolumeLabel(const QString& label, const QString& word) {
    const QStringList words = label.toUpper().left(11).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return !words.isEmpty() && words.first() == word;
}

} // namespace r52
