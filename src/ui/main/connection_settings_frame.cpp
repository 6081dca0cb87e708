/*
 * The connection options panel. rememberCode_ mirrors the remember check box: clicks by the user
 * update it, and SetRememberCode sets both. The restore button starts disabled and is enabled
 * elsewhere. When clicked it runs the handler set by SetRestoreHandler if there is one. Otherwise
 * it asks the messenger for confirmation and emits RestoreRequested only on a yes.
 */
#include "ui/main/connection_settings_frame.h"

#include "i18n/g_language.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace r52 {

TConnectionSettingsFra::TConnectionSettingsFra(QWidget* parent)
    : QWidget(parent), rememberAccessCodeChk_(new QCheckBox(this)),
      readAfterConnectChk_(new QCheckBox(this)), restoreBtn_(new QPushButton(this)),
      restoreDefaultsSettingsLab_(new QLabel(this)) {
    setObjectName(QStringLiteral("ConnectionSettingsFra"));
    rememberAccessCodeChk_->setObjectName(QStringLiteral("rememberAccessCodeChk"));
    readAfterConnectChk_->setObjectName(QStringLiteral("ReadAfterConnectChk"));
    restoreBtn_->setObjectName(QStringLiteral("RestoreBtn"));
    restoreDefaultsSettingsLab_->setObjectName(QStringLiteral("RestoreDefaultsSettingsLab"));
    restoreBtn_->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(rememberAccessCodeChk_, 0, 0, 1, 2);
    grid->addWidget(readAfterConnectChk_, 1, 0, 1, 2);
    grid->addWidget(restoreDefaultsSettingsLab_, 2, 0);
    grid->addWidget(restoreBtn_, 2, 1);

    // clicked fires only for user clicks, not for setChecked, so SetRememberCode must also set
    // rememberCode_ itself.
    connect(rememberAccessCodeChk_, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked != rememberCode_)
            rememberCode_ = checked;
    });
    connect(restoreBtn_, &QPushButton::clicked, this, [this] {
        // A handler set by the owner takes over completely: no question is asked and
        // RestoreRequested is not emitted.
        if (restoreHandler_) {
            restoreHandler_();
            return;
        }
        TGLanguage& lang = TGLanguage::Instance();
        // The messenger returns whether the user accepted the question; the title and text come
        // from the "Confirm" and "ConfirmReset" language keys.
        if (messenger_(this, TMessageKind::Question, lang.Translate(QStringLiteral("Confirm")),
                       lang.Translate(QStringLiteral("ConfirmReset"))))
            emit RestoreRequested();
    });
}

void TConnectionSettingsFra::SetRememberCode(bool on) {
    rememberCode_ = on;
    rememberAccessCodeChk_->setChecked(on);
}

bool TConnectionSettingsFra::ReadAfterConnect() const {
    return readAfterConnectChk_->isChecked();
}

void TConnectionSettingsFra::SetReadAfterConnect(bool on) {
    readAfterConnectChk_->setChecked(on);
}

void TConnectionSettingsFra::HideReadAfterConnect() {
    readAfterConnectChk_->hide();
}

void TConnectionSettingsFra::SetRestoreHandler(std::function<void()> handler) {
    restoreHandler_ = std::move(handler);
}

} // namespace r52
