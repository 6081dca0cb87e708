/*
 * Holds the program's translations. LoadLanguageFile finds the file under programDir_ or the
 * program data directory, parses it with ReadLanguageFile and passes a good result to Install.
 * Install picks the stored language's column and swaps dictionary_, languages_ and
 * currentLanguage_ in one locked step. Translate and Contains search dictionary_ under the same
 * mutex, ignoring letter case. SwitchLanguage stores the new choice and reloads the last file
 * name, so Install picks it up. FormatText and CountPlaceholders share the "%s"/"%%" rules.
 */
#include "i18n/g_language.h"

#include "diagnostics/dev_log.h"
#include "i18n/language_file.h"
#include "i18n/program_data.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace r52 {

namespace {

// Far above any real language file; keeps a wrong file from being read whole.
constexpr qint64 kMaxLanguageFileBytes = 64 * 1024 * 1024;

// The position of the name equal to `wanted` (exact; the last of equal names), else 0.
qsizetype ActiveIndex(const QStringList& names, const QString& wanted) {
    // lastIndexOf makes the later of duplicate names win; a name not in the list selects the first
    // language.
    const qsizetype found = names.lastIndexOf(wanted);
    return found < 0 ? 0 : found;
}

} // namespace

QString FormatText(const QString& pattern, const QStringList& args) {
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // A '%' at the very end, or before any other character, is copied as is. "%s of %s%%" with
        // {"3","5"} gives "3 of 5%", and with {"3"} gives "3 of %".
        if (pattern[i] != u'%' || i + 1 == pattern.size()) {
            out.append(pattern[i]);
        } else if (pattern[i + 1] == u's') {
            out.append(next < args.size() ? args[next] : QString());
            // next advances even past the end of args, so surplus arguments are never used.
            ++next, ++i;
        } else if (pattern[i + 1] == u'%') {
            out.append(u'%');
            ++i;
        } else {
            out.append(pattern[i]);
        }
    }
    return out;
}

int CountPlaceholders(const QString& pattern) {
    int count = 0;
    // Pairs are consumed together, so "%%s" counts 0: "%%" is taken first and the 's' is plain
    // text, matching FormatText.
    for (qsizetype i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] == u'%' && (pattern[i + 1] == u's' || pattern[i + 1] == u'%')) {
            count += pattern[i + 1] == u's';
            ++i;
        }
    }
    return count;
}

// A null store falls back to the platform settings store, so store_ is never null after
// construction.
TGLanguage::TGLanguage(std::shared_ptr<LanguageChoiceStore> store)
    : store_(store ? std::move(store) : std::make_shared<SettingsLanguageChoiceStore>()) {}

TGLanguage& TGLanguage::Instance() {
    // Built on first use, with the default settings store.
    static TGLanguage instance;
    return instance;
}

void TGLanguage::SetProgramDirectory(const QString& dir) {
    programDir_ = dir;
}

void TGLanguage::SetMessageHandler(std::function<void(const QString&)> show) {
    showMessage_ = std::move(show);
}

void TGLanguage::SetTabTextSetter(TabTextSetter setter) {
    setTabText_ = std::move(setter);
}

void TGLanguage::SetFormTranslatedHook(FormHook hook) {
    formTranslated_ = std::move(hook);
}

void TGLanguage::Report(const QString& message) const {
    if (showMessage_)
        showMessage_(message);
    else
        qWarning().noquote() << message;
}

// Texts are still shown, only shorter: no message box, but the user (or
// whoever ships the file) finds it in the developer console and on stderr.
void TGLanguage::ReportCut(const QString& path, int count) {
    const QString text =
        QStringLiteral("%1: %2 text(s) longer than 255 bytes were cut to 255 bytes; they show "
                       "shortened.")
            .arg(QDir::toNativeSeparators(path))
            .arg(count);
    TDevLog::Instance().Notice(text);
    std::fputs((text + u'\n').toLocal8Bit().constData(), stderr);
}

