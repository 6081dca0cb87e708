#pragma once

// Warnings about a CID to UNI table before it reaches the device. They never
// stop a write; they say what the device would do differently from what the
// table seems to say.

#include "settings/code_table_rows.h"

#include <QString>
#include <QStringList>
#include <span>
#include <vector>

namespace r52 {

enum class TCodeTableIssue {
    DuplicateCid,    // the device uses only one of the rows
    NotContactId,    // not E or R, three digits, optional "z"
    CidWithoutUni,   // the device does not get the row
    UniWithoutCid,   // the device does not get the row
    ValueOutOfRange, // UNI or PELO not a number 0..255
};

struct TCodeTableFinding {
    int num = 0; // the row it is about (1..300)
    TCodeTableIssue issue{};
    QString key;      // message key; its texts take `args` through "%s"
    QStringList args; // the row number first
};

// Findings in row order; several per row are possible.
[[nodiscard]] std::vector<TCodeTableFinding> CheckCodeTable(std::span<const TCodeTableRow> rows);

// The English text of a finding, for the command line.
[[nodiscard]] QString FindingText(const TCodeTableFinding& finding);

// A CID as text that shows every byte: characters outside printable ASCII
// appear as \xNN, so a stray control byte cannot act on a terminal.
[[nodiscard]] QString PrintableCid(const QString& cid);

} // namespace r52
