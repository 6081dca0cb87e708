#include "protocol/frame.h"
#include "settings/config_file.h"
#include "settings/event_code.h"

#include <cstddef>
#include <cstdint>

// Opens the input as a configuration file and checks what an accepted file
// promises; also feeds it to the device-information and event-code readers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const r52::OpenConfigResult r = r52::ParseConfigFile(bytes, QStringLiteral("R52"));
    if (r.errorKey.isEmpty()) {
        if (r.bytesUsed > size || !r52::CheckFrameCrc(r.settingsFrame) ||
            r.infoFrame.FrameType() != 1)
            __builtin_trap();
        (void)r52::CheckFileAccessCode(r, "1234");
    }
    (void)r52::ParseDeviceInfo(bytes);
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(data),
                            static_cast<qsizetype>(std::min<std::size_t>(size, 64)));
    for (auto kind : {r52::CodeKind::Byte, r52::CodeKind::ContactId, r52::CodeKind::HexDigits}) {
        const r52::EventCodeBytes code = r52::EventCodeFromText(text, kind);
        (void)r52::EventCodeToText(code, kind, size > 0 ? data[0] : 0);
    }
    return 0;
}
