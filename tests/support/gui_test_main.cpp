#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A main that owns a QApplication, for tests that create real widgets. Without
// a display the tests (and their discovery at build time) use the offscreen
// platform.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Per-user settings (the language choice among them) go to a directory of
    // this process alone, so tests running side by side never share them.
    QTemporaryDir config;
    if (config.isValid())
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // So do backups and the journal of writes: a test never adds to the user's.
    QTemporaryDir data;
    if (data.isValid())
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
