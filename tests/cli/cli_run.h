#pragma once

// Runs the real r52cli as a user would, for the tests of its commands.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace r52::test {

// Bounded: a hung exchange fails the test instead of stalling the run.
inline constexpr int kRunTimeoutMs = 120000;

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// `stdinText` stands for what a user types when asked for the access code.
inline CliRun RunCli(const QStringList& args, const QByteArray& accessCode = {},
                     const QByteArray& stdinText = {},
                     const QString& program = QStringLiteral(R52_CLI_PATH)) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("R52_ACCESS_CODE"));
    if (!accessCode.isEmpty())
        env.insert(QStringLiteral("R52_ACCESS_CODE"), QString::fromUtf8(accessCode));
    p.setProcessEnvironment(env);
    if (stdinText.isEmpty())
        p.setStandardInputFile(QProcess::nullDevice()); // never wait for a prompt
    p.start(program, args);
    CliRun run;
    const bool started = p.waitForStarted(kRunTimeoutMs);
    if (started && !stdinText.isEmpty()) {
        p.write(stdinText);
        p.closeWriteChannel();
    }
    if (!started || !p.waitForFinished(kRunTimeoutMs)) {
        p.kill();
        p.waitForFinished(kRunTimeoutMs);
        run.err = QStringLiteral("r52cli did not finish");
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

inline std::string Describe(const CliRun& r) {
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3")
        .arg(r.exitCode)
        .arg(r.out, r.err)
        .toStdString();
}

// How many requests a write makes before its first write frame, from what
// `info --json` prints of the device: the status, the profile text in
// 256-byte pieces up to its NUL, two settings reads.
inline int RequestsBeforeWrite(const QString& infoJson) {
    const qsizetype textSize = QJsonDocument::fromJson(infoJson.toUtf8())
                                   .object()["profileText"]
                                   .toString()
                                   .toLatin1()
                                   .size();
    return 1 + static_cast<int>(textSize / 256 + 1) + 2;
}

// A test with a folder of its own that also holds the per-user data
// (backups, the journal of writes): nothing reaches the user's.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", Path("data").toLocal8Bit());
    }
    void TearDown() override {
        if (savedDataHome_.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedDataHome_);
    }
    [[nodiscard]] QString Path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QByteArray savedDataHome_;
};

} // namespace r52::test
