#pragma once

// The device flows that need no window: read everything a configuration file
// holds, write a file's settings under the rights of the code given, and move
// the code table. The pure pieces (checks, merge plan, write frames) are free
// functions; TDeviceSession runs them over one link.

#include "link/data_communication.h"
#include "settings/code_table_block.h"
#include "settings/config_data_module.h"
#include "settings/config_file.h"
#include "settings/device_info.h"
#include "settings/settings_image.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <memory>
#include <span>
#include <vector>

namespace r52 {

class TSerialTransport;

namespace workflow_key {
inline constexpr const char* OpenComport = "ErrorOpenComport";
inline constexpr const char* NoResponse = "ErrorNoResponse";
inline constexpr const char* NoConnection = "NoConnectionToObject";
inline constexpr const char* FirmwareTooOld = "firmwareTooOld";
inline constexpr const char* DeviceTypeDiffer = "deviceTypeDiffer";
inline constexpr const char* BadAccessCode = "badAccessCode";
inline constexpr const char* WriteFailed = "ErrorSettingsWriteFailed";
inline constexpr const char* LoadSettings = "ErrorLoadSettings";
// The device took the first write frame but not the second.
inline constexpr const char* PartlyWritten = "ErrorPartlyWritten";
} // namespace workflow_key

// The held access code when none is known: the next device exchange asks.
inline constexpr const char* NoAccessCode = "813592";

// Devices whose firmware word sorts below this are not written or saved.
inline constexpr const char* MinDeviceFirmware = "V150512";
// The console line of a write both of whose frames the device acknowledged.
inline constexpr const char* WritingSucceededText = "Writing succeeded.";

// Ordinal comparison with MinDeviceFirmware, as the connect check does.
[[nodiscard]] bool IsFirmwareTooOld(const QString& firmwareWord);

// Empty when the device may take the file's settings, else "deviceTypeDiffer".
[[nodiscard]] QString CheckDeviceType(const QString& fileModel, const QString& deviceModel);

// The protocol catalogue as the main window builds it: the device section
// from the information record, then the profile text.
void BuildProtocolCatalogue(const TDeviceInfo& info, const QByteArray& profileText,
                            TConfigDataModule& catalogue);

// What a write of a file image will send.
struct TFileWritePlan {
    QString errorKey; // empty when `image` may be written
    QString detail;
    bool full = false; // the code is the admin code of both the file and the device
    TDeviceFrame image;
};

// The codes a write of a file image is judged by.
struct TFileWriteCodes {
    QByteArray device; // sent with every frame; must be one of the device's codes
    // The file's own code, when it differs from the device's; empty: the
    // device's code opens the file.
    QByteArray file;
    // The file holds settings of this very device (same serial number), e.g.
    // one of its backups: the device's administrator code opens it whatever
    // codes the file holds, so a device whose codes changed can be put back.
    bool sameDevice = false;
};

// The file's side of a write: 1 administrator, 0 user, -1 the file stays shut.
[[nodiscard]] int CheckFileSide(const OpenConfigResult& file, const TFileWriteCodes& codes,
                                int deviceCheck);

// The write of an image opened from a file: the file's settings record must be
// whole (529 bytes), the device's code one of the device's codes and the file
// opened (CheckFileSide); the file image (date-stamped with `stamp` when valid)
// is written whole when both sides give administrator rights, else merged into
// `deviceImage` under the rights.
[[nodiscard]] TFileWritePlan PlanFileWrite(const OpenConfigResult& file,
                                           const TDeviceFrame& deviceImage,
                                           const TFileWriteCodes& codes, const QDate& stamp);
// The same with one code for both sides.
[[nodiscard]] TFileWritePlan PlanFileWrite(const OpenConfigResult& file,
                                           const TDeviceFrame& deviceImage, const QByteArray& code,
                                           const QDate& stamp);

// Merges `incoming` (a file's settings record, collected) into `deviceImage`
// under the rights (`full`: the code is the administrator code of both sides).
// Empty on success; "ErrorSettingsWriteFailed" with `detail` when the frame
// types do not allow a merge: writing the device's own image back would
// report a success that changed nothing.
[[nodiscard]] QString MergeForWrite(TDeviceFrame& deviceImage, const TDeviceFrame& incoming,
                                    bool full, QString& detail);

// How the device took one settings write frame.
struct TWriteFrameOutcome {
    bool accepted = false; // acknowledged
    // Why not: the link's key (a refused code, a time-out, a check-value error
    // at the device, a lost connection); empty for a reply carrying data.
    QString errorKey;
};

// Sends one write frame. Only an acknowledgement accepts it: SendPacket alone
// cannot tell an acknowledgement from a time-out or a lost link.
[[nodiscard]] TWriteFrameOutcome SendSettingsWriteFrame(TDataCommunicationT& link,
                                                        const QByteArray& frame);

// The two encoded type-5 frames (256 and 254 data bytes, Value 0 and 256)
// of `image` after its settings checksum is set high byte first.
[[nodiscard]] std::array<QByteArray, 2> BuildSettingsWriteFrames(TDeviceFrame image,
                                                                 const QByteArray& code);

// The code table over a link that is switched on. False with `errorKey` (the
// link's key, else "ErrorNoResponse") when the device refused or did not
// answer, and also when the block arrived incomplete (`detail` says so):
// a part of a table is never taken for the whole.
[[nodiscard]] bool ReadCodeTableBlock(TDataCommunicationT& link, const QByteArray& code,
                                      CodeTableContent& out, QString& errorKey, QString& detail);
// Sends `entries` as the device block. False with `errorKey` when a chunk
// was refused or not acknowledged.
[[nodiscard]] bool WriteCodeTableBlock(TDataCommunicationT& link, const QByteArray& code,
                                       std::span<const CodeTableEntry> entries, QString& errorKey);

// Everything a configuration file holds, as read from a device.
struct TDeviceReadout {
    TDeviceFrame infoFrame;
    TDeviceInfo info;
    QByteArray profileText; // the link's text buffer as a whole
    TDeviceFrame settingsRecord;
};

// One device on one transport. Every operation returns false with ErrorKey()
// (and, for a port that cannot be opened, Detail()) saying why. Main thread.
class TDeviceSession {
public:
    // The transport must outlive the session. It is opened for each exchange.
    TDeviceSession(TSerialTransport& port, int responseTimeoutMs);
    ~TDeviceSession();
    TDeviceSession(const TDeviceSession&) = delete;
    TDeviceSession& operator=(const TDeviceSession&) = delete;

