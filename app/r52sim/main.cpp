// r52sim: a simulated R52 on a pseudo-terminal. The first line on standard
// output is the terminal's path; then it answers requests until it is
// stopped.
#include "pty_port.h"
#include "sim_data.h"
#include "sim_device.h"
#include "sim_loop.h"
#include "sim_session.h"
#include "sim_settings_layout.h"
#include "sim_state.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

using namespace r52;

namespace {

// Codes stay empty unless --admin-code or --user-code is given; faults and loop options start at
// their types' defaults.
struct TSimOptions {
    QString dataDir = QLatin1String(BuiltInSimDataDir);
    QByteArray adminCode, userCode;
    TSimFaults faults;
    TSimLoopOptions loop;
};

// Every setup failure exits with status 2 after one line on standard error.
int Fail(const QString& text) {
    QTextStream(stderr) << "r52sim: " << text << Qt::endl;
    return 2;
}

void AddOptions(QCommandLineParser& p) {
    p.setApplicationDescription(QStringLiteral(
        "A simulated R52 on a pseudo-terminal. Prints the terminal's path as its first line, "
        "then answers requests until it gets SIGTERM or SIGINT. A device that takes the "
        "firmware start command leaves the line as a real one does: its terminal disappears."));
    p.addHelpOption();
    // A value name makes the option take a value; without one it is a flag.
    const auto add = [&](const char* name, const char* help, const char* value = nullptr) {
        p.addOption(value ? QCommandLineOption(name, help, value) : QCommandLineOption(name, help));
    };
    add("admin-code", "Admin access code of the device (4 to 6 characters).", "code");
    add("user-code", "User access code of the device (4 to 6 characters).", "code");
    add("model", "Device model, e.g. R52C.", "model");
    add("firmware", "Firmware version tag, e.g. V150512.", "tag");
    add("bootloader", "Boot loader version text.", "text");
    add("serial", "Serial number.", "number");
    // 8N1 sends 10 bits per byte, so 9600 baud carries 960 bytes a second.
    add("paced", "Write replies at the line's true rate (9600 baud 8N1, 960 bytes/s).");
    add("data-dir", "Device data from DIR (files missing there are the built-in ones).", "DIR");
    add("state-file", "Keep the settings and code table in FILE between runs.", "FILE");
    add("exit-on-stdin-eof", "Exit when standard input reaches its end.");
    add("print-codes", "After the terminal's path print a line 'access-codes', a tab, the "
                       "administrator code, a tab and the user code (for demonstrations).");
    add("split", "Write every reply in pieces of N bytes with a short pause between.", "N");
    add("corrupt-reply", "Flip a byte of the reply to the Nth request.", "N");
    add("silent-after", "Answer N requests, then stay silent.", "N");
    add("refuse-once", "Refuse the access code of the Nth request once (0xFD).", "N");
    add("garbage", "Write two stray bytes (FF FF) and pause before the first reply.");
    add("exit-after", "Exit after writing half of the reply to the Nth request.", "N");
    add("change-after-write",
        "After each settings write, change the stored byte at data offset N (0..509), so a "
        "read back finds another value than the one written.",
        "N");
}

// Unset leaves `out` at its default and succeeds. When it is set, the value must be an integer of
// at least `min`: "--split 0" and "--split x" both fail with the message.
bool Count(const QCommandLineParser& p, const char* name, int min, int& out, QString& error) {
    if (!p.isSet(name))
        return true;
    bool ok = false;
    out = p.value(name).toInt(&ok);
    if (!ok || out < min)
        error = QStringLiteral("--%1 needs a number of at least %2").arg(name).arg(min);
    return ok && out >= min;
}

bool ChangeOffset(const QCommandLineParser& p, TSimFaults& f, QString& error) {
    if (!Count(p, "change-after-write", 0, f.changeAfterWrite, error))
        return false;
    // The offset must lie below settings_layout::DataSize.
    if (f.changeAfterWrite < static_cast<int>(settings_layout::DataSize))
        return true;
    error = QStringLiteral("--change-after-write needs an offset of 0 to 509");
    return false;
}

bool ReadFaults(const QCommandLineParser& p, TSimFaults& f, QString& error) {
    f.paced = p.isSet("paced");
    f.garbage = p.isSet("garbage");
    // The chain stops at the first bad option, so `error` holds one message.
    return Count(p, "split", 1, f.split, error) &&
           Count(p, "corrupt-reply", 1, f.corruptReply, error) &&
           Count(p, "silent-after", 0, f.silentAfter, error) &&
           Count(p, "refuse-once", 1, f.refuseOnce, error) &&
           Count(p, "exit-after", 1, f.exitAfter, error) && ChangeOffset(p, f, error);
}

bool ReadCode(const QCommandLineParser& p, const char* name, QByteArray& out, QString& error) {
    if (!p.isSet(name))
        return true;
    out = p.value(name).toLatin1();
    // The length counts Latin-1 bytes after conversion, where characters outside Latin-1 become
    // '?'. A NUL byte would also cut the code short in the %s of the access-codes line.
    if (out.size() >= 4 && out.size() <= 6 && !out.contains('\0'))
        return true;
    error = QStringLiteral("--%1 needs 4 to 6 characters").arg(name);
    return false;
}

// Only the options given replace the identity loaded from the data folder.
bool ReadIdentity(const QCommandLineParser& p, TSimIdentity& id, QString& error) {
    if (p.isSet("model"))
        id.model = p.value("model").toLatin1();
    if (p.isSet("firmware"))
        id.firmwareVersion = p.value("firmware").toLatin1();
    if (p.isSet("bootloader"))
        id.bootLoader = p.value("bootloader").toLatin1();
    if (!p.isSet("serial"))
        return true;
    bool ok = false;
    // toUInt accepts exactly the 32-bit unsigned range, so a negative or larger number fails.
    id.serial = p.value("serial").toUInt(&ok);
    if (!ok)
        error = QStringLiteral("--serial needs a number 0..4294967295");
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("r52sim"));
    QCommandLineParser parser;
    AddOptions(parser);
    // process itself prints help or a usage error and exits, before any option is read.
    parser.process(app);

