#pragma once

#include "ui/main/comport_settings_frame.h"

#include <QDialog>

namespace r52 {

class TGLanguage;
class TLanguageSelectionComboBoxFra;

// Program settings: the device's serial port and the interface language.
class TsettingsFrm : public QDialog {
    Q_OBJECT
public:
    explicit TsettingsFrm(QWidget* parent = nullptr);

    // Prepares the dialog for `port` and the engine's languages; `retranslate`
    // re-translates the main window after each language switch.
    void Prepare(TSerialTransport& port, const QStringList& systemPorts,
                 TComportSettingsFra::SaveFunction save, TGLanguage& engine,
                 std::function<void(TGLanguage&)> retranslate);
    // OK: applies the port settings. Cancel: reverts them and switches back
    // to the language active when the dialog opened.
    void Finish(bool accepted);

    [[nodiscard]] TComportSettingsFra* ComportFrame() const { return comport_; }
    [[nodiscard]] TLanguageSelectionComboBoxFra* LanguageFrame() const { return language_; }

private:
    TComportSettingsFra* comport_;
    TLanguageSelectionComboBoxFra* language_;
    TGLanguage* engine_ = nullptr;
    QString languageOnOpen_;
};

// Runs the dialog modally; returns whether it was confirmed.
bool RunSettingsDialog(QWidget* parent, TSerialTransport& port, TGLanguage& engine,
                       TComportSettingsFra::SaveFunction save,
                       std::function<void(TGLanguage&)> retranslate);

} // namespace r52
