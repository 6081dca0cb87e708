/*
 * A form of serial-port selectors whose item indexes are the ordinals stored in TPortSettings.
 * Bind attaches a port and a save function, then Revert shows the port's settings. Apply turns the
 * selections back into settings, sets them on the port and calls the save function. The port is
 * held through a QPointer, so every method checks it before use. ShowPortOnly hides every row in
 * secondary_, which holds all the label/field pairs except the port row.
 */
#include "ui/main/comport_settings_frame.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace r52 {

namespace {

QComboBox* MakeSelector(QWidget* parent, const char* name, const QStringList& items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    // Example: on the baud selector "115200" is item 13, so a stored baud ordinal of 13 selects it
    // and selecting it stores 13.
    combo->addItems(items); // item index = stored ordinal
    return combo;
}

QLabel* MakeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

void SelectOrdinal(QComboBox* combo, uint8_t ordinal) {
    // An ordinal past the last item clears the selection (-1) instead of clamping. A cleared
    // selector then keeps the old value when the settings are collected.
    combo->setCurrentIndex(ordinal < combo->count() ? ordinal : -1);
}

uint8_t SelectedOrdinal(const QComboBox* combo, uint8_t fallback) {
    // A selector with no current item yields `fallback`, which SelectedSettings passes as the
    // ordinal already in the settings.
    return combo->currentIndex() >= 0 ? static_cast<uint8_t>(combo->currentIndex()) : fallback;
}

} // namespace

TComportSettingsFra::TComportSettingsFra(QWidget* parent)
    : QWidget(parent), nameEdt_(new QLineEdit(this)),
      portCmb_(MakeSelector(this, "ComportPortCmb", {})),
      baudCmb_(MakeSelector(this, "ComportBaudRateCmb",
                            {"Custom", "110", "300", "600", "1200", "2400", "4800", "9600", "14400",
                             "19200", "38400", "56000", "57600", "115200", "128000", "256000"})),
      dataBitsCmb_(MakeSelector(this, "ComportDataBitsCmb", {"5", "6", "7", "8"})),
      stopBitsCmb_(MakeSelector(this, "ComportStopBitsCmb", {"1", "1.5", "2"})),
      parityCmb_(MakeSelector(this, "ComportParityCmb", {"None", "Odd", "Even", "Mark", "Space"})),
      flowCmb_(
          MakeSelector(this, "ComportFlowControlCmb", {"Hardware", "Software", "None", "Custom"})) {
    setObjectName(QStringLiteral("ComportSettingsFra"));
    nameEdt_->setObjectName(QStringLiteral("ComportNameEdt"));
    // Editable, so currentText() can hold a path typed by the user as well as a listed one;
    // SelectedSettings trims it.
    portCmb_->setEditable(true); // a device path not listed may be typed
    auto* form = new QFormLayout(this);
    // The heading label spans the whole row and is not added to secondary_, so it stays visible
    // after ShowPortOnly.
    form->addRow(MakeLabel(this, "ConnectionSettingsForLab"));
    const std::pair<const char*, QWidget*> rows[] = {
        {"NameLab", nameEdt_},         {"PortLa2", portCmb_},         {"BaudRateLab", baudCmb_},
        {"DataBitsLab", dataBitsCmb_}, {"StopBitsLab", stopBitsCmb_}, {"ParityLab", parityCmb_},
        {"FlowControlLab", flowCmb_},
    };
    for (const auto& [labelName, field] : rows) {
        QLabel* label = MakeLabel(this, labelName);
        form->addRow(label, field);
        // Every row except the port row goes into secondary_, label and field alike, which is what
        // ShowPortOnly hides.
        if (field != portCmb_)
            secondary_ << label << field;
    }
    // Default-constructed settings are shown until Bind supplies a port.
    ShowSettings(TPortSettings{});
}

void TComportSettingsFra::Bind(TSerialTransport* port, SaveFunction save) {
    port_ = port;
    save_ = std::move(save);
    // Revert also puts name_ back into the name field, so a name set with SetName before Bind
    // survives binding.
    Revert();
}

void TComportSettingsFra::SetPortList(const QStringList& ports) {
    const QString current = portCmb_->currentText();
    portCmb_->clear();
    portCmb_->addItems(ports);
    // Restores the previous text after the list is rebuilt. Because the combo box is editable,
    // this keeps the text even when it is no longer in the list.
    portCmb_->setCurrentText(current);
}

bool TComportSettingsFra::Apply() {
    // The name is kept even when no port is bound, but the result is then false and nothing is
    // saved.
    name_ = nameEdt_->text();
    if (!port_)
        return false;
    port_->SetSettings(SelectedSettings());
    // Without a save function, applying counts as success once the port has the settings.
    return save_ ? save_(*port_, name_) : true;
}

void TComportSettingsFra::Revert() {
    // With no port bound the selectors keep what they show; only the name field is reset.
    if (port_)
        ShowSettings(port_->Settings());
    nameEdt_->setText(name_);
}

void TComportSettingsFra::SetName(const QString& text) {
    name_ = text;
    nameEdt_->setText(text);
}

void TComportSettingsFra::ShowPortOnly() {
    for (QWidget* w : secondary_)
        w->hide();
}

void TComportSettingsFra::ShowSettings(const TPortSettings& s) {
    portCmb_->setCurrentText(s.portName);
    SelectOrdinal(baudCmb_, s.baud);
    SelectOrdinal(dataBitsCmb_, s.dataBits);
    SelectOrdinal(stopBitsCmb_, s.stopBits);
    SelectOrdinal(parityCmb_, s.parity);
    SelectOrdinal(flowCmb_, s.flowControl);
}

TPortSettings TComportSettingsFra::SelectedSettings() const {
    // Starts from the port's current settings, so fields this frame has no selector for keep their
    // values.
    TPortSettings s = port_ ? port_->Settings() : TPortSettings{};
    s.portName = portCmb_->currentText().trimmed();
    s.baud = SelectedOrdinal(baudCmb_, s.baud);
    s.dataBits = SelectedOrdinal(dataBitsCmb_, s.dataBits);
    s.stopBits = SelectedOrdinal(stopBitsCmb_, s.stopBits);
    s.parity = SelectedOrdinal(parityCmb_, s.parity);
    s.flowControl = SelectedOrdinal(flowCmb_, s.flowControl);
    return s;
}

} // namespace r52
