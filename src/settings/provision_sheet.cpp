/*
 * Turns a CSV provisioning sheet into per-device settings, and writes CSV records back out.
 * ParseCsv decodes the bytes as UTF-8 and runs CsvReader over them, which gives either records
 * with their row numbers or a single error. LoadProvisionSheet then checks the header with
 * HeaderProblems and each row's width. It applies each row to the template through ApplyRow and
 * SetFields, and rejects repeated serials, gathering every problem before it fills the sheet.
 * SheetProblemText renders a problem with control characters escaped, and CsvRecord quotes fields
 * the way CsvReader reads them.
 */
#include "settings/provision_sheet.h"

#include "settings/access_code.h"

#include <QStringDecoder>
#include <map>

namespace r52 {

namespace {

// Reads one CSV text character by character; the state of a field in work.
class CsvReader {
public:
    // Only a reference to the text is kept, so the text must outlive the reader; ParseCsv creates
    // and uses both within one call.
    explicit CsvReader(const QString& text) : text_(text) {}

    // A quote still open at the end fails the whole read. Otherwise the final EndRecord keeps a
    // last record that has no line break after it, while a trailing line break leaves only a blank
    // record, which EndRecord drops.
    [[nodiscard]] TCsvText Read() {
        while (i_ < text_.size() && out_.error.isEmpty())
            Step();
        if (out_.error.isEmpty() && quoted_ && !closed_)
            return Failed(QStringLiteral("row %1: a quoted field is not closed").arg(row_));
        if (!out_.error.isEmpty())
            return Failed(out_.error);
        EndRecord();
        return out_;
    }

private:
    // The order of the checks matters. An open quoted field takes every character first, so commas
    // and line breaks inside it stay in the field. A CR directly before LF is skipped, so CR LF
    // ends one record, not two. A quote opens a quoted field only as the field's first character,
    // and after the closing quote only a comma or a line break may follow.
    void Step() {
        const QChar c = text_.at(i_++);
        if (quoted_ && !closed_)
            return InQuotes(c);
        if (c == u',')
            return EndField();
        if (c == u'\r' && i_ < text_.size() && text_.at(i_) == u'\n')
            return;
        if (c == u'\n' || c == u'\r')
            return EndRecord();
        if (closed_)
            return Fail(QStringLiteral("text after a closing quote"));
        if (c == u'"') {
            if (!field_.isEmpty())
                return Fail(QStringLiteral("a quote inside a field that is not quoted"));
            quoted_ = true;
            return;
        }
        field_ += c;
    }

    // Two quotes in a row stand for one literal quote and use up both characters, while a single
    // quote closes the field. For example, the text "a""b" yields a"b.
    void InQuotes(QChar c) {
        if (c != u'"') {
            field_ += c;
            return;
        }
        if (i_ < text_.size() && text_.at(i_) == u'"') {
            field_ += c; // a doubled quote
            ++i_;
            return;
        }
        closed_ = true;
    }

    void EndField() {
        fields_ << field_;
        field_.clear();
        quoted_ = closed_ = false;
    }

    // An empty line comes out as one empty field and is dropped without using a row number, so
    // row_ counts kept records only. A line break inside a quoted field never reaches here and
    // does not advance row_.
    void EndRecord() {
        EndField();
        const bool blank = fields_.size() == 1 && fields_.first().isEmpty();
        if (!blank) {
            out_.records.push_back(fields_);
            out_.rows.push_back(row_);
            ++row_;
        }
        fields_.clear();
    }

    void Fail(const QString& why) { out_.error = QStringLiteral("row %1: %2").arg(row_).arg(why); }
    // The message is taken by value because Read passes out_.error itself, which the reset below
    // would otherwise clear first. The reset also drops any records already read.
    TCsvText Failed(QString why) {
        out_ = {};
        out_.error = std::move(why);
        return out_;
    }

