#pragma once

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <deque>

namespace r52 {

// The developer console's line store. One instance per run; any thread may
// append. Logging is off until switched on, so a line costs one lock and one
// flag test in normal use.
class TDevLog : public QObject {
    Q_OBJECT
public:
    // Oldest lines are dropped beyond this, so a long session cannot eat memory.
    static constexpr qsizetype MaxLines = 20000;

    static TDevLog& Instance();

    void Append(const QString& text);
    // A line meant for the user (a fault in the program's own files, say):
    // kept whether or not logging is on.
    void Notice(const QString& text);
    void SetEnabled(bool on);
    [[nodiscard]] bool Enabled() const;
    [[nodiscard]] QStringList Lines() const;
    void Clear();

    // "[yyyy.MM.dd  HH:mm:ss.zzz] " of `at`.
    [[nodiscard]] static QString TimeStamp(const QDateTime& at);

signals:
    // Emitted on the appending thread while the lock is held, so receivers
    // see lines and clearing in the store's order. Connect with a queued
    // connection from a window; a direct receiver on the appending thread may
    // read the log (the lock is recursive) but must not wait for another one.
    void LineAdded(const QString& line);
    void Cleared();

private:
    TDevLog() = default;
    void Store(const QString& text); // with the lock held

    mutable QRecursiveMutex lock_;
    bool enabled_ = false;
    std::deque<QString> lines_;
};

// Appends one time-stamped line to the developer console when logging is on.
void DevLog(const QString& text);

} // namespace r52
