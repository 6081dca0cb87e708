/*
 * Builds the reporting settings widget: a column of controls for each of the two networks, and a
 * security panel combo below them. Choosing a protocol fills that network's lists, sets the
 * account ID radix and range, and may reload default codes after a confirmation. PublishFormat
 * copies a column's on state and protocol into the shared TReportingState, so the event codes page
 * can follow it. Loads are told apart from user edits by two things: the `loading_` flag, set in
 * PrepareForLoad and cleared on SettingsLoaded, and each network's `previous` index, recorded only
 * by the event filter.
 */
#include "ui/reporting/reporting_settings_frame.h"

#include "i18n/g_language.h"
#include "settings/config_data_module.h"
#include "settings/frequency_filter.h"
#include "settings/memory_tables.h"
#include "ui/reporting/network_colour.h"
#include "ui/reporting/reporting_state.h"
#include "ui/reporting/rf_code_combo.h"
#include "ui/reporting/wrap_check_box.h"
#include "ui/reporting/zel_hex_edit.h"
#include "ui/widget_names.h"
#include "ui/window_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <initializer_list>

namespace r52 {
namespace {

// Used as the previous protocol's name when there is no earlier choice, so ApplyProtocol compares
// the new protocol's defaults sections with sections named with this text.
const QString NoProtocol = QStringLiteral("-----");
// The three repetition combos offer the items 1 to this count, each holding its own number as
// data.
constexpr int Repetitions = 8;

// Exact text match: only these two protocol names show the subgroup row.
bool IsPelo(const QString& protocol) {
    return protocol == QLatin1String("PELO") || protocol == QLatin1String("PELO_VEK");
}

// Catalogue limits are 64-bit, while the edit takes int. Values outside int are pinned to its
// ends, so 5000000000 becomes 2147483647.
int ClampToInt(qint64 v) {
    return static_cast<int>(qBound<qint64>(qint64{INT32_MIN}, v, qint64{INT32_MAX}));
}

// Matches the item's text, not its data. A value of 3 selects item "3". An empty optional, or a
// value with no such item (findText gives -1), clears the selection.
void SelectByText(QComboBox* combo, const std::optional<int>& value) {
    combo->setCurrentIndex(value ? combo->findText(QString::number(*value)) : -1);
}

// Signals are blocked so that clearing and refilling do not run the currentIndexChanged handlers.
// The list is left with no selection, and the caller picks one.
void FillValueItems(QComboBox* combo, const QList<TValueItem>& items) {
    const QSignalBlocker block(combo);
    combo->clear();
    for (const TValueItem& item : items)
        combo->addItem(item.text, item.value);
    combo->setCurrentIndex(-1);
}

// Reselects the item carrying `value` after the texts of a fixed list were
// renewed.
void RefillKeepingValue(QComboBox* combo, const QList<std::pair<QString, int>>& items) {
    // The current data is read before clear(), which drops the current item. With no valid data
    // the combo ends with no selection.
    const QVariant value = combo->currentData();
    const QSignalBlocker block(combo);
    combo->clear();
    for (const auto& [text, v] : items)
        combo->addItem(text, v);
    combo->setCurrentIndex(value.isValid() ? combo->findData(value) : -1);
}

} // namespace

// Order matters here: the columns must exist before FillFixedItems fills their combos and before
// the connections below reach into them.
TReportingSettingsFra::TReportingSettingsFra(TPageServices& form, QWidget* parent)
    : QWidget(parent), form_(form) {
    setObjectName(QStringLiteral("ReportingSettingsFra"));
    heading_ = BoldLabel(this, QStringLiteral("ReportingMainLab"));

    columnsPnl_ = Named(new QWidget(this), QStringLiteral("NoLangReportingSettingsPnl"));
    auto* columns = new QHBoxLayout(columnsPnl_);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(8);
    for (int n = 1; n <= 2; ++n) {
        BuildColumn(n);
        columns->addWidget(Net(n).column, 1);
    }

    securityPanelLab_ = Named(new QLabel(this), QStringLiteral("SecurityPanelLab"));
    securityPanelCmb_ = Named(new QComboBox(this), QStringLiteral("SecurityPanelCmb"));
    securityPanelCmb_->setMinimumWidth(220);
    securityPanelLab_->setBuddy(securityPanelCmb_);
    auto* panelRow = new QHBoxLayout;
    panelRow->addWidget(securityPanelLab_);
    panelRow->addWidget(securityPanelCmb_);
    panelRow->addStretch();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(heading_);
    column->addWidget(columnsPnl_);
    column->addLayout(panelRow);

    FillFixedItems();
    for (int n = 1; n <= 2; ++n) {
        TNetworkControls& w = Net(n);
        // The account ID range starts at 0 and is replaced by the protocol's range in
        // ApplyProtocol.
        w.accountEdt->SetMinValue(0);
        // clicked fires only on a user click, not on setChecked. So a load changes the checkbox
        // without running the on/off handler, while toggled below still publishes it.
        connect(w.onChk, &QCheckBox::clicked, this, [this, n] { OnNetworkClicked(n); });
        // activated fires only on a user choice. A load that sets the index in code never reaches
        // ApplyProtocol, so it never asks about defaults.
        connect(w.formatCmb, &QComboBox::activated, this, [this, n] { ApplyProtocol(n); });
        // Values put in by a load: the pages that follow the network see them.
        connect(w.onChk, &QCheckBox::toggled, this, [this, n] { PublishFormat(n); });
        // Only index -1 is handled here. Real user choices arrive through activated above.
        connect(w.formatCmb, &QComboBox::currentIndexChanged, this, [this, n](int index) {
            if (index >= 0)
                return;
            // A stored protocol the device does not offer: no protocol's range
            // holds the account ID any more, so it shows as stored.
            Net(n).accountEdt->SetMaxValue(INT32_MAX);
            Net(n).accountEdt->SetMinValue(0);
            PublishFormat(n);
        });
        // The filter records the index held before a user changes the protocol; see eventFilter.
        w.formatCmb->installEventFilter(this);
        connect(w.accountEdt, &TZelHexEdit::OnValueNotValid, this,
                &TReportingSettingsFra::ReportValueNotValid);
    }
    // Network 2 starts with its checkbox disabled and its column off, until ApplyRights or
    // ApplyBothFrequencies decides otherwise.
    Net(2).onChk->setEnabled(false);
    UpdateNetworkControls(false, 2);

    connect(&form_.Events(), &TWindowEvents::DeviceModelChanged, this,
            &TReportingSettingsFra::RebuildReportingVocabulary);
    connect(&form_.Events(), &TWindowEvents::RightsChanged, this,
            &TReportingSettingsFra::ApplyRights);
    connect(&form_.Events(), &TWindowEvents::BothFrequenciesRightClicked, this,
            &TReportingSettingsFra::ApplyBothFrequencies);
    connect(&form_.Events(), &TWindowEvents::SettingsAboutToLoad, this,
            &TReportingSettingsFra::PrepareForLoad);
    // Clearing `loading_` lets invalid-value messages show again. Rights and the both-frequencies
    // state are applied anew to the values just loaded.
    connect(&form_.Events(), &TWindowEvents::SettingsLoaded, this, [this] {
        loading_ = false;
        ApplyRights();
        ApplyBothFrequencies(form_.Granted(QStringLiteral("BothFrequenciesAllowedChk")));
    });
}

// Creates network n's widgets inside its own framed column and lays them out on a grid of label
// and control pairs. The object names depend on n, mostly by inserting the digit, with the listed
// exceptions for network 2.
void TReportingSettingsFra::BuildColumn(int n) {
    TNetworkControls& w = Net(n);
    const bool one = n == 1;
    const QString d = QString::number(n);
    // Network 2's names follow the device's own naming, not a pattern.
    auto name = [one](const char* first, const char* second) {
        return QString::fromLatin1(one ? first : second);
    };
    w.column = Named(new QFrame(columnsPnl_), QStringLiteral("NoLangNetwork") + d + "Pnl");
    w.column->setFrameShape(QFrame::StyledPanel);
    // Needed for the Window colour set by PaintColumn to be drawn as the column's background.
    w.column->setAutoFillBackground(true);
    QWidget* c = w.column;

    w.onChk = Named(new QCheckBox(c), QStringLiteral("network") + d + "OnChk");
    QFont bold = w.onChk->font();
    bold.setBold(true);
    w.onChk->setFont(bold);
    w.formatLab = Named(new QLabel(c), QStringLiteral("Format") + d + "Lab");
    w.formatCmb = Named(new QComboBox(c), QStringLiteral("Format") + d + "Cmb");
    w.accountLab = Named(new QLabel(c), name("Network1AccountID1Lab", "Network2AccountID2Lab"));
    // ReportValueNotValid uses this object name, minus its last three letters, as the translation
    // key of the field. For example, "Network1AccountID1Edt" gives "Network1AccountID1".
    w.accountEdt =
        Named(new TZelHexEdit(c), name("Network1AccountID1Edt", "Network2AccountID2Edt"));
    w.modeLab = Named(new QLabel(c), QStringLiteral("network") + d + "modeLab");
    w.subgroupLab = Named(new QLabel(c), QStringLiteral("Subgroup") + d + "Lab");
    w.subgroupCmb = Named(new QComboBox(c), QStringLiteral("Subgroup") + d + "Cmb");
    w.usePanelChk =
        Named(new TWrapCheckBox(c), name("useSecurityPanelAccChk", "useSecurityPanelAccCh2"));
    w.identLab = Named(new QLabel(c), QStringLiteral("identification") + d + "Lab");
    w.identCmb = Named(new QComboBox(c), QStringLiteral("identification") + d + "Cmb");
    w.systemLab = Named(new QLabel(c), QStringLiteral("System") + d + "Lab");
    w.systemCmb = Named(new QComboBox(c), QStringLiteral("System") + d + "Cmb");
    w.vekLab = Named(new QLabel(c), name("vek3rfKeyLab", "vek3rfKeyLa2"));
    w.vekEdt = Named(new QLineEdit(c), name("vek3rfKeyEdt", "vek3rfKeyEd2"));
    w.rfLab = Named(new QLabel(c), QStringLiteral("RFCodeF") + d + "Lab");
    w.rfCmb = Named(new TRfCodeComboBox(form_.Tables().FrequencyFilter(), c),
                    QStringLiteral("RFCodeF") + d + "Cmb");
    w.powerLab = Named(new QLabel(c), QStringLiteral("powerLa") + d);
    w.powerCmb = Named(new QComboBox(c), QStringLiteral("powerCm") + d);
    w.rrLab = Named(new QLabel(c), QStringLiteral("EventReport") + d + "RepetitionsLab");
    w.rrCmb = Named(new QComboBox(c), QStringLiteral("EventReport") + d + "RepetitionsCmb");
    // The times labels are numbered 1 and 3 for network 1, and 2 and 4 for network 2. So network
    // 2's event line uses "timesLa2" and its test line "timesLa4".
    w.rrTimes = Named(new QLabel(c), QStringLiteral("timesLa") + QString::number(one ? 1 : 2));
    w.trLab = Named(new QLabel(c), name("TestReportRepetitionsLab", "TestReportRepetitionsLa2"));
    w.trCmb = Named(new QComboBox(c), name("TestReportRepetitionsCmb", "TestReportRepetitionsCm2"));
    w.trTimes = Named(new QLabel(c), QStringLiteral("timesLa") + QString::number(one ? 3 : 4));
    w.erCmb =
        Named(new QComboBox(c), name("TestReportCodeRepetitionCmb", "TestReportCodeRepetitionCm2"));
    w.erCmb->hide(); // bound to the settings, never shown
    w.rfCmb->SetCaptionLabel(w.rfLab);

    // Accepts up to eight hex digits, in either case, and also an empty text.
    w.vekEdt->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,8}")), w.vekEdt));
    // textEdited fires only on typing, so the setText here does not call this again. The cursor is
    // put back because setText moves it to the end. Typing "ab" shows "AB" with the cursor still
    // after the second letter.
    connect(w.vekEdt, &QLineEdit::textEdited, w.vekEdt, [edit = w.vekEdt](const QString& text) {
        if (text != text.toUpper()) {
            const int at = edit->cursorPosition();
            edit->setText(text.toUpper());
            edit->setCursorPosition(at);
        }
    });
    // Hidden until ApplyProtocol selects a PELO protocol.
    w.subgroupLab->setVisible(false);
    w.subgroupCmb->setVisible(false);
    w.subgroupCmb->setMinimumWidth(52);
    w.accountEdt->setMinimumWidth(64);
    // Reserves room for the word "oct" plus 4 pixels, whichever radix word SetModeLabel shows.
    w.modeLab->setMinimumWidth(w.modeLab->fontMetrics().horizontalAdvance(QStringLiteral("oct")) +
                               4);

