#pragma once

#include "i18n/language_choice_store.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace r52 {

struct LanguageFile;

inline const QString DefaultLanguageFileName = QStringLiteral("GLanguage.lng");
// Shown when the language file is missing; fixed, since no texts are loaded then.
inline const QString LanguageFileNotFoundText = QStringLiteral("Language file not found");

// Message texts take their arguments through "%s" placeholders, filled in order;
// "%%" is a percent sign. Missing arguments leave nothing, extra ones are dropped.
[[nodiscard]] QString FormatText(const QString& pattern, const QStringList& args);
[[nodiscard]] int CountPlaceholders(const QString& pattern);

enum class LanguageLoadStatus { Loaded, NotFound, Unreadable, Damaged };

struct LanguageLoadResult {
    LanguageLoadStatus status = LanguageLoadStatus::NotFound;
    QString message;    // the text also given to the message handler; empty when loaded
    int cutStrings = 0; // strings over 255 bytes that were cut
};

// The program-wide translation engine: one dictionary of the active language,
// filled from the language file, and the translation of windows by the object
// names of their parts (the key is the name less its three-letter type mark).
// Translate may be called from any thread; the form functions belong to the
// thread of the windows.
class TGLanguage {
public:
    // Item-model role holding a translation key: on an item (page tree nodes)
    // it names the key of the item's text, on a horizontal header section
    // (table fields) the field name whose translation becomes the header.
    static constexpr int KeyRole = Qt::UserRole + 52;

    // Sets a tab's caption; the window layer provides it, since the core knows
    // no tab widget. Returns false when `page` is not a tab of a tab widget.
    using TabTextSetter = std::function<bool(QObject* page, const QString& text)>;

    // A null store means the per-user settings of the platform.
    explicit TGLanguage(std::shared_ptr<LanguageChoiceStore> store = nullptr);
    TGLanguage(const TGLanguage&) = delete;
    TGLanguage& operator=(const TGLanguage&) = delete;

    static TGLanguage& Instance();

    // Directory that relative language file names are taken from;
    // ProgramDataDirectory() unless set.
    void SetProgramDirectory(const QString& dir);
    // Receives the load failures meant for the user; the default logs them.
    void SetMessageHandler(std::function<void(const QString&)> show);
    void SetTabTextSetter(TabTextSetter setter);
    // Runs on every window once TranslateForm has put in its texts: the window
    // layer adds what depends on them (mnemonics, accessible names, tooltips).
    using FormHook = std::function<void(QObject* form)>;
    void SetFormTranslatedHook(FormHook hook);

    // Loads all names and the texts of the chosen language (the stored choice,
    // else the first). A missing, unreadable or damaged file changes nothing.
    LanguageLoadResult LoadLanguageFile(const QString& fileName = DefaultLanguageFileName);

    // The text of `key` (letter case ignored, first entry wins); "?key?" when
    // the key is missing.
    QString Translate(const QString& key);
    QString Translate(const QString& key, const QStringList& args) {
        return FormatText(Translate(key), args);
    }
    // Whether the language file gives `key` a text (letter case ignored).
    [[nodiscard]] bool Contains(const QString& key) const;

    // Translates `form` and everything below it, once until ForgetForm.
    void TranslateForm(QObject* form);
    void ForgetForm(QObject* form);
    [[nodiscard]] bool IsFormRegistered(const QString& formName) const;

    [[nodiscard]] QStringList Languages() const;
    [[nodiscard]] QString CurrentLanguage() const;
    // Makes `name` the active language: stores the choice and reloads the file
    // last loaded. False when `name` is already active.
    bool SwitchLanguage(const QString& name);

private:
    void Report(const QString& message) const;
    static void ReportCut(const QString& path, int count);
    void Install(const LanguageFile& file);
    void TranslateChildren(QObject* parent);
    void TranslateComponent(QObject* component);
    void TranslateModel(QAbstractItemModel* model);
    void TranslateModelRows(QAbstractItemModel* model, const QModelIndex& parent);
    void TranslateTabSheet(QObject* page, const QString& text);
    [[nodiscard]] qsizetype FindForm(const QString& name) const;

    std::shared_ptr<LanguageChoiceStore> store_;
    QString programDir_;
    QString lastFileName_ = DefaultLanguageFileName;
    std::function<void(const QString&)> showMessage_;
    TabTextSetter setTabText_;
    FormHook formTranslated_;

    mutable std::mutex mutex_;                            // guards the three members below
    std::vector<std::pair<QString, QString>> dictionary_; // (key, text), file order
    QStringList languages_;
    QString currentLanguage_;

    std::vector<std::pair<QString, QPointer<QObject>>> forms_;
};

} // namespace r52
