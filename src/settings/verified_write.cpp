/*
 * Checks a settings write by reading the settings back from the device and comparing them with the
 * record that was sent. VerifyWrite stamps a fresh checksum onto the image, reads the settings
 * back using a code the written record accepts, and compares the 510 data bytes. Differences are
 * listed per field through ListSettingChanges; if that list is empty, they fall back to one raw
 * byte listing. The report's result, error key and a readable detail end up in the caller's
 * TWriteResult, and changes marked secret show only that they differ.
 */
#include "settings/verified_write.h"

#include "settings/settings_image.h"

#include <algorithm>

namespace r52 {

namespace {

namespace sl = settings_layout;

// Gives two lowercase hex digits with a leading zero, so 10 becomes "0a".
QString Hex(uint8_t byte) {
    return QStringLiteral("%1").arg(static_cast<uint>(byte), 2, 16, QChar(u'0'));
}

// Bytes no field names (the checksum, or bytes the field table reads alike):
// "offset:hex" of each, so no difference goes unnamed.
TSettingChange ByteDifferences(std::span<const uint8_t> written, std::span<const uint8_t> read) {
    // Lists every differing byte of the 510, the checksum included, with a decimal offset. For
    // example, written[5] = 0x0a and read[5] = 0x0b give before "5:0a" and after "5:0b".
    TSettingChange change{QStringLiteral("settings.raw"), 0, QStringLiteral("raw"), {}, {}};
    QStringList before;
    QStringList after;
    for (std::size_t i = 0; i < sl::DataSize; ++i) {
        if (written[i] == read[i])
            continue;
        before << QStringLiteral("%1:%2").arg(i).arg(Hex(written[i]));
        after << QStringLiteral("%1:%2").arg(i).arg(Hex(read[i]));
    }
    change.before = before.join(u' ');
    change.after = after.join(u' ');
    return change;
}

} // namespace

// Differs is named "failed". Unread, and any value not listed, falls through to "unread".
QString VerifyResultName(TVerifyResult result) {
    switch (result) {
    case TVerifyResult::Skipped:
        return QStringLiteral("skipped");
    case TVerifyResult::Passed:
        return QStringLiteral("passed");
    case TVerifyResult::Differs:
        return QStringLiteral("failed");
    case TVerifyResult::Unread:
        break;
    }
    return QStringLiteral("unread");
}

// This is the record as it is sent, with its checksum recomputed, so the stored checksum of the
// incoming image plays no part in the comparison.
TDeviceFrame WrittenImage(const TDeviceFrame& image) {
    TSettingsImage settings(image);
    settings.SetChecksum();
    return settings.Record();
}

QByteArray ReadBackCode(const TDeviceFrame& written, const QByteArray& code) {
    // When the held code matches neither code in the written record, the read-back uses the
    // written admin code instead.
    if (CheckAccessCode(code, written) >= 0)
        return code;
    return TSettingsImage(written).AdminCode();
}

std::vector<TSettingChange> CompareReadBack(const TConfigView& device, const TDeviceFrame& written,
                                            const TDeviceFrame& readBack) {
    // Only the settings data is compared; any bytes past DataSize in the data area are ignored.
    const auto a = written.DataArea().first(sl::DataSize);
    const auto b = readBack.DataArea().first(sl::DataSize);
    if (std::equal(a.begin(), a.end(), b.begin()))
        return {};
    // With the written image as the view's settings, ListSettingChanges reports the written values
    // as before and the read-back values as after.
    TConfigView view = device;
    view.settings = TSettingsImage(written);
    std::vector<TSettingChange> changes = ListSettingChanges(view, readBack);
    // The list leaves the checksum out: every write sends its own.
    if (changes.empty())
        changes.push_back(ByteDifferences(a, b));
    return changes;
}

TVerifyReport VerifyWrittenSettings(TDataCommunicationT& link, const TConfigView& device,
                                    const TDeviceFrame& written, const QByteArray& code) {
    TVerifyReport report;
    // Clears any earlier key, so a failed read reports only its own error.
    link.SetErrorKey({});
    const bool read = link.ReadSettings(ReadBackCode(written, code), /*keepOnly=*/true);
    const QByteArray& buffer = link.SettingsBuffer();
    // A reply shorter or longer than a full frame counts as unread. An empty error key is replaced
    // by the no-response key.
    if (!read || buffer.size() != static_cast<qsizetype>(FrameMaxSize)) {
        report.result = TVerifyResult::Unread;
        report.errorKey = link.ErrorKey().isEmpty() ? QString::fromLatin1(workflow_key::NoResponse)
                                                    : link.ErrorKey();
        return report;
    }
    TDeviceFrame readBack;
    std::copy_n(buffer.cbegin(), FrameMaxSize, readBack.bytes.begin());
    report.differences = CompareReadBack(device, written, readBack);
    report.result = report.differences.empty() ? TVerifyResult::Passed : TVerifyResult::Differs;
    return report;
}

QStringList VerifyDifferenceLines(const std::vector<TSettingChange>& differences) {
    QStringList lines;
    for (const TSettingChange& c : differences) {
        // For secret changes the before and after values are left out of the line.
        const QString words = ChangeWords(c, true);
        lines
            << (c.secret
                    ? QStringLiteral("%1: differs (codes are not shown)").arg(words)
                    : QStringLiteral("%1: written %2, read back %3").arg(words, c.before, c.after));
    }
    return lines;
}

QString VerifyFailureDetail(const TVerifyReport& report, const QString& backup) {
    QStringList lines;
    if (report.result == TVerifyResult::Unread)
        lines << QStringLiteral("The settings could not be read back [%1].").arg(report.errorKey);
    else
        lines << QStringLiteral("The settings read back differ from those written in %1 "
                                "setting(s):")
                     .arg(report.differences.size())
              << VerifyDifferenceLines(report.differences);
    // The backup line is added only when a backup path was given.
    if (!backup.isEmpty())
        lines << QStringLiteral("The device's settings before the write are in %1.").arg(backup);
    return lines.join(u'\n');
}

void VerifyWrite(TDataCommunicationT& link, const TConfigView& device, const TDeviceFrame& image,
                 const QByteArray& code, const QString& backup, TWriteResult& result) {
    result.verify = VerifyWrittenSettings(link, device, WrittenImage(image), code);
    // A passed check leaves the result's error key and detail as they were.
    if (result.verify.result == TVerifyResult::Passed)
        return;
    result.errorKey = QString::fromLatin1(verify_key::VerifyFailed);
    result.detail = VerifyFailureDetail(result.verify, backup);
}

} // namespace r52
