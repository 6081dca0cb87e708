// r52_encode_defaults encode <catalogue.ini> <defaults.dfl>
// r52_encode_defaults decode <defaults.dfl> <catalogue.ini>
// Line ends become CR LF on encoding, as the file form has them.
#include "settings/atomic_file.h"
#include "settings/defaults_file.h"

#include <QFile>
#include <QString>
#include <cstdio>
#include <cstring>

namespace {

// Prints the message with the tool's prefix and returns exit status 1, so callers can return its
// result directly.
int Fail(const QString& message) {
    std::fprintf(stderr, "r52_encode_defaults: %s\n", qPrintable(message));
    return 1;
}

// Refuses a file larger than DefaultsMaxFileSize before reading it. Returns false on an open
// failure, an oversized file or a read error.
bool ReadAll(const char* path, QByteArray& out) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > r52::DefaultsMaxFileSize)
        return false;
    out = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// Converts the input text to CR LF lines before encoding it. Any write error is printed as its
// error text and gives status 1.
int Encode(const char* in, const char* out) {
    QByteArray text;
    if (!ReadAll(in, text))
        return Fail(QStringLiteral("cannot read %1").arg(QString::fromLocal8Bit(in)));
    const auto error = r52::WriteDefaultsFile(QString::fromLocal8Bit(out), r52::ToCrLfLines(text));
    if (error != r52::TDefaultsError::None)
        return Fail(r52::DefaultsErrorText(error));
    return 0;
}

// Writes the decoded bytes unchanged; no line-end conversion is done in this direction.
int Decode(const char* in, const char* out) {
    const auto text = r52::ReadDefaultsFile(QString::fromLocal8Bit(in));
    if (!text.ok())
        return Fail(r52::DefaultsErrorText(text.error));
    if (!r52::WriteFileAtomically(QString::fromLocal8Bit(out), text.bytes))
        return Fail(QStringLiteral("cannot write %1").arg(QString::fromLocal8Bit(out)));
    return 0;
}

} // namespace

// Exit status is 0 on success, 1 on failure and 2 when the arguments are not exactly a mode and
// two paths.
int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "encode") == 0)
        return Encode(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "decode") == 0)
        return Decode(argv[2], argv[3]);
    std::fprintf(stderr, "usage: r52_encode_defaults encode|decode <in> <out>\n");
    return 2;
}
