#pragma once

// The base of the tests that drive the whole main window against the
// simulated R52: the program and settings folders, the simulator, the window
// and how a test finds and clicks its controls. Each suite adds the answers
// its flows need (messenger, access codes, file dialogs) when it builds the
// window.

#include "main_form_fixture.h"
#include "sim_process.h"

#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace r52::test {

class MainWindowTest : public ::testing::Test {
protected:
    QTemporaryDir programDir;
    QTemporaryDir settingsDir;
    SimProcess sim;
    std::unique_ptr<TMainFormFrm> form;

    // The language file, and the defaults file unless `withDefaults` is off.
    void SetUpProgramDir(bool withDefaults = true) {
        ASSERT_TRUE(programDir.isValid() && settingsDir.isValid());
        ASSERT_TRUE(CopyLanguageFile(programDir.path()));
        if (withDefaults) {
            ASSERT_TRUE(CopyDefaultSettings(programDir.path()));
        }
    }
    void SetUp() override { SetUpProgramDir(); }
    void TearDown() override { form.reset(); }

    // Starts the simulator and stores its port as the window's port.
    void StartSim(const QStringList& options = {}) {
        ASSERT_TRUE(sim.Start(options)) << sim.Error().toStdString();
        StoreMainPort(settingsDir.path(), sim.PortPath());
    }

    template <typename W> W* Child(const QString& name) const {
        W* child = form->findChild<W*>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    template <typename W> W* Child(const char* name) const {
        return Child<W>(QString::fromLatin1(name));
    }

    // A mouse click on an enabled button, once the wait window is gone, and
    // the wait for the window to be free again.
    void Click(const char* button) {
        ASSERT_TRUE(WaitWindowGone());
        auto* b = Child<QPushButton>(button);
        ASSERT_TRUE(b->isEnabled()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_TRUE(WaitWindowGone());
    }

    // Shows a page as a click on its tree item would.
    void SelectPage(const QString& key) const {
        test::SelectTreeKey(Child<QTreeWidget>("MainTreeView"), key);
    }
    [[nodiscard]] QStringList TreeKeys() const {
        return test::TreeKeys(Child<QTreeWidget>("MainTreeView"));
    }
};

} // namespace r52::test
