#pragma once

#include <QList>
#include <QString>

class QStandardItemModel;

namespace r52 {

// One named radio channel: the RF code the installer knows and its frequency
// in Hz as decimal text.
struct TFrequencyEntry {
    QString code;
    QString frequency;
    friend bool operator==(const TFrequencyEntry&, const TFrequencyEntry&) = default;
};

// A frequency the dialog accepts: 100 MHz up to just under 1 GHz on the
// 12.5 kHz raster.
[[nodiscard]] bool FrequencyAllowed(qint64 hz);

// The channels offered before the user has ever changed the list.
[[nodiscard]] QList<TFrequencyEntry> InitialFrequencyList();

// FrequencyTable emptied and filled with `entries` in order (Id 1, 2, ...).
void FillFrequencyTable(QStandardItemModel& table, const QList<TFrequencyEntry>& entries);
// The (code, frequency) pairs of FrequencyTable in table order.
[[nodiscard]] QList<TFrequencyEntry> FrequencyTableEntries(const QStandardItemModel& table);

// The frequency list between runs: a UTF-8 text file, one channel a line as
// code, tab, frequency (backslash escapes \t \n \r \\ \# in the code), lines
// starting with "#" are comments. It is replaced whole and atomically.
//
// A file that cannot be read or does not read well is reported and then left
// alone for the rest of the run: Save refuses, so a damaged list is never
// replaced by the part of it that could be read.
class TFrequencyListStore {
public:
    enum class TLoad { Loaded, Initial, Unreadable, Damaged };

    explicit TFrequencyListStore(QString fileName) : fileName_(std::move(fileName)) {}

    // "FrequencyList.tsv" in `dataDir`.
    [[nodiscard]] static QString FileIn(const QString& dataDir);

    [[nodiscard]] const QString& FileName() const { return fileName_; }
    // Loaded: the file's channels. Initial: no file yet, the initial list.
    // Unreadable / Damaged: the channels of the lines that read well, with
    // the line number of the first bad one in `badLine` (0 when unreadable).
    TLoad Load(QList<TFrequencyEntry>& entries, int& badLine);
    // False when the file was found damaged or unreadable, or cannot be written.
    [[nodiscard]] bool Save(const QList<TFrequencyEntry>& entries);
    // Whether Save may replace the file.
    [[nodiscard]] bool Writable() const { return writable_; }

    [[nodiscard]] static QByteArray Encode(const QList<TFrequencyEntry>& entries);
    // False at the first bad line (its number in `badLine`), with the lines
    // before it in `entries`.
    [[nodiscard]] static bool Decode(const QByteArray& bytes, QList<TFrequencyEntry>& entries,
                                     int& badLine);

private:
    QString fileName_;
    bool writable_ = true;
};

} // namespace r52
