#pragma once

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

namespace r52 {

class TPageServices;
class TRfCodeComboBox;
class TZelHexEdit;

// The reporting settings of the main page: one column per network with the
// protocol, account ID, identification, system, radio key, RF channel, power
// and repetitions, and the security panel below. Every protocol-dependent
// choice comes from the device's catalogue.
class TReportingSettingsFra : public QWidget {
    Q_OBJECT
public:
    explicit TReportingSettingsFra(TPageServices& form, QWidget* parent = nullptr);

    // Catalogue-derived lists: panels, fixed items, protocols, input rows.
    void RebuildReportingVocabulary();
    // The change handler of network n's protocol combo.
    void ApplyProtocol(int n);
    void UpdateNetworkControls(bool on, int n);
    void RebuildPanelList();
    void ApplyRights();
    // The both-frequencies right was clicked.
    void ApplyBothFrequencies(bool checked);
    // Before settings are put into the controls (a read or an open): there is
    // no previous protocol choice, and the account IDs start from 1.
    void PrepareForLoad();
    // Texts that code sets: the fixed combo items and the radix labels.
    void Retranslate();

    [[nodiscard]] TZelHexEdit* AccountIdEdit(int n) const { return Net(n).accountEdt; }
    [[nodiscard]] QComboBox* ProtocolCombo(int n) const { return Net(n).formatCmb; }
    [[nodiscard]] TRfCodeComboBox* RfCodeCombo(int n) const { return Net(n).rfCmb; }
    // The index remembered as network n's previous protocol choice; -1 none.
    [[nodiscard]] int PreviousProtocolIndex(int n) const { return Net(n).previous; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TNetworkControls {
        QFrame* column = nullptr;
        QCheckBox* onChk = nullptr;
        QLabel* formatLab = nullptr;
        QComboBox* formatCmb = nullptr;
        QLabel* accountLab = nullptr;
        TZelHexEdit* accountEdt = nullptr;
        QLabel* modeLab = nullptr;
        QLabel* subgroupLab = nullptr;
        QComboBox* subgroupCmb = nullptr;
        QCheckBox* usePanelChk = nullptr;
        QLabel* identLab = nullptr;
        QComboBox* identCmb = nullptr;
        QLabel* systemLab = nullptr;
        QComboBox* systemCmb = nullptr;
        QLabel* vekLab = nullptr;
        QLineEdit* vekEdt = nullptr;
        QLabel* rfLab = nullptr;
        TRfCodeComboBox* rfCmb = nullptr;
        QLabel* powerLab = nullptr;
        QComboBox* powerCmb = nullptr;
        QLabel* rrLab = nullptr;
        QComboBox* rrCmb = nullptr;
        QLabel* rrTimes = nullptr;
        QLabel* trLab = nullptr;
        QComboBox* trCmb = nullptr;
        QLabel* trTimes = nullptr;
        QComboBox* erCmb = nullptr;
        int previous = -1; // previous protocol selection
    };

    void BuildColumn(int n);
    [[nodiscard]] TNetworkControls& Net(int n) { return nets_[n == 2 ? 1 : 0]; }
    [[nodiscard]] const TNetworkControls& Net(int n) const { return nets_[n == 2 ? 1 : 0]; }
    void OnNetworkClicked(int n);
    void LoadDefaultCodes(int n, const QString& protocolName);
    void SetModeLabel(int n);
    void PublishFormat(int n);
    void ReportValueNotValid(TZelHexEdit* edit);
    void FillFixedItems();
    void PaintColumn(int n, bool on);
    [[nodiscard]] int SelectedProtocol(int n) const;

    TPageServices& form_;
    std::array<TNetworkControls, 2> nets_{};
    QLabel* heading_ = nullptr;
    QWidget* columnsPnl_ = nullptr;
    QLabel* securityPanelLab_ = nullptr;
    QComboBox* securityPanelCmb_ = nullptr;
    bool loading_ = false; // settings are being put into the controls
};

} // namespace r52
