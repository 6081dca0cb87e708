// r52config: the desktop configuration tool of the R52.
#include "demo_device.h"
#include "diagnostics/dev_log.h"
#include "i18n/g_language.h"
#include "start_options.h"
#include "ui/main/main_form.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace r52;

namespace {

QStringList RawArguments(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

void PrintErr(const QString& text) {
    std::fputs((text + u'\n').toLocal8Bit().constData(), stderr);
}

// While the application object connects to the display, Qt's complaints are
// held back: a display that cannot be used ends the run with our one
// sentence and status 1 instead of an abort; otherwise they are passed on.
struct StartGuard {
    static inline QtMessageHandler previous = nullptr;
    static inline std::vector<std::pair<QtMsgType, QString>> held;
    // The window system's own complaint (e.g. "could not connect to display
    // :1"), not the platform plugin's boilerplate around it.
    static inline QString reason;

    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtFatalMsg) {
            PrintErr(UnusableDisplaySentence(SystemEnvironment, reason));
            std::_Exit(1);
        }
        const QLatin1String category(context.category ? context.category : "");
        if (reason.isEmpty() && category.startsWith(QLatin1String("qt.qpa.")) &&
            category != QLatin1String("qt.qpa.plugin"))
            reason = text;
        held.emplace_back(type, text);
    }
    StartGuard() { previous = qInstallMessageHandler(&Handle); }
    ~StartGuard() {
        qInstallMessageHandler(previous);
        for (const auto& [type, text] : held)
            if (previous)
                previous(type, QMessageLogContext(), text);
            else
                PrintErr(text);
        held.clear();
    }
};

int StartFailed(const QString& detail) {
    PrintErr(detail);
    TGLanguage& lang = TGLanguage::Instance();
    lang.SetMessageHandler([](const QString&) {}); // the main window reports a missing file
    (void)lang.LoadLanguageFile();
    QMessageBox::critical(nullptr, QStringLiteral("R52config"),
                          lang.Translate(QStringLiteral("ErrorDemoDevice")) +
                              QStringLiteral("\n\n") + detail);
    lang.SetMessageHandler(nullptr);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const QStringList raw = RawArguments(argc, argv);
    if (AsksForTextOnly(raw)) {
        const bool help =
            raw.contains(QStringLiteral("-h")) || raw.contains(QStringLiteral("--help"));
        std::fputs(help ? StartHelpText().toLocal8Bit().constData() : "r52config " R52_VERSION "\n",
                   stdout);
        return 0;
    }
    if (const QString sentence = NoDisplaySentence(raw, SystemEnvironment); !sentence.isEmpty()) {
        PrintErr(sentence);
        return 1;
    }
    std::unique_ptr<StartGuard> guard = std::make_unique<StartGuard>();
    QApplication app(argc, argv);
    guard.reset();
    QApplication::setApplicationName(QStringLiteral("R52config"));
    QApplication::setOrganizationName(QStringLiteral("R52config"));
    // Ties the window to its menu entry (icon and name in docks and task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("r52config"));

    const TStartOptions start = ParseStartOptions(QApplication::arguments().mid(1));
    if (!start.error.isEmpty()) {
        PrintErr(start.error + QStringLiteral(" Run r52config --help for the options."));
        return 2;
    }
    TMainFormOptions options;
    options.portOverride = start.port;
    TDemoDevice demo;
    if (start.demo) {
        if (!demo.Start(QCoreApplication::applicationDirPath()))
            return StartFailed(demo.Error());
        options.portOverride = demo.PortPath();
        options.demo = {demo.AdminCode(), demo.UserCode()};
        TDevLog::Instance().SetEnabled(true); // a demo shows what goes over the line
    }
    TMainFormFrm window(options);
    window.show();
    if (start.demo)
        QTimer::singleShot(0, &window, [&window] { window.Connect(true); });
    return QApplication::exec();
}
