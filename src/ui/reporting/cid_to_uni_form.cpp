/*
 * Runs the window that shows and edits the device's CID to UNI code table, which lives in the
 * caller's model. Read and Write get a code through ObtainCode and switch the link on. They lock
 * the window while a wait window is up, exchange the table with the device, then settle the held
 * code. Save and Load go through the caller's file chooser and the ".uni" file format. Every
 * change to the table schedules CheckTable, which marks rows with findings in the grid model and
 * sums them up in the status line; waitLocks_ keeps a second device exchange from starting while
 * one runs.
 */
#include "ui/reporting/cid_to_uni_form.h"

#include "i18n/g_language.h"
#include "link/data_communication.h"
#include "settings/atomic_file.h"
#include "settings/code_table_check.h"
#include "settings/code_table_rows.h"
#include "settings/device_workflow.h"
#include "settings/memory_tables.h"
#include "ui/reporting/code_table_delegate.h"
#include "ui/reporting/code_table_grid_model.h"
#include "ui/widget_names.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace r52 {

namespace {

// The device's error key for a refused access code; DeviceFailed compares against it.
constexpr const char* WrongPasswordKey = "ErrorWrongPassword";
const QString FileFilter = QStringLiteral("*.uni (*.uni);;*.* (*)");
const QString FileSuffix = QStringLiteral("uni");
// Findings listed in the status line's tool tip.
constexpr int MaxListedFindings = 20;

// Paths in messages use the platform's own separators, so a path with forward slashes shows with
// backslashes on Windows.
QString Native(const QString& fileName) {
    return QDir::toNativeSeparators(fileName);
}

// A finding in the user's language; field names in it are shown as captions.
QString FindingMessage(const TCodeTableFinding& finding) {
    // Only the second argument of an out-of-range finding is translated, and only when it exists;
    // the arguments of every other finding pass as they stand.
    QStringList args = finding.args;
    if (finding.issue == TCodeTableIssue::ValueOutOfRange && args.size() > 1)
        args[1] = T(args[1]);
    return T(finding.key, args);
}

} // namespace

// The messenger and file chooser fall back to defaults, so later calls use them without a null
// check. The timer is made before the first CheckTable because that call stops it. The table's
// dataChanged is connected so that any edit, from the grid or from FillCodeTable, brings a check.
TCIDtoUNIFrm::TCIDtoUNIFrm(TCIDtoUNIContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
    setObjectName(QStringLiteral("CIDtoUNIFrm"));
    if (!context_.messenger)
        context_.messenger = DefaultMessenger();
    if (!context_.chooseFile)
        context_.chooseFile = DefaultFileChooser();
    BuildLayout();
    checkTmr_ = Named(new QTimer(this), "CheckTmr");
    checkTmr_->setSingleShot(true);
    connect(checkTmr_, &QTimer::timeout, this, &TCIDtoUNIFrm::CheckTable);
    connect(context_.table, &QAbstractItemModel::dataChanged, this, &TCIDtoUNIFrm::ScheduleCheck);
    CheckTable();
}

// Only a wait window parented to this one is deleted; one that belongs to another window is left
// alone.
TCIDtoUNIFrm::~TCIDtoUNIFrm() {
    // The wait window calls back into this window while it goes.
    if (TGWaitFrm* wait = TGWaitFrm::Current(); wait && wait->parent() == this)
        delete wait;
}