    TSimOptions o;
    QString error;
    if (parser.isSet("data-dir"))
        o.dataDir = parser.value("data-dir");
    // Checked before loading, so a wrong path gets this message rather than a load error.
    if (!QFileInfo(o.dataDir).isDir())
        return Fail(QStringLiteral("--data-dir: %1 is not a folder").arg(o.dataDir));
    o.loop.exitOnStdinEof = parser.isSet("exit-on-stdin-eof");
    o.loop.stateFile = parser.value("state-file");
    auto data = LoadSimDeviceData(o.dataDir, error);
    // The data must be loaded first, because ReadIdentity writes into data->identity.
    if (!data || !ReadFaults(parser, o.faults, error) ||
        !ReadCode(parser, "admin-code", o.adminCode, error) ||
        !ReadCode(parser, "user-code", o.userCode, error) ||
        !ReadIdentity(parser, data->identity, error))
        return Fail(error);

    R52SimDevice device(std::move(*data));
    // The stored state is loaded before OverrideCodes, so codes from the command line are applied
    // after it.
    if (!o.loop.stateFile.isEmpty() && !LoadSimState(o.loop.stateFile, device, error))
        return Fail(error);
    device.OverrideCodes(o.adminCode, o.userCode);
    TPtyPort port;
    if (!port.Open(error))
        return Fail(error);
    // The first line is the slave's path, the one TDemoDevice::Start reads; the access-codes line
    // follows in the tab-separated form ReadCodes expects.
    std::printf("%s\n", port.SlavePath().toLocal8Bit().constData());
    if (parser.isSet("print-codes"))
        std::printf("access-codes\t%s\t%s\n", device.AdminCode().constData(),
                    device.UserCode().constData());
    // Standard output to a pipe is fully buffered; without the flush the reader would wait for
    // lines still sitting in the buffer.
    std::fflush(stdout);

    TSimSession session(device, o.faults);
    // Runs until stopped; its result is the exit status.
    return TSimLoop(port, device, session, o.loop).Run();
}
