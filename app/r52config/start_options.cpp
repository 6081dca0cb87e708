/*
 * Works out what a run of r52config asks for, partly before QApplication exists: AsksForTextOnly
 * and NoDisplaySentence read the raw arguments and an environment reader, and ParseStartOptions
 * reads the program's own options afterwards. Both display sentences share the wording of
 * Sentence. Any TEnvironment can stand in for SystemEnvironment, which reads the process
 * environment.
 */
#include "start_options.h"

#include <QCommandLineParser>

namespace r52 {

namespace {

// Every failure sentence names the cause and the two ways to start anyway.
QString Sentence(const QString& cause) {
    return QStringLiteral("r52config cannot open its window: %1; start it in a desktop session, "
                          "or without a screen as QT_QPA_PLATFORM=offscreen r52config.")
        .arg(cause);
}

// The platform named by "-platform NAME" (or "-platform=NAME"), else by
// QT_QPA_PLATFORM. A list ("wayland;xcb") and options (":size=...") are kept.
QString ChosenPlatform(const QStringList& args, const TEnvironment& env) {
    // The first match wins: "-platform offscreen" gives "offscreen" and
    // "--platform=vnc:size=800x600" gives "vnc:size=800x600"; a trailing "-platform" with no value
    // after it is passed over.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if ((a == QLatin1String("-platform") || a == QLatin1String("--platform")) &&
            i + 1 < args.size())
            return args[i + 1];
        for (const char* prefix : {"-platform=", "--platform="})
            if (a.startsWith(QLatin1String(prefix)))
                return a.mid(static_cast<qsizetype>(qstrlen(prefix)));
    }
    // When this is unset the name is empty, which NeedsNoWindowSystem rejects.
    return env("QT_QPA_PLATFORM");
}

// Platforms that draw without a window system.
bool NeedsNoWindowSystem(const QString& platform) {
    static const QStringList windowless = {QStringLiteral("offscreen"),   QStringLiteral("minimal"),
                                           QStringLiteral("minimalegl"),  QStringLiteral("vnc"),
                                           QStringLiteral("linuxfb"),     QStringLiteral("eglfs"),
                                           QStringLiteral("vkkhrdisplay")};
    // Only the first entry, without its options, decides: "offscreen:size=640x480;xcb" gives
    // "offscreen" (true), while "wayland;offscreen" gives "wayland" (false).
    const QString first = platform.section(u';', 0, 0).section(u':', 0, 0).trimmed();
    return windowless.contains(first);
}

} // namespace

TStartOptions ParseStartOptions(const QStringList& args) {
    QCommandLineParser parser;
    // Help and version are answered before the application starts
    // (AsksForTextOnly); they are known here so they are no usage error.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, {});
    const QCommandLineOption demo(QStringLiteral("demo"), {});
    const QCommandLineOption port(QStringLiteral("port"), {}, QStringLiteral("path"));
    parser.addOptions({help, version, demo, port});
    TStartOptions o;
    QStringList full = args;
    // parse takes the first element as the program name, so one is put in front of the arguments
    // QApplication left.
    full.prepend(QStringLiteral("r52config"));
    if (!parser.parse(full)) {
        o.error = parser.errorText();
        return o;
    }
    o.demo = parser.isSet(demo);
    o.port = parser.value(port);
    // Only the first of these errors is kept; a stray argument is reported before the option
    // conflicts.
    if (!parser.positionalArguments().isEmpty())
        o.error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments()[0]);
    else if (o.demo && parser.isSet(port))
        o.error = QStringLiteral("--demo and --port exclude each other.");
    else if (parser.isSet(port) && o.port.isEmpty())
        o.error = QStringLiteral("--port needs the path of a serial device.");
    return o;
}

bool AsksForTextOnly(const QStringList& rawArgs) {
    // Skips the program name; the option counts wherever it stands among the arguments.
    for (const QString& a : rawArgs.mid(1))
        if (a == QLatin1String("-h") || a == QLatin1String("--help") || a == QLatin1String("-v") ||
            a == QLatin1String("--version"))
            return true;
    return false;
}

QString StartHelpText() {
    return QStringLiteral(
        "Usage: r52config [options]\n"
        "The desktop configuration tool of the R52.\n"
        "\n"
        "Options:\n"
        "  --demo          Start the simulated R52 (r52sim, beside this program) and work\n"
        "                  on it; it ends with the tool. Stored port settings stay as\n"
        "                  they are.\n"
        "  --port <path>   Use this serial device for this run only, e.g. /dev/ttyACM0.\n"
        "                  Without it the port of Tools > Settings is used (and, when it\n"
        "                  cannot be opened, the USB serial ports found).\n"
        "  -h, --help      Show this help.\n"
        "  -v, --version   Show the program version.\n"
        "\n"
        "Qt options such as -platform offscreen are understood too. Without a display,\n"
        "run it as QT_QPA_PLATFORM=offscreen r52config.\n");
}

QString SystemEnvironment(const char* name) {
    return qEnvironmentVariable(name);
}

QString NoDisplaySentence(const QStringList& rawArgs, const TEnvironment& env) {
    const QString platform = ChosenPlatform(rawArgs, env);
    if (NeedsNoWindowSystem(platform))
        return {};
    // A non-empty name is enough here; a display that then fails is reported through
    // UnusableDisplaySentence.
    if (!env("DISPLAY").isEmpty() || !env("WAYLAND_DISPLAY").isEmpty())
        return {};
    return Sentence(QStringLiteral("no graphical display was found (neither DISPLAY nor "
                                   "WAYLAND_DISPLAY is set)"));
}

QString UnusableDisplaySentence(const TEnvironment& env, const QString& reason) {
    QStringList named;
    // For example, only DISPLAY=:1 set gives " (DISPLAY=:1)"; with none set there are no brackets.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!env(name).isEmpty())
            named << QStringLiteral("%1=%2").arg(QLatin1String(name), env(name));
    const QString which =
        named.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(named.join(u' '));
    // Only the first line of the complaint is kept, so a multi-line message stays one sentence.
    const QString why = reason.trimmed().section(u'\n', 0, 0);
    return Sentence(QStringLiteral("the graphical display%1 could not be used%2")
                        .arg(which, why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)));
}

} // namespace r52