    const QString& text_;
    qsizetype i_ = 0;
    QStringList fields_;
    QString field_;
    bool quoted_ = false;
    bool closed_ = false; // the closing quote of a quoted field was read
    int row_ = 1;
    TCsvText out_;
};

// ok is false when the bytes are not valid UTF-8. A leading byte order mark, if one is left in the
// decoded text, is removed so that the first header name can still match.
QString Decoded(const QByteArray& bytes, bool& ok) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    ok = !decoder.hasError();
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// Sheet text as a terminal may show it: control characters (line breaks,
// the escape of a terminal sequence) as \xNN.
QString Visible(const QString& text) {
    // Each Other_Control character becomes a two-digit hex escape, so a line feed shows as \x0a.
    // All other characters pass through unchanged.
    QString out;
    for (const QChar c : text)
        out += c.category() == QChar::Other_Control
                   ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                   : QString(c);
    return out;
}

// Besides characters that would split or end a field, a leading or trailing space also forces
// quotes.
bool NeedsQuotes(const QString& field) {
    return field.contains(u',') || field.contains(u'"') || field.contains(u'\n') ||
           field.contains(u'\r') || field.startsWith(u' ') || field.endsWith(u' ');
}

// The header's problems: the serial column, names given twice, names that
// are no settable field of the template.
std::vector<TSheetProblem> HeaderProblems(const QStringList& header, const TConfigView& templ,
                                          int row) {
    // All problems are gathered rather than stopping at the first one. Non-serial columns are
    // compared after FullFieldName, so two headers it maps to the same field count as one column
    // given twice. WhyNotSettableField checks only the first appearance of each name.
    std::vector<TSheetProblem> problems;
    if (!header.contains(QLatin1String(SheetSerialColumn)))
        problems.push_back({row,
                            {},
                            {},
                            QStringLiteral("the header has no column \"%1\" naming each device")
                                .arg(QLatin1String(SheetSerialColumn))});
    // Two serial columns would leave it open which one names the device.
    if (header.count(QLatin1String(SheetSerialColumn)) > 1)
        problems.push_back({row,
                            QLatin1String(SheetSerialColumn),
                            {},
                            QStringLiteral("the column is given twice")});
    QStringList seen;
    for (const QString& column : header) {
        if (column == QLatin1String(SheetSerialColumn))
            continue;
        const QString full = FullFieldName(column);
        if (seen.contains(full)) {
            problems.push_back({row, column, {}, QStringLiteral("the column is given twice")});
            continue;
        }
        seen << full;
        const QString why = WhyNotSettableField(templ, column);
        if (!why.isEmpty())
            problems.push_back({row, column, {}, QStringLiteral("unknown column: ") + why});
    }
    // A header read as one column that holds a semicolon gets this extra hint, reported alongside
    // the missing-serial and unknown-column problems it also causes.
    if (header.size() == 1 && header.first().contains(u';'))
        problems.push_back(
            {row, {}, {}, QStringLiteral("the columns must be separated by commas")});
    return problems;
}

std::optional<uint32_t> SerialOf(const QString& cell) {
    // The cell is trimmed and read in decimal only. For example, " 42 " gives 42, "0x10" fails,
    // and 4294967296 is above the uint32_t range and gives nullopt.
    bool ok = false;
    const qulonglong n = cell.trimmed().toULongLong(&ok, 10);
    if (!ok || n > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<uint32_t>(n);
}

// One row applied to the template; its problems, or the row in `out`.
std::vector<TSheetProblem> ApplyRow(const QStringList& header, const QStringList& cells, int row,
                                    TConfigView& templ, const TConfigDataModule* defaults,
                                    TSheetRow& out) {
    // The cells must have the header's width, which LoadProvisionSheet checks first. An unreadable
    // serial is reported and left as 0. Empty cells are not passed to SetFields, so the template's
    // value stands for them.
    std::vector<TSheetProblem> problems;
    out.row = row;
    for (qsizetype c = 0; c < header.size(); ++c) {
        if (header.at(c) == QLatin1String(SheetSerialColumn)) {
            const auto serial = SerialOf(cells.at(c));
            if (!serial)
                problems.push_back({row, header.at(c), cells.at(c),
                                    QStringLiteral("allowed: a serial number 0..4294967295")});
            out.serial = serial.value_or(0);
        } else if (!cells.at(c).isEmpty()) {
            out.cells.push_back({header.at(c), cells.at(c)});
        }
    }
    // SetFields writes into templ.settings. The copy taken here restores it afterwards, whether or
    // not cells were refused, so every row starts from the same template.
    const TSettingsImage base = templ.settings;
    for (const TFieldRefusal& r : SetFields(templ, out.cells, defaults)) {
        // An access code is never shown, not even a refused one, nor a
        // character of it.
        const bool code = r.name == u"settings.adminCode" || r.name == u"settings.userCode";
        if (!code) {
            problems.push_back({row, r.name, r.value, r.reason});
            continue;
        }
        // For an access code the value is left null, so SheetProblemText omits it. The quoted
        // character that UnstorableCodeChar reports is replaced in the reason text.
        QString reason = r.reason;
        if (const QString bad = UnstorableCodeChar(r.value); !bad.isEmpty())
            reason.replace(u'"' + bad + u'"', QStringLiteral("a character"));
        problems.push_back({row, r.name, {}, reason + QStringLiteral(" (codes are not shown)")});
    }
    out.settings = templ.settings;
    templ.settings = base;
    return problems;
}

} // namespace

TCsvText ParseCsv(const QByteArray& bytes) {
    bool utf8 = false;
    const QString text = Decoded(bytes, utf8);
    if (!utf8) {
        TCsvText failed;
        failed.error = QStringLiteral("the text is not UTF-8 (save the sheet as CSV UTF-8)");
        return failed;
    }
    return CsvReader(text).Read();
}

// Inside a quoted field each quote is doubled. For example, the fields x,y and a"b become
// "x,y","a""b" followed by CR LF.
QByteArray CsvRecord(const QStringList& fields) {
    QStringList quoted;
    for (const QString& field : fields)
        quoted << (NeedsQuotes(field)
                       ? u'"' +
                             QString(field).replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
                             u'"'
                       : field);
    return quoted.join(u',').toUtf8() + "\r\n";
}

// A column is added when it is non-empty, and a value when it is non-null, so an empty but
// non-null value still shows as "".
QString SheetProblemText(const TSheetProblem& p) {
    if (p.row == 0)
        return p.reason;
    QString where = QStringLiteral("row %1").arg(p.row);
    if (!p.column.isEmpty())
        where += QStringLiteral(", column %1").arg(Visible(p.column));
    if (!p.value.isNull())
        where += QStringLiteral(", value \"%1\"").arg(Visible(p.value));
    return where + QStringLiteral(": ") + p.reason;
}

// A linear search that returns the first row with the serial. A sheet filled by LoadProvisionSheet
// holds each serial at most once.
const TSheetRow* TProvisionSheet::Find(uint32_t serial) const {
    for (const TSheetRow& row : rows)
        if (row.serial == serial)
            return &row;
    return nullptr;
}

std::vector<TSheetProblem> LoadProvisionSheet(const QByteArray& bytes, TConfigView& templ,
                                              const TConfigDataModule* defaults,
                                              TProvisionSheet& out) {
    // A CSV failure or an empty sheet gives one problem with row 0. Header problems end the load
    // before any row is read, since every row is interpreted through the header.
    const TCsvText csv = ParseCsv(bytes);
    if (!csv.error.isEmpty())
        return {{0, {}, {}, csv.error}};
    if (csv.records.empty())
        return {{0,
                 {},
                 {},
                 QStringLiteral("the sheet is empty: it needs a header and a row per "
                                "device")}};
    const QStringList& header = csv.records.front();
    std::vector<TSheetProblem> problems = HeaderProblems(header, templ, csv.rows.front());
    if (!problems.empty())
        return problems;
    // The sheet is built even while problems pile up, but it replaces out only if none were found.
    TProvisionSheet sheet;
    sheet.columns = header;
    std::map<uint32_t, int> rowOfSerial;
    for (std::size_t r = 1; r < csv.records.size(); ++r) {
        const QStringList& cells = csv.records[r];
        const int row = csv.rows[r];
        // A row of another width is reported and skipped, so its cells are neither applied nor
        // checked for a repeated serial.
        if (cells.size() != header.size()) {
            problems.push_back({row,
                                {},
                                {},
                                QStringLiteral("%1 field(s) where the header has %2")
                                    .arg(cells.size())
                                    .arg(header.size())});
            continue;
        }
        TSheetRow applied;
        const auto found = ApplyRow(header, cells, row, templ, defaults, applied);
        problems.insert(problems.end(), found.begin(), found.end());
        // The serial column is sure to exist here because HeaderProblems passed. The serial is
        // parsed again so that one left as 0 after a parse failure is never counted as a repeat.
        // For example, rows 2 and 5 both holding 17 give row 5 the problem "the serial number is
        // on row 2 already".
        const bool serialRead = SerialOf(cells.at(header.indexOf(SheetSerialColumn))).has_value();
        if (serialRead) {
            const auto [earlier, added] = rowOfSerial.try_emplace(applied.serial, row);
            if (!added)
                problems.push_back({row, QLatin1String(SheetSerialColumn),
                                    QString::number(applied.serial),
                                    QStringLiteral("the serial number is on row %1 already")
                                        .arg(earlier->second)});
        }
        sheet.rows.push_back(std::move(applied));
    }
    if (problems.empty())
        out = std::move(sheet);
    return problems;
}

} // namespace r52
