// info / read / write: the device's information and settings.
#include "cli_common.h"
#include "cli_device.h"
#include "link/serial_port_transport.h"
#include "settings/device_workflow.h"
#include "settings/field_table.h"

#include <QDate>

namespace r52::cli {

namespace {

int DeviceFailure(const TDeviceSession& session) {
    PrintKeyError(session.ErrorKey(), session.Detail());
    return ExitDevice;
}

// The information fields only: the settings were not read.
std::vector<TNamedField> IdentityFields(const TDeviceReadout& device) {
    std::vector<TNamedField> fields = ListFields(MakeConfigView(device, {}));
    std::erase_if(fields, [](const TNamedField& f) {
        return !f.name.startsWith(QLatin1String("device.")) && f.name != "profileText";
    });
    return fields;
}

} // namespace

int RunInfo(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print JSON.")});
    int exitCode = ExitOk;
    const auto port = ParseDeviceCommand(parser, args, QStringLiteral("info"), 0, exitCode);
    if (!port)
        return exitCode;
    TSerialPortTransport transport(port->port);
    TDeviceSession session(transport, port->timeoutMs);
    TDeviceReadout device;
    if (!session.Connect() || !session.ReadIdentity(device))
        return DeviceFailure(session);
    PrintFields(IdentityFields(device), parser.isSet(QStringLiteral("json")));
    return ExitOk;
}

int RunRead(const QStringList& args) {
    QCommandLineParser parser;
    AddOutOption(parser, QStringLiteral("Save to <file> (.cfg)."));
    int exitCode = ExitOk;
    const auto port = ParseDeviceCommand(parser, args, QStringLiteral("read"), 0, exitCode);
    if (!port)
        return exitCode;
    const QString out = RequiredOut(parser, QStringLiteral("read"));
    if (out.isEmpty())
        return ExitUsage;
    const auto code = ObtainAccessCode();
    if (!code)
        return ExitUsage;
    TSerialPortTransport transport(port->port);
    TDeviceSession session(transport, port->timeoutMs);
    TDeviceReadout device;
    if (!session.Connect() || !session.ReadAll(*code, device))
        return DeviceFailure(session);
    // A save collects the settings, which stamps them with today's date.
    TSettingsImage settings(device.settingsRecord);
    settings.SetDateStamp(QDate::currentDate());
    const QString key =
        SaveConfigFile(out, {device.infoFrame, device.profileText, settings.Record(), *code});
    if (!key.isEmpty()) {
        PrintKeyError(key, out);
        return ExitFile;
    }
    PrintOut(QStringLiteral("Saved the settings of %1 %2 (serial number %3) to %4.")
                 .arg(device.info.model, device.info.firmwareVersion)
                 .arg(device.info.serial)
                 .arg(out));
    return ExitOk;
}

int RunWrite(const QStringList& args) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Configuration file."));
    int exitCode = ExitOk;
    const auto port = ParseDeviceCommand(parser, args, QStringLiteral("write"), 1, exitCode);
    if (!port)
        return exitCode;
    const auto file = OpenConfig(parser.positionalArguments().first());
    if (!file)
        return ExitFile;
    const auto code = ObtainAccessCode();
    if (!code)
        return ExitUsage;
    TSerialPortTransport transport(port->port);
    TDeviceSession session(transport, port->timeoutMs);
    TFileWritePlan plan;
    if (!session.Connect() || !session.WriteFileImage(*file, *code, QDate::currentDate(), plan))
        return DeviceFailure(session);
    PrintOut(QLatin1String(WritingSucceededText));
    PrintOut(plan.full ? QStringLiteral("Admin code: the file's settings were written as they are.")
                       : QStringLiteral("User code: the device kept its access codes, its rights "
                                        "and every group the rights do not open."));
    return ExitOk;
}

} // namespace r52::cli
