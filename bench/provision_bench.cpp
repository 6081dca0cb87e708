// Provisioning several devices at once: the time of `r52cli provision` over
// four paced simulators side by side (read, backup, write, read back each)
// over the time of one ("/baseline"). The line sets the pace, so the ratio
// should stay near 1; the target is at most 1.3.
#include "paced_sim.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using r52::bench::TPacedSims;

constexpr int RunBoundMs = 600000; // only a hang reaches it
const QByteArray AdminCode = "1234";

// r52cli with the code in its environment and backups in `dataHome`; true
// when it exits with 0.
bool RunCli(const QStringList& args, const QString& dataHome) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("R52_ACCESS_CODE"), QString::fromLatin1(AdminCode));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral(R52_CLI_PATH), args);
    return p.waitForFinished(RunBoundMs) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

void Measure(benchmark::State& state, int devices) {
    QTemporaryDir dir;
    const TPacedSims sims(AdminCode, devices, 2000);
    if (sims.Paths().isEmpty()) {
        state.SkipWithError("r52sim did not start");
        return;
    }
    QStringList ports;
    QByteArray sheet = "device.serial,network1.accountId\n";
    for (int i = 0; i < devices; ++i) {
        ports << QStringLiteral("--port") << sims.Paths().at(i);
        sheet += QByteArray::number(2000 + i) + ',' + QByteArray::number(100 + i) + '\n';
    }
    const QString templ = dir.filePath(QStringLiteral("base.cfg"));
    const QString sheetPath = dir.filePath(QStringLiteral("sites.csv"));
    QFile sheetFile(sheetPath);
    if (!RunCli({"read", "--out", templ, ports[0], ports[1]}, dir.path()) ||
        !sheetFile.open(QIODevice::WriteOnly) || sheetFile.write(sheet) != sheet.size()) {
        state.SkipWithError("no template or sheet");
        return;
    }
    sheetFile.close();
    const QStringList args =
        QStringList{"provision", "--template", templ, "--sheet", sheetPath} + ports;
    r52::bench::TimeEach(
        state, [&args, &dir] { return RunCli(args, dir.path()); }, "provisioning failed");
    state.counters["devices"] = devices;
}

[[maybe_unused]] const bool Registered = r52::bench::RegisterFourAgainstOne("Provision", Measure);

} // namespace
