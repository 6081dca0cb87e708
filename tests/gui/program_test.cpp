// The desktop program as a user starts it: options, no display, the demo device.
#include "demo_device.h"
#include "start_options.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <map>

namespace r52 {
namespace {

// The program's path is fixed when the test is built, by joining the R52_BIN_DIR string from the
// build with the program's name, so every test here runs the freshly built binary.
const QString Program = QStringLiteral(R52_BIN_DIR "/r52config");
// Every wait in this file uses this bound. A program that finishes normally never comes near it,
// so a run that does reach it is recorded as a failure instead of blocking the suite.
constexpr int BoundMs = 60000; // only a hang reaches it

// One finished run of the program. exitCode keeps -1 and the texts stay empty unless RunProgram
// fills them.
struct ProgramRun {
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
};

// Starts the program with the given arguments and with env as its environment, waits for it to
// end, then collects the exit code, whether it ended by a crash, and both output streams decoded
// in the local encoding.
ProgramRun RunProgram(const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(Program, args);
    // If the bound runs out, the failure is recorded, but the function still returns whatever the
    // process has produced so far.
    EXPECT_TRUE(p.waitForFinished(BoundMs));
    return {p.exitCode(), p.exitStatus() == QProcess::CrashExit,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// The help must work with an empty environment and must point the user to the offscreen platform
// setting, so a user without a display can find out how to run the tool.
TEST(ProgramTest, HelpListsTheOptionsWithoutADisplay) {
    const ProgramRun run = RunProgram({"--help"}, QProcessEnvironment());
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--demo", "--port", "--help", "QT_QPA_PLATFORM=offscreen"})
        EXPECT_TRUE(run.out.contains(QLatin1String(option))) << option;
}

// Each case gives the program no usable display. The program must exit with code 1 and write a
// single sentence to stderr that starts with the program's name and gives the offscreen setting as
// the remedy.
TEST(ProgramTest, WithoutADisplaySaysSoInOneSentenceAndExitsWithOne) {
    struct Case {
        const char* name;
        std::map<QString, QString> env;
    };
    const Case cases[] = {
        {"empty environment", {}},
        {"a window system platform but no display", {{"QT_QPA_PLATFORM", "xcb"}}},
        {"a display that is not there", {{"DISPLAY", ":7391"}, {"QT_QPA_PLATFORM", "xcb"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the case's own variables are inserted into this environment.
        QProcessEnvironment env;
        for (const auto& [name, value] : c.env)
            env.insert(name, value);
        const ProgramRun run = RunProgram({}, env);
        EXPECT_FALSE(run.crashed) << "never an abort";
        EXPECT_EQ(run.exitCode, 1);
        // Trimming drops the trailing newline, so zero newlines left means the message is exactly
        // one line.
        const QString said = run.err.trimmed();
        EXPECT_EQ(said.count(u'\n'), 0) << said.toStdString();
        EXPECT_TRUE(said.startsWith("r52config cannot open its window")) << said.toStdString();
        EXPECT_TRUE(said.contains("QT_QPA_PLATFORM=offscreen")) << said.toStdString();
        // Only the case that sets DISPLAY expects the window system's own reason, which names the
        // display that the case set.
        if (c.env.count("DISPLAY") != 0) {
            EXPECT_TRUE(said.contains("(could not connect to display :7391)"))
                << "the window system's reason: " << said.toStdString();
        }
    }
}

// The offscreen platform is set, so a missing display cannot be what makes this run fail. Only the
// unknown option can give exit code 2, and the message must send the user to --help.
TEST(ProgramTest, UnknownOptionIsAUsageError) {
    QProcessEnvironment env;
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const ProgramRun run = RunProgram({"--no-such-option"}, env);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("--help"));
}

// --demo and --port together are refused, as is a stray word that is not an option. No arguments
// at all is not an error.
TEST(StartOptionsTest, ParsesTheProgramsOptions) {
    EXPECT_TRUE(ParseStartOptions({"--demo"}).demo);
    EXPECT_EQ(ParseStartOptions({"--port", "/dev/ttyACM3"}).port, "/dev/ttyACM3");
    EXPECT_FALSE(ParseStartOptions({"--demo", "--port", "/dev/x"}).error.isEmpty());
    EXPECT_FALSE(ParseStartOptions({"stray"}).error.isEmpty());
    EXPECT_TRUE(ParseStartOptions({}).error.isEmpty());
}

// NoDisplaySentence returns an empty string when no display is needed. The argument list starts
// with the program's name. A -platform argument outranks QT_QPA_PLATFORM: in the seventh case xcb
// wins over offscreen, so a display is needed. A list of platforms such as "wayland;xcb" counts as
// needing a display, and options after a colon ("minimal:enable_fonts") do not change the
// platform.
TEST(StartOptionsTest, DisplayIsNeededUnlessThePlatformDrawsWithoutOne) {
    struct Case {
        QStringList args;
        std::map<QString, QString> env;
        bool needed;
    };
    const Case cases[] = {
        {{"r52config"}, {}, true},
        {{"r52config"}, {{"DISPLAY", ":0"}}, false},
        {{"r52config"}, {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{"r52config"}, {{"QT_QPA_PLATFORM", "offscreen"}}, false},
        {{"r52config"}, {{"QT_QPA_PLATFORM", "minimal:enable_fonts"}}, false},
        {{"r52config", "-platform", "vnc"}, {}, false},
        {{"r52config", "-platform", "xcb"}, {{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {{"r52config"}, {{"QT_QPA_PLATFORM", "wayland;xcb"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // Acts as a getenv lookup on the case's map: a variable the case does not set comes back
        // as a null QString.
        const auto env = [&c](const char* name) {
            const auto it = c.env.find(QString::fromLatin1(name));
            return it == c.env.end() ? QString() : it->second;
        };
        // needed is true exactly when a sentence is produced.
        EXPECT_EQ(!NoDisplaySentence(c.args, env).isEmpty(), c.needed);
    }
}

// The demo device starts the simulator from the given directory and gives a /dev port path that
// must exist while the simulator runs.
TEST(DemoDeviceTest, StartsTheSimulatorBesideTheProgramAndEndsIt) {
    TDemoDevice demo;
    ASSERT_TRUE(demo.Start(QStringLiteral(R52_BIN_DIR))) << demo.Error().toStdString();
    EXPECT_TRUE(demo.PortPath().startsWith("/dev/"));
    EXPECT_TRUE(QFile::exists(demo.PortPath()));
    const qint64 pid = demo.ProcessId();
    demo.Stop();
    // A zombie still has its /proc directory, so the directory being gone shows that Stop ended
    // the process and also reaped it.
    EXPECT_FALSE(QDir(QStringLiteral("/proc/%1").arg(pid)).exists());
}

// The codes come from the simulator itself, as its data holds them
// (data/sim/settings.ini), so the window names the codes that open it.
TEST(DemoDeviceTest, NamesTheAccessCodesTheSimulatorHolds) {
    // The simulator is started for real, because the codes are read from it.
    TDemoDevice demo;
    ASSERT_TRUE(demo.Start(QStringLiteral(R52_BIN_DIR))) << demo.Error().toStdString();
    EXPECT_EQ(demo.AdminCode(), "1234");
    EXPECT_EQ(demo.UserCode(), "5678");
}

// An empty temporary directory has no simulator in it. Start must fail, and the error must name
// r52sim and say that it was not found.
TEST(DemoDeviceTest, MissingSimulatorIsNamedInTheMessage) {
    QTemporaryDir empty;
    TDemoDevice demo;
    EXPECT_FALSE(demo.Start(empty.path()));
    EXPECT_TRUE(demo.Error().contains("r52sim")) << demo.Error().toStdString();
    EXPECT_TRUE(demo.Error().contains("not found")) << demo.Error().toStdString();
}

// The r52sim child of `parent`, from the process table; 0 when none yet.
qint64 SimChildOf(qint64 parent) {
    // Besides the process ids, /proc also holds other directories. Those have no stat file, or do
    // not carry the simulator's name, so the checks below skip them.
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLatin1(stat.readAll());
        // The command name in parentheses may itself contain spaces or ')'. Splitting only after
        // the last ')' (close + 2 skips ") ") leaves the process state in fields[0] and the
        // parent's id in fields[1].
        const qsizetype close = line.lastIndexOf(u')');
        const QStringList fields = line.mid(close + 2).split(u' ');
        // Matches the command name exactly, with its parentheses. The size check keeps a stat line
        // that was cut short from being indexed.
        if (line.contains("(r52sim)") && fields.size() > 1 && fields[1].toLongLong() == parent)
            return entry.toLongLong();
    }
    return 0;
}

// A process counts as gone when its stat file can no longer be opened, because it was reaped, or
// when its state letter is Z, because it has exited but its parent has not yet collected it.
bool Gone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QString line = QString::fromLatin1(stat.readAll());
    return line.mid(line.lastIndexOf(u')') + 2).startsWith(u'Z');
}

// The tool is killed with SIGKILL, so none of its own cleanup can run. The simulator it started
// must still end by itself within the bound. XDG_CONFIG_HOME points at a temporary directory, so
// the tool's settings stay out of the user's.
TEST(ProgramTest, DemoSimulatorEndsWhenTheToolIsKilled) {
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", config.path());
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(Program, {"--demo"});
    ASSERT_TRUE(tool.waitForStarted(BoundMs));
    qint64 sim = 0;
    // Polls the process table until the simulator appears, storing its id in sim along the way. On
    // failure, the tool's stderr is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sim = SimChildOf(tool.processId())) != 0; }, BoundMs))
        << tool.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(tool.processId()), SIGKILL);
    // Waiting here also collects the killed tool, so its simulator is left without that parent.
    ASSERT_TRUE(tool.waitForFinished(BoundMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Gone(sim); }, BoundMs));
}

} // namespace
} // namespace r52
