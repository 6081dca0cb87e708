// firmware check: the firmware page's file check from the command line.
#include "cli_common.h"
#include "cli_device.h"
#include "firmware/firmware_file.h"

#include <QFileInfo>

namespace r52::cli {

namespace {

// The mark as text, with bytes that are not printable shown as \xNN.
QString Printable(const QByteArray& bytes) {
    QString out;
    for (const char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        out += b >= 0x20 && b < 0x7F ? QString(QLatin1Char(c))
                                     : QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return out;
}

// Called only once the header is complete, and before the mark is judged, so even a file that is
// refused shows what it holds.
void PrintHeader(const QString& path, const TFirmwareHeader& header) {
    const QStringList models = CompatibleDeviceTypes(header.variant);
    PrintOut(QStringLiteral("File: %1 (%2 bytes)").arg(path).arg(QFileInfo(path).size()));
    // The suffix is empty when the mark is right; otherwise it names the mark a firmware file must
    // carry.
    PrintOut(QStringLiteral("Product mark: %1%2")
                 .arg(Printable(header.productMark),
                      header.HasProductMark()
                          ? QString()
                          : QStringLiteral(" (wrong, a firmware file has %1)")
                                .arg(QLatin1String(firmware_file::ProductMark))));
    PrintOut(QStringLiteral("Variant: %1")
                 .arg(header.variant.isEmpty() ? QStringLiteral("none") : header.variant));
    // An empty list from CompatibleDeviceTypes is printed as "any".
    PrintOut(
        QStringLiteral("Compatible models: %1")
            .arg(models.isEmpty() ? QStringLiteral("any") : models.join(QStringLiteral(", "))));
}

} // namespace

// Exit 0 for a firmware file (that suits the model, when one is given), 3
// for a file that cannot be read or is too short to hold a header, 1
// otherwise.
int RunFirmwareCheck(const QStringList& args) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Firmware file (.fw)."));
    parser.addOption({QStringLiteral("model"),
                      QStringLiteral("Device type the file must suit, e.g. R52C."),
                      QStringLiteral("M")});
    int exitCode = ExitOk;
    // ParseCommandLine sets exitCode itself when it stops the run, so that code is returned
    // unchanged.
    if (!ParseCommandLine(parser, args, QStringLiteral("firmware check"), exitCode))
        return exitCode;
    if (!ExpectPositional(parser, 1))
        return ExitUsage;
    const QString path = parser.positionalArguments().first();
    bool readable = false;
    // The two failures are kept apart: readable is false when the file cannot be read, while
    // complete is false for a file read but shorter than HeaderSize.
    const TFirmwareHeader header = ReadFirmwareHeader(path, readable);
    if (!readable) {
        PrintErr(QStringLiteral("%1: cannot be read.").arg(path));
        return ExitFile;
    }
    if (!header.complete) {
        PrintErr(QStringLiteral("%1: shorter than %2 bytes, not a firmware file.")
                     .arg(path)
                     .arg(firmware_file::HeaderSize));
        return ExitFile;
    }
    PrintHeader(path, header);
    // A complete header without the product mark gets exit 1 (ExitDevice), not the file error 3.
    if (!header.HasProductMark()) {
        PrintErr(QStringLiteral("%1: not a firmware file.").arg(path));
        return ExitDevice;
    }
    // Without --model, a file with the right mark is enough to pass.
    if (!parser.isSet(QStringLiteral("model")))
        return ExitOk;
    const QString model = parser.value(QStringLiteral("model"));
    // The verdict is printed in both cases, and only an unsuitable model turns it into exit 1.
    const bool suits = IsVariantCompatible(header.variant, model);
    PrintOut(
        QStringLiteral("Model %1: %2")
            .arg(model, suits ? QStringLiteral("compatible") : QStringLiteral("not compatible")));
    return suits ? ExitOk : ExitDevice;
}

} // namespace r52::cli