// The grid and status line sit on the left and take the extra width; the buttons form a column on
// the right, with OK pushed to the bottom by the stretch.
void TCIDtoUNIFrm::BuildLayout() {
    auto* row = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    BuildGrid();
    left->addWidget(grid_, 1);
    checkLab_ = Named(new QLabel(this), "NoLangCheckLab");
    checkLab_->setWordWrap(true);
    // This leaves room for two lines, the count and the first finding, so the layout does not jump
    // when findings appear; with a line spacing of 16 that is 36 pixels.
    checkLab_->setMinimumHeight(2 * checkLab_->fontMetrics().lineSpacing() + 4);
    checkLab_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    left->addWidget(checkLab_);
    row->addLayout(left, 1);

    auto* buttons = new QVBoxLayout;
    readBtn_ = Named(new QPushButton(this), "ReadBtn");
    writeBtn_ = Named(new QPushButton(this), "WriteBtn");
    saveBtn_ = Named(new QPushButton(this), "SaveBtn");
    loadBtn_ = Named(new QPushButton(this), "LoadBtn");
    hexChk_ = Named(new QCheckBox(this), "hexChk");
    okBtn_ = Named(new QPushButton(this), "OkBtn");
    // With auto-default off, focus on these buttons does not take over Enter, which stays with the
    // default OK button.
    for (QPushButton* b : {readBtn_, writeBtn_, saveBtn_, loadBtn_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addSpacing(8);
    buttons->addWidget(hexChk_);
    buttons->addStretch();
    buttons->addWidget(okBtn_);
    okBtn_->setDefault(true);
    row->addLayout(buttons);

    // Without the right the table can be looked at, saved and loaded for a
    // look, but nothing of it goes to the device.
    writeBtn_->setEnabled(context_.editable);
    connect(readBtn_, &QPushButton::clicked, this, &TCIDtoUNIFrm::Read);
    connect(writeBtn_, &QPushButton::clicked, this, &TCIDtoUNIFrm::Write);
    connect(saveBtn_, &QPushButton::clicked, this, &TCIDtoUNIFrm::Save);
    connect(loadBtn_, &QPushButton::clicked, this, &TCIDtoUNIFrm::Load);
    connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
    // The hex box changes only how UNI and PELO are shown and typed; the table keeps its stored
    // values.
    connect(hexChk_, &QCheckBox::toggled, this, [this](bool on) { gridModel_->SetHex(on); });
    // The size of old is the smallest; the grid takes what is more.
    setMinimumSize(QSize(640, 540).expandedTo(minimumSizeHint()));
    resize(minimumSize());
}

void TCIDtoUNIFrm::BuildGrid() {
    grid_ = Named(new QTableView(this), "cxGridDBTableView1");
    gridModel_ = new TCodeTableGridModel(*context_.table, this);
    gridModel_->SetEditable(context_.editable);
    grid_->setModel(gridModel_);
    // The delegate reads the model's radix, so the masks it sets follow the hex box.
    grid_->setItemDelegate(new TCodeTableDelegate(*gridModel_, grid_));
    grid_->setSortingEnabled(false);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Edit triggers follow `editable`, and the model's flags also withhold editing, so a read-only
    // window cannot edit by either path.
    grid_->setEditTriggers(
        context_.editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                          : QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    QHeaderView* header = grid_->horizontalHeader();
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    // The table stores UNI second; the grid shows it after the CID.
    header->moveSection(header->visualIndex(code_col::CID), header->visualIndex(code_col::UNI));
    const std::pair<int, int> widths[] = {
        {code_col::Num, 50}, {code_col::CID, 110}, {code_col::UNI, 80}, {code_col::PELO, 80}};
    // Widths are set by logical column, so they still hold after the move; the last visible column
    // stretches over the rest.
    for (const auto& [column, width] : widths)
        grid_->setColumnWidth(column, width);
    header->setStretchLastSection(true);
}

// ---------------------------------------------------------------- device

bool TCIDtoUNIFrm::ObtainCode(QString& code, bool& asked) {
    // The held code is used as is unless it is empty or the no-code marker; otherwise the user is
    // asked, and a cancelled or empty answer ends with the BadAccessCode error. `asked` tells
    // DeviceSucceeded whether the code is new.
    code = context_.accessCode;
    asked = false;
    if (!code.isEmpty() && code != QLatin1String(NoAccessCode))
        return true;
    if (context_.askAccessCode && context_.askAccessCode(code) && !code.isEmpty()) {
        asked = true;
        return true;
    }
    ShowError(QStringLiteral("BadAccessCode"));
    return false;
}

bool TCIDtoUNIFrm::PrepareDeviceAccess(QString& code, bool& asked) {
    // While a device exchange holds the lock, another request returns at once without a message.
    // The code is settled before the link is switched on, so cancelling the prompt never connects.
    if (waitLocks_ > 0 || !ObtainCode(code, asked))
        return false;
    // A missing link or a missing connect callback counts as failure.
    return context_.link && context_.connect && context_.connect();
}

void TCIDtoUNIFrm::DeviceFailed(const QString& key) {
    // A refused code is not sent again: the next attempt asks.
    if (key == QLatin1String(WrongPasswordKey))
        context_.accessCode = QString::fromLatin1(NoAccessCode);
    ShowError(key);
}

// A code the device took is kept; a newly typed one goes back to the caller.
void TCIDtoUNIFrm::DeviceSucceeded(const QString& code, bool asked) {
    context_.accessCode = code;
    if (asked && context_.codeAccepted)
        context_.codeAccepted(code);
}

void TCIDtoUNIFrm::Read() {
    QString code;
    bool asked = false;
    if (!PrepareDeviceAccess(code, asked))
        return;
    CodeTableContent content;
    QString key;
    QString detail;
    // The lock goes on before the wait window shows, so the buttons stay off for the whole
    // exchange; it comes off before any message or table change.
    LockForWait(true);
    ShowWaitWindow(*this);
    const bool ok = ReadCodeTableBlock(*context_.link, code.toLatin1(), content, key, detail);
    LockForWait(false);
    if (!ok)
        return DeviceFailed(key);
    DeviceSucceeded(code, asked);
    // The table is filled only after a good read, so a failed read leaves the old rows. CheckTable
    // then runs directly and stops the check that FillCodeTable's changes scheduled.
    FillCodeTable(*context_.table, content.entries);
    GoToFirstRow();
    CheckTable();
}

void TCIDtoUNIFrm::Write() {
    QString code;
    bool asked = false;
    // Write is public, so the right is checked again here even though its button is off without
    // it.
    if (!context_.editable || !PrepareDeviceAccess(code, asked))
        return;
    const std::vector<CodeTableEntry> entries = CollectCodeTableEntries(*context_.table);
    QString key;
    LockForWait(true);
    ShowWaitWindow(*this);
    const bool ok = WriteCodeTableBlock(*context_.link, code.toLatin1(), entries, key);
    LockForWait(false);
    if (!ok)
        return DeviceFailed(key);
    DeviceSucceeded(code, asked);
    // The message gives the number of entries collected and sent.
    ShowInformation(QStringLiteral("codeTableWritten"), {QString::number(entries.size())});
}

// ---------------------------------------------------------------- files

void TCIDtoUNIFrm::Save() {
    const QString fileName =
        context_.chooseFile(this, {true, T(QStringLiteral("Save")), FileFilter, FileSuffix});
    // An empty name means the chooser was cancelled, and nothing is written.
    if (fileName.isEmpty())
        return;
    const QByteArray bytes = BuildCodeTableFile(CollectCodeTableEntries(*context_.table));
    // On failure the error names the file in native form.
    if (!WriteFileAtomically(fileName, bytes))
        ShowError(QStringLiteral("codeTableNotSaved"), {Native(fileName)});
}

void TCIDtoUNIFrm::Load() {
    const QString fileName =
        context_.chooseFile(this, {false, T(QStringLiteral("Load")), FileFilter, FileSuffix});
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(static_cast<qint64>(code_table_layout::MaxFileRead));
    // Both a failed open and a read error end here; an empty file that opens and reads cleanly
    // goes on to the parser.
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        return ShowError(QStringLiteral("codeTableNotRead"), {Native(fileName)});
    const auto content = ParseCodeTableFile(AsBytes(bytes));
    // When the parser rejects the content, the table stays untouched.
    if (!content)
        return ShowError(QStringLiteral("codeTableNotATable"), {Native(fileName)});
    LoadContent(fileName, *content);
}

void TCIDtoUNIFrm::LoadContent(const QString& fileName, const CodeTableContent& content) {
    // The table is replaced first, then at most one notice is shown: a cut file outranks a check
    // mismatch, which outranks a declared count above MaxEntries.
    FillCodeTable(*context_.table, content.entries);
    GoToFirstRow();
    CheckTable();
    if (content.truncated)
        ShowInformation(QStringLiteral("codeTableFileCut"),
                        {Native(fileName), QString::number(content.declaredEntries),
                         QString::number(content.entries.size())});
    else if (content.storedCheck != content.computedCheck)
        ShowInformation(QStringLiteral("codeTableFileDamaged"), {Native(fileName)});
    else if (content.declaredEntries > code_table_layout::MaxEntries)
        ShowInformation(QStringLiteral("codeTableFileLong"),
                        {Native(fileName), QString::number(content.declaredEntries)});
}

// ---------------------------------------------------------------- checks

void TCIDtoUNIFrm::ScheduleCheck() {
    // The timer is single-shot, and restarting it drops the pending shot, so many changes in one
    // pass of the event loop bring one check.
    checkTmr_->start(0); // one check after a burst of changes
}

void TCIDtoUNIFrm::CheckTable() {
    // Stopping the timer cancels a scheduled check that this call makes redundant.
    checkTmr_->stop();
    const std::vector<TCodeTableRow> rows = CodeTableRowsOf(*context_.table);
    const auto findings = CheckCodeTable(rows);
    QHash<int, QStringList> notes;
    QStringList listed;
    for (const TCodeTableFinding& f : findings) {
        // A finding is tied to the row whose num matches, keyed by that row's position in `rows`,
        // which SetRowNotes takes as the grid row. A finding with no matching row still appears in
        // the list.
        const auto at = std::find_if(rows.begin(), rows.end(),
                                     [&f](const TCodeTableRow& r) { return r.num == f.num; });
        const QString text = FindingMessage(f);
        if (at != rows.end())
            notes[static_cast<int>(at - rows.begin())] << text;
        // The tool tip lists at most MaxListedFindings findings, while the count in the label
        // covers all of them.
        if (listed.size() < MaxListedFindings)
            listed << text;
    }
    gridModel_->SetRowNotes(std::move(notes));
    // This counts only the rows CodeTableRowInUse accepts, not every row.
    const auto inUse = std::count_if(rows.begin(), rows.end(), CodeTableRowInUse);
    if (findings.empty()) {
        checkLab_->setText(T(QStringLiteral("codeCheckNothing"), {QString::number(inUse)}));
        checkLab_->setToolTip(QString());
        return;
    }
    // Findings are not empty here, so `listed` holds at least one message for first().
    checkLab_->setText(T(QStringLiteral("codeCheckFound"),
                         {QString::number(inUse), QString::number(findings.size())}) +
                       u'\n' + listed.first());
    checkLab_->setToolTip(listed.join(u'\n'));
}

// ---------------------------------------------------------------- helpers

void TCIDtoUNIFrm::GoToFirstRow() {
    // After a read or load, the current cell goes to the first row's CID column and the view
    // returns to the top.
    grid_->setCurrentIndex(gridModel_->index(0, code_col::CID));
    grid_->scrollToTop();
}

void TCIDtoUNIFrm::ShowError(const QString& key, const QStringList& args) {
    // The title is empty; the text is the translated key with its arguments.
    context_.messenger(this, TMessageKind::Error, QString(), T(key, args));
}

void TCIDtoUNIFrm::ShowInformation(const QString& key, const QStringList& args) {
    context_.messenger(this, TMessageKind::Information, QString(), T(key, args));
}

void TCIDtoUNIFrm::LockForWait(bool locked) {
    // Locks nest: each true adds one and each false removes one, never going below zero. Controls
    // come back only when the count reaches zero.
    waitLocks_ = locked ? waitLocks_ + 1 : std::max(0, waitLocks_ - 1);
    const bool free = waitLocks_ == 0;
    for (QWidget* w :
         std::initializer_list<QWidget*>{grid_, readBtn_, saveBtn_, loadBtn_, hexChk_, okBtn_})
        w->setEnabled(free);
    // The Write button stays off without the right, even when the window is unlocked.
    writeBtn_->setEnabled(free && context_.editable);
}

bool TCIDtoUNIFrm::LinkIdle() const {
    // Without a link, the window counts as idle.
    return !context_.link || context_.link->LinkState() == TLinkState::csIdle;
}

// ---------------------------------------------------------------- opening

void ShowCIDtoUNI(TCIDtoUNIContext context, QWidget* parent) {
    // The form lives on the stack, so it is destroyed when this returns, after the language object
    // has forgotten it.
    TCIDtoUNIFrm form(std::move(context), parent);
    TGLanguage& lang = TGLanguage::Instance();
    lang.TranslateForm(&form);
    form.CheckTable(); // its status line in the user's language
    form.exec();
    lang.ForgetForm(&form);
}

} // namespace r52
