// The reporting settings panel built on a small stand-in for the window: the
// page meets the window only through TPageServices, so the rules between
// rights, modes and switched-off networks are checked without a device.
#include "settings/config_data_module.h"
#include "settings/memory_tables.h"
#include "ui/reporting/reporting_settings_frame.h"
#include "ui/reporting/reporting_state.h"
#include "ui/window_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSet>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace r52 {
namespace {

// The window as a page sees it: the mode and the rights are plain fields,
// messages are recorded instead of shown.
class FakePageServices : public TPageServices {
public:
    bool admin = true;
    QSet<QString> rights; // the user-right check boxes that are checked
    mutable std::vector<QString> messages;

    [[nodiscard]] TMemoryTables& Tables() const override { return tables_; }
    [[nodiscard]] TReportingState& ReportingState() const override { return state_; }
    [[nodiscard]] TConfigDataModule& ProtocolCatalogue() const override { return protocol_; }
    [[nodiscard]] TConfigDataModule& DefaultsCatalogue() const override { return defaults_; }
    [[nodiscard]] const TMessenger& Messenger() const override { return messenger_; }
    [[nodiscard]] bool AdminMode() const override { return admin; }
    [[nodiscard]] bool Granted(const QString& rightChk) const override {
        return admin || rights.contains(rightChk);
    }
    [[nodiscard]] bool RightChecked(const QString& rightChk) const override {
        return rights.contains(rightChk);
    }
    [[nodiscard]] TWindowEvents& Events() const override { return events_; }

private:
    mutable TMemoryTables tables_;
    mutable TReportingState state_;
    mutable TConfigDataModule protocol_;
    mutable TConfigDataModule defaults_;
    mutable TWindowEvents events_;
    TMessenger messenger_ = [this](QWidget*, TMessageKind, const QString&, const QString& text) {
        messages.push_back(text);
        return true;
    };
};

class PageServicesTest : public ::testing::Test {
protected:
    FakePageServices window;
    QWidget host;
    TReportingSettingsFra* panel = new TReportingSettingsFra(window, &host);

    template <typename T> T* Child(const QString& name) const {
        T* child = host.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    // As a load puts a network's switch into the panel: no click.
    void SetNetworkOn(int n, bool on) {
        Child<QCheckBox>(QStringLiteral("network%1OnChk").arg(n))->setChecked(on);
    }
};

// Whatever the mode and the rights, a switched-off network's controls stay
// off when the rights are applied again (a right clicked, a read finished).
TEST_F(PageServicesTest, RightsNeverSwitchOnTheControlsOfASwitchedOffNetwork) {
    struct Case {
        const char* what;
        bool admin;
        QSet<QString> rights;
        bool networkOn;
        bool protocolEnabled;
    };
    const QString protocolRight = QStringLiteral("ProtocolChk");
    const Case cases[] = {
        {"administrator, network on", true, {}, true, true},
        {"administrator, network off", true, {}, false, false},
        {"user with the protocol right, network on", false, {protocolRight}, true, true},
        {"user with the protocol right, network off", false, {protocolRight}, false, false},
        {"user without the protocol right, network on", false, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.admin = c.admin;
        window.rights = c.rights;
        SetNetworkOn(1, c.networkOn);
        emit window.Events().RightsChanged();
        EXPECT_EQ(panel->ProtocolCombo(1)->isEnabled(), c.protocolEnabled);
        // The switch itself stays the user's to turn on again.
        EXPECT_TRUE(Child<QCheckBox>(QStringLiteral("network1OnChk"))->isEnabled());
    }
}

// Network 2 belongs to the administrator or to the both-frequencies right:
// taking the right away switches it off and hides it, nothing else asks.
TEST_F(PageServicesTest, TheBothFrequenciesRightGovernsNetworkTwo) {
    window.admin = false;
    window.rights = {QStringLiteral("BothFrequenciesAllowedChk"), QStringLiteral("ProtocolChk")};
    host.show();
    emit window.Events().BothFrequenciesRightClicked(true);
    auto* two = Child<QCheckBox>(QStringLiteral("network2OnChk"));
    ASSERT_TRUE(two->isEnabled());
    SetNetworkOn(2, true);
    emit window.Events().RightsChanged();
    EXPECT_TRUE(panel->ProtocolCombo(2)->isEnabled());

    window.rights.remove(QStringLiteral("BothFrequenciesAllowedChk"));
    emit window.Events().BothFrequenciesRightClicked(false);
    EXPECT_FALSE(two->isChecked());
    EXPECT_FALSE(two->isEnabled());
    EXPECT_FALSE(panel->ProtocolCombo(2)->isVisible());
    EXPECT_TRUE(window.messages.empty());

    window.admin = true;
    emit window.Events().RightsChanged();
    EXPECT_TRUE(two->isEnabled());
    EXPECT_TRUE(panel->ProtocolCombo(2)->isVisible());
}

} // namespace
} // namespace r52
