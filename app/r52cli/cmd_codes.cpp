// codes read / write / show / check: the CID-to-UNI code table and ".uni" files.
#include "cli_common.h"
#include "cli_device.h"
#include "link/serial_port_transport.h"
#include "settings/code_table_block.h"
#include "settings/code_table_check.h"
#include "settings/device_workflow.h"

#include <QFile>

namespace r52::cli {

namespace {

// A whole, undamaged ".uni" file, or a message and none.
std::optional<CodeTableContent> ReadCodeTableFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PrintErr(QStringLiteral("%1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    const auto limit = static_cast<qint64>(code_table_layout::MaxFileRead);
    // One byte past the limit is read so that a file of exactly the limit passes: with limit N, at
    // most N+1 bytes come back, and N+1 means too large, without reading the rest.
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit) {
        PrintErr(QStringLiteral("%1: larger than %2 bytes, not a code table file.")
                     .arg(path)
                     .arg(limit));
        return std::nullopt;
    }
    // The checks run in order and the first one that applies wins: too short to parse, then fewer
    // entries than declared, then a stored check value that differs from the computed one.
    const auto table = ParseCodeTableFile(AsBytes(bytes));
    QString problem;
    if (!table)
        problem = QStringLiteral("too short to be a code table file");
    else if (table->truncated)
        problem = QStringLiteral("cut short: it declares %1 entries and holds %2")
                      .arg(table->declaredEntries)
                      .arg(table->entries.size());
    else if (table->storedCheck != table->computedCheck)
        problem = QStringLiteral("damaged: its check value does not match");
    // Only a table with no problem is returned; any problem is printed after the path with a full
    // stop and gives none.
    if (problem.isEmpty())
        return table;
    PrintErr(QStringLiteral("%1: %2.").arg(path, problem));
    return std::nullopt;
}

// The code table file that is the command's one argument; none, with the exit
// code set, when the arguments or the file are wrong (or help was asked for).
std::optional<CodeTableContent> ReadTableArgument(const QStringList& args, const QString& command,
                                                  int& exitCode) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Code table file (.uni)."));
    // exitCode starts at ExitOk, so whatever ParseCommandLine leaves in it on a false return is
    // what the caller returns.
    exitCode = ExitOk;
    if (!ParseCommandLine(parser, args, command, exitCode))
        return std::nullopt;
    // When ExpectPositional rejects the positional words, the exit is ExitUsage with no table.
    if (!ExpectPositional(parser, 1)) {
        exitCode = ExitUsage;
        return std::nullopt;
    }
    auto table = ReadCodeTableFile(parser.positionalArguments().first());
    // Only a file that cannot be read or parsed changes exitCode, to ExitFile; a good table leaves
    // ExitOk.
    if (!table)
        exitCode = ExitFile;
    return table;
}

// What a file that declares more entries than a device holds loses when it
// is read; empty when it declares no more.
QString LeftOutNote(const CodeTableContent& table) {
    // This uses the count the file declares, not the entries parsed, because that count can exceed
    // what a device holds.
    const std::size_t declared = table.declaredEntries;
    if (declared <= code_table_layout::MaxEntries)
        return {};
    // %1 is used twice, both times for the declared count: with M the limit and D > M declared,
    // the text reads "...only the first M are read...: entries M+1 to D were left out".
    return QStringLiteral("The file declares %1 entries; only the first %2 are read (the most a "
                          "device holds): entries %3 to %1 were left out")
        .arg(declared)
        .arg(code_table_layout::MaxEntries)
        .arg(code_table_layout::MaxEntries + 1);
}

// The port options and access code a device command needs, gathered together.
struct DeviceArgs {
    PortOptions port;
    QByteArray code;
};

std::optional<DeviceArgs> ParseCodesDevice(QCommandLineParser& parser, const QStringList& args,
                                           const QString& name, qsizetype files, int& exitCode) {
    // The port options are parsed first; the access code is asked for only once they are good.
    const auto port = ParseDeviceCommand(parser, args, name, files, exitCode);
    if (!port)
        return std::nullopt;
    const auto code = ObtainAccessCode();
    if (!code)
        return std::nullopt;
    return DeviceArgs{*port, *code};
}

} // namespace

