#pragma once

// What the main-window tests share: a program directory with the build's
// language file, the port stored in the settings file, and the window's
// options with the seams every test sets alike. Each test adds its own
// messenger and answers.

#include "i18n/g_language.h"
#include "ui/diagnostics/wait_form.h"
#include "ui/main/main_form.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>
#include <vector>

namespace r52::test {

// Copies the build's language file into `programDir`.
[[nodiscard]] inline bool CopyLanguageFile(const QString& programDir) {
    return QFile::copy(QStringLiteral(R52_BIN_DIR "/GLanguage.lng"),
                       QDir(programDir).filePath(QStringLiteral("GLanguage.lng")));
}

// Copies the build's default settings file into `programDir`/Settings.
[[nodiscard]] inline bool CopyDefaultSettings(const QString& programDir) {
    return QDir(programDir).mkpath(QStringLiteral("Settings")) &&
           QFile::copy(QStringLiteral(R52_BIN_DIR "/Settings/defaults.dfl"),
                       QDir(programDir).filePath(QStringLiteral("Settings/defaults.dfl")));
}

// Stores the port the window starts with, as the settings dialog would.
inline void StoreMainPort(const QString& settingsDir, const QString& port) {
    QSettings store(QDir(settingsDir).filePath(QStringLiteral("R52config.conf")),
                    QSettings::IniFormat);
    store.setValue(QStringLiteral("MainComport/Port"), port);
    store.sync();
}

// The window's options on the test's directories: generous replies, a quick
// reconnect and no ports listed from the machine.
[[nodiscard]] inline TMainFormOptions BaseFormOptions(const QString& programDir,
                                                      const QString& settingsDir,
                                                      int responseTimeoutMs = 5000) {
    TMainFormOptions options;
    options.programDir = programDir;
    options.settingsDir = settingsDir;
    options.responseTimeoutMs = responseTimeoutMs;
    options.reconnectDelayMs = 20;
    options.portLister = [] { return std::vector<TPortDescription>{}; };
    return options;
}

// The page keys of the main tree, top to bottom.
[[nodiscard]] inline QStringList TreeKeys(const QTreeWidget* tree) {
    QStringList keys;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        keys << tree->topLevelItem(i)->data(0, TGLanguage::KeyRole).toString();
    return keys;
}

// Shows a page as a click on its tree item would.
inline void SelectTreeKey(QTreeWidget* tree, const QString& key) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->data(0, TGLanguage::KeyRole).toString() == key)
            tree->setCurrentItem(tree->topLevelItem(i));
}

// Waits until the wait window has closed itself (it does once it finds the
// link idle; until then the button bar is locked); false when it is still
// open after `boundMs`.
[[nodiscard]] inline bool WaitWindowGone(int boundMs = 20000) {
    return QTest::qWaitFor([] { return TGWaitFrm::Current() == nullptr; }, boundMs);
}

} // namespace r52::test
