#include "settings/config_data_module.h"
#include "settings/defaults_file.h"

#include <cstddef>
#include <cstdint>

// The defaults file as read from disk, and the encoder on the same bytes as
// text: whatever it enciphers must decipher to the trimmed text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto text = r52::DecipherDefaults(bytes);
    if (text.ok()) {
        if (text.bytes != r52::TrimCatalogueText(text.bytes))
            __builtin_trap();
        r52::TConfigDataModule c;
        c.LoadText(QString::fromLatin1(text.bytes));
        (void)c.SectionsEqual(QStringLiteral("eventCodes_PELO"), QStringLiteral("eventCodes_X"));
    } else if (!text.bytes.isEmpty()) {
        __builtin_trap(); // a failure carries no bytes
    }
    const auto file = r52::EncipherDefaults(bytes);
    if (file.ok()) {
        if (file.bytes.size() % r52::DesBlockSize != 0)
            __builtin_trap();
        const auto back = r52::DecipherDefaults(file.bytes);
        if (back.ok() && back.bytes != r52::TrimCatalogueText(bytes))
            __builtin_trap();
    }
    return 0;
}