int RunCodesRead(const QStringList& args) {
    QCommandLineParser parser;
    // --out is added before parsing so the parser accepts it.
    AddOutOption(parser, QStringLiteral("Save to <file> (.uni)."));
    int exitCode = ExitOk;
    const auto device = ParseCodesDevice(parser, args, QStringLiteral("codes read"), 0, exitCode);
    if (!device)
        return exitCode;
    // RequiredOut gives an empty path when --out is missing, and that ends as a usage error.
    const QString out = RequiredOut(parser, QStringLiteral("codes read"));
    if (out.isEmpty())
        return ExitUsage;
    TSerialPortTransport transport(device->port.port);
    TDeviceSession session(transport, device->port.timeoutMs);
    CodeTableContent table;
    // Connect must succeed first; the || stops a failed connect from reaching ReadCodeTable, and
    // both failures report through the session's key and detail.
    if (!session.Connect() || !session.ReadCodeTable(device->code, table)) {
        PrintKeyError(session.ErrorKey(), session.Detail());
        return ExitDevice;
    }
    // The saved file is rebuilt from the entries read; a failed write ends with ExitFile and
    // prints nothing more here.
    if (!WriteOutput(out, BuildCodeTableFile(table.entries)))
        return ExitFile;
    PrintOut(
        QStringLiteral("Saved %1 code table entries to %2.").arg(table.entries.size()).arg(out));
    return ExitOk;
}

// The file is fully checked before the port options and access code, so a bad file never leads to
// a code prompt or opens a port.
int RunCodesWrite(const QStringList& args) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Code table file (.uni)."));
    int exitCode = ExitOk;
    AddPortOptions(parser);
    if (!ParseCommandLine(parser, args, QStringLiteral("codes write"), exitCode))
        return exitCode;
    if (!ExpectPositional(parser, 1))
        return ExitUsage;
    const auto table = ReadCodeTableFile(parser.positionalArguments().first());
    if (!table)
        return ExitFile;
    // Writing the first 300 would pass a cut table off as the file.
    if (const QString note = LeftOutNote(*table); !note.isEmpty()) {
        PrintErr(note + QStringLiteral(". Nothing was written."));
        return ExitFile;
    }
    const auto port = ReadPortOptions(parser, exitCode);
    if (!port)
        return exitCode;
    const auto code = ObtainAccessCode();
    // Without an access code the exit is ExitUsage and the device is never contacted.
    if (!code)
        return ExitUsage;
    TSerialPortTransport transport(port->port);
    TDeviceSession session(transport, port->timeoutMs);
    // As with reading, a failed connect skips the write, and either failure is printed from the
    // session.
    if (!session.Connect() || !session.WriteCodeTable(*code, table->entries)) {
        PrintKeyError(session.ErrorKey(), session.Detail());
        return ExitDevice;
    }
    PrintOut(QStringLiteral("Wrote %1 code table entries.").arg(table->entries.size()));
    return ExitOk;
}

// This works on the file alone: no port is opened.
int RunCodesShow(const QStringList& args) {
    int exitCode = ExitOk;
    const auto table = ReadTableArgument(args, QStringLiteral("codes show"), exitCode);
    if (!table)
        return exitCode;
    PrintOut(QStringLiteral("Num\tCID\tUNI\tPELO\tz"));
    int num = 1;
    for (const CodeTableEntry& e : table->entries) {
        // A CID whose last byte is 'z' is marked "+z" in the last column, and PrintableCid shapes
        // the CID for display.
        const QString z = e.cid.endsWith('z') ? QStringLiteral("+z") : QString();
        PrintOut(QStringLiteral("%1\t%2\t%3\t%4\t%5")
                     .arg(num++)
                     .arg(PrintableCid(QString::fromLatin1(e.cid)))
                     .arg(e.uni)
                     .arg(e.pelo)
                     .arg(z));
    }
    // The note goes to standard error after the table, so standard output holds only the table.
    if (const QString note = LeftOutNote(*table); !note.isEmpty())
        PrintErr(note + QStringLiteral(", not shown."));
    return ExitOk;
}

// One line per finding; exit 1 when there is any.
int RunCodesCheck(const QStringList& args) {
    int exitCode = ExitOk;
    const auto table = ReadTableArgument(args, QStringLiteral("codes check"), exitCode);
    if (!table)
        return exitCode;
    // Findings are checked on the rows built from the entries, and the final count is the number
    // of rows.
    const auto rows = RowsOfEntries(table->entries);
    const auto findings = CheckCodeTable(rows);
    for (const TCodeTableFinding& f : findings)
        PrintOut(FindingText(f));
    // Entries past the device's limit are never read, so never checked.
    const QString note = LeftOutNote(*table);
    if (!note.isEmpty())
        PrintOut(note + QStringLiteral(", unchecked."));
    // Either a finding or entries left unchecked makes the exit ExitDevice; only a table with
    // neither gets the "Nothing to point out" line.
    if (!findings.empty() || !note.isEmpty())
        return ExitDevice;
    PrintOut(QStringLiteral("Nothing to point out in %1 entries.").arg(rows.size()));
    return ExitOk;
}

} // namespace r52::cli
