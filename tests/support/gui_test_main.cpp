#include <QApplication>
#include <gtest/gtest.h>

// A main that owns a QApplication, for tests that create real widgets. Without
// a display the tests (and their discovery at build time) use the offscreen
// platform.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
