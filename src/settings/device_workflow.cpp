/*
 * Runs the device read and write flows over one link. Free functions make the pure decisions:
 * firmware and model checks, the rights a code grants, the merge of a file's settings into the
 * device's, and the two write frames. TDeviceSession strings these together with link exchanges. A
 * file write goes CheckWriteFile, then ReadIdentity (or an identity already held), then
 * PlanForDevice, which reads the device's settings and calls PlanFileWrite; only then does
 * WriteSettingsImage send frames. Session failures go through Fail into errorKey_ and detail_,
 * which only Fail writes, and the link's data callback fills lastData_ and haveData_.
 */
#include "settings/device_workflow.h"

#include "link/connection.h"
#include "link/serial_transport.h"

#include <algorithm>

namespace r52 {

namespace {

namespace sl = settings_layout;
using enum TLinkState;

// The first write window; the second carries the remaining 254 bytes.
constexpr std::size_t WriteWindowSize = 256;

QString Key(const char* key) {
    return QString::fromLatin1(key);
}

// Reads the declared total length as a little-endian 16-bit value from bytes 2 and 3, so the block
// must hold at least 4 bytes; e.g. bytes 0x10, 0x01 give 0x0110 = 272.
uint16_t BlockTotalLength(const QByteArray& block) {
    return static_cast<uint16_t>(static_cast<uint8_t>(block[2]) |
                                 (static_cast<uint8_t>(block[3]) << 8));
}

// The link's key; without one a link that is off, or else silence.
bool FailedTransfer(const TDataCommunication& link, QString& errorKey) {
    // The link's own key wins; with none, a connected link means the device stayed silent and a
    // disconnected one means no connection. It always returns false so callers can return its
    // result directly.
    errorKey = !link.ErrorKey().isEmpty() ? link.ErrorKey()
               : link.IsConnected()       ? Key(workflow_key::NoResponse)
                                          : Key(workflow_key::NoConnection);
    return false;
}

} // namespace

// Plain string ordering, not a numeric version compare: "V121122" sorts below the minimum and
// counts as too old.
bool IsFirmwareTooOld(const QString& firmwareWord) {
    return firmwareWord < QLatin1String(MinDeviceFirmware);
}

QString CheckDeviceType(const QString& fileModel, const QString& deviceModel) {
    return fileModel == deviceModel ? QString() : Key(workflow_key::DeviceTypeDiffer);
}

// Order matters: the device section comes from info.profileText and replaces what the catalogue
// held, and only then is the separate profileText argument appended after it.
void BuildProtocolCatalogue(const TDeviceInfo& info, const QByteArray& profileText,
                            TConfigDataModule& catalogue) {
    catalogue.SetModel(info.model);
    catalogue.SetVersion(info.firmwareVersion);
    catalogue.ReplaceWithDeviceSection(info.profileText);
    catalogue.AppendText(profileText);
}

// Returns CheckFileAccessCode's verdict for the code tried. An explicit file code is judged alone.
// Without one, a backup of this same device opened with the device's administrator code
// (deviceCheck 1) gets administrator rights whatever codes the file holds. Otherwise the device's
// code is tried on the file.
int CheckFileSide(const OpenConfigResult& file, const TFileWriteCodes& codes, int deviceCheck) {
    if (!codes.file.isEmpty())
        return CheckFileAccessCode(file, codes.file);
    if (codes.sameDevice && deviceCheck == 1)
        return 1;
    return CheckFileAccessCode(file, codes.device);
}

TFileWritePlan PlanFileWrite(const OpenConfigResult& file, const TDeviceFrame& deviceImage,
                             const TFileWriteCodes& codes, const QDate& stamp) {
    TFileWritePlan plan;
    // A shorter frame still decodes, but the data it lacks would go out as zeros.
    if (file.settingsFrame.Length() != FrameMaxSize) {
        plan.errorKey = Key(workflow_key::LoadSettings);
        plan.detail = QStringLiteral("The file's settings record holds %1 of 510 bytes.")
                          .arg(file.settingsFrame.DataSize());
        return plan;
    }
    // A negative deviceCheck skips the file side and forces fileCheck to -1, so a code the device
    // refuses never reaches the file checks.
    const int deviceCheck = CheckAccessCode(codes.device, deviceImage);
    const int fileCheck = deviceCheck < 0 ? -1 : CheckFileSide(file, codes, deviceCheck);
    if (fileCheck < 0) {
        plan.errorKey = Key(workflow_key::BadAccessCode);
        plan.detail = deviceCheck < 0 ? QStringLiteral("The code is neither code of the device.")
                      : codes.file.isEmpty()
                          ? QStringLiteral("The code is neither code of the file, and the file "
                                           "is no backup of this device opened with its "
                                           "administrator code: give the file's own code.")
                          : QStringLiteral("The file's code is neither code of the file.");
        return plan;
    }
    // Only a valid stamp replaces the record's date; an invalid QDate keeps the file's own.
    TSettingsImage incoming(file.settingsFrame);
    if (stamp.isValid())
        incoming.SetDateStamp(stamp);
    // Full rights need administrator rights on both sides: the device's code
    // decides the device's, the file's side whether the file was opened as
    // its administrator would.
    plan.full = fileCheck == 1 && deviceCheck == 1;
    // The merge works on plan.image, a copy of the device's frame, so the caller's deviceImage
    // stays exactly as read.
    plan.image = deviceImage;
    plan.errorKey = MergeForWrite(plan.image, incoming.Record(), plan.full, plan.detail);
    return plan;
}

TFileWritePlan PlanFileWrite(const OpenConfigResult& file, const TDeviceFrame& deviceImage,
                             const QByteArray& code, const QDate& stamp) {
    // With an empty file code the device's code must open the file, and sameDevice false rules out
    // the backup shortcut.
    return PlanFileWrite(file, deviceImage, TFileWriteCodes{code, {}, false}, stamp);
}

QString MergeForWrite(TDeviceFrame& deviceImage, const TDeviceFrame& incoming, bool full,
                      QString& detail) {
    // The type is taken before the merge because MergeSettings gets the frame non-const; the
    // detail then reports the type as read.
    const uint8_t deviceType = deviceImage.FrameType();
    if (MergeSettings(deviceImage, incoming, full))
        return {};
    detail = QStringLiteral("The device's settings record has frame type %1.").arg(deviceType);
    return Key(workflow_key::WriteFailed);
}

TWriteFrameOutcome SendSettingsWriteFrame(TDataCommunicationT& link, const QByteArray& frame) {
    // SendPacket ends in csIdle; the state before that tells an
    // acknowledgement from a time-out.
    TLinkState last = csIdle;
    // The lambda keeps the last non-idle state seen while SendPacket runs. It captures a local by
    // reference, which is why the connection is removed straight after the send.
    const auto watch = QObject::connect(&link, &TDataCommunication::LinkStateChanged, &link,
                                        [&last](TLinkState state) {
                                            if (state != csIdle)
                                                last = state;
                                        });
    // Clearing the key first means any key found afterwards belongs to this frame.
    link.SetErrorKey({});
    const bool rejected = link.SendPacket(frame);
    QObject::disconnect(watch);
    // Accepted only when SendPacket reported no rejection and the last state was an
    // acknowledgement. A data reply fails with an empty key.
    if (!rejected && last == csResponseOK)
        return {true, {}};
    if (last == csDataReceived)
        return {false, {}};
    // A failure without a key becomes WriteFailed. So does a rejected send that still saw an
    // acknowledgement, because the link's key there would not describe it.
    const QString key = link.ErrorKey();
    return {false, key.isEmpty() || last == csResponseOK ? Key(workflow_key::WriteFailed) : key};
}

// The image is taken by value, so setting its checksum leaves the caller's frame unchanged.
std::array<QByteArray, 2> BuildSettingsWriteFrames(TDeviceFrame image, const QByteArray& code) {
    TSettingsImage settings(image);
    settings.SetChecksum();
    const auto data = std::as_const(settings).Data();
    // The first frame carries data bytes 0..255 at Value 0, and the second carries the rest from
    // Value 256. With sl::DataSize 510, that is 254 bytes.
    return {BuildRequest(sl::SettingsWriteFrameType, 0, code, data.first(WriteWindowSize)),
            BuildRequest(sl::SettingsWriteFrameType, static_cast<uint16_t>(WriteWindowSize), code,
                         data.subspan(WriteWindowSize, sl::DataSize - WriteWindowSize))};
}

// Every data reply from the link lands in lastData_ with haveData_ set; the callback captures
// this, and the session owns link_.
TDeviceSession::TDeviceSession(TSerialTransport& port, int responseTimeoutMs)
    : link_(std::make_unique<TDataCommunicationT>(&port, [this](const TDeviceFrame& frame) {
          lastData_ = frame;
          haveData_ = true;
      })) {
    link_->SetResponseTimeoutMs(responseTimeoutMs);
}

// A disconnect failure at destruction has nowhere to be reported, so its key is dropped.
TDeviceSession::~TDeviceSession() {
    QString ignored;
    (void)DisconnectLink(*link_, ignored);
}

// Returns false so callers can write "return Fail(...)"; the detail defaults to empty, replacing
// any older one.
bool TDeviceSession::Fail(const QString& key, const QString& detail) {
    errorKey_ = key;
    detail_ = detail;
    return false;
}

// Prefers the key the failing exchange left on the link, and uses the fallback only when it left
// none.
bool TDeviceSession::FailWithLinkKey(const char* fallback) {
    const QString key = link_->ErrorKey();
    return Fail(key.isEmpty() ? Key(fallback) : key);
}

bool TDeviceSession::Connect() {
    QString key;
    QString detail;
    TConnectOptions options;
    // No wait between connection attempts.
    options.retryDelayMs = 0;
    // The user named the port: never fall back to another device.
    options.lister = [] { return std::vector<TPortDescription>{}; };
    if (!ConnectLink(*link_, key, detail, options))
        return Fail(key, detail);
    return true;
}

bool TDeviceSession::ReadIdentity(TDeviceReadout& out) {
    // Both are reset so only a reply to this request counts: ReadDeviceStatus can return true
    // without a data frame arriving, which the haveData_ test catches.
    haveData_ = false;
    link_->SetErrorKey({});
    if (!link_->ReadDeviceStatus() || !haveData_)
        return FailWithLinkKey(workflow_key::NoResponse);
    out.infoFrame = lastData_;
    // Parses the frame just stored; a short record leaves the info fields empty rather than
    // failing.
    out.info = ParseDeviceInfo(out.infoFrame);
    (void)link_->ReadDeviceProfileText(); // true whenever connected; the key tells
    if (!link_->ErrorKey().isEmpty())
        return FailWithLinkKey(workflow_key::NoResponse);
    out.profileText = link_->TextBuffer();
    return true;
}

bool TDeviceSession::ReadSettingsRecord(const QByteArray& code, TDeviceFrame& out) {
    link_->SetErrorKey({});
    if (!link_->ReadSettings(code, /*keepOnly=*/true))
        return FailWithLinkKey(workflow_key::NoResponse);
    const QByteArray& buffer = link_->SettingsBuffer();
    // Only a record of exactly FrameMaxSize bytes is copied; any other size fails as no response,
    // so out never holds part old and part new bytes.
    if (buffer.size() != static_cast<qsizetype>(FrameMaxSize))
        return Fail(Key(workflow_key::NoResponse));
    std::copy_n(buffer.cbegin(), FrameMaxSize, out.bytes.begin());
    return true;
}

bool TDeviceSession::ReadAll(const QByteArray& code, TDeviceReadout& out) {
    if (!ReadIdentity(out))
        return false;
    // Checked before the settings read, so an old device is never asked for its record; the detail
    // carries the firmware word.
    if (IsFirmwareTooOld(out.info.firmwareVersion))
        return Fail(Key(workflow_key::FirmwareTooOld), out.info.firmwareVersion);
    return ReadSettingsRecord(code, out.settingsRecord);
}

// A data reply, which carries no key of its own, fails as a refused write.
bool TDeviceSession::SendWriteFrame(const QByteArray& frame) {
    const TWriteFrameOutcome outcome = SendSettingsWriteFrame(*link_, frame);
    if (outcome.accepted)
        return true;
    return Fail(outcome.errorKey.isEmpty() ? Key(workflow_key::WriteFailed) : outcome.errorKey);
}

bool TDeviceSession::WriteSettingsImage(const TDeviceFrame& image, const QByteArray& code) {
    const auto frames = BuildSettingsWriteFrames(image, code);
    // Reset first so AcceptedFrames describes this call: 0 when the first frame failed, 1 when
    // only the second failed, 2 on success.
    acceptedFrames_ = 0;
    for (const QByteArray& frame : frames) {
        // Stops at the first refusal; the second frame is never sent after a failed first.
        if (!SendWriteFrame(frame))
            return false;
        ++acceptedFrames_;
    }
    return true;
}

bool TDeviceSession::CheckWriteFile(const OpenConfigResult& file, const TFileWriteCodes& codes) {
    // File-only checks that touch no device: the file needs a type-4 settings record, and an
    // explicit file code must open the file.
    if (!file.settingsIsType4)
        return Fail(Key(workflow_key::LoadSettings),
                    QStringLiteral("The file holds no settings record."));
    if (!codes.file.isEmpty() && CheckFileAccessCode(file, codes.file) < 0)
        return Fail(Key(workflow_key::BadAccessCode),
                    QStringLiteral("The file's code is neither code of the file."));
    return true;
}

bool TDeviceSession::PrepareFileWrite(const OpenConfigResult& file, TFileWriteCodes codes,
                                      const QDate& stamp, TFileWritePlan& plan,
                                      TDeviceReadout& device) {
    // Short-circuits in order, so the device is asked for its identity only after the file passed;
    // PrepareFileWriteFor skips that read.
    return CheckWriteFile(file, codes) && ReadIdentity(device) &&
           PlanForDevice(file, codes, stamp, plan, device);
}

bool TDeviceSession::PrepareFileWriteFor(const OpenConfigResult& file, TFileWriteCodes codes,
                                         const QDate& stamp, TFileWritePlan& plan,
                                         TDeviceReadout& device) {
    return CheckWriteFile(file, codes) && PlanForDevice(file, codes, stamp, plan, device);
}

bool TDeviceSession::PlanForDevice(const OpenConfigResult& file, TFileWriteCodes codes,
                                   const QDate& stamp, TFileWritePlan& plan,
                                   TDeviceReadout& device) {
    if (IsFirmwareTooOld(device.info.firmwareVersion))
        return Fail(Key(workflow_key::FirmwareTooOld), device.info.firmwareVersion);
    const QString typeKey = CheckDeviceType(file.info.model, device.info.model);
    if (!typeKey.isEmpty())
        return Fail(
            typeKey,
            QStringLiteral("File: %1, device: %2.").arg(file.info.model, device.info.model));
    // Both serials must be present and equal; a record too short to hold a serial never counts as
    // the same device.
    codes.sameDevice =
        file.info.hasSerial && device.info.hasSerial && file.info.serial == device.info.serial;
    // Nothing but the device's administrator code could open the file: a
    // refusal names both sides.
    const bool fileShut = codes.file.isEmpty() && CheckFileAccessCode(file, codes.device) < 0;
    // Refused before any settings read unless the file is a backup of this device.
    if (fileShut && !codes.sameDevice)
        return Fail(Key(workflow_key::BadAccessCode),
                    QStringLiteral("The code is neither code of the file, and the file is no "
                                   "backup of this device: give the file's own code."));
    // Reading the settings with the device's code also tests that code. If the file was shut and
    // the link reported a wrong code, the failure becomes a bad code for both sides; any other
    // read failure keeps the key ReadSettingsRecord recorded.
    if (!ReadSettingsRecord(codes.device, device.settingsRecord))
        return fileShut && errorKey_ == QLatin1String("ErrorWrongPassword")
                   ? Fail(Key(workflow_key::BadAccessCode),
                          QStringLiteral("The code is neither code of the file nor of the "
                                         "device."))
                   : false;
    // device.settingsRecord stays as read; the merged result goes into plan.image.
    plan = PlanFileWrite(file, device.settingsRecord, codes, stamp);
    if (!plan.errorKey.isEmpty())
        return Fail(plan.errorKey, plan.detail);
    return true;
}

bool TDeviceSession::WriteFileImage(const OpenConfigResult& file, const TFileWriteCodes& codes,
                                    const QDate& stamp, TFileWritePlan& plan) {
    // The readout is discarded after planning; only plan comes back to the caller.
    TDeviceReadout device;
    return PrepareFileWrite(file, codes, stamp, plan, device) &&
           WriteSettingsImage(plan.image, codes.device);
}

bool TDeviceSession::ReadCodeTable(const QByteArray& code, CodeTableContent& out) {
    QString key;
    QString detail;
    if (!ReadCodeTableBlock(*link_, code, out, key, detail))
        return Fail(key, detail);
    return true;
}

bool TDeviceSession::WriteCodeTable(const QByteArray& code,
                                    const std::vector<CodeTableEntry>& entries) {
    QString key;
    if (!WriteCodeTableBlock(*link_, code, entries, key))
        return Fail(key);
    return true;
}

bool ReadCodeTableBlock(TDataCommunicationT& link, const QByteArray& code, CodeTableContent& out,
                        QString& errorKey, QString& detail) {
    link.SetErrorKey({});
    (void)link.ReadTableBlock(code, 0); // true whenever connected; the key tells
    // A link switched off can leave the key empty, so connection is checked too; FailedTransfer
    // then reports NoConnection.
    if (!link.ErrorKey().isEmpty() || !link.IsConnected())
        return FailedTransfer(link, errorKey);
    const QByteArray& block = link.BlockBuffer();
    std::optional<CodeTableContent> parsed;
    // The buffer must hold the 4-byte head and at least the length it declares, and only that
    // length is parsed. E.g. a 300-byte buffer declaring 272 parses 272 bytes, while one declaring
    // 400 is incomplete.
    if (block.size() >= 4 && block.size() >= BlockTotalLength(block))
        parsed = ParseCodeTableBlock(AsBytes(block.left(BlockTotalLength(block))));
    // A failed or truncated parse fails the read instead of returning part of the table.
    if (!parsed || parsed->truncated) {
        errorKey = Key(workflow_key::NoResponse);
        detail = QStringLiteral("The code table arrived incomplete.");
        return false;
    }
    out = *parsed;
    return true;
}

bool WriteCodeTableBlock(TDataCommunicationT& link, const QByteArray& code,
                         std::span<const CodeTableEntry> entries, QString& errorKey) {
    // WriteTableBlock takes no data argument, so the encoded block is placed in the link's buffer
    // before the send.
    link.SetBlockBuffer(BuildCodeTableBlock(entries));
    link.SetErrorKey({});
    (void)link.WriteTableBlock(code, 0); // true whenever connected; the key tells
    if (!link.ErrorKey().isEmpty() || !link.IsConnected())
        return FailedTransfer(link, errorKey);
    return true;
}

} // namespace r52