LanguageLoadResult TGLanguage::LoadLanguageFile(const QString& fileName) {
    // Recorded before loading, so SwitchLanguage reloads this name even when this load fails.
    lastFileName_ = fileName;
    // With no application object, an empty programDir_ is kept and QDir("") resolves the name
    // against the working directory.
    const QString dir = !programDir_.isEmpty() || !QCoreApplication::instance()
                            ? programDir_
                            : ProgramDataDirectory();
    const QString path = QDir(dir).filePath(fileName);
    LanguageLoadResult result;
    QFile file(path);
    if (!QFileInfo::exists(path)) {
        result = {LanguageLoadStatus::NotFound, LanguageFileNotFoundText, 0};
    } else if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxLanguageFileBytes) {
        result = {LanguageLoadStatus::Unreadable,
                  QStringLiteral("Language file cannot be read: %1").arg(path), 0};
    } else {
        const LanguageFileRead read = ReadLanguageFile(file.readAll());
        // The cut count is kept even for a damaged file, but it is reported only after a
        // successful load.
        result.cutStrings = read.cutStrings;
        if (!read.file) {
            result.status = LanguageLoadStatus::Damaged;
            result.message = read.error + QStringLiteral(" (%1)").arg(path);
        } else {
            result.status = LanguageLoadStatus::Loaded;
            Install(*read.file);
        }
    }
    // Only failures go to the message handler; cut texts go to the developer log and stderr.
    if (result.status != LanguageLoadStatus::Loaded)
        Report(result.message);
    else if (result.cutStrings > 0)
        ReportCut(path, result.cutStrings);
    return result;
}

void TGLanguage::Install(const LanguageFile& file) {
    // The stored choice is read, and the dictionary built, before the lock is taken, so Translate
    // callers wait only for the swap.
    const qsizetype active = ActiveIndex(file.languages, store_->ReadLanguage());
    std::vector<std::pair<QString, QString>> dictionary;
    // With no languages the dictionary stays empty. texts.value(active) gives an empty text for an
    // entry with fewer columns than languages.
    if (!file.languages.isEmpty()) {
        dictionary.reserve(file.entries.size());
        for (const LanguageEntry& entry : file.entries)
            dictionary.emplace_back(entry.key, entry.texts.value(active));
    }
    const std::lock_guard lock(mutex_);
    dictionary_ = std::move(dictionary);
    languages_ = file.languages;
    // With no languages, currentLanguage_ keeps its previous value.
    if (!languages_.isEmpty())
        currentLanguage_ = languages_[active];
}

QString TGLanguage::Translate(const QString& key) {
    const std::lock_guard lock(mutex_);
    // A linear search in file order: of keys that differ only in letter case, the first wins.
    for (const auto& [k, text] : dictionary_) {
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return text;
    }
    // The miss is remembered, so the same key is later answered by the loop above and Contains can
    // tell it from a real entry.
    dictionary_.emplace_back(key, u'?' + key + u'?');
    return dictionary_.back().second;
}

bool TGLanguage::Contains(const QString& key) const {
    const std::lock_guard lock(mutex_);
    for (const auto& [k, text] : dictionary_) {
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return text != u'?' + k + u'?'; // a miss remembered by Translate
    }
    return false;
}

QStringList TGLanguage::Languages() const {
    const std::lock_guard lock(mutex_);
    return languages_;
}

QString TGLanguage::CurrentLanguage() const {
    const std::lock_guard lock(mutex_);
    return currentLanguage_;
}

bool TGLanguage::SwitchLanguage(const QString& name) {
    {
        const std::lock_guard lock(mutex_);
        // The comparison is exact. A name absent from the file still reloads, and Install then
        // sets currentLanguage_ to the first language.
        if (name == currentLanguage_)
            return false;
        currentLanguage_ = name;
    }
    store_->WriteLanguage(name);
    // The reload result is dropped; any failure still reaches Report inside LoadLanguageFile.
    LoadLanguageFile(lastFileName_);
    return true;
}

} // namespace r52
