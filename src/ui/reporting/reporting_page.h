#pragma once

#include "ui/message_boxes.h"
#include "ui/reporting/input_edit_form.h"

#include <QScrollArea>
#include <array>

class QCheckBox;
class QFrame;
class QLabel;
class QSpacerItem;
class QTableView;

namespace r52 {

class TCodeGridModel;
class TPageServices;
class TReportingState;
class TZelHexEdit;

// The Reporting page (ReportingTbs): per network the event and restore code
// of every device event and every input, the periodic test and ping reports
// and the codes-in-hex switches. The grids are views of the main window's
// tables; a double-click opens the row's editor. A fixed header above the
// scrolling part names the networks and their protocols.
class TReportingPageFra : public QScrollArea {
    Q_OBJECT
public:
    TReportingPageFra(TPageServices& form, TMessenger messenger, QWidget* parent = nullptr);
    ~TReportingPageFra() override;

    // Fills onOffTable and the event rows (start-up).
    void BuildEventRows();
    // After a language change: event names and on/off words, column captions.
    void RetranslateEventRows();

    // The editors of one row; false when the row does not exist or the
    // dialog was cancelled.
    bool EditEventRow(int row);
    bool EditInputRow(int row);

    // As wide as its content: the window grows rather than the page
    // scrolling sideways.
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct NetworkControls {
        QFrame* headerBox = nullptr;
        QWidget* column = nullptr; // the test, ping and hex panels, under the code columns
        QLabel* protocolName = nullptr;
        QFrame* testPanel = nullptr;
        QFrame* pingPanel = nullptr;
        QFrame* hexPanel = nullptr;
        QCheckBox* codesInHex = nullptr;
        TZelHexEdit* periodHours = nullptr;
        TZelHexEdit* periodMinutes = nullptr;
        TZelHexEdit* delayHours = nullptr;
        TZelHexEdit* pingMinutes = nullptr;
        QCheckBox* pingNoEvent = nullptr;
        QString protocolSeen; // protocol whose codes the switch applies to
        int protocolNumberSeen = -1;
    };

    void BuildHeader();
    void BuildContent();
    QTableView* BuildGrid(const char* name, TCodeGridModel* model);
    void BuildNetworkPanels(int n);
    QFrame* BuildTestPanel(int n);
    QFrame* BuildPingPanel(int n);
    TZelHexEdit* NumberEdit(QWidget* parent, const QString& name, int max, int value);
    void FitGridHeight(QTableView* grid);
    void FitNameColumn(QTableView* grid);
    void AlignToColumns();
    [[nodiscard]] int NameColumnSlack() const;
    void OnNetworkChanged(int n);
    void OnReportingEnabledChanged(bool enabled);
    void UpdateNetworkColours(int n);
    void NormalizePeriod(int n);
    void ReportNotValid(TZelHexEdit* edit);
    [[nodiscard]] std::array<TCodeEditNetwork, 2> EditNetworks() const;
    void StoreCustomised(const TInputEditFrm& dialog);
    void ShowSharedBitInRow(bool on);
    void ShowSharedBitInBox();
    [[nodiscard]] NetworkControls& Net(int n) { return nets_[n == 2 ? 1 : 0]; }

    TPageServices& form_;
    TReportingState& state_;
    TMessenger messenger_;
    QWidget* header_ = nullptr;
    QLabel* title_ = nullptr;
    int headerHeight_ = 0;
    QWidget* content_ = nullptr;
    TCodeGridModel* eventModel_ = nullptr;
    TCodeGridModel* inputModel_ = nullptr;
    QTableView* eventGrd_ = nullptr;
    QTableView* inputGrd_ = nullptr;
    QFrame* testEventPnl_ = nullptr;
    QLabel* periodicMessageLab_ = nullptr;
    QSpacerItem* columnGap_ = nullptr; // between the networks' panels
    std::array<NetworkControls, 2> nets_;
    bool loading_ = false; // settings are being put into the controls
};

} // namespace r52
