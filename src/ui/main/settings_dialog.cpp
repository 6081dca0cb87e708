/*
 * Sets up a modal dialog that stacks the serial-port frame, the language selector and OK/Cancel
 * buttons. RunSettingsDialog collects the system port names, then calls Prepare, exec and Finish
 * in that order. Prepare binds the port and its save function, fills the languages and records the
 * language in use. Finish then applies or reverts the port frame, and undoes the form translation
 * that Prepare registered with the engine.
 */
#include "ui/main/settings_dialog.h"

#include "i18n/g_language.h"
#include "link/port_discovery.h"
#include "ui/main/language_selection_frame.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace r52 {

TsettingsFrm::TsettingsFrm(QWidget* parent)
    : QDialog(parent), comport_(new TComportSettingsFra(this)),
      language_(new TLanguageSelectionComboBoxFra(this)) {
    setObjectName(QStringLiteral("settingsFrm"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(comport_);
    layout->addWidget(language_);
    layout->addWidget(buttons);
    comport_->ShowPortOnly();
}

void TsettingsFrm::Prepare(TSerialTransport& port, const QStringList& systemPorts,
                           TComportSettingsFra::SaveFunction save, TGLanguage& engine,
                           std::function<void(TGLanguage&)> retranslate) {
    engine_ = &engine;
    engine.TranslateForm(this);
    comport_->SetPortList(systemPorts);
    comport_->SetName(port.PortName());
    comport_->Bind(&port, std::move(save));
    language_->SetLanguageChanged(std::move(retranslate));
    language_->FillLanguages(engine);
    // Taken after the selector is filled, so it is the language active as the dialog opens, which
    // Cancel returns to.
    languageOnOpen_ = engine.CurrentLanguage();
}

void TsettingsFrm::Finish(bool accepted) {
    if (accepted) {
        comport_->Apply();
    } else {
        comport_->Revert();
        // Reselecting only when the language differs leaves the selector alone if no switch
        // happened.
        if (engine_ && engine_->CurrentLanguage() != languageOnOpen_)
            language_->SelectLanguage(languageOnOpen_);
    }
    // engine_ is still null if Prepare never ran, so Finish does nothing to the engine then.
    if (engine_)
        engine_->ForgetForm(this);
}

bool RunSettingsDialog(QWidget* parent, TSerialTransport& port, TGLanguage& engine,
                       TComportSettingsFra::SaveFunction save,
                       std::function<void(TGLanguage&)> retranslate) {
    QStringList names;
    for (const TPortDescription& p : SystemPorts())
        names << p.name;
    TsettingsFrm dialog(parent);
    dialog.Prepare(port, names, std::move(save), engine, std::move(retranslate));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The dialog lives on the stack, so Finish can still read its frames after exec returns.
    dialog.Finish(accepted);
    return accepted;
}

} // namespace r52
