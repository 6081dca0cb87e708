// report: a configuration file or a device's settings as a report to keep
// with the site's papers (PDF or HTML), in English or German.
#include "cli_common.h"
#include "cli_device.h"
#include "i18n/g_language.h"
#include "i18n/language_choice_store.h"
#include "i18n/program_data.h"
#include "report/config_report.h"
#include "report/report_document.h"
#include "settings/port_jobs.h"

#include <QDateTime>
#include <QFileInfo>
#include <memory>

namespace r52::cli {

namespace {

// The language of this report only: the user's stored choice stays as it is.
class ChosenLanguage final : public LanguageChoiceStore {
public:
    explicit ChosenLanguage(QString name) : name_(std::move(name)) {}
    [[nodiscard]] QString ReadLanguage() const override { return name_; }
    void WriteLanguage(const QString&) override {}

private:
    QString name_;
};

// "en", "de" or a language's name as the language file has it.
QString LanguageName(const QString& given) {
    if (given.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("English");
    if (given.compare(QLatin1String("de"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Deutsch");
    return given;
}

// The language file's texts in the chosen language (the user's stored one
// when none is given); none, with the reason printed and `exitCode` set, when
// the file or the language is not there.
std::unique_ptr<TGLanguage> LoadLanguage(const QString& given, int& exitCode) {
    auto store = given.isEmpty() ? std::shared_ptr<LanguageChoiceStore>()
                                 : std::make_shared<ChosenLanguage>(LanguageName(given));
    auto lang = std::make_unique<TGLanguage>(store);
    lang->SetProgramDirectory(ProgramDataDirectory());
    lang->SetMessageHandler([](const QString& text) { PrintErr(text); });
    (void)lang->LoadLanguageFile();
    exitCode = ExitFile;
    if (lang->Languages().isEmpty())
        return nullptr;
    exitCode = ExitUsage;
    if (!given.isEmpty() && lang->CurrentLanguage() != LanguageName(given)) {
        PrintErr(QStringLiteral("--lang %1: no such language (en, de, or one of: %2).")
                     .arg(given, lang->Languages().join(QStringLiteral(", "))));
        return nullptr;
    }
    return lang;
}

// The device's settings as `read` gets them; none after a failure (printed).
std::optional<TConfigView> ReadDevice(const QCommandLineParser& parser, QString& origin,
                                      int& exitCode) {
    const auto port = ReadPortOptions(parser, exitCode);
    if (!port)
        return std::nullopt;
    const auto code = ObtainAccessCode();
    if (!code) {
        exitCode = ExitUsage;
        return std::nullopt;
    }
    TDeviceReadout device;
    QString failure;
    RunOnPorts({port->port}, port->timeoutMs, [&](int, TDeviceSession& session) {
        if (!session.Connect() || !session.ReadAll(*code, device))
            failure = KeyErrorText(session.ErrorKey(), session.Detail());
    });
    if (!failure.isEmpty()) {
        PrintErr(failure);
        exitCode = ExitDevice;
        return std::nullopt;
    }
    origin =
        QStringLiteral("%1 %2 (%3)").arg(device.info.model, port->port).arg(device.info.serial);
    return MakeConfigView(device, *code);
}

void AddReportOptions(QCommandLineParser& parser) {
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QStringLiteral("Configuration file; without one the device is read."),
        QStringLiteral("[file]"));
    AddOutOption(parser, QStringLiteral("The report: <file>.pdf or <file>.html."));
    parser.addOption({QStringLiteral("lang"),
                      QStringLiteral("Language of the report: en or de (default: the language "
                                     "the window uses)."),
                      QStringLiteral("en|de")});
    parser.addOption({QStringLiteral("defaults"),
                      QStringLiteral("Default-codes catalogue that changed values are found "
                                     "with (default: Settings/defaults.dfl of the data folder)."),
                      QStringLiteral("file")});
    AddPortOptions(parser);
}

} // namespace

int RunReport(const QStringList& args) {
    QCommandLineParser parser;
    AddReportOptions(parser);
    int exitCode = ExitOk;
    if (!ParseCommandLine(parser, args, QStringLiteral("report"), exitCode))
        return exitCode;
    const QStringList files = parser.positionalArguments();
    // Without a file the device is read, on the port given or found as read finds it.
    const bool fromDevice = files.isEmpty();
    if (files.size() > 1 || (!fromDevice && parser.isSet(QStringLiteral("port")))) {
        PrintErr(QStringLiteral("Give a configuration file or --port, not both.\n") +
                 HelpText(parser));
        return ExitUsage;
    }
    const QString out = RequiredOut(parser, QStringLiteral("report"));
    if (out.isEmpty())
        return ExitUsage;
    if (ReportFormatOf(out) == TReportFormat::Unknown) {
        PrintErr(QStringLiteral("%1: the report's name must end in .pdf or .html.").arg(out));
        return ExitUsage;
    }
    const auto lang = LoadLanguage(parser.value(QStringLiteral("lang")), exitCode);
    if (!lang)
        return exitCode;
    const auto defaults = LoadDefaultCodes(parser.value(QStringLiteral("defaults")));
    if (!defaults && parser.isSet(QStringLiteral("defaults")))
        return ExitFile;
    QString origin = fromDevice ? QString() : QFileInfo(files.first()).fileName();
    std::optional<TConfigView> view;
    if (fromDevice) {
        view = ReadDevice(parser, origin, exitCode);
    } else if (const auto file = OpenConfig(files.first())) {
        view = MakeConfigView(*file);
    } else {
        exitCode = ExitFile;
    }
    if (!view)
        return exitCode;
    const TConfigReport report = BuildConfigReport(
        {&*view, defaults.get(), nullptr, origin, QDateTime::currentDateTime()}, *lang);
    QString reason;
    if (!WriteReportFile(out, report, ReportLanguageCode(lang->CurrentLanguage()), reason)) {
        PrintErr(QStringLiteral("%1: cannot be written (%2); nothing was changed there.")
                     .arg(out, reason));
        return ExitFile;
    }
    PrintOut(QStringLiteral("Saved the report to %1 (%2 value(s) differ from the factory "
                            "settings).")
                 .arg(out)
                 .arg(report.markedCount));
    return ExitOk;
}

} // namespace r52::cli
