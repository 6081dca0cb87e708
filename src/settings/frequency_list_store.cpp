/*
 * Reads and writes the frequency list of RF codes and their frequencies, kept as a tab-separated
 * UTF-8 file and mirrored into the in-memory FrequencyTable. Load checks existence, openability
 * and size, the read itself, and then decoding, in that order, and clears writable_ on any
 * failure, so a later Save refuses to overwrite a file it could not fully read. Encode and Decode
 * convert between entries and file bytes without touching the disk. FillFrequencyTable and
 * FrequencyTableEntries move the same entries into and out of the table model.
 */
#include "settings/frequency_list_store.h"

#include "i18n/tab_field.h"
#include "settings/atomic_file.h"
#include "settings/memory_tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>

namespace r52 {
namespace {

constexpr qint64 LowestFrequency = 100'000'000;
constexpr qint64 HighestFrequency = 999'999'999;
// 433 050 000 Hz is 34 644 steps of 12 500, so it is allowed; 433 051 000 leaves 1 000 over and is
// not.
constexpr qint64 Raster = 12'500;
// Matches the 20 characters FrequencyFields keeps for RFcode and Frequency, so a value that
// decodes here is not cut when SetFieldValue stores it.
constexpr int MaxFieldSize = 20; // the table's text fields
// A larger file is reported unreadable without reading any of it.
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

// Digits only, with no sign, point or spaces: "433050000" passes, "433.05" and "" fail. Range and
// raster are not checked here.
bool IsFrequencyText(const QString& text) {
    if (text.isEmpty() || text.size() > MaxFieldSize)
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

bool FrequencyAllowed(qint64 hz) {
    return hz >= LowestFrequency && hz <= HighestFrequency && hz % Raster == 0;
}

QList<TFrequencyEntry> InitialFrequencyList() {
    return {
        {QStringLiteral("433.050 CH1"), QStringLiteral("433050000")},
        {QStringLiteral("433.100 CH2"), QStringLiteral("433100000")},
        {QStringLiteral("433.400 CH3"), QStringLiteral("433400000")},
        {QStringLiteral("433.925 CH4"), QStringLiteral("433925000")},
        {QStringLiteral("434.200 CH5"), QStringLiteral("434200000")},
        {QStringLiteral("434.775 CH6"), QStringLiteral("434775000")},
        {QStringLiteral("169.400 N1"), QStringLiteral("169400000")},
        {QStringLiteral("868.300 E1"), QStringLiteral("868300000")},
    };
}

void FillFrequencyTable(QStandardItemModel& table, const QList<TFrequencyEntry>& entries) {
    // Emptying first makes the Ids restart at 1 on every fill.
    table.removeRows(0, table.rowCount());
    int id = 0;
    for (const TFrequencyEntry& e : entries) {
        const int row = AppendEmptyRow(table);
        SetFieldValue(table, row, QStringLiteral("Id"), ++id);
        SetFieldValue(table, row, QStringLiteral("RFcode"), e.code);
        SetFieldValue(table, row, QStringLiteral("Frequency"), e.frequency);
    }
}

QList<TFrequencyEntry> FrequencyTableEntries(const QStandardItemModel& table) {
    QList<TFrequencyEntry> entries;
    // An empty or missing cell yields an empty string rather than stopping the copy.
    for (int row = 0; row < table.rowCount(); ++row)
        entries.append({FieldValue(table, row, QStringLiteral("RFcode")).toString(),
                        FieldValue(table, row, QStringLiteral("Frequency")).toString()});
    return entries;
}

QString TFrequencyListStore::FileIn(const QString& dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("FrequencyList.tsv"));
}

QByteArray TFrequencyListStore::Encode(const QList<TFrequencyEntry>& entries) {
    QString text = QStringLiteral("# R52config frequency list: RF code<TAB>frequency in Hz\n");
    for (const TFrequencyEntry& e : entries)
        text += EscapeTabField(e.code, true) + u'\t' + EscapeTabField(e.frequency) + u'\n';
    return text.toUtf8();
}

bool TFrequencyListStore::Decode(const QByteArray& bytes, QList<TFrequencyEntry>& entries,
                                 int& badLine) {
    entries.clear();
    badLine = 0;
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes) { // not UTF-8
        badLine = 1;
        return false;
    }
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Lets files with CRLF line ends decode like LF files.
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Only a "#" in the first column makes a comment; a code that starts with "#" must be
        // escaped to avoid being taken for one.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        // A tab inside the code is written escaped, so anything other than two fields, or an
        // escape that does not decode, marks the line bad.
        const auto code = fields.size() == 2 ? UnescapeTabField(fields[0]) : std::nullopt;
        const auto frequency = fields.size() == 2 ? UnescapeTabField(fields[1]) : std::nullopt;
        if (!code || !frequency || code->size() > MaxFieldSize ||
            !(frequency->isEmpty() || IsFrequencyText(*frequency))) {
            // Line numbers are 1-based and count blank and comment lines.
            badLine = static_cast<int>(i + 1);
            return false;
        }
        entries.append({*code, *frequency});
    }
    return true;
}

TFrequencyListStore::TLoad TFrequencyListStore::Load(QList<TFrequencyEntry>& entries,
                                                     int& badLine) {
    entries.clear();
    badLine = 0;
    // Reset on every Load, so loading a repaired file lets Save write again.
    writable_ = true;
    if (!QFileInfo::exists(fileName_)) {
        // A missing file is no error: the store stays writable, and the first Save creates the
        // file.
        entries = InitialFrequencyList();
        return TLoad::Initial;
    }
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize) {
        writable_ = false;
        return TLoad::Unreadable;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        writable_ = false;
        return TLoad::Unreadable;
    }
    if (!Decode(bytes, entries, badLine)) {
        writable_ = false;
        return TLoad::Damaged;
    }
    return TLoad::Loaded;
}

bool TFrequencyListStore::Save(const QList<TFrequencyEntry>& entries) {
    if (!writable_)
        return false;
    // Creates the data directory on first save; if that fails, the atomic write fails and Save
    // returns false.
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    return WriteFileAtomically(fileName_, Encode(entries));
}

} // namespace r52
