#include "diagnostics/dev_log.h"

#include <QMutexLocker>

namespace r52 {

TDevLog& TDevLog::Instance() {
    // Never destroyed: lines may still be logged while statics are torn down.
    static TDevLog* instance = new TDevLog;
    return *instance;
}

// Signals go out under the lock: otherwise two threads could post their
// lines to the console in the other order than the store keeps them.
void TDevLog::Append(const QString& text) {
    QMutexLocker guard(&lock_);
    if (enabled_)
        Store(text);
}

void TDevLog::Notice(const QString& text) {
    QMutexLocker guard(&lock_);
    Store(text);
}

void TDevLog::Store(const QString& text) {
    const QString line = TimeStamp(QDateTime::currentDateTime()) + text;
    lines_.push_back(line);
    if (static_cast<qsizetype>(lines_.size()) > MaxLines)
        lines_.pop_front();
    emit LineAdded(line);
}

void TDevLog::SetEnabled(bool on) {
    QMutexLocker guard(&lock_);
    enabled_ = on;
}

bool TDevLog::Enabled() const {
    QMutexLocker guard(&lock_);
    return enabled_;
}

QStringList TDevLog::Lines() const {
    QMutexLocker guard(&lock_);
    return QStringList(lines_.begin(), lines_.end());
}

void TDevLog::Clear() {
    QMutexLocker guard(&lock_);
    lines_.clear();
    emit Cleared();
}

QString TDevLog::TimeStamp(const QDateTime& at) {
    return at.toString(QStringLiteral("[yyyy.MM.dd  HH:mm:ss.zzz] "));
}

void DevLog(const QString& text) {
    TDevLog::Instance().Append(text);
}

} // namespace r52
