/*
 * Chooses the language of labels and values from --lang, independent of the stored choice, by
 * loading the language file twice: first with no choice to learn which language names it holds,
 * then with the matched name fixed. Options are added before parsing with AddWordOptions; WordsOf
 * is called after, and with --names loads no language at all.
 */
#include "cli_language.h"

#include "cli_common.h"
#include "i18n/language_choice_store.h"

#include <array>

namespace r52::cli {

namespace {

const QString kLanguageOption = QStringLiteral("lang");

struct LanguageCode {
    const char* code;
    const char* name; // as the language file's header names it
};
// Short codes map to the names the file's header uses; any other input is taken as a name itself.
constexpr std::array<LanguageCode, 2> LanguageCodes = {{{"en", "English"}, {"de", "Deutsch"}}};

// The language file's name of `given`: a code of the list, or a name of the
// file in any letter case; empty when the file has no such language.
QString LanguageName(const QString& given, const QStringList& available) {
    // E.g. "DE" becomes "Deutsch" and matches whatever case the file uses; "deutsch" stays as
    // given and matches the same way.
    QString wanted = given;
    for (const LanguageCode& c : LanguageCodes)
        if (given.compare(QLatin1String(c.code), Qt::CaseInsensitive) == 0)
            wanted = QString::fromLatin1(c.name);
    for (const QString& name : available)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    return {};
}

} // namespace

void AddLanguageOption(QCommandLineParser& parser) {
    parser.addOption({kLanguageOption,
                      QStringLiteral("Language of labels and values: en or de (default: en)."),
                      QStringLiteral("en|de")});
}

std::unique_ptr<TGLanguage> OpenLanguage(const QCommandLineParser& parser, int& exitCode) {
    // The default "en" must also be in the file, else it is a usage error like any missing
    // language.
    const QString given =
        parser.isSet(kLanguageOption) ? parser.value(kLanguageOption) : QStringLiteral("en");
    // Loaded first with no choice, to learn the names the file holds.
    auto probe = std::make_unique<TGLanguage>(std::make_shared<FixedLanguageChoiceStore>(""));
    probe->SetMessageHandler([](const QString&) {});
    const LanguageLoadResult loaded = probe->LoadLanguageFile();
    // A file that cannot be loaded leaves exitCode untouched, so the caller goes on and shows
    // names.
    if (loaded.status != LanguageLoadStatus::Loaded) {
        PrintErr(QStringLiteral("%1; settings are shown by their names.")
                     .arg(loaded.message.isEmpty() ? LanguageFileNotFoundText : loaded.message));
        return nullptr;
    }
    const QString name = LanguageName(given, probe->Languages());
    if (name.isEmpty()) {
        PrintErr(QStringLiteral("The language file has no language '%1' (it has: %2).")
                     .arg(given, probe->Languages().join(QStringLiteral(", "))));
        exitCode = ExitUsage;
        return nullptr;
    }
    // The second load's result is ignored because the probe already loaded the same file.
    auto lang = std::make_unique<TGLanguage>(std::make_shared<FixedLanguageChoiceStore>(name));
    lang->SetMessageHandler([](const QString&) {});
    (void)lang->LoadLanguageFile();
    return lang;
}

void AddWordOptions(QCommandLineParser& parser) {
    parser.addOption({NamesOption, QStringLiteral("Name the fields as --json and 'set' do, with "
                                                  "plain values, instead of labels.")});
    AddLanguageOption(parser);
}

bool WordsOf(const QCommandLineParser& parser, bool names, std::unique_ptr<TGLanguage>& lang,
             int& exitCode) {
    if (names)
        return true;
    lang = OpenLanguage(parser, exitCode);
    // exitCode must be ExitOk on entry: OpenLanguage changes it only for an unknown language, so a
    // file that fails to load still returns true with lang null.
    return exitCode == ExitOk;
}

} // namespace r52::cli
