/*
 * Builds two settings panels. TUserRightsFra stacks a caption label, one wrapping check box per
 * name in RightNames and a hidden test-mode box. It keeps the right boxes in rights_ and turns
 * each box's click into RightClicked, carrying the box's object name. TMciGroupFra lays the MCI
 * controls out on a grid and enables them by a rule in ApplyEnabling, which both check boxes'
 * toggled signals run. Its combo boxes carry, as item data, the number the settings image stores.
 */
#include "ui/main/user_rights_frame.h"

#include "settings/settings_layout.h"
#include "ui/reporting/wrap_check_box.h"
#include "ui/widget_names.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace r52 {

namespace {

// Binding order: user-rights bits 0..7, then extra-rights bits 0..1.
constexpr const char* RightNames[] = {
    "AccountIDChk",         "SystemChk",
    "ProtocolChk",          "RFChk",
    "ReportingSettingsChk", "BothFrequenciesAllowedChk",
    "CIDtoUNIChk",          "powerChk",
    "reportRepeatsChk",     "identificationChk",
};

// Items whose attached number is what the settings image stores.
QComboBox* NumberCombo(QWidget* parent, const char* name, const QStringList& texts, int first) {
    // Item i carries first + i as its data. With the texts "1".."8" and first 1, the data equals
    // the number shown.
    auto* combo = Named(new QComboBox(parent), name);
    for (int i = 0; i < texts.size(); ++i)
        combo->addItem(texts[i], first + i);
    return combo;
}

// Both ends are included, so Numbers(1, 15) gives 15 texts, "1" to "15". When from > to, the list
// is empty.
QStringList Numbers(int from, int to) {
    QStringList texts;
    for (int n = from; n <= to; ++n)
        texts << QString::number(n);
    return texts;
}

} // namespace

TUserRightsFra::TUserRightsFra(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("NoLangUserRightsPnl"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(Named(new QLabel(this), "AllowUserToChangeLab"));
    for (const char* name : RightNames) {
        // Wraps rather than clips its caption when the page is narrow (German).
        auto* box = Named(new TWrapCheckBox(this), name);
        // rights_ is filled in RightNames order, which is the order RightBoxes returns: indices
        // 0..7 are the user-rights bits and 8..9 are the extra-rights bits.
        rights_ << box;
        column->addWidget(box);
        // The lambda captures the box so the signal names the right by the object name Named gave
        // it. QCheckBox::clicked fires only on user action, so setChecked from code emits nothing.
        connect(box, &QCheckBox::clicked, this,
                [this, box](bool checked) { emit RightClicked(box->objectName(), checked); });
    }
    auto* testMode = Named(new QCheckBox(this), "TestModeChk");
    // It is named and laid out but not put in rights_, so RightBoxes never returns it.
    testMode->hide();
    column->addWidget(testMode);
    column->addStretch();
}

TMciGroupFra::TMciGroupFra(QWidget* parent)
    : QGroupBox(parent), activeChk_(Named(new QCheckBox(this), "activeChk")),
      rrHintChk_(Named(new QCheckBox(this), "rrHintChk")) {
    setObjectName(QStringLiteral("mciGrp"));
    auto* selfAddrLab = Named(new QLabel(this), "selfAddrLab");
    auto* selfAddrCmb = NumberCombo(this, "selfAddrCmb", Numbers(1, 8), 1);
    auto* speedLab = Named(new QLabel(this), "speedLab");
    QStringList bauds;
    for (int baud : settings_layout::SpeedBaud)
        bauds << QString::number(baud);
    // The data is the 1-based position in SpeedBaud, not the baud rate: the first rate carries 1.
    auto* speedCmb = NumberCombo(this, "speedCmb", bauds, 1);
    speedLab->hide();
    speedCmb->hide();
    auto* rrTestMsgChk = Named(new QCheckBox(this), "rrTestMsgChk");
    auto* rrPingMsgChk = Named(new QCheckBox(this), "rrPingMsgChk");
    auto* repeaterIDLab = Named(new QLabel(this), "repeaterIDLab");
    auto* repeaterIDCmb = NumberCombo(this, "repeaterIDCmb", Numbers(1, 15), 1);
    auto* grid = new QGridLayout(this);
    grid->addWidget(activeChk_, 0, 0, 1, 2);
    grid->addWidget(selfAddrLab, 1, 0);
    grid->addWidget(selfAddrCmb, 1, 1);
    grid->addWidget(speedLab, 2, 0);
    grid->addWidget(speedCmb, 2, 1);
    grid->addWidget(rrHintChk_, 3, 0, 1, 2);
    grid->addWidget(rrTestMsgChk, 4, 0, 1, 2);
    grid->addWidget(rrPingMsgChk, 5, 0, 1, 2);
    grid->addWidget(repeaterIDLab, 6, 0);
    grid->addWidget(repeaterIDCmb, 6, 1);
    // rrHintChk_ is in needActive_, so clearing the active box greys the hint box too. The
    // repeater controls go off as well, because ApplyEnabling also needs active for them.
    needActive_ = {selfAddrLab, selfAddrCmb, rrHintChk_};
    needRepeater_ = {rrTestMsgChk, rrPingMsgChk, repeaterIDLab, repeaterIDCmb};
    // Toggled, not clicked: a record shown by the bindings applies the rule too.
    connect(activeChk_, &QCheckBox::toggled, this, &TMciGroupFra::ApplyEnabling);
    connect(rrHintChk_, &QCheckBox::toggled, this, &TMciGroupFra::ApplyEnabling);
    // This runs once before any toggle, so both boxes start unchecked and all seven dependent
    // controls start disabled.
    ApplyEnabling();
}

void TMciGroupFra::ApplyEnabling() {
    const bool active = activeChk_->isChecked();
    for (QWidget* w : needActive_)
        w->setEnabled(active);
    for (QWidget* w : needRepeater_)
        w->setEnabled(active && rrHintChk_->isChecked());
}

} // namespace r52
