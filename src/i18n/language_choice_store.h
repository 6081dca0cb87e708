#pragma once

#include <QString>
#include <utility>

namespace r52 {

// Where the name of the chosen language lives between runs: the per-user value
// "Language" of "\Software\Corvanta".
class LanguageChoiceStore {
public:
    virtual ~LanguageChoiceStore() = default;
    // Empty when nothing is stored or the store cannot be read.
    [[nodiscard]] virtual QString ReadLanguage() const = 0;
    // Errors are ignored: the choice then lasts for this run only.
    virtual void WriteLanguage(const QString& name) = 0;
};

// QSettings of the organisation "Corvanta" in the platform's native per-user
// store, or, for tests and portable use, an ini file at `iniPath`.
class SettingsLanguageChoiceStore final : public LanguageChoiceStore {
public:
    explicit SettingsLanguageChoiceStore(QString iniPath = {});
    [[nodiscard]] QString ReadLanguage() const override;
    void WriteLanguage(const QString& name) override;

private:
    QString iniPath_;
};

// A choice for one run only (r52cli --lang, a report in a given language):
// read as given, never stored.
class FixedLanguageChoiceStore final : public LanguageChoiceStore {
public:
    explicit FixedLanguageChoiceStore(QString name) : name_(std::move(name)) {}
    [[nodiscard]] QString ReadLanguage() const override { return name_; }
    void WriteLanguage(const QString& /*name*/) override {}

private:
    QString name_;
};

} // namespace r52
