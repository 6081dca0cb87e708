/*
 * Builds and maintains a scrolling page that shows the event and restore codes of events and
 * inputs in two table views, with per-network test, ping and codes-in-hex panels below them. The
 * views are backed by TCodeGridModel proxies over the main window's tables. A header widget sits
 * in the top viewport margin, so it does not scroll vertically. AlignToColumns moves the header
 * boxes and the panel columns over and under each network's code columns whenever a grid, a panel
 * column, the page or the horizontal scroll changes. TReportingState signals drive the texts,
 * colours and models, and double-clicks open TInputEditFrm dialogs whose results are written back
 * into the tables. Network 2's ping no-event box and the central unit event's isOn field are kept
 * in step in both directions.
 */
#include "ui/reporting/reporting_page.h"

#include "i18n/g_language.h"
#include "settings/event_code.h"
#include "settings/memory_tables.h"
#include "ui/reporting/code_grid_model.h"
#include "ui/reporting/network_colour.h"
#include "ui/reporting/reporting_state.h"
#include "ui/reporting/wrap_check_box.h"
#include "ui/reporting/zel_hex_edit.h"
#include "ui/widget_names.h"
#include "ui/window_services.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace r52 {

namespace {

// Pixel widths of the grids' fixed columns; NameWidth is also the smallest width FitNameColumn
// gives the stretching name column.
constexpr int NameWidth = 160;
constexpr int StateWidth = 50;
constexpr int DelayWidth = 51;
constexpr int SeparatorWidth = 3;
// Floor for a code column when the font's sample text is narrower.
constexpr int MinCodeWidth = 85;

// Sets the Window colour and turns on autofill; without autofill the widget would not paint its
// own background, and the colour would not show.
void Paint(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Paints the button-face separator at the left edge of each network's first
// code column; the column is that much wider.
class TSeparatorDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Columns outside a network's first code column draw as usual, including those NetworkOfColumn
    // puts in network 0. Otherwise a SeparatorWidth strip at the left is filled with the Button
    // colour, and the cell is drawn in the remaining rect so its text never covers the bar.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (TCodeGridModel::NetworkOfColumn(index.column()) == 0 ||
            index.column() !=
                TCodeGridModel::EventCodeColumn(TCodeGridModel::NetworkOfColumn(index.column()))) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect bar(option.rect.left(), option.rect.top(), SeparatorWidth,
                        option.rect.height());
        painter->fillRect(bar, option.palette.color(QPalette::Button));
        QStyleOptionViewItem rest = option;
        rest.rect.setLeft(option.rect.left() + SeparatorWidth);
        QStyledItemDelegate::paint(painter, rest, index);
    }
};

// Advance of a fixed sample text in the grid's font plus 14 pixels, but at least MinCodeWidth, so
// larger fonts widen the code columns.
int CodeWidth(const QFontMetrics& metrics) {
    return qMax(MinCodeWidth, metrics.horizontalAdvance(QStringLiteral("E130 01 015")) + 14);
}

} // namespace

