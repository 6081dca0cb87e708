/*
 * Checks code table rows one at a time, in order. A map from CID text to the first row that used
 * it is shared across rows, so later duplicates can name that row. Each finding carries a message
 * key and its arguments, with the row number first. FindingText formats the English text from the
 * same Texts table for the command line. CID and PELO text shown in messages goes through
 * PrintableCid.
 */
#include "settings/code_table_check.h"

#include "i18n/g_language.h"

#include <QHash>
#include <QRegularExpression>

namespace r52 {

namespace {

struct IssueText {
    TCodeTableIssue issue;
    const char* key;
    const char* english; // the language table's English text of `key`
};

// One entry per issue. The "%s" places are filled in order from the finding's arguments, the row
// number first.
constexpr IssueText Texts[] = {
    {TCodeTableIssue::DuplicateCid, "codeCheckDuplicateCid",
     "Row %s: CID %s is also in row %s; the device uses only one of them."},
    {TCodeTableIssue::NotContactId, "codeCheckNotContactId",
     "Row %s: CID %s is not a Contact-ID code (E or R, three digits, optional z)."},
    {TCodeTableIssue::CidWithoutUni, "codeCheckCidWithoutUni",
     "Row %s: CID %s has no UNI code; the device will not get this row."},
    {TCodeTableIssue::UniWithoutCid, "codeCheckUniWithoutCid",
     "Row %s: UNI %s has no CID; the device will not get this row."},
    {TCodeTableIssue::ValueOutOfRange, "codeCheckValueOutOfRange",
     "Row %s: %s %s is not a number from 0 to 255."},
};

// An issue with no entry falls back to the first text.
const IssueText& TextOf(TCodeTableIssue issue) {
    for (const IssueText& t : Texts)
        if (t.issue == issue)
            return t;
    return Texts[0];
}

void Add(std::vector<TCodeTableFinding>& out, const TCodeTableRow& row, TCodeTableIssue issue,
         QStringList args) {
    // The row number is put first, so every message's first "%s" is the row.
    args.prepend(QString::number(row.num));
    out.push_back({row.num, issue, QString::fromLatin1(TextOf(issue).key), args});
}

QString Quoted(const QString& cid) {
    return QStringLiteral("\"%1\"").arg(PrintableCid(cid));
}

// Leading and trailing blanks are allowed; anything else that is not a plain decimal integer
// fails, as does a value outside 0..255.
bool InByteRange(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= 0 && value <= 255;
}

void CheckRow(std::vector<TCodeTableFinding>& out, const TCodeTableRow& row,
              QHash<QString, int>& firstRowOfCid) {
    // The whole CID must match: E or R, exactly three digits and an optional lowercase z. "E130z"
    // passes; "e130" and "E1300" do not.
    static const QRegularExpression contactId(QStringLiteral("^[ER][0-9]{3}z?$"));
    if (!row.cid.isEmpty()) {
        if (!contactId.match(row.cid).hasMatch())
            Add(out, row, TCodeTableIssue::NotContactId, {Quoted(row.cid)});
        // Only the first row of each CID is recorded, so a third copy also names the first row,
        // not the second.
        const auto first = firstRowOfCid.constFind(row.cid);
        if (first != firstRowOfCid.cend())
            Add(out, row, TCodeTableIssue::DuplicateCid,
                {Quoted(row.cid), QString::number(first.value())});
        else
            firstRowOfCid.insert(row.cid, row.num);
        // One CID row can give several findings, e.g. "X1" with no UNI gives both NotContactId and
        // CidWithoutUni.
        if (!row.uni.isValid())
            Add(out, row, TCodeTableIssue::CidWithoutUni, {Quoted(row.cid)});
    } else if (row.uni.isValid()) {
        Add(out, row, TCodeTableIssue::UniWithoutCid, {row.uni.toString()});
    }
    // The UNI range check runs whether or not there is a CID. Out-of-range values are reported
    // here because CollectCodeTableEntries keeps only their low 8 bits.
    if (row.uni.isValid() && !InByteRange(row.uni.toString()))
        Add(out, row, TCodeTableIssue::ValueOutOfRange,
            {QStringLiteral("UNI"), row.uni.toString()});
    // PELO is free text, so it is shown through PrintableCid like a CID.
    if (!row.pelo.isEmpty() && !InByteRange(row.pelo))
        Add(out, row, TCodeTableIssue::ValueOutOfRange,
            {QStringLiteral("PELO"), PrintableCid(row.pelo)});
}

} // namespace

std::vector<TCodeTableFinding> CheckCodeTable(std::span<const TCodeTableRow> rows) {
    std::vector<TCodeTableFinding> findings;
    QHash<QString, int> firstRowOfCid;
    for (const TCodeTableRow& row : rows)
        CheckRow(findings, row, firstRowOfCid);
    return findings;
}

QString FindingText(const TCodeTableFinding& finding) {
    return FormatText(QString::fromLatin1(TextOf(finding.issue).english), finding.args);
}

QString PrintableCid(const QString& cid) {
    QString out;
    for (const QChar c : cid) {
        // A backslash is doubled, so a literal "\x41" typed in a CID cannot be read as an escape.
        // Every other character outside 0x20..0x7E becomes "\x" and at least two hex digits: a tab
        // gives "\x09".
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'\\')
            out += c;
        else if (c == u'\\')
            out += QStringLiteral("\\\\");
        else
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
    }
    return out;
}

} // namespace r52