    // Opens the named port once (no discovery of other ports), closes it and
    // switches the link on.
    [[nodiscard]] bool Connect();
    // Device information and profile text.
    [[nodiscard]] bool ReadIdentity(TDeviceReadout& out);
    // The settings record into `out.settingsRecord`, kept out of any window.
    [[nodiscard]] bool ReadSettingsRecord(const QByteArray& code, TDeviceFrame& out);
    // Identity, firmware check, settings: what `read` saves.
    [[nodiscard]] bool ReadAll(const QByteArray& code, TDeviceReadout& out);
    // Two type-5 frames; succeeds only when the device acknowledged both.
    // The second is sent only when the first was acknowledged.
    [[nodiscard]] bool WriteSettingsImage(const TDeviceFrame& image, const QByteArray& code);
    // Frames the last WriteSettingsImage had acknowledged: 1 after a failure
    // means the device holds the new first half and its old second half.
    [[nodiscard]] int AcceptedFrames() const { return acceptedFrames_; }
    // Everything before the write of a file image: the file and device checks,
    // the device's information and settings (into `device`, as they are before
    // the write) and the merge into `plan`. Sends no write frame. `codes`'
    // sameDevice is decided here from the serial numbers.
    [[nodiscard]] bool PrepareFileWrite(const OpenConfigResult& file, TFileWriteCodes codes,
                                        const QDate& stamp, TFileWritePlan& plan,
                                        TDeviceReadout& device);
    // PrepareFileWrite for a device whose identity is in `device` already.
    [[nodiscard]] bool PrepareFileWriteFor(const OpenConfigResult& file, TFileWriteCodes codes,
                                           const QDate& stamp, TFileWritePlan& plan,
                                           TDeviceReadout& device);
    // The whole write of a file image: PrepareFileWrite, then the write.
    [[nodiscard]] bool WriteFileImage(const OpenConfigResult& file, const TFileWriteCodes& codes,
                                      const QDate& stamp, TFileWritePlan& plan);
    [[nodiscard]] bool ReadCodeTable(const QByteArray& code, CodeTableContent& out);
    [[nodiscard]] bool WriteCodeTable(const QByteArray& code,
                                      const std::vector<CodeTableEntry>& entries);

    [[nodiscard]] const QString& ErrorKey() const { return errorKey_; }
    [[nodiscard]] const QString& Detail() const { return detail_; }
    [[nodiscard]] TDataCommunicationT& Link() { return *link_; }

private:
    [[nodiscard]] bool Fail(const QString& key, const QString& detail = {});
    [[nodiscard]] bool FailWithLinkKey(const char* fallback);
    [[nodiscard]] bool SendWriteFrame(const QByteArray& frame);
    // The checks of the file alone, made before the device is asked anything.
    [[nodiscard]] bool CheckWriteFile(const OpenConfigResult& file, const TFileWriteCodes& codes);
    // The device checks, its settings and the plan, for a file that passed.
    [[nodiscard]] bool PlanForDevice(const OpenConfigResult& file, TFileWriteCodes codes,
                                     const QDate& stamp, TFileWritePlan& plan,
                                     TDeviceReadout& device);

    std::unique_ptr<TDataCommunicationT> link_;
    TDeviceFrame lastData_;
    bool haveData_ = false;
    int acceptedFrames_ = 0;
    QString errorKey_;
    QString detail_;
};

} // namespace r52
