#include "ui/main/settings_workflow.h"

#include "diagnostics/dev_log.h"
#include "firmware/firmware_upload.h"
#include "link/data_communication.h"
#include "protocol/packet_manager.h"
#include "settings/access_code.h"
#include "settings/config_data_module.h"
#include "settings/config_file.h"
#include "settings/device_info.h"
#include "settings/device_workflow.h"
#include "settings/frequency_filter.h"
#include "settings/memory_tables.h"
#include "settings/settings_image.h"
#include "ui/diagnostics/wait_form.h"
#include "ui/main/safe_write.h"
#include "ui/reporting/reporting_state.h"
#include "ui/widget_names.h"
#include "ui/window_services.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <array>

namespace r52 {

namespace {

// Attempts of an exchange that runs without a dialog the user could cancel.
constexpr int UnattendedAttempts = 3;

QString NoCode() {
    return QString::fromLatin1(NoAccessCode);
}

bool HoldsNoCode(const QString& code) {
    return code.isEmpty() || code == NoCode();
}

// The dialogs take only codes the device can store; anything else is sent as
// no code at all, which the device refuses, never as a look-alike.
QByteArray CodeBytes(const QString& code) {
    return AccessCodeBytes(code).value_or(QByteArray());
}

} // namespace

bool TSettingsWorkflow::Message(TMessageKind kind, const QString& caption, const QString& text) {
    return form_.Messenger()(form_.HostWidget(), kind, caption, text);
}

void TSettingsWorkflow::ShowKey(const QString& key, bool error) {
    Message(error ? TMessageKind::Error : TMessageKind::Plain, QString(), T(key));
}

TDeviceFrame TSettingsWorkflow::LinkSettingsImage() const {
    TDeviceFrame frame;
    const QByteArray& buffer = form_.Link().SettingsBuffer();
    std::copy_n(buffer.cbegin(), std::min<qsizetype>(buffer.size(), FrameMaxSize),
                frame.bytes.begin());
    return frame;
}

// ---------------------------------------------------------------- load

// The code of one read attempt: a remembered code on the first attempt, else
// the dialog. A retry always asks, so a refused code never loops unseen.
bool TSettingsWorkflow::ObtainCode(bool first, bool askOnce, QString& code) {
    code = form_.CurrentAccessCode();
    if (first && !HoldsNoCode(code) && (form_.RememberCode() || askOnce))
        return true;
    return form_.AskAccessCode(code);
}

bool TSettingsWorkflow::LoadSettingsFromDevice(bool keepOnly, bool noCode, bool askOnce) {
    for (int attempt = 1;; ++attempt) {
        QString code;
        if (!noCode && !ObtainCode(attempt == 1, askOnce, code))
            return false;
        const QString before = form_.CurrentAccessCode();
        if (!noCode)
            form_.SetCurrentAccessCode(code); // the show pass decides the mode by it
        ShowWaitWindow(form_);
        const bool ok = form_.Link().ReadSettings(CodeBytes(code), keepOnly, noCode);
        form_.SetCurrentAccessCode(before);
        if (ok) {
            if (!noCode)
                form_.SetCurrentAccessCode(code);
            else
                form_.SetCurrentAccessCode(QString());
            AfterLoad(keepOnly);
            return true;
        }
        const QString key = form_.Link().ErrorKey();
        if (!key.isEmpty() && !Message(TMessageKind::Error, QString(), T(key)))
            return false;
        // Without a dialog to cancel (the factory reset) the repeats are bounded.
        if (noCode && attempt >= UnattendedAttempts) {
            ShowKey(QStringLiteral("ErrorRestoreFailed"));
            return false;
        }
    }
}

void TSettingsWorkflow::AfterLoad(bool keepOnly) {
    form_.SetDataLoaded(true);
    if (keepOnly)
        return;
    KeepLoadedDevice();
    form_.ShowCurrentPage();
    emit form_.Events().RightsChanged();
    emit form_.Events().BothFrequenciesRightClicked(
        form_.RightChecked(QStringLiteral("BothFrequenciesAllowedChk")));
}

int TSettingsWorkflow::CheckDeviceAccess() {
    if (!LoadSettingsFromDevice(true, false, false))
        return -1;
    return CheckAccessCode(CodeBytes(form_.CurrentAccessCode()), LinkSettingsImage());
}

// ---------------------------------------------------------------- write

bool TSettingsWorkflow::ObtainWriteCode(bool& first, bool alwaysAsk, QString& code) {
    code = form_.CurrentAccessCode();
    if (!alwaysAsk && !HoldsNoCode(code))
        return true;
    if (first && !HoldsNoCode(code) && form_.RememberCode()) {
        first = false;
        return true;
    }
    return form_.AskAccessCode(code);
}

TDeviceFrame TSettingsWorkflow::ChooseImage(bool fromLinkBuffer, const TDeviceFrame* image) {
    if (image)
        return *image;
    if (fromLinkBuffer)
        return LinkSettingsImage();
    form_.CollectSettings();
    return form_.PacketManager().Get(4)->Record();
}

// Both frames; only an acknowledgement accepts one. `partly`: the first
// frame was taken and the second was not.
bool TSettingsWorkflow::SendImage(const TDeviceFrame& image, const QString& code, bool& partly,
                                  QString& errorKey) {
    const auto frames = BuildSettingsWriteFrames(image, CodeBytes(code));
    DevLog(QStringLiteral("Data length is %1").arg(frames[0].size()));
    DevLog(QStringLiteral("Writing first data packet."));
    ShowWaitWindow(form_);
    TWriteFrameOutcome outcome = SendSettingsWriteFrame(form_.Link(), frames[0]);
    partly = false;
    if (outcome.accepted) {
        DevLog(QStringLiteral("Writing second data packet."));
        ShowWaitWindow(form_);
        outcome = SendSettingsWriteFrame(form_.Link(), frames[1]);
        partly = !outcome.accepted;
    }
    errorKey = outcome.errorKey;
    return outcome.accepted;
}

// Reads the device's image with `code` (the one settings read a write from
// the controls would otherwise skip), then asks about the changes and keeps
// the backup. A refused or failed read leaves its key, as a refused write
// frame would; `cancelled`: the user or a failed backup stopped the write.
bool TSettingsWorkflow::Protect(const TDeviceFrame& image, const QString& code, QString& key,
                                bool& cancelled) {
    ShowWaitWindow(form_);
    form_.Link().SetErrorKey({});
    if (!form_.Link().ReadSettings(CodeBytes(code), true)) {
        key = form_.Link().ErrorKey();
        if (key.isEmpty())
            key = QLatin1String(workflow_key::NoResponse);
        return false;
    }
    form_.SetCurrentAccessCode(code); // the backup names the code that read it
    cancelled = !form_.SafeWrite().BeforeWrite(LinkSettingsImage(), image);
    return !cancelled;
}

// After the frames went out: the read back (when on) and the journal. False
// when the device took the image but holds something else; that has been
// shown, and the write is not tried again by itself.
bool TSettingsWorkflow::Checked(const TDeviceFrame& image, const QString& code, bool sent,
                                bool partly, const QString& key) {
    const TWriteResult result =
        form_.SafeWrite().AfterWrite(image, CodeBytes(code), sent ? 2 : (partly ? 1 : 0), key);
    if (!sent || result.Succeeded())
        return true;
    form_.SetCurrentAccessCode(code);
    form_.SetDataLoaded(true); // Write stays available to try again
    Message(TMessageKind::Error, QString(),
            T(result.errorKey) + QStringLiteral("\n\n") + result.detail);
    return false;
}

bool TSettingsWorkflow::WriteSettingsToDevice(bool fromLinkBuffer, bool alwaysAsk,
                                              const TDeviceFrame* image) {
    bool first = !HoldsNoCode(form_.CurrentAccessCode());
    for (;;) {
        QString code;
        if (!ObtainWriteCode(first, alwaysAsk, code))
            return false;
        bool partly = false;
        QString key;
        const TDeviceFrame chosen = ChooseImage(fromLinkBuffer, image);
        bool cancelled = false;
        // The controls' image gets the changes question and the backup here,
        // with the code of this attempt; images given by a flow had them there.
        const bool safe = fromLinkBuffer || image || Protect(chosen, code, key, cancelled);
        if (cancelled)
            return false;
        const bool sent = safe && SendImage(chosen, code, partly, key);
        if (sent)
            DevLog(QLatin1String(WritingSucceededText));
        if (safe && !Checked(chosen, code, sent, partly, key))
            return false;
        if (sent) {
            form_.SetCurrentAccessCode(code);
            form_.SetDataLoaded(true);
            if (!fromLinkBuffer) {
                form_.ShowCurrentPage();
                form_.Tables().FrequencyFilter().SetFiltered(true);
            }
            return true;
        }
        // The device holds the new first half and its old second half now.
        const QString partNote =
            partly ? T(QStringLiteral("ErrorPartlyWritten")) + QStringLiteral("\n\n") : QString();
        if (key.isEmpty()) {
            DevLog(QStringLiteral("Writing failed with unknown error."));
            Message(TMessageKind::Plain, QString(),
                    partNote + T(QLatin1String(workflow_key::WriteFailed)));
            form_.SetDataLoaded(true); // Write stays available to try again
            return false;
        }
        DevLog(QStringLiteral("Writing failed with error ") + key);
        form_.SetCurrentAccessCode(NoCode());
        if (first && !partly) {
            first = false; // a remembered code the device refused: ask at once
            continue;
        }
        first = false;
        if (!Message(TMessageKind::Error, QString(), partNote + T(key))) {
            form_.SetDataLoaded(true);
            return false;
        }
    }
}

// ---------------------------------------------------------------- buttons

bool TSettingsWorkflow::ReadButton() {
    form_.SetReadRequested(true);
    if (!form_.Connect(true)) {
        form_.SetReadRequested(false);
        return false;
    }
    const bool ok = LoadSettingsFromDevice(false, false, false);
    for (int n : {1, 2})
        form_.ReportingState().SetCodesCustomised(n, true);
    if (ok) {
        readFromDevice_ = true;
        openedFromFile_ = false;
    }
    return ok;
}

// Another device type than the one the shown settings belong to: the status
// bar shows their device again and nothing is written.
bool TSettingsWorkflow::CheckTypeUnchanged(const QString& typeBefore, const TDeviceFrame& info,
                                           const QByteArray& profile) {
    const QString typeNow = form_.StatusText("StatusDevPanel");
    if (typeBefore.isEmpty() || CheckDeviceType(typeBefore, typeNow).isEmpty())
        return true;
    const QString modelBefore = form_.ProtocolCatalogue().Model();
    form_.DispatchRecord(info, false);
    form_.Link().SetTextBuffer(profile);
    UseCatalogueOf(info, profile);
    if (form_.ProtocolCatalogue().Model() != modelBefore)
        emit form_.Events().DeviceModelChanged();
    ShowKey(QLatin1String(workflow_key::DeviceTypeDiffer));
    form_.SetDataLoaded(true);
    return false;
}

bool TSettingsWorkflow::WriteButton() {
    DevLog(QStringLiteral("Write button clicked"));
    // Compared with the device of the settings shown, not with what a
    // connect since put in the status bar.
    const TDeviceFrame info = hasLoaded_ ? loadedInfo_ : form_.PacketManager().Get(1)->Record();
    const QByteArray profile = hasLoaded_ ? loadedProfile_ : form_.Link().TextBuffer();
    const QString typeBefore = ParseDeviceInfo(info).model;
    form_.SetReadRequested(true);
    DevLog(QStringLiteral("Reading device info"));
    if (readFromDevice_ || openedFromFile_) {
        if (!form_.Connect(true)) {
            form_.SetReadRequested(false);
            return false;
        }
    } else if (!ReadButton()) {
        return false;
    }
    if (!CheckTypeUnchanged(typeBefore, info, profile))
        return false;
    if (form_.SerialChanged() && CheckDeviceAccess() < 0)
        return false;
    if (openedFromFile_)
        return WriteFileImage();
    DevLog(QStringLiteral("Writing data. Data was read from device."));
    return WriteSettingsToDevice(false, false);
}

// The file's image merged into the device's under the rights of the code.
bool TSettingsWorkflow::WriteFileImage() {
    if (!LoadSettingsFromDevice(true, false, true))
        return false;
    DevLog(QStringLiteral("Writing data. Data was read from file."));
    form_.CollectSettings();
    TDeviceFrame device = LinkSettingsImage();
    const bool full =
        CheckAccessCode(CodeBytes(form_.CurrentAccessCode()), device) == 1 && form_.AdminMode();
    const TDeviceFrame before = device;
    QString detail;
    const QString key = MergeForWrite(device, form_.PacketManager().Get(4)->Record(), full, detail);
    if (!key.isEmpty()) {
        Message(TMessageKind::Error, QString(), T(key) + QStringLiteral("\n\n") + detail);
        return false;
    }
    if (!form_.SafeWrite().BeforeWrite(before, device))
        return false;
    return WriteSettingsToDevice(false, false, &device);
}

// ---------------------------------------------------------------- files

// The settings with the device they belong to, whatever is connected now.
ConfigFileParts TSettingsWorkflow::ShownParts() {
    return {hasLoaded_ ? loadedInfo_ : form_.PacketManager().Get(1)->Record(),
            hasLoaded_ ? loadedProfile_ : form_.Link().TextBuffer(),
            form_.PacketManager().Get(4)->Record(), CodeBytes(form_.CurrentAccessCode())};
}

ConfigFileParts TSettingsWorkflow::ShownSettings() {
    // Collecting stamps today's date: a look at the settings changes nothing.
    TDeviceFrame& record = form_.PacketManager().Get(4)->Record();
    const auto stamp = record.DataArea().subspan(settings_layout::DateStamp, 3);
    const std::array<uint8_t, 3> kept = {stamp[0], stamp[1], stamp[2]};
    form_.CollectSettings();
    std::copy(kept.begin(), kept.end(),
              record.DataArea().subspan(settings_layout::DateStamp, 3).begin());
    return ShownParts();
}

bool TSettingsWorkflow::Save() {
    if (!readFromDevice_ && !openedFromFile_ && !ReadButton()) {
        form_.EnableSaveAndWrite(false);
        return false;
    }
    const QString fileName = form_.AskFileName(true);
    if (fileName.isEmpty())
        return false;
    form_.CollectSettings();
    const ConfigFileParts parts = ShownParts();
    // Written whole to a temporary file and renamed: a failed save leaves an
    // existing file as it was.
    QString reason;
    const QString key = SaveConfigFile(fileName, parts, &reason);
    if (!key.isEmpty()) {
        Message(TMessageKind::Plain, QString(),
                T(key) + QStringLiteral("\n\n%1: %2").arg(fileName, reason));
        return false;
    }
    form_.SafeWrite().Recent().Add(fileName);
    form_.UpdateButtons();
    return true;
}

bool TSettingsWorkflow::OpenAccessCode(const OpenConfigResult& file, int& check) {
    bool retry = !HoldsNoCode(form_.CurrentAccessCode()) && form_.RememberCode();
    for (;;) {
        QString code = form_.CurrentAccessCode();
        if (HoldsNoCode(code) || !form_.RememberCode()) {
            code.clear();
            if (!form_.AskAccessCode(code))
                return false;
        }
        check = CheckFileAccessCode(file, CodeBytes(code));
        if (check >= 0)
            return true;
        form_.SetRememberCode(false);
        if (retry) {
            retry = false;
            continue;
        }
        if (!Message(TMessageKind::Error, QString(),
                     T(QLatin1String(config_file_key::BadAccessCode))))
            return false;
    }
}

void TSettingsWorkflow::ShowOpenedFile(const OpenConfigResult& file, int check) {
    const QString modelBefore = form_.ProtocolCatalogue().Model();
    form_.SetAdminMode(check == 1);
    form_.DispatchRecord(file.infoFrame, false);
    form_.Link().SetTextBuffer(file.profileText);
    if (file.hasProfileText)
        form_.ProtocolCatalogue().AppendText(form_.Link().ProfileText());
    if (form_.ProtocolCatalogue().Model() != modelBefore)
        emit form_.Events().DeviceModelChanged();
    openedFromFile_ = true;
    readFromDevice_ = false;
    if (file.settingsIsType4) {
        form_.DispatchRecord(file.settingsFrame, false);
        form_.ShowCurrentPage();
    }
    form_.SetAdminMode(check == 1);
    emit form_.Events().RightsChanged();
    form_.SetDataLoaded(true);
    form_.EnableSaveAndWrite(true);
    // No code is held after an open: the next device exchange asks for one.
    form_.SetCurrentAccessCode(NoCode());
    KeepLoadedDevice();
}

bool TSettingsWorkflow::Open(const QString& name) {
    const QString shownType = form_.StatusText("StatusDevPanel");
    const QString fileName = name.isEmpty() ? form_.AskFileName(false) : name;
    if (fileName.isEmpty())
        return false;
    const OpenConfigResult file = OpenConfigFile(fileName, shownType);
    // A recent file that is gone leaves the list.
    if (!QFile::exists(fileName)) {
        form_.SafeWrite().Recent().Remove(fileName);
        form_.UpdateButtons();
    }
    if (file.askHardwareDiffer && !Message(TMessageKind::Question, QString(),
                                           T(QLatin1String(config_file_key::HardwaresDiffer))))
        return false;
    if (!file.errorKey.isEmpty()) {
        const bool error = file.errorKey != QLatin1String(config_file_key::ErrorLoadSettings);
        Message(error ? TMessageKind::Error : TMessageKind::Plain, QString(),
                file.detail.isEmpty() ? T(file.errorKey)
                                      : T(file.errorKey) + QStringLiteral("\n\n") + file.detail);
        return false;
    }
    int check = -1;
    if (!OpenAccessCode(file, check))
        return false;
    ShowOpenedFile(file, check);
    form_.SafeWrite().Recent().Add(fileName);
    form_.UpdateButtons();
    return true;
}

void TSettingsWorkflow::ShowDeviceImage(const TDeviceFrame& image) {
    form_.DispatchRecord(image, true);
    readFromDevice_ = true;
    openedFromFile_ = false;
    KeepLoadedDevice();
    form_.ShowCurrentPage();
}

// ---------------------------------------------------------------- device of the settings

// The catalogue as the device information `info` and the profile text
// `profile` make it (the order of the information bindings).
void TSettingsWorkflow::UseCatalogueOf(const TDeviceFrame& info, const QByteArray& profile) {
    TConfigDataModule& catalogue = form_.ProtocolCatalogue();
    const TDeviceInfo device = ParseDeviceInfo(info);
    catalogue.SetModel(device.model);
    catalogue.SetVersion(device.firmwareVersion);
    catalogue.ReplaceWithDeviceSection(device.profileText);
    catalogue.AppendText(profile);
}

void TSettingsWorkflow::CatalogueAfterConnect(const QString& modelBefore) {
    if (hasLoaded_)
        UseCatalogueOf(loadedInfo_, loadedProfile_);
    else
        form_.ProtocolCatalogue().AppendText(form_.Link().ProfileText());
    if (form_.ProtocolCatalogue().Model() != modelBefore)
        emit form_.Events().DeviceModelChanged();
}

void TSettingsWorkflow::UseConnectedCatalogue() {
    const QString modelBefore = form_.ProtocolCatalogue().Model();
    UseCatalogueOf(form_.PacketManager().Get(1)->Record(), form_.Link().TextBuffer());
    if (form_.ProtocolCatalogue().Model() != modelBefore)
        emit form_.Events().DeviceModelChanged();
}

void TSettingsWorkflow::KeepLoadedDevice() {
    loadedInfo_ = form_.PacketManager().Get(1)->Record();
    loadedProfile_ = form_.Link().TextBuffer();
    hasLoaded_ = true;
}

// ---------------------------------------------------------------- factory reset

bool TSettingsWorkflow::RestoreDefaults() {
    if (!Message(TMessageKind::Question, T(QStringLiteral("Confirm")),
                 T(QStringLiteral("ConfirmReset"))))
        return false;
    if (!form_.Connect(true))
        return false;
    const int access = CheckDeviceAccess();
    if (access < 0)
        return false;
    if (access == 0) {
        ShowKey(QStringLiteral("adminModeOnly"));
        return false;
    }
    if (!LoadSettingsFromDevice(false, true, false))
        return false;
    form_.SetCurrentAccessCode(QString::fromLatin1(FactoryAccessCode));
    const bool ok = LoadSettingsFromDevice(false, false, true);
    if (ok) {
        readFromDevice_ = true;
        openedFromFile_ = false;
    }
    return ok;
}

} // namespace r52