    // Each caption is the buddy of its control and is right-aligned against column 1.
    const std::pair<QLabel*, QWidget*> buddies[] = {
        {w.formatLab, w.formatCmb},    {w.accountLab, w.accountEdt}, {w.identLab, w.identCmb},
        {w.systemLab, w.systemCmb},    {w.vekLab, w.vekEdt},         {w.rfLab, w.rfCmb},
        {w.powerLab, w.powerCmb},      {w.rrLab, w.rrCmb},           {w.trLab, w.trCmb},
        {w.subgroupLab, w.subgroupCmb}};
    for (const auto& [label, control] : buddies) {
        label->setBuddy(control);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    auto* grid = new QGridLayout(c);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(3);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // The on checkbox spans both grid columns as the column's title row.
    grid->addWidget(w.onChk, row++, 0, 1, 2);
    grid->addWidget(w.formatLab, row, 0);
    grid->addWidget(w.formatCmb, row++, 1);
    auto* account = new QHBoxLayout;
    account->setSpacing(3);
    account->addWidget(w.accountEdt, 1);
    account->addWidget(w.modeLab);
    grid->addWidget(w.accountLab, row, 0);
    grid->addLayout(account, row++, 1);
    // A row of its own: beside the account ID a longer caption (German) overlaps the edit.
    grid->addWidget(w.subgroupLab, row, 0);
    grid->addWidget(w.subgroupCmb, row++, 1, Qt::AlignLeft);
    grid->addWidget(w.usePanelChk, row++, 1);
    grid->addWidget(w.identLab, row, 0);
    grid->addWidget(w.identCmb, row++, 1);
    grid->addWidget(w.systemLab, row, 0);
    grid->addWidget(w.systemCmb, row++, 1);
    grid->addWidget(w.vekLab, row, 0);
    grid->addWidget(w.vekEdt, row++, 1);
    grid->addWidget(w.rfLab, row, 0);
    grid->addWidget(w.rfCmb, row++, 1);
    grid->addWidget(w.powerLab, row, 0);
    grid->addWidget(w.powerCmb, row++, 1);
    // Each repetition row puts the combo and its "times" label side by side, pushed left by a
    // stretch.
    for (auto [label, combo, times] :
         {std::tuple{w.rrLab, w.rrCmb, w.rrTimes}, std::tuple{w.trLab, w.trCmb, w.trTimes}}) {
        auto* line = new QHBoxLayout;
        line->addWidget(combo);
        line->addWidget(times);
        line->addStretch();
        combo->setMinimumWidth(56);
        grid->addWidget(label, row, 0);
        grid->addLayout(line, row++, 1);
    }
    // The hidden combo sits on the last row, the same row that receives the stretch below.
    grid->addWidget(w.erCmb, row, 1);
    // The panel beside may be a row taller (the subgroup): the room goes below, not between rows.
    grid->setRowStretch(row, 1);
}

// ---------------------------------------------------------------- vocabulary

void TReportingSettingsFra::FillFixedItems() {
    // Items carry fixed data values: repetitions 1 to 8, identification 0 to 2, power 2 and 3. So
    // a language change rebuilds the texts while RefillKeepingValue keeps each choice by that
    // value.
    QList<std::pair<QString, int>> repetitions;
    for (int i = 1; i <= Repetitions; ++i)
        repetitions.append({QString::number(i), i});
    // The translated words are fetched once and used for both networks.
    const QString account = T(QStringLiteral("accountid"));
    const QString serial = T(QStringLiteral("sn"));
    const QString watts = T(QStringLiteral("watts"));
    for (int n = 1; n <= 2; ++n) {
        TNetworkControls& w = Net(n);
        for (QComboBox* combo : {w.rrCmb, w.trCmb, w.erCmb})
            RefillKeepingValue(combo, repetitions);
        RefillKeepingValue(
            w.identCmb, {{account, 0}, {serial, 1}, {serial + QStringLiteral(" + ") + account, 2}});
        RefillKeepingValue(
            w.powerCmb, {{QStringLiteral("1.5 ") + watts, 2}, {QStringLiteral("5 ") + watts, 3}});
    }
}

// Runs on a device model change. It fills the panel list unfiltered, the fixed items, each
// network's protocol list and the input rows, all from the protocol catalogue, and leaves no
// protocol selected.
void TReportingSettingsFra::RebuildReportingVocabulary() {
    TConfigDataModule& catalogue = form_.ProtocolCatalogue();
    // Only the exact model text "R52C" hides the security panel row.
    const bool compact = catalogue.Model() == QLatin1String("R52C");
    securityPanelLab_->setVisible(!compact);
    securityPanelCmb_->setVisible(!compact);
    {
        const QSignalBlocker block(securityPanelCmb_);
        securityPanelCmb_->clear();
        for (const TPanelEntry& panel : catalogue.PanelList())
            securityPanelCmb_->addItem(panel.name, panel.number);
        securityPanelCmb_->setCurrentIndex(-1);
    }
    FillFixedItems();
    const QList<TProtocolEntry> protocols = catalogue.ProtocolList();
    for (int n = 1; n <= 2; ++n) {
        TNetworkControls& w = Net(n);
        // Blocking signals keeps the currentIndexChanged lambda from firing during clear(). The
        // empty choice is instead published once, explicitly, by PublishFormat.
        const QSignalBlocker block(w.formatCmb);
        w.formatCmb->clear();
        // The first protocol of the catalogue is the empty choice: never offered.
        for (qsizetype i = 1; i < protocols.size(); ++i)
            w.formatCmb->addItem(protocols[i].name, protocols[i].number);
        w.formatCmb->setCurrentIndex(-1);
        // Old indexes point into the replaced list, so the remembered choice is dropped and the
        // next protocol choice asks nothing.
        w.previous = -1;
        PublishFormat(n);
    }
    ResetInputRows(form_.Tables().InputTable(), DeviceInputRows(catalogue));
}

// ---------------------------------------------------------------- protocol

int TReportingSettingsFra::SelectedProtocol(int n) const {
    // Returns the catalogue number stored as item data, not the index, or -1 with no selection.
    // Because the catalogue's first entry is skipped, index 0 holds protocols[1].number.
    const QComboBox* combo = Net(n).formatCmb;
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
}

// Runs on a user's protocol choice. In order, it may reload default codes (after asking), then
// sets the code kind and the system and subgroup lists, the account radix and range, and the mode
// label, then publishes the format. After that it rebuilds the panel list, turns the network on if
// needed, and applies the catalogue's repetitions.
void TReportingSettingsFra::ApplyProtocol(int n) {
    TNetworkControls& w = Net(n);
    const int index = w.formatCmb->currentIndex();
    if (index < 0)
        return;
    const int number = w.formatCmb->currentData().toInt();
    const QString name = w.formatCmb->currentText();
    // The remembered index counts only if it still lies inside the current list.
    const bool hasPrevious = w.previous >= 0 && w.previous < w.formatCmb->count();
    const QString previousName = hasPrevious ? w.formatCmb->itemText(w.previous) : NoProtocol;
    // Taken before FillValueItems empties the system combo, so the same position can be selected
    // again below.
    const int systemIndex = w.systemCmb->currentIndex();

    const TConfigDataModule& defaults = form_.DefaultsCatalogue();
    // The defaults are the same when both the event codes section and the inputs section are equal
    // for the new and the previous protocol name.
    const bool sameDefaults =
        defaults.SectionsEqual(EventCodesPrefix + name, EventCodesPrefix + previousName) &&
        defaults.SectionsEqual(InputsPrefix + name, InputsPrefix + previousName);
    // Codes are reloaded when the defaults differ or the user customised them. With a previous
    // choice the user is asked first, and declining puts the old index back with signals blocked
    // and changes nothing else. With no previous choice, as after a load, the codes are reloaded
    // without a question.
    if (!sameDefaults || form_.ReportingState().Network(n).codesCustomised) {
        if (hasPrevious &&
            !form_.Messenger()(window(), TMessageKind::Question, T(QStringLiteral("Confirm")),
                               T(QStringLiteral("ProtocolDefaultsChange")))) {
            const QSignalBlocker block(w.formatCmb);
            w.formatCmb->setCurrentIndex(w.previous);
            return;
        }
        LoadDefaultCodes(n, name);
    }

    TConfigDataModule& catalogue = form_.ProtocolCatalogue();
    catalogue.SetCodeKind(n, catalogue.ProtocolCodeKind(number), catalogue.ProtocolDigits(number));
    FillValueItems(w.systemCmb, catalogue.Systems(number));
    FillValueItems(w.subgroupCmb, catalogue.Subgroups(number));

    const bool pelo = IsPelo(name);
    w.subgroupLab->setVisible(pelo);
    w.subgroupCmb->setVisible(pelo);

    const TRadix radix = catalogue.ProtocolRadix(number);
    // In the octal case the subgroup keeps the empty selection FillValueItems left. Otherwise hex
    // mode follows the radix and the first subgroup, if any, is selected.
    if (radix == TRadix::Oct) {
        w.accountEdt->SetOctMode(true);
    } else {
        w.accountEdt->SetOctMode(false);
        w.accountEdt->SetHexMode(radix == TRadix::Hex);
        w.subgroupCmb->setCurrentIndex(w.subgroupCmb->count() > 0 ? 0 : -1);
    }
    w.accountEdt->SetMaxValue(ClampToInt(catalogue.AccountIdHigh(number)));
    w.accountEdt->SetMinValue(ClampToInt(catalogue.AccountIdLow(number)));

    // Keeps the system's position when the new list is long enough. For example, index 2 in a new
    // list of two items becomes 0, and an empty list gives -1.
    w.systemCmb->setCurrentIndex(systemIndex >= 0 && systemIndex < w.systemCmb->count()
                                     ? systemIndex
                                     : (w.systemCmb->count() > 0 ? 0 : -1));
    SetModeLabel(n);
    form_.ReportingState().SetCodesInHex(n, false);
    // The format is published before RebuildPanelList, which reads the selected protocols and on
    // states.
    PublishFormat(n);
    RebuildPanelList();

    // An off network is switched on here. setChecked fires toggled, which publishes, and
    // OnNetworkClicked then enables the controls and rebuilds the panel list.
    if (w.onChk->isChecked()) {
        UpdateNetworkControls(true, n);
    } else {
        w.onChk->setChecked(true);
        OnNetworkClicked(n);
    }
    // Each repetition combo is cleared when the catalogue gives no value or a value outside its
    // items.
    SelectByText(w.rrCmb, catalogue.EventRepetitions(number));
    SelectByText(w.trCmb, catalogue.TestRepetitions(number));
    SelectByText(w.erCmb, catalogue.CodeRepetitions(number));
    // The radio key can be entered only for protocols whose name starts with "VEK-3", and only
    // while the network is on.
    const bool vek = name.left(5) == QLatin1String("VEK-3");
    w.vekEdt->setEnabled(vek && w.onChk->isChecked());
    w.vekLab->setEnabled(w.vekEdt->isEnabled());
}

// Writes the protocol's defaults into network n's eventCodeN and restoreCodeN columns. Event rows
// are matched to EventList entries by id. Input rows are keyed by their 1-based row number, so row
// 0 reads key "1". Afterwards the network's codes count as not customised.
void TReportingSettingsFra::LoadDefaultCodes(int n, const QString& protocolName) {
    const TConfigDataModule& defaults = form_.DefaultsCatalogue();
    const QString eventField = QStringLiteral("eventCode") + QString::number(n);
    const QString restoreField = QStringLiteral("restoreCode") + QString::number(n);
    QStandardItemModel& events = form_.Tables().EventCodesTable();
    // A row whose id matches no entry in EventList keeps its codes.
    for (int row = 0; row < events.rowCount(); ++row) {
        const int id = FieldValue(events, row, QStringLiteral("id")).toInt();
        for (const TEventInfo& e : EventList()) {
            if (e.id != id)
                continue;
            const QString key = QString::fromLatin1(e.key);
            SetFieldValue(events, row, eventField,
                          defaults.DefaultEventCode(EventCodesPrefix, protocolName, key));
            const QString restore =
                defaults.DefaultRestoreCode(EventCodesPrefix, protocolName, key);
            // An event without a restore code keeps its "-".
            if (e.hasRestore && restore != QLatin1String(NoRestoreCode))
                SetFieldValue(events, row, restoreField, restore);
        }
    }
    QStandardItemModel& inputs = form_.Tables().InputTable();
    for (int row = 0; row < inputs.rowCount(); ++row) {
        const QString k = QString::number(row + 1);
        SetFieldValue(inputs, row, eventField,
                      defaults.DefaultEventCode(InputsPrefix, protocolName, k));
        SetFieldValue(inputs, row, restoreField,
                      defaults.DefaultRestoreCode(InputsPrefix, protocolName, k));
    }
    form_.ReportingState().SetCodesCustomised(n, false);
}

// Shows the translated radix word of the selected protocol, or nothing when no protocol is
// selected.
void TReportingSettingsFra::SetModeLabel(int n) {
    const int protocol = SelectedProtocol(n);
    Net(n).modeLab->setText(
        protocol < 0 ? QString() : T(RadixWord(form_.ProtocolCatalogue().ProtocolRadix(protocol))));
}

// Copies the column's on state and protocol into the shared format. Fields not set here, such as
// codesCustomised, carry over from the stored copy. SetNetwork emits only if something changed.
void TReportingSettingsFra::PublishFormat(int n) {
    TReportingState& state = form_.ReportingState();
    TNetworkFormat format = state.Network(n);
    const TConfigDataModule& catalogue = form_.ProtocolCatalogue();
    const int protocol = SelectedProtocol(n);
    format.on = Net(n).onChk->isChecked();
    format.protocol = protocol;
    format.protocolName = protocol < 0 ? QString() : Net(n).formatCmb->currentText();
    // With no protocol the fields return to TNetworkFormat's defaults: kind 1, 0 digits, no hex
    // switch.
    format.codeKind = protocol < 0 ? 1 : catalogue.ProtocolCodeKind(protocol);
    format.hexDigits = protocol < 0 ? 0 : catalogue.ProtocolDigits(protocol);
    const bool offered = protocol >= 0 && catalogue.HexSwitchOffered(protocol);
    // Compared with the stored format before it is replaced. Changing protocol 5 to 7 clears the
    // switch, while republishing protocol 5 keeps it if the switch is offered.
    if (format.protocol != state.Network(n).protocol || !offered)
        format.codesInHex = false; // a new protocol starts with the switch cleared
    format.hexOffered = offered;
    state.SetNetwork(n, format);
}

// ---------------------------------------------------------------- network state

void TReportingSettingsFra::OnNetworkClicked(int n) {
    UpdateNetworkControls(Net(n).onChk->isChecked(), n);
    PublishFormat(n);
    RebuildPanelList();
}

// Each group of network n's controls is enabled only when the network is on and the group's right
// is granted. The radio key also needs a VEK-3 protocol, and the subgroup only needs the network
// to be on. Every call also refreshes the shared reporting-enabled flag and both on checkboxes.
void TReportingSettingsFra::UpdateNetworkControls(bool on, int n) {
    const auto granted = [this](const char* right) {
        return form_.Granted(QString::fromLatin1(right));
    };
    form_.ReportingState().SetReportingEnabled(granted("ReportingSettingsChk"));
    Net(1).onChk->setEnabled(true);
    // Network 1's checkbox is always enabled. Network 2's needs admin mode or the both-frequencies
    // right.
    Net(2).onChk->setEnabled(form_.AdminMode() || granted("BothFrequenciesAllowedChk"));

    TNetworkControls& w = Net(n);
    const auto enable = [](bool enabled, std::initializer_list<QWidget*> widgets) {
        for (QWidget* x : widgets)
            x->setEnabled(enabled);
    };
    enable(on && granted("AccountIDChk"), {w.accountEdt, w.accountLab, w.modeLab, w.usePanelChk});
    enable(on && granted("ProtocolChk"), {w.formatCmb, w.formatLab});
    enable(on && granted("SystemChk"), {w.systemCmb, w.systemLab});
    enable(on && granted("identificationChk"), {w.identCmb, w.identLab});
    enable(on && granted("RFChk"), {w.rfCmb, w.rfLab});
    enable(on && granted("reportRepeatsChk"),
           {w.rrCmb, w.rrLab, w.rrTimes, w.trCmb, w.trLab, w.trTimes});
    enable(on && granted("powerChk"), {w.powerCmb, w.powerLab});
    // Same name test as in ApplyProtocol, so both paths agree on when the radio key can be edited.
    const bool vek = on && w.formatCmb->currentIndex() >= 0 &&
                     w.formatCmb->currentText().left(5) == QLatin1String("VEK-3");
    enable(vek, {w.vekEdt, w.vekLab});
    enable(on, {w.subgroupCmb, w.subgroupLab});
    PaintColumn(n, on);
}

// An on network's column gets its network colour, and an off one the palette's Button colour.
void TReportingSettingsFra::PaintColumn(int n, bool on) {
    QPalette palette = Net(n).column->palette();
    palette.setColor(QPalette::Window,
                     on ? NetworkColour(n, palette) : palette.color(QPalette::Button));
    Net(n).column->setPalette(palette);
}

// Keeps the panels that every relevant network's protocol offers. Network 2 counts only when the
// both-frequencies right is checked, and an off network or one without a protocol accepts every
// panel. For example, with panels 10, 20 and 30, network 1 offering 10 and 30, and network 2 off,
// the list is 10 and 30. A selected panel that was removed leaves no selection.
void TReportingSettingsFra::RebuildPanelList() {
    const QVariant selected = securityPanelCmb_->currentData();
    const TConfigDataModule& catalogue = form_.ProtocolCatalogue();
    QList<TPanelEntry> panels = catalogue.PanelList();
    const auto usable = [&](int n, int panel) {
        const TNetworkControls& w = Net(n);
        const int protocol = SelectedProtocol(n);
        if (!w.onChk->isChecked() || protocol < 0)
            return true;
        const QList<TValueItem> list = catalogue.Panels(protocol);
        return std::any_of(list.begin(), list.end(),
                           [panel](const TValueItem& item) { return item.value == panel; });
    };
    const bool both = form_.RightChecked(QStringLiteral("BothFrequenciesAllowedChk"));
    // Walks backwards so that removeAt does not shift entries that are still to be checked.
    for (qsizetype i = panels.size() - 1; i >= 0; --i) {
        const int number = panels[i].number;
        if (!usable(1, number) || (both && !usable(2, number)))
            panels.removeAt(i);
    }
    const QSignalBlocker block(securityPanelCmb_);
    securityPanelCmb_->clear();
    for (const TPanelEntry& panel : panels)
        securityPanelCmb_->addItem(panel.name, panel.number);
    securityPanelCmb_->setCurrentIndex(selected.isValid() ? securityPanelCmb_->findData(selected)
                                                          : -1);
}

// A switched-off network keeps its controls off whatever the rights allow.
void TReportingSettingsFra::ApplyRights() {
    UpdateNetworkControls(Net(1).onChk->isChecked(), 1);
    // Network 2's column is shown only while its checkbox may be used, and its controls count as
    // off otherwise.
    TNetworkControls& two = Net(2);
    const bool enabled =
        form_.AdminMode() || form_.Granted(QStringLiteral("BothFrequenciesAllowedChk"));
    two.onChk->setEnabled(enabled);
    two.column->setVisible(enabled);
    UpdateNetworkControls(enabled && two.onChk->isChecked(), 2);
}

// Network 2 is allowed when the right is checked or in admin mode. When it is not allowed, a
// checked network 2 is switched off and published. The panel list is rebuilt last, because it
// depends on the both-frequencies right.
void TReportingSettingsFra::ApplyBothFrequencies(bool checked) {
    TNetworkControls& two = Net(2);
    const bool allowed = checked || form_.AdminMode();
    two.onChk->setEnabled(allowed);
    if (!allowed && two.onChk->isChecked()) {
        two.onChk->setChecked(false);
        PublishFormat(2);
    }
    // By the rule, not by isEnabled(): the wait window may have the page
    // locked while a read applies the rights.
    two.column->setVisible(allowed);
    UpdateNetworkControls(allowed && two.onChk->isChecked(), 2);
    RebuildPanelList();
}

// Sets `loading_`, which silences invalid-value messages until the SettingsLoaded handler clears
// it.
void TReportingSettingsFra::PrepareForLoad() {
    loading_ = true;
    for (int n = 1; n <= 2; ++n) {
        // A load replaces the choice; it never asks about defaults.
        Net(n).previous = -1;
        // A stand-in until the stored ID arrives: it is no entry of the user.
        const QSignalBlocker block(Net(n).accountEdt);
        // The edit's signals are blocked, so nothing connected to it reacts to this value.
        Net(n).accountEdt->SetValue(1);
    }
}

// ---------------------------------------------------------------- messages, language

void TReportingSettingsFra::ReportValueNotValid(TZelHexEdit* edit) {
    if (loading_) // what a load puts in was not entered by the user
        return;
    // For example, "Network2AccountID2Edt" gives the key "Network2AccountID2".
    const QString field = T(edit->objectName().chopped(3));
    const bool hex = edit->HexMode();
    const bool oct = edit->OctMode();
    const QString radix = T(RadixWord(hex ? TRadix::Hex : (oct ? TRadix::Oct : TRadix::Dec)));
    TGLanguage& lang = TGLanguage::Instance();
    const QString text = lang.Translate(QStringLiteral("ValueNotValid"), {edit->text(), field}) +
                         QStringLiteral("\n") +
                         lang.Translate(QStringLiteral("AllowedRange"),
                                        {TZelHexEdit::Format(edit->MinValue(), hex, oct),
                                         TZelHexEdit::Format(edit->MaxValue(), hex, oct), radix});
    form_.Messenger()(window(), TMessageKind::Error, QString(), text);
}

// Items are refilled by value, so the choices survive. The mode labels take the new language's
// radix words.
void TReportingSettingsFra::Retranslate() {
    FillFixedItems();
    for (int n = 1; n <= 2; ++n)
        SetModeLabel(n);
}

// The filter sees the event before the combo acts on it, so the index stored is the one in place
// before the change. An empty selection is never stored.
bool TReportingSettingsFra::eventFilter(QObject* watched, QEvent* event) {
    // Dropping a protocol list down, or a key or wheel step that changes it,
    // remembers what was chosen before. A load is none of these, so opening a
    // file after a read asks nothing.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress ||
        event->type() == QEvent::Wheel) {
        for (int n = 1; n <= 2; ++n)
            if (watched == Net(n).formatCmb && Net(n).formatCmb->currentIndex() >= 0)
                Net(n).previous = Net(n).formatCmb->currentIndex();
    }
    // The event always continues to the combo. The filter only records the index.
    return QWidget::eventFilter(watched, event);
}

} // namespace r52
