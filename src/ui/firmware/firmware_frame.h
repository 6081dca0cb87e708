#pragma once

#include "firmware/firmware_file.h"
#include "firmware/firmware_upload.h"
#include "ui/file_dialogs.h"
#include "ui/message_boxes.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace r52 {

// The firmware page: choose a file, start the upload and follow it on the
// gauge. The upload itself belongs to the main window; the page is its view.
class TFirmwareFra : public QWidget, public TFirmwareView {
    Q_OBJECT
public:
    explicit TFirmwareFra(QWidget* parent = nullptr);

    void SetUpload(TFirmwareUpload* upload);
    void SetMessenger(TMessenger messenger) { messenger_ = std::move(messenger); }
    // The device type shown in the status bar; empty when none is known.
    void SetDeviceTypeSource(std::function<QString()> source) { deviceType_ = std::move(source); }
    // The main window's part of the busy state.
    void SetBusyCallback(std::function<void(bool)> callback) {
        busyCallback_ = std::move(callback);
    }
    // The open dialog by default.
    void SetFileChooser(TFileChooser chooser) { chooser_ = std::move(chooser); }

    [[nodiscard]] QPushButton* StartButton() const { return startBtn_; }
    [[nodiscard]] const TFirmwareFile& File() const { return file_; }

    // The texts code sets (placeholder, step), after a language switch.
    void Retranslate();

    void BrowseFirmFileBtnClick();
    void StartBtnClick();

    // TFirmwareView
    void SetProgress(int position) override;
    void SetBusy(bool busy) override;
    [[nodiscard]] bool KeepData() const override;
    [[nodiscard]] bool ConfirmUpload(const TUploadSummary& summary) override;
    bool ShowMessage(TUploadMessage kind, const QString& key, const QString& detail) override;

private:
    void UpdateButtons();

    TFirmwareFile file_;
    TFirmwareUpload* upload_ = nullptr;
    TMessenger messenger_;
    std::function<QString()> deviceType_;
    std::function<void(bool)> busyCallback_;
    TFileChooser chooser_;
    bool busy_ = false;

    QLineEdit* fileNameLab_;
    QPushButton* browseBtn_;
    QCheckBox* keepDataChk_;
    QPushButton* startBtn_;
    QPushButton* cancelBtn_;
    QProgressBar* gauge_;
    QLabel* stepLab_;
};

} // namespace r52
