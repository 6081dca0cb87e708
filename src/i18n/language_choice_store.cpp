/*
 * Reads and writes the chosen language as the "Language" value. It uses an INI file when a path
 * was given, else the platform's per-user settings under a fixed application name. Each call opens
 * the settings anew, and WriteLanguage syncs before returning, so the choice is saved at once.
 */
#include "i18n/language_choice_store.h"

#include <QSettings>
#include <memory>

namespace r52 {

namespace {

const QString kLanguageValue = QStringLiteral("Language");

std::unique_ptr<QSettings> OpenSettings(const QString& iniPath) {
    if (!iniPath.isEmpty())
        return std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Corvanta"));
}

} // namespace

SettingsLanguageChoiceStore::SettingsLanguageChoiceStore(QString iniPath)
    : iniPath_(std::move(iniPath)) {}

QString SettingsLanguageChoiceStore::ReadLanguage() const {
    return OpenSettings(iniPath_)->value(kLanguageValue).toString();
}

void SettingsLanguageChoiceStore::WriteLanguage(const QString& name) {
    const auto settings = OpenSettings(iniPath_);
    settings->setValue(kLanguageValue, name);
    settings->sync();
}

} // namespace r52