TReportingPageFra::TReportingPageFra(TPageServices& form, TMessenger messenger, QWidget* parent)
    : QScrollArea(parent), form_(form), state_(form.ReportingState()),
      messenger_(std::move(messenger)) {
    setObjectName(QStringLiteral("ReportingTbs"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The viewport is pushed down by this height below, and resizeEvent places header_ in that
    // margin.
    headerHeight_ = 2 * fontMetrics().height() + 14; // the two lines of a network's box
    BuildHeader();
    BuildContent();
    // Reserving the margin keeps header_ outside the scrolled area, so it stays put on vertical
    // scrolling while AlignToColumns moves its boxes sideways.
    setViewportMargins(0, headerHeight_, 0, 0);
    // Scrolled sideways, the header boxes follow the code columns.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &TReportingPageFra::AlignToColumns);
    connect(&state_, &TReportingState::NetworkChanged, this, &TReportingPageFra::OnNetworkChanged);
    connect(&state_, &TReportingState::ReportingEnabledChanged, this,
            &TReportingPageFra::OnReportingEnabledChanged);
    // What a load puts into the edits was not entered by the user.
    connect(&form_.Events(), &TWindowEvents::SettingsAboutToLoad, this,
            [this] { loading_ = true; });
    // While loading_ is set, ReportNotValid shows no message.
    connect(&form_.Events(), &TWindowEvents::SettingsLoaded, this, [this] { loading_ = false; });
    // Fills the tables before the handlers below read them.
    BuildEventRows();
    // Runs the state handlers once by hand, so labels, hex switches, colours and models match the
    // current state without waiting for a signal.
    for (int n = 1; n <= 2; ++n)
        OnNetworkChanged(n);
    OnReportingEnabledChanged(state_.ReportingEnabled());
}

TReportingPageFra::~TReportingPageFra() = default;

// ---------------------------------------------------------------- building

void TReportingPageFra::BuildHeader() {
    // A child of the scroll area itself, not of content_, so setWidget does not make it scroll.
    header_ = Named(new QWidget(this), QStringLiteral("NoLangReportingHeaderPnl"));
    title_ = BoldLabel(header_, QStringLiteral("EventCodesLab"));
    title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (int n = 1; n <= 2; ++n) {
        NetworkControls& net = Net(n);
        net.headerBox = Named(new QFrame(header_), QStringLiteral("network%1HeaderPnl").arg(n));
        net.headerBox->setFrameShape(QFrame::StyledPanel);
        // Each network's box takes the network's tint; its geometry is set later by
        // AlignToColumns.
        Paint(net.headerBox, NetworkColour(n, palette()));
        auto* column = new QVBoxLayout(net.headerBox);
        column->setContentsMargins(2, 2, 2, 2);
        column->setSpacing(0);
        auto* caption = BoldLabel(net.headerBox, QStringLiteral("network%1La1").arg(n));
        net.protocolName =
            Named(new QLabel(net.headerBox), QStringLiteral("NoLangprtName%1Lab").arg(n));
        for (QLabel* label : {caption, net.protocolName}) {
            label->setAlignment(Qt::AlignCenter);
            column->addWidget(label);
        }
    }
}

void TReportingPageFra::BuildContent() {
    content_ = Named(new QWidget(this), QStringLiteral("ReportingScrollPnl"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(4, 0, 4, 4);
    TMemoryTables& tables = form_.Tables();
    // Each model is given one of the shared tables as its source; edits made through the dialogs
    // go to those tables, and the grids follow them.
    eventModel_ = new TCodeGridModel(TCodeGridModel::Rows::Events, state_, this);
    eventModel_->setSourceModel(&tables.EventCodesTable());
    inputModel_ = new TCodeGridModel(TCodeGridModel::Rows::Inputs, state_, this);
    inputModel_->setSourceModel(&tables.InputTable());
    eventGrd_ = BuildGrid("EventCodeGrd", eventModel_);
    // These hidden columns count as zero width in FitNameColumn and NameColumnSlack.
    eventGrd_->setColumnHidden(event_col::id, true);
    eventGrd_->setColumnHidden(event_col::isOn, true);
    inputGrd_ = BuildGrid("InputGrd", inputModel_);
    column->addWidget(eventGrd_);
    column->addSpacing(6);
    column->addWidget(BoldLabel(content_, QStringLiteral("InputReportSettingsLab")));
    column->addWidget(inputGrd_);
    column->addSpacing(6);
    testEventPnl_ = Named(new QFrame(content_), QStringLiteral("testEventPnl"));
    periodicMessageLab_ = BoldLabel(testEventPnl_, QStringLiteral("periodicMessageLab"));
    periodicMessageLab_->setWordWrap(true);
    periodicMessageLab_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    periodicMessageLab_->setContentsMargins(0, 0, 8, 0);
    // The title, then each network's panels under its code columns; the
    // layout gives them the height their texts need in any language.
    auto* periodic = new QHBoxLayout(testEventPnl_);
    periodic->setContentsMargins(0, 0, 0, 0);
    periodic->setSpacing(0);
    periodic->addWidget(periodicMessageLab_, 0, Qt::AlignTop);
    for (int n = 1; n <= 2; ++n) {
        BuildNetworkPanels(n);
        if (n == 2)
            periodic->addSpacerItem(columnGap_ = new QSpacerItem(0, 0));
        periodic->addWidget(Net(n).column);
    }
    // The stretch keeps the panels packed to the left, so their x positions come only from the
    // label and gap widths.
    periodic->addStretch();
    // A LayoutRequest from a column, such as the hex panel being shown or texts changing, makes
    // AlignToColumns run again.
    for (int n = 1; n <= 2; ++n)
        Net(n).column->installEventFilter(this);
    // Its width follows the grids (see AlignToColumns), not the other way round.
    QSizePolicy policy = testEventPnl_->sizePolicy();
    // With an ignored horizontal policy, this panel's size hint does not widen content_;
    // AlignToColumns sets its minimum width instead.
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    testEventPnl_->setSizePolicy(policy);
    column->addWidget(testEventPnl_);
    column->addStretch();
    setWidget(content_);
    // Network 2's ping flag is the bit of the central unit event's on/off:
    // both show it, so a change of either is seen in the other.
    connect(Net(2).pingNoEvent, &QCheckBox::toggled, this, &TReportingPageFra::ShowSharedBitInRow);
    // Any cell change in the event table rescans for the shared row, so edits from the grid's
    // dialog reach network 2's ping box.
    connect(&tables.EventCodesTable(), &QAbstractItemModel::dataChanged, this,
            &TReportingPageFra::ShowSharedBitInBox);
    // The view's row number is passed as is; EditEventRow reads the table row with that number.
    connect(eventGrd_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { EditEventRow(index.row()); });
    connect(inputGrd_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { EditInputRow(index.row()); });
}

QTableView* TReportingPageFra::BuildGrid(const char* name, TCodeGridModel* model) {
    auto* grid = Named(new QTableView(content_), QString::fromLatin1(name));
    grid->setModel(model);
    // The delegate draws the separator bar that the widened first code columns make room for.
    grid->setItemDelegate(new TSeparatorDelegate(grid));
    // Cells cannot be edited in place; changes go only through the row dialogs opened by a
    // double-click.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSortingEnabled(false);
    grid->setWordWrap(false);
    // Neither grid scrolls: FitGridHeight makes it tall enough for every row, and the page scrolls
    // instead.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height (font height plus 6), which FitGridHeight multiplies by the row count.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    QHeaderView* columns = grid->horizontalHeader();
    columns->setSectionsMovable(false);
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    // Lets a column be as narrow as the separator bar.
    columns->setMinimumSectionSize(SeparatorWidth);
    const int code = CodeWidth(grid->fontMetrics());
    // Name, state and delay, then each network's two code columns, the first of each pair widened
    // by the separator. With the 85-pixel floor that gives 88, 85, 88 and 85.
    const int widths[] = {
        NameWidth, StateWidth, DelayWidth, SeparatorWidth + code, code, SeparatorWidth + code,
        code};
    // Only column 0 stretches, taking the width the page gives it; the others keep these widths.
    for (int c = 0; c < 7; ++c) {
        columns->setSectionResizeMode(c, c == 0 ? QHeaderView::Stretch : QHeaderView::Fixed);
        grid->setColumnWidth(c, widths[c]);
    }
    // The vertical size comes from setFixedHeight in FitGridHeight.
    grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto fit = [this, grid] {
        FitGridHeight(grid);
        FitNameColumn(grid);
    };
    // Height and name width are refitted whenever the number of rows or the layout of the model
    // changes.
    connect(model, &QAbstractItemModel::rowsInserted, this, fit);
    connect(model, &QAbstractItemModel::rowsRemoved, this, fit);
    connect(model, &QAbstractItemModel::modelReset, this, fit);
    connect(model, &QAbstractItemModel::layoutChanged, this, fit);
    // A Resize or Move of a grid makes AlignToColumns run again.
    grid->installEventFilter(this);
    fit();
    return grid;
}

// The name column takes the room the page gives it, but not less than its
// longest name: a longer name (another language) makes the page scroll
// sideways rather than cut the name.
void TReportingPageFra::FitNameColumn(QTableView* grid) {
    const QAbstractItemModel* model = grid->model();
    const QFontMetrics metrics = grid->fontMetrics();
    // The cell's text margins, and a little for rounding at fractional scales.
    const int padding =
        2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 4;
    int name = NameWidth;
    // Widest text in column 0, plus padding, but never below NameWidth.
    for (int row = 0; row < model->rowCount(); ++row)
        name =
            qMax(name, metrics.horizontalAdvance(model->index(row, 0).data().toString()) + padding);
    // The minimum is the name width plus both frames plus every shown column after the first. For
    // example, a 200-pixel name gives 208 with padding 8, and the frames and the other columns are
    // added to that.
    int total = 2 * grid->frameWidth() + name;
    for (int c = 1; c < model->columnCount(); ++c)
        total += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
    grid->setMinimumWidth(total);
}

// Row count times the fixed row height, plus the column header and both frames; with no rows only
// the header and frames remain.
void TReportingPageFra::FitGridHeight(QTableView* grid) {
    const int rows = grid->model()->rowCount();
    grid->setFixedHeight(rows * grid->verticalHeader()->defaultSectionSize() +
                         grid->horizontalHeader()->sizeHint().height() + 2 * grid->frameWidth());
}

// Range 0 to max, starting at value. The width fits one more decimal digit than max: max 59 gives
// three zeros plus 12 pixels.
TZelHexEdit* TReportingPageFra::NumberEdit(QWidget* parent, const QString& name, int max,
                                           int value) {
    auto* edit = Named(new TZelHexEdit(parent), name);
    edit->SetMinValue(0);
    edit->SetMaxValue(max);
    edit->SetValue(value);
    // Room for the largest value and a margin, no more: the labels need the width.
    const int digits = static_cast<int>(QString::number(max).size()) + 1;
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits, u'0')) + 12);
    edit->setAlignment(Qt::AlignRight);
    // Invalid entries are reported through the messenger by ReportNotValid.
    connect(edit, &TZelHexEdit::OnValueNotValid, this, &TReportingPageFra::ReportNotValid);
    return edit;
}

void TReportingPageFra::BuildNetworkPanels(int n) {
    NetworkControls& net = Net(n);
    net.column = Named(new QWidget(testEventPnl_), QStringLiteral("NoLangPeriodic%1Pnl").arg(n));
    net.testPanel = BuildTestPanel(n);
    net.pingPanel = BuildPingPanel(n);
    net.hexPanel = Named(new QFrame(testEventPnl_), QStringLiteral("nt%1CbBackgroundPnl").arg(n));
    // Each column stacks the test, ping and hex panels with 4 pixels between them; the stretch
    // keeps them at the top when the column is made taller.
    auto* stack = new QVBoxLayout(net.column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    for (QFrame* panel : {net.testPanel, net.pingPanel, net.hexPanel})
        stack->addWidget(panel);
    stack->addStretch();
    auto* row = new QVBoxLayout(net.hexPanel);
    row->setContentsMargins(4, 2, 4, 2);
    net.codesInHex =
        Named(new TWrapCheckBox(net.hexPanel),
              n == 1 ? QStringLiteral("EventCodesInHexChk") : QStringLiteral("EventCodesInHexCh2"));
    row->addWidget(net.codesInHex);
    QSizePolicy policy = net.hexPanel->sizePolicy();
    // A hidden hex panel keeps its place, so showing or hiding it does not change the column's
    // height.
    policy.setRetainSizeWhenHidden(true);
    net.hexPanel->setSizePolicy(policy);
    net.hexPanel->hide();
    // Connected to clicked rather than toggled, so the setChecked call in OnNetworkChanged does
    // not write back to state_.
    connect(net.codesInHex, &QCheckBox::clicked, this,
            [this, n](bool checked) { state_.SetCodesInHex(n, checked); });
}

QFrame* TReportingPageFra::BuildTestPanel(int n) {
    const bool first = n == 1;
    auto* panel = Named(new QFrame(testEventPnl_), QStringLiteral("testReport%1Pnl").arg(n));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 3, 4, 3);
    grid->setVerticalSpacing(3);
    grid->addWidget(BoldLabel(panel, QStringLiteral("testReportLa%1").arg(n)), 0, 0, 1, 2);
    auto* periodLabel = Named(new QLabel(panel), QStringLiteral("testPeriodLa%1").arg(n));
    periodLabel->setWordWrap(true);
    grid->addWidget(periodLabel, 1, 0);
    NetworkControls& net = Net(n);
    // Object names are given as literals per network, not by pattern. ReportNotValid builds its
    // message from the name minus its last three characters, so "PeriodHEdt" gives "PeriodH";
    // renaming an edit changes that text.
    net.periodHours =
        NumberEdit(panel, first ? QStringLiteral("PeriodHEdt") : QStringLiteral("periodHEd2"),
                   TestPeriodMaxHours, 0);
    net.periodMinutes = NumberEdit(
        panel, first ? QStringLiteral("periodMinEdt") : QStringLiteral("periodMinEd2"), 59, 1);
    auto* period = new QHBoxLayout;
    period->setSpacing(2);
    period->addWidget(net.periodHours);
    period->addWidget(
        Named(new QLabel(QStringLiteral(":"), panel), QStringLiteral("NoLangColon%1Lab").arg(n)));
    period->addWidget(net.periodMinutes);
    grid->addLayout(period, 1, 1, Qt::AlignLeft);
    auto* delayLabel = Named(new QLabel(panel), QStringLiteral("DelayHLa%1").arg(n));
    delayLabel->setWordWrap(true);
    grid->addWidget(delayLabel, 2, 0);
    net.delayHours =
        NumberEdit(panel, first ? QStringLiteral("DelayHEdt") : QStringLiteral("delayHEd2"),
                   TestDelayMaxHours, 0);
    grid->addWidget(net.delayHours, 2, 1, Qt::AlignLeft);
    grid->addWidget(Named(new TWrapCheckBox(panel), QStringLiteral("SendNoEventCh%1").arg(n)), 3, 0,
                    1, 2);
    // The label column takes the spare width, and the edits keep their fixed widths.
    grid->setColumnStretch(0, 1);
    // Once either part of the period has been edited, NormalizePeriod corrects the pair and writes
    // back only the part that changed.
    for (TZelHexEdit* edit : {net.periodHours, net.periodMinutes})
        connect(edit, &QLineEdit::editingFinished, this, [this, n] { NormalizePeriod(n); });
    return panel;
}

QFrame* TReportingPageFra::BuildPingPanel(int n) {
    const bool first = n == 1;
    auto* panel = Named(new QFrame(testEventPnl_), QStringLiteral("ping%1Pnl").arg(n));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 3, 4, 3);
    grid->setVerticalSpacing(3);
    grid->addWidget(BoldLabel(panel, QStringLiteral("pingLa%1").arg(n)), 0, 0, 1, 2);
    auto* label = Named(new QLabel(panel), QStringLiteral("periodMinLa%1").arg(first ? 3 : 4));
    label->setWordWrap(true);
    grid->addWidget(label, 1, 0);
    Net(n).pingMinutes =
        NumberEdit(panel, first ? QStringLiteral("periodMinEd3") : QStringLiteral("periodMinEd4"),
                   PingMaxMinutes, 0);
    grid->addWidget(Net(n).pingMinutes, 1, 1, Qt::AlignLeft);
    // For network 2 this box mirrors the central unit event's isOn field; see ShowSharedBitInRow
    // and ShowSharedBitInBox.
    Net(n).pingNoEvent = Named(new TWrapCheckBox(panel), first ? QStringLiteral("sendNoEventCh3")
                                                               : QStringLiteral("sendnoEventCh4"));
    grid->addWidget(Net(n).pingNoEvent, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    return panel;
}

// ---------------------------------------------------------------- layout

QSize TReportingPageFra::minimumSizeHint() const {
    // Content width plus a vertical scroll bar and both frames, so the window is asked to be wide
    // enough that no horizontal scroll is needed. The height is the scroll area's own.
    const int width = content_->minimumSizeHint().width() +
                      verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
    return {width, QScrollArea::minimumSizeHint().height()};
}

void TReportingPageFra::resizeEvent(QResizeEvent* event) {
    // The base call lays out the viewport first; its geometry then gives the place of the header
    // margin above it.
    QScrollArea::resizeEvent(event);
    const QRect area = viewport()->geometry();
    // The header spans the viewport's width in the headerHeight_ band just above it.
    header_->setGeometry(area.left(), area.top() - headerHeight_, area.width(), headerHeight_);
    AlignToColumns();
}

bool TReportingPageFra::eventFilter(QObject* watched, QEvent* event) {
    const bool grid = watched == eventGrd_ || watched == inputGrd_;
    const bool panels = watched == Net(1).column || watched == Net(2).column;
    if ((grid && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) ||
        (panels && event->type() == QEvent::LayoutRequest))
        AlignToColumns();
    // Events are only watched, never consumed.
    return QScrollArea::eventFilter(watched, event);
}

// The header boxes and the network panels sit over and under the code
// columns of the grids. A panel whose controls need more room than its
// columns is made wider (the page then scrolls sideways) rather than cut.
void TReportingPageFra::AlignToColumns() {
    const int top = 2;
    std::array<QRect, 2> spans;
    for (int n = 1; n <= 2; ++n) {
        const int first = TCodeGridModel::EventCodeColumn(n);
        // Skips the separator bar, so boxes and panels line up with the code text rather than the
        // bar.
        const int x = eventGrd_->columnViewportPosition(first) + SeparatorWidth;
        // Both code columns minus the bar; with widths 88 and 85 this is 88 - 3 + 85 = 170.
        const int width =
            eventGrd_->columnWidth(first) - SeparatorWidth + eventGrd_->columnWidth(first + 1);
        // Positions are mapped through the widgets, so the horizontal scroll offset of content_ is
        // included; this is why a scroll-bar change calls this method.
        const QPoint inHeader = eventGrd_->viewport()->mapTo(this, QPoint(x, 0)) - header_->pos();
        const int inContent = eventGrd_->viewport()->mapTo(content_, QPoint(x, 0)).x();
        // Only x and width are used, taken relative to testEventPnl_, which the panel layout uses.
        spans[static_cast<std::size_t>(n - 1)] = QRect(inContent - testEventPnl_->x(), 0, width, 0);
        Net(n).headerBox->setGeometry(inHeader.x(), top, width, headerHeight_ - top - 2);
    }
    // The title fills the header left of network 1's box, leaving 4 pixels on each side.
    title_->setGeometry(4, top + 2, qMax(0, Net(1).headerBox->x() - 8), headerHeight_ - top - 4);
    // Network 1's column therefore starts under its code columns.
    periodicMessageLab_->setFixedWidth(qMax(0, spans[0].x()));
    // right tracks the right edge of the last laid-out column, starting where network 1's column
    // begins.
    int right = spans[0].x();
    int height = periodicMessageLab_->heightForWidth(periodicMessageLab_->width());
    for (int n = 1; n <= 2; ++n) {
        const QRect& span = spans[static_cast<std::size_t>(n - 1)];
        QWidget* column = Net(n).column;
        if (n == 2) {
            // If network 1's column is wider than its span, the gap shrinks to zero and network 2
            // moves right. For example, a span at x 300 with a column 200 wide ends at 500;
            // network 2's span at 470 gets no gap and starts at 500.
            columnGap_->changeSize(qMax(0, span.x() - right), 0);
            // changeSize does not relayout by itself.
            testEventPnl_->layout()->invalidate();
        }
        // A column gets its span's width, or more when its controls need it.
        const int width = qMax(span.width(), column->minimumSizeHint().width());
        column->setFixedWidth(width);
        right = qMax(span.x(), right) + width;
        height = qMax(height, column->heightForWidth(width));
    }
    // Nested wrapping texts are not always asked for their height by the
    // layouts above them: the page asks for what they need.
    testEventPnl_->setMinimumHeight(height);
    // The panels move right as the name column grows; what the panel asks
    // for is its width at the name column's smallest, so that a wide page
    // can shrink again.
    testEventPnl_->setMinimumWidth(qMax(0, right - NameColumnSlack()));
}

// How much wider the event grid's name column is than it must be, by the
// columns as they are now laid out.
int TReportingPageFra::NameColumnSlack() const {
    // Both frames plus every shown column after the name column.
    int others = 2 * eventGrd_->frameWidth();
    for (int c = 1; c < eventGrd_->model()->columnCount(); ++c)
        others += eventGrd_->isColumnHidden(c) ? 0 : eventGrd_->columnWidth(c);
    // Current name-column width minus the least it may be, as FitNameColumn set it. A 300-pixel
    // column with a 208-pixel minimum leaves 92.
    return qMax(0, eventGrd_->columnWidth(0) - (eventGrd_->minimumWidth() - others));
}

// ---------------------------------------------------------------- state

void TReportingPageFra::OnNetworkChanged(int n) {
    const TNetworkFormat& format = state_.Network(n);
    NetworkControls& net = Net(n);
    // Both seen values start at -1 and null, so a first call with any other protocol counts as a
    // change.
    if (format.protocol != net.protocolNumberSeen || format.protocolName != net.protocolSeen) {
        net.protocolNumberSeen = format.protocol;
        net.protocolSeen = format.protocolName;
        if (format.codesInHex) {
            // SetCodesInHex signals NetworkChanged again; the seen values now match, so that call
            // runs the updates below.
            state_.SetCodesInHex(n, false); // comes back here
            return;
        }
    }
    net.protocolName->setText(format.protocolName);
    net.hexPanel->setVisible(format.hexOffered);
    // setChecked does not emit clicked, so this does not reach state_.
    net.codesInHex->setChecked(format.codesInHex);
    UpdateNetworkColours(n);
    eventModel_->NetworkChanged(n);
    inputModel_->NetworkChanged(n);
}

void TReportingPageFra::OnReportingEnabledChanged(bool enabled) {
    // Disabling content_ disables both grids and all panels; the models are told too and the tints
    // are recomputed.
    content_->setEnabled(enabled);
    eventModel_->SetPageEnabled(enabled);
    inputModel_->SetPageEnabled(enabled);
    for (int n = 1; n <= 2; ++n)
        UpdateNetworkColours(n);
}

// Test and ping panels are enabled by the network's own on flag, while content_ covers the page
// switch. Their tint needs both the network and the page on, or they take the button face. The hex
// panel is tinted whenever the page is on, whatever the network's state.
void TReportingPageFra::UpdateNetworkColours(int n) {
    const bool on = state_.Network(n).on;
    const bool pageEnabled = state_.ReportingEnabled();
    NetworkControls& net = Net(n);
    net.protocolName->setEnabled(on && pageEnabled);
    const QColor face = palette().color(QPalette::Button);
    const QColor tint = NetworkColour(n, palette());
    for (QFrame* panel : {net.testPanel, net.pingPanel}) {
        panel->setEnabled(on);
        Paint(panel, on && pageEnabled ? tint : face);
    }
    Paint(net.hexPanel, pageEnabled ? tint : face);
}

void TReportingPageFra::NormalizePeriod(int n) {
    NetworkControls& net = Net(n);
    const HoursMinutes now{net.periodHours->Value(), net.periodMinutes->Value()};
    const HoursMinutes normal = NormalizeTestPeriod(now);
    // Each part is written only if it differs from what the edit holds.
    if (normal.hours != now.hours)
        net.periodHours->SetValue(normal.hours);
    if (normal.minutes != now.minutes)
        net.periodMinutes->SetValue(normal.minutes);
}

// Translates ValueNotValid with the entered text and the translation of the edit's name minus its
// last three characters; "periodMinEd2" gives "periodMin". Nothing is shown while settings load.
void TReportingPageFra::ReportNotValid(TZelHexEdit* edit) {
    if (loading_)
        return;
    const QString name = edit->objectName();
    messenger_(this, TMessageKind::Error, QString(),
               TGLanguage::Instance().Translate(QStringLiteral("ValueNotValid"),
                                                {edit->text(), T(name.left(name.size() - 3))}));
}

// ---------------------------------------------------------------- rows

void TReportingPageFra::BuildEventRows() {
    TMemoryTables& tables = form_.Tables();
    FillOnOffTable(tables.onOffTable());
    // Event names are filled from their translated keys.
    FillEventRows(tables.EventCodesTable(), [](const QString& key) { return T(key); });
    // Sized right away, because the constructor runs AlignToColumns from the state handlers next.
    FitGridHeight(eventGrd_);
    FitNameColumn(eventGrd_);
}

void TReportingPageFra::RetranslateEventRows() {
    QStandardItemModel& events = form_.Tables().EventCodesTable();
    const auto list = EventList();
    for (int row = 0; row < events.rowCount(); ++row) {
        const int id = FieldValue(events, row, QStringLiteral("id")).toInt();
        // Each event name is looked up again by id in EventList and translated anew.
        for (const TEventInfo& e : list) {
            if (e.id == id)
                SetFieldValue(events, row, QStringLiteral("event"), T(QString::fromLatin1(e.key)));
        }
        const QString isOn = FieldValue(events, row, QStringLiteral("isOn")).toString();
        // typeEvents holds the translated form of the isOn word, so it is re-derived from isOn.
        SetFieldValue(events, row, QStringLiteral("typeEvents"), T(isOn));
    }
    eventModel_->Retranslate();
    inputModel_->Retranslate();
    FitNameColumn(eventGrd_);
    FitNameColumn(inputGrd_);
    AlignToColumns();
    // Asks the window to query minimumSizeHint again.
    updateGeometry(); // the names may need another width
}

// ---------------------------------------------------------------- shared bit

namespace {

// The event row whose on/off bit network 2's ping flag shares; -1 none.
int SharedBitRow(const QStandardItemModel& events) {
    int id = -1;
    // Takes the id of the EventList entry with the centralUnitCode key, or the last such entry if
    // there are several.
    for (const TEventInfo& e : EventList())
        if (QLatin1String(e.key) == QLatin1String("centralUnitCode"))
            id = e.id;
    // Linear scan of the table by id on every call.
    for (int row = 0; row < events.rowCount(); ++row)
        if (FieldValue(events, row, QStringLiteral("id")).toInt() == id)
            return row;
    return -1;
}

} // namespace

void TReportingPageFra::ShowSharedBitInRow(bool on) {
    QStandardItemModel& events = form_.Tables().EventCodesTable();
    const int row = SharedBitRow(events);
    const QString isOn = on ? QStringLiteral("Yes") : QStringLiteral("No");
    // Returning when the field already matches ends the round trip: the write below fires
    // dataChanged, ShowSharedBitInBox finds the box already agreeing, and nothing more happens.
    if (row < 0 || FieldValue(events, row, QStringLiteral("isOn")).toString() == isOn)
        return;
    SetFieldValue(events, row, QStringLiteral("isOn"), isOn);
    // typeEvents is kept as the translated word for isOn.
    SetFieldValue(events, row, QStringLiteral("typeEvents"), T(isOn));
}

void TReportingPageFra::ShowSharedBitInBox() {
    const QStandardItemModel& events = form_.Tables().EventCodesTable();
    const int row = SharedBitRow(events);
    if (row < 0)
        return;
    // Only the exact word "Yes" counts as on.
    const bool on = FieldValue(events, row, QStringLiteral("isOn")).toString() == "Yes";
    // setChecked only on a real difference, so toggled fires only then and ShowSharedBitInRow sees
    // no need to write.
    if (Net(2).pingNoEvent->isChecked() != on)
        Net(2).pingNoEvent->setChecked(on);
}

// ---------------------------------------------------------------- editors

std::array<TCodeEditNetwork, 2> TReportingPageFra::EditNetworks() const {
    std::array<TCodeEditNetwork, 2> nets;
    const bool both = form_.RightChecked(QStringLiteral("BothFrequenciesAllowedChk"));
    for (int n = 1; n <= 2; ++n) {
        const TNetworkFormat& format = state_.Network(n);
        TCodeEditNetwork& net = nets[static_cast<std::size_t>(n - 1)];
        net.kind = format.codeKind;
        net.digits = format.hexDigits;
        net.codesInHex = format.codesInHex;
        net.customised = format.codesCustomised;
        // Network 1 is offered when it is on; network 2 also needs the BothFrequenciesAllowedChk
        // right.
        net.available = format.on && (n == 1 || both);
    }
    return nets;
}

void TReportingPageFra::StoreCustomised(const TInputEditFrm& dialog) {
    // Called only after a dialog is accepted; copies each network's customised flag into state_.
    for (int n = 1; n <= 2; ++n)
        state_.SetCodesCustomised(n, dialog.Customised(n));
}

bool TReportingPageFra::EditEventRow(int row) {
    QStandardItemModel& events = form_.Tables().EventCodesTable();
    if (row < 0 || row >= events.rowCount())
        return false;
    auto field = [&](const char* name) {
        return FieldValue(events, row, QString::fromLatin1(name)).toString();
    };
    TCodeEditRow values;
    values.eventCode = {field("eventCode1"), field("eventCode2")};
    values.restoreCode = {field("restoreCode1"), field("restoreCode2")};
    values.on = field("isOn") == QLatin1String("Yes");
    std::array<TCodeEditNetwork, 2> nets = EditNetworks();
    // A network whose restore code equals NoRestoreCode is marked as having no restore code for
    // the dialog.
    for (std::size_t c = 0; c < 2; ++c)
        nets[c].restoreApplicable = values.restoreCode[c] != QLatin1String(NoRestoreCode);
    TInputEditFrm dialog(TInputEditFrm::Mode::Event,
                         T(QStringLiteral("event")) + QStringLiteral(" : ") + field("event"), nets,
                         values, messenger_, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const TCodeEditRow result = dialog.Result();
    const char* const codeFields[2][2] = {{"eventCode1", "restoreCode1"},
                                          {"eventCode2", "restoreCode2"}};
    for (std::size_t c = 0; c < 2; ++c) {
        SetFieldValue(events, row, QString::fromLatin1(codeFields[c][0]), result.eventCode[c]);
        SetFieldValue(events, row, QString::fromLatin1(codeFields[c][1]), result.restoreCode[c]);
    }
    const QString isOn = result.on ? QStringLiteral("Yes") : QStringLiteral("No");
    // If this is the shared-bit row, the dataChanged from this write updates network 2's ping box.
    SetFieldValue(events, row, QStringLiteral("isOn"), isOn);
    SetFieldValue(events, row, QStringLiteral("typeEvents"), T(isOn));
    StoreCustomised(dialog);
    return true;
}

bool TReportingPageFra::EditInputRow(int row) {
    QStandardItemModel& inputs = form_.Tables().InputTable();
    if (row < 0 || row >= inputs.rowCount())
        return false;
    auto field = [&](const char* name) {
        return FieldValue(inputs, row, QString::fromLatin1(name));
    };
    TCodeEditRow values;
    values.eventCode = {field("eventCode1").toString(), field("eventCode2").toString()};
    values.restoreCode = {field("restoreCode1").toString(), field("restoreCode2").toString()};
    // Input rows carry type and timeout as integers instead of the on/off word of event rows.
    values.type = field("type").toInt();
    values.timeout = field("timeout").toInt();
    TInputEditFrm dialog(TInputEditFrm::Mode::Input,
                         T(QStringLiteral("input")) + QStringLiteral(" : ") +
                             field("input").toString(),
                         EditNetworks(), values, messenger_, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const TCodeEditRow result = dialog.Result();
    // All six fields are written back, whether or not the dialog changed them.
    SetFieldValue(inputs, row, QStringLiteral("type"), result.type);
    SetFieldValue(inputs, row, QStringLiteral("timeout"), result.timeout);
    SetFieldValue(inputs, row, QStringLiteral("eventCode1"), result.eventCode[0]);
    SetFieldValue(inputs, row, QStringLiteral("restoreCode1"), result.restoreCode[0]);
    SetFieldValue(inputs, row, QStringLiteral("eventCode2"), result.eventCode[1]);
    SetFieldValue(inputs, row, QStringLiteral("restoreCode2"), result.restoreCode[1]);
    StoreCustomised(dialog);
    return true;
}

} // namespace r52
