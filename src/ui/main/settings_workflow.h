#pragma once

// The window's settings flows: Read and Write, the device exchanges other
// flows reuse (load the settings, write an image, check the held code against
// the device), Open and Save of configuration files, and the factory reset.
// The rules they share with r52cli (merge, write frames, acceptance of a write
// frame, device type, files) are the core's.

#include "protocol/frame.h"
#include "ui/message_boxes.h"

#include <QByteArray>
#include <QString>

namespace r52 {

class TWorkflowServices;
struct ConfigFileParts;
struct OpenConfigResult;

class TSettingsWorkflow {
public:
    explicit TSettingsWorkflow(TWorkflowServices& form) : form_(form) {}

    // Reads the device's settings image. With `keepOnly` it stays in the
    // link's settings buffer, else it is shown. `noCode`: the factory reset,
    // which sends no code. `askOnce`: a held code is used without asking on
    // the first attempt. False when the user gave up or cancelled.
    bool LoadSettingsFromDevice(bool keepOnly, bool noCode, bool askOnce);
    // Writes `image`, else the link's settings buffer (`fromLinkBuffer`), else
    // the collected settings record. True when the device acknowledged both
    // frames and (unless turned off) the settings read back equal them; the
    // outcome is also logged, shown and journalled.
    bool WriteSettingsToDevice(bool fromLinkBuffer, bool alwaysAsk,
                               const TDeviceFrame* image = nullptr);
    // 1: the held code is the device's administrator code; 0: its user code;
    // -1: neither, or the settings could not be read.
    int CheckDeviceAccess();

    bool ReadButton();
    bool WriteButton();
    bool Save();
    // The settings shown (the controls collected) with the device they belong
    // to, as Save stores them, but with the date of last change they came with.
    [[nodiscard]] ConfigFileParts ShownSettings();
    // Opens `fileName`, or the file the Open dialog names when it is empty.
    bool Open(const QString& fileName = {});
    // After a write of `image` that did not come from the controls (a
    // restored backup): the window shows it as read from the device.
    void ShowDeviceImage(const TDeviceFrame& image);
    bool RestoreDefaults();

    // After the device information of a connect: loaded settings keep the
    // catalogue of their own device (a connect never changes them); without
    // any, it is the connected device's. The reporting lists are rebuilt when
    // the catalogue's model is no longer `modelBefore`.
    void CatalogueAfterConnect(const QString& modelBefore);
    // Settings of the connected device arrived: they come with its catalogue.
    void UseConnectedCatalogue();

    [[nodiscard]] bool ReadFromDevice() const { return readFromDevice_; }
    [[nodiscard]] bool OpenedFromFile() const { return openedFromFile_; }
    // The device's image as last read into the link's buffer alone.
    [[nodiscard]] TDeviceFrame LinkSettingsImage() const;

private:
    bool ObtainCode(bool first, bool askOnce, QString& code);
    bool ObtainWriteCode(bool& first, bool alwaysAsk, QString& code);
    [[nodiscard]] TDeviceFrame ChooseImage(bool fromLinkBuffer, const TDeviceFrame* image);
    bool Protect(const TDeviceFrame& image, const QString& code, QString& key, bool& cancelled);
    bool SendImage(const TDeviceFrame& image, const QString& code, bool& partly, QString& errorKey);
    bool Checked(const TDeviceFrame& image, const QString& code, bool sent, bool partly,
                 const QString& key);
    void AfterLoad(bool keepOnly);
    bool CheckTypeUnchanged(const QString& typeBefore, const TDeviceFrame& info,
                            const QByteArray& profile);
    void UseCatalogueOf(const TDeviceFrame& info, const QByteArray& profile);
    void KeepLoadedDevice();
    [[nodiscard]] ConfigFileParts ShownParts();
    bool WriteFileImage();
    bool OpenAccessCode(const OpenConfigResult& file, int& check);
    void ShowOpenedFile(const OpenConfigResult& file, int check);
    void ShowKey(const QString& key, bool error = true);
    // The window's message box; true when the user confirmed it.
    bool Message(TMessageKind kind, const QString& caption, const QString& text);

    TWorkflowServices& form_;
    bool readFromDevice_ = false;
    bool openedFromFile_ = false;
    // The device information and profile text that belong to the settings
    // shown: what Save stores and Write compares with.
    TDeviceFrame loadedInfo_;
    QByteArray loadedProfile_;
    bool hasLoaded_ = false;
};

} // namespace r52
