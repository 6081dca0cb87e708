#pragma once

#include "protocol/frame.h"
#include "sim_data.h"
#include "sim_ini.h"

#include <QByteArray>
#include <cstdint>

namespace r52 {

// The simulated R52: takes one decoded request and gives the reply frame, as
// the device does. No I/O, no timing and no fault injection here; those are
// the session's and the program's.
class R52SimDevice {
public:
    explicit R52SimDevice(TSimDeviceData data);

    // Largest data part of one reply.
    static constexpr std::size_t ReplyPieceSize = 256;

    [[nodiscard]] TDeviceFrame Answer(const TDeviceFrame& request);
    // Reply to a request that arrived with a wrong check value.
    [[nodiscard]] static TDeviceFrame CrcRefusal(uint16_t value = 0);
    [[nodiscard]] static TDeviceFrame CodeRefusal(const TDeviceFrame& request);

    // Replaces an access code of the current image (and its checksum); an
    // empty code leaves it as it is.
    void OverrideCodes(const QByteArray& adminCode, const QByteArray& userCode);

    // The access codes the device holds now (administrator, user).
    [[nodiscard]] QByteArray AdminCode() const;
    [[nodiscard]] QByteArray UserCode() const;

    [[nodiscard]] QByteArray InfoRecord() const;
    [[nodiscard]] QByteArray ProfileText() const; // the catalogue with its closing NUL
    [[nodiscard]] const QByteArray& Settings() const { return data_.settings; }
    [[nodiscard]] const QByteArray& CodeTable() const { return data_.codeTable; }
    [[nodiscard]] const TSimIdentity& Identity() const { return data_.identity; }
    [[nodiscard]] bool FirmwareUpdateStarted() const { return firmwareStarted_; }
    // Grows whenever the stored settings or code table change.
    [[nodiscard]] uint64_t Changes() const { return changes_; }

    // Takes over a saved state: 510 bytes of settings data and a code-table
    // block. False (and nothing changed) when their sizes do not fit.
    [[nodiscard]] bool RestoreState(const QByteArray& settings, const QByteArray& codeTable);

    // Flips the lowest bit of the stored settings byte at `offset` (the
    // checksum is left as it is); an offset past the data changes nothing.
    void AlterSettingsByte(std::size_t offset);

private:
    [[nodiscard]] bool CodeAccepted(const TDeviceFrame& request) const;
    [[nodiscard]] QByteArray StoredCode(std::size_t at) const;
    [[nodiscard]] QByteArray DeviceSectionText() const;
    [[nodiscard]] TDeviceFrame WriteSettings(const TDeviceFrame& request);
    [[nodiscard]] TDeviceFrame WriteTable(const TDeviceFrame& request);
    [[nodiscard]] TDeviceFrame FactoryReset(const TDeviceFrame& request);

    TSimDeviceData data_;
    TSimIni catalogue_;
    QByteArray writeCode_;    // the code of a settings write under way
    QByteArray pendingTable_; // a table block being written, until its last chunk
    bool firmwareStarted_ = false;
    uint64_t changes_ = 0;
};

} // namespace r52
