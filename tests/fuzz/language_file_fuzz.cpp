#include "i18n/language_file.h"
#include "i18n/language_table.h"

#include <cstddef>
#include <cstdint>

// Reads outside bytes as a language file; whatever reads must write back to
// bytes that read the same, and its table text must parse to the same file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const r52::LanguageFileRead read = r52::ReadLanguageFile(bytes);
    if (!read.file) {
        if (read.error.isEmpty())
            __builtin_trap(); // a rejection always says why
        return 0;
    }
    const r52::LanguageFileWrite written = r52::WriteLanguageFile(*read.file);
    if (!written.bytes)
        __builtin_trap(); // every string read fits the format again
    const r52::LanguageFileRead again = r52::ReadLanguageFile(*written.bytes);
    if (!again.file || *again.file != *read.file)
        __builtin_trap();
    const r52::LanguageTableRead table =
        r52::ParseLanguageTable(r52::FormatLanguageTable(*read.file));
    if (!read.file->languages.isEmpty() && table.file != read.file)
        __builtin_trap();
    return 0;
}
