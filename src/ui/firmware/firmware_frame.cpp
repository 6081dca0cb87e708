/*
 * Provides the firmware page widget and its TFirmwareView side. Browse asks the device-type source
 * for a type, has the chooser pick a file and checks it through file_. Start then hands file_ to
 * the upload given by SetUpload. The upload reports back through SetProgress, SetBusy,
 * ConfirmUpload and ShowMessage, which go to the gauge, the step label and the messenger.
 * UpdateButtons recomputes every enabled state from busy_, the accepted path and the upload's
 * CanCancel, and it runs on each upload state change.
 */
#include "ui/firmware/firmware_frame.h"

#include "i18n/g_language.h"
#include "ui/widget_names.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace r52 {

namespace {

// Maps the upload's message kinds onto the messenger's; Plain, and any value not listed, ends as a
// plain box.
TMessageKind BoxKind(TUploadMessage kind) {
    switch (kind) {
    case TUploadMessage::Error:
        return TMessageKind::Error;
    case TUploadMessage::Information:
        return TMessageKind::Information;
    case TUploadMessage::Question:
        return TMessageKind::Question;
    case TUploadMessage::Plain:
        break;
    }
    return TMessageKind::Plain;
}

} // namespace

TFirmwareFra::TFirmwareFra(QWidget* parent)
    : QWidget(parent), messenger_(DefaultMessenger()), chooser_(DefaultFileChooser()),
      fileNameLab_(Named(new QLineEdit(this), "FirmwareFileNameLab")),
      browseBtn_(Named(new QPushButton(this), "BrowseFirmFileBtn")),
      keepDataChk_(Named(new QCheckBox(this), "keepDataChk")),
      startBtn_(Named(new QPushButton(this), "StartBtn")),
      cancelBtn_(Named(new QPushButton(this), "CancelBtn")),
      gauge_(Named(new QProgressBar(this), "FirmwareUpdateGauge")),
      stepLab_(Named(new QLabel(this), "NoLangFirmwareStepLab")) {
    setObjectName(QStringLiteral("FirmwareFra"));
    fileNameLab_->setReadOnly(true);
    fileNameLab_->setFocusPolicy(Qt::NoFocus);
    // The gauge counts steps from 0 to upload_step::Done, shown as "value / last". SetProgress
    // gives it the same number that picks the step text.
    gauge_->setRange(0, upload_step::Done);
    gauge_->setValue(0);
    gauge_->setFormat(QStringLiteral("%v / %m"));

    auto* title = BoldLabel(this, QStringLiteral("FirmwareUpdateLab"));
    auto* grid = new QGridLayout;
    grid->addWidget(Named(new QLabel(this), "OpenFirmwareFileLab"), 0, 0);
    grid->addWidget(fileNameLab_, 0, 1);
    grid->addWidget(browseBtn_, 0, 2);
    grid->addWidget(keepDataChk_, 1, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(startBtn_);
    buttons->addWidget(cancelBtn_);
    buttons->addStretch();
    grid->addLayout(buttons, 2, 1, 1, 2);
    grid->addWidget(Named(new QLabel(this), "ProgressLab"), 3, 0);
    grid->addWidget(gauge_, 3, 1, 1, 2);
    grid->addWidget(stepLab_, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    auto* column = new QVBoxLayout(this);
    column->addWidget(title);
    column->addLayout(grid);
    column->addStretch();

    connect(browseBtn_, &QPushButton::clicked, this, &TFirmwareFra::BrowseFirmFileBtnClick);
    connect(startBtn_, &QPushButton::clicked, this, &TFirmwareFra::StartBtnClick);
    connect(cancelBtn_, &QPushButton::clicked, this, [this] {
        if (upload_)
            upload_->Cancel();
    });
    // Runs before any upload is set, so Cancel starts disabled while upload_ is null.
    UpdateButtons();
    Retranslate();
}

void TFirmwareFra::Retranslate() {
    fileNameLab_->setPlaceholderText(T(QStringLiteral("FirmwareFileName")));
    // Only a step text already shown is rebuilt. Its key is read back from the gauge value, so
    // position 3 gives "firmwareStep3".
    if (!stepLab_->text().isEmpty())
        stepLab_->setText(T(QStringLiteral("firmwareStep%1").arg(gauge_->value())));
}

void TFirmwareFra::SetUpload(TFirmwareUpload* upload) {
    // upload must not be null, because SetView is called on it without a check.
    upload_ = upload;
    upload_->SetView(this);
    connect(upload_, &TFirmwareUpload::StateChanged, this, &TFirmwareFra::UpdateButtons);
    UpdateButtons();
}

// ---------------------------------------------------------------- choosing

void TFirmwareFra::BrowseFirmFileBtnClick() {
    const QString deviceType = deviceType_ ? deviceType_() : QString();
    // With no source set or an empty device type, no dialog opens. The type is set on file_ before
    // CheckFirmwareFile runs on the chosen path.
    if (deviceType.isEmpty()) {
        messenger_(this, TMessageKind::Error, QString(),
                   T(QStringLiteral("connectAndPressDeviceInfo")));
        return;
    }
    file_.SetDeviceType(deviceType);
    const TFileDialogSpec spec{false, T(QStringLiteral("Open")),
                               QStringLiteral("R52 Firmware (*.fw);;All files (*)"),
                               QStringLiteral("fw")};
    const QString path = chooser_(this, spec);
    if (path.isEmpty())
        return;
    // When the file is rejected, the shown name stays as it was and the buttons are not
    // recomputed.
    if (!file_.CheckFirmwareFile(path)) {
        messenger_(this, TMessageKind::Plain, QString(), T(QStringLiteral("BadFirmwareFile")));
        return;
    }
    // Shows file_.Path() rather than the chosen string, in native separators.
    fileNameLab_->setText(QDir::toNativeSeparators(file_.Path()));
    UpdateButtons();
}

void TFirmwareFra::StartBtnClick() {
    // Does nothing until an upload is set and a file has been accepted; the result of Start is not
    // used here.
    if (upload_ && !file_.Path().isEmpty())
        (void)upload_->Start(file_);
}

// ---------------------------------------------------------------- view

void TFirmwareFra::SetProgress(int position) {
    gauge_->setValue(position);
    stepLab_->setText(T(QStringLiteral("firmwareStep%1").arg(position)));
}

void TFirmwareFra::SetBusy(bool busy) {
    busy_ = busy;
    UpdateButtons();
    if (busyCallback_)
        busyCallback_(busy);
}

void TFirmwareFra::UpdateButtons() {
    startBtn_->setEnabled(!busy_ && !file_.Path().isEmpty());
    browseBtn_->setEnabled(!busy_);
    keepDataChk_->setEnabled(!busy_);
    // Cancel depends only on the upload, so it can stay enabled while busy_ disables the other
    // controls.
    cancelBtn_->setEnabled(upload_ && upload_->CanCancel());
}

bool TFirmwareFra::KeepData() const {
    return keepDataChk_->isChecked();
}

bool TFirmwareFra::ConfirmUpload(const TUploadSummary& s) {
    const QString variant =
        s.variant.isEmpty() ? T(QStringLiteral("firmwareAnyVariant")) : s.variant;
    const QString keep = T(s.keepData ? QStringLiteral("Yes") : QStringLiteral("No"));
    // The five values fill firmwareSummary in this order: path, variant, device type, firmware
    // version, and Yes or No for keeping data.
    const QString text = TGLanguage::Instance().Translate(
        QStringLiteral("firmwareSummary"),
        {QDir::toNativeSeparators(s.path), variant, s.deviceType, s.firmwareVersion, keep});
    return messenger_(this, TMessageKind::Question, T(QStringLiteral("Confirm")), text);
}

bool TFirmwareFra::ShowMessage(TUploadMessage kind, const QString& key, const QString& detail) {
    // A non-empty detail follows the translated text after a blank line.
    const QString text = detail.isEmpty() ? T(key) : T(key) + QStringLiteral("\n\n") + detail;
    return messenger_(this, BoxKind(kind), QString(), text);
}

} // namespace r52
