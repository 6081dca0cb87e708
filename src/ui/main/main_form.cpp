/*
 * The main window of the settings program. It builds the page tree, the stacked pages, the button
 * bar, the menus and the status row, then ties them to the settings workflow, the link to the
 * device and the firmware upload. Construction runs BuildLayout and then FormCreate, and the order
 * inside FormCreate matters: the packet manager and the bindings exist before the workflow, and
 * the link exists before the stored port settings are loaded into it. The flags connected_,
 * adminMode_, dataLoaded_ and firmwareTooOld_ feed UpdateButtons and the tree, and the actions
 * follow the buttons. Records from the link come back through DispatchRecord.
 */
#include "ui/main/main_form.h"

#include "diagnostics/dev_log.h"
#include "firmware/disk_notification.h"
#include "firmware/volume_finder.h"
#include "i18n/g_language.h"
#include "i18n/program_data.h"
#include "link/connection.h"
#include "link/data_communication.h"
#include "link/port_settings.h"
#include "link/serial_port_transport.h"
#include "protocol/packet_manager.h"
#include "settings/config_data_module.h"
#include "settings/device_info.h"
#include "settings/device_workflow.h"
#include "settings/frequency_filter.h"
#include "settings/frequency_list_store.h"
#include "settings/memory_tables.h"
#include "ui/diagnostics/about_form.h"
#include "ui/diagnostics/dev_console_form.h"
#include "ui/diagnostics/link_progress_label.h"
#include "ui/firmware/firmware_frame.h"
#include "ui/firmware/window_firmware_device.h"
#include "ui/keyboard_access.h"
#include "ui/main/access_code_form.h"
#include "ui/main/connection_settings_frame.h"
#include "ui/main/control_bindings.h"
#include "ui/main/device_status_panel.h"
#include "ui/main/main_actions.h"
#include "ui/main/passwords_frame.h"
#include "ui/main/report_actions.h"
#include "ui/main/settings_dialog.h"
#include "ui/main/settings_workflow.h"
#include "ui/main/user_rights_frame.h"
#include "ui/main/window_placement.h"
#include "ui/reporting/cid_to_uni_form.h"
#include "ui/reporting/frequency_list_frame.h"
#include "ui/reporting/network_colour.h"
#include "ui/reporting/reporting_page.h"
#include "ui/reporting/reporting_settings_frame.h"
#include "ui/reporting/reporting_state.h"
#include "ui/widget_names.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace r52 {

namespace {

// Devices older than this may not be written to or saved from.
const QString MinimumWritableFirmware = QStringLiteral("V150512");

// Each tree item carries its page key under the language engine's key role, so a retranslation can
// relabel the item from the key, and placement can find the item again.
constexpr int TreeKeyRole = TGLanguage::KeyRole;

} // namespace

TMainFormFrm::TMainFormFrm(TMainFormOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)),
      messenger_(options_.messenger ? options_.messenger : DefaultMessenger()),
      events_(new TWindowEvents(this)), tables_(std::make_unique<TMemoryTables>()),
      reportingState_(std::make_unique<TReportingState>()) {
    // An empty program directory falls back to the program data directory, before the language
    // engine is told where its files are.
    if (options_.programDir.isEmpty())
        options_.programDir = ProgramDataDirectory();
    TGLanguage& lang = TGLanguage::Instance();
    lang.SetProgramDirectory(options_.programDir);
    // Reset in the destructor: the engine outlives the window.
    lang.SetMessageHandler(
        [this](const QString& text) { messenger_(this, TMessageKind::Plain, QString(), text); });
    lang.LoadLanguageFile();
    InstallKeyboardAccess(lang); // every window it translates from now on
    setObjectName(QStringLiteral("MainFormFrm"));
    // All widgets exist after BuildLayout; FormCreate then wires, translates and sizes them.
    BuildLayout();
    FormCreate();
}

TMainFormFrm::~TMainFormFrm() {
    // The application-wide filter installed in BuildMenu is removed first, so wheel events from
    // other widgets no longer reach this window while it is torn down.
    qApp->removeEventFilter(this);
    delete TGWaitFrm::Current(); // it calls back into this window while it goes
    TGLanguage::Instance().ForgetForm(this);
    TGLanguage::Instance().SetMessageHandler(nullptr);
    // The link is destroyed under the same lock that CreateLink takes around its construction.
    QMutexLocker lock(&LinkLock());
    link_.reset();
}

bool TMainFormFrm::Granted(const QString& rightChk) const {
    // Administrator mode grants every right. In user mode the right's check box must exist and be
    // checked.
    if (adminMode_)
        return true;
    return RightChecked(rightChk);
}

bool TMainFormFrm::RightChecked(const QString& rightChk) const {
    // A check box that cannot be found by that name counts as not granted.
    const auto* box = findChild<QCheckBox*>(rightChk);
    return box && box->isChecked();
}

QString TMainFormFrm::StatusText(const char* panel) const {
    // Status panels are found by object name, for example "StatusSNPanel". A name with no such
    // edit gives an empty string.
    const auto* edit = findChild<QLineEdit*>(QString::fromLatin1(panel));
    return edit ? edit->text() : QString();
}

bool TMainFormFrm::RememberCode() const {
    return connectionFra_->RememberCode();
}

void TMainFormFrm::SetRememberCode(bool remember) {
    connectionFra_->SetRememberCode(remember);
}

bool TMainFormFrm::AskAccessCode(QString& code) {
    // The dialog starts from the frame's remember choice. Only an accepted answer stores the
    // choice back; a cancel leaves the frame as it was. options_.accessCodeAnswer, when set,
    // answers in place of the dialog.
    bool remember = connectionFra_->RememberCode();
    const bool ok = options_.accessCodeAnswer ? options_.accessCodeAnswer(code, remember)
                                              : RunAccessCodeDialog(this, code, remember);
    if (ok)
        connectionFra_->SetRememberCode(remember);
    return ok;
}

void TMainFormFrm::CollectSettings() {
    // Collect writes the controls into the record. The snapshot then takes what the controls show
    // as the new baseline, so a later collect again leaves fields the user did not touch
    // unchanged.
    packetManager_->Get(4)->Collect();
    bindings_->Snapshot();
}

void TMainFormFrm::DispatchRecord(const TDeviceFrame& record, bool fromDevice) {
    // Frames other than settings frames go straight to the packet manager, without events or
    // snapshot.
    if (record.FrameType() != settings_layout::SettingsFrameType) {
        packetManager_->Dispatch(record);
        return;
    }
    // A settings record read from the device first switches the workflow to the connected device's
    // catalogue. A record opened from a file does not.
    if (fromDevice)
        workflow_->UseConnectedCatalogue();
    // Listeners hear SettingsAboutToLoad before the controls are filled and SettingsLoaded after.
    // The snapshot comes last, so it records what the controls show once every listener has acted.
    emit events_->SettingsAboutToLoad(fromDevice);
    packetManager_->Dispatch(record);
    emit events_->SettingsLoaded(fromDevice);
    bindings_->Snapshot();
}

QString TMainFormFrm::AskFileName(bool save) {
    TFileDialogSpec spec;
    spec.save = save;
    spec.caption =
        T(save ? QStringLiteral("SaveSettingsDialog") : QStringLiteral("LoadSettingsDialog"));
    spec.filter = QStringLiteral("Settings (*.cfg);;All files (*.*)");
    spec.defaultSuffix = QStringLiteral("cfg");
    // options_.fileChooser, when set, is used in place of the default file dialog.
    return (options_.fileChooser ? options_.fileChooser : DefaultFileChooser())(this, spec);
}

// ---------------------------------------------------------------- layout

void TMainFormFrm::BuildLayout() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(4, 4, 4, 4);
    // The button bar must exist before its frame is added to the column.
    BuildButtonBar();
    column->addWidget(buttonsPnl_);
    auto* middle = new QHBoxLayout;
    mainTreeView_ = Named(new QTreeWidget(central), "MainTreeView");
    mainTreeView_->setHeaderHidden(true);
    mainTreeView_->setRootIsDecorated(false);
    mainTreeView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mainTreeView_->setFixedWidth(180);
    mainPageControl_ = Named(new QStackedWidget(central), "MainPageControl");
    middle->addWidget(mainTreeView_);
    middle->addWidget(mainPageControl_, 1);
    column->addLayout(middle, 1);
    // BuildPages needs mainPageControl_ made above. BuildMenu needs the buttons, the status row's
    // device button and the restore and firmware buttons, so it comes after the pages and the
    // status bar.
    BuildPages();
    BuildStatusBar();
    column->addWidget(deviceStatus_);
    setCentralWidget(central);
    BuildMenu();
    // Below the device's status: the exchange under way, and the demonstration's codes.
    linkProgressLab_ = new TLinkProgressLbl(statusBar());
    // The progress label takes the stretch, and the demonstration note is added as a permanent
    // widget at the right end.
    statusBar()->addWidget(linkProgressLab_, 1);
    demoNoteLab_ = new TDemoNoteLbl(options_.demo, this, statusBar());
    statusBar()->addPermanentWidget(demoNoteLab_);
}

// The window of old is the smallest; what a language or font needs more comes
// on top. Extra room goes to the pages.
void TMainFormFrm::FitMinimumSize() {
    // Example: with a menu bar 21 pixels high and a status bar 22 high, the smallest size is 847 x
    // 634. If the layouts' minimumSizeHint is 900 x 600, expandedTo gives 900 x 634.
    const QSize smallest(847,
                         591 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    setMinimumSize(smallest.expandedTo(minimumSizeHint()));
}

void TMainFormFrm::BuildButtonBar() {
    buttonsPnl_ = Named(new QFrame(this), "ButtonsPnl");
    auto* row = new QHBoxLayout(buttonsPnl_);
    row->setContentsMargins(0, 0, 0, 0);
    readBtn_ = Named(new QPushButton(buttonsPnl_), "ReadBtn");
    openLastBtn_ = Named(new QPushButton(buttonsPnl_), "OpenLastBtn");
    writeBtn_ = Named(new QPushButton(buttonsPnl_), "WriteBtn");
    openBtn_ = Named(new QPushButton(buttonsPnl_), "OpenBtn");
    saveBtn_ = Named(new QPushButton(buttonsPnl_), "SaveBtn");
    // All five buttons get the same minimum height and sit left of the stretch.
    for (QPushButton* b : {readBtn_, openLastBtn_, writeBtn_, openBtn_, saveBtn_}) {
        b->setMinimumHeight(32);
        row->addWidget(b);
    }
    row->addStretch();
    openLastBtn_->setEnabled(false); // until a file was opened or saved
}

void TMainFormFrm::BuildPages() {
    mainTbs_ = Named(new QWidget(mainPageControl_), "MainTbs");
    auto* mainColumn = new QVBoxLayout(mainTbs_);
    // The reporting settings frame gets this window, so it can call back into it.
    reportingSettingsFra_ = new TReportingSettingsFra(*this, mainTbs_);
    mainColumn->addWidget(reportingSettingsFra_);
    connectionFra_ = new TConnectionSettingsFra(mainTbs_);
    connectionFra_->HideReadAfterConnect();
    connectionFra_->SetMessenger(messenger_);
    // The passwords frame asks for the mode each time through the lambda, so later SetAdminMode
    // calls are seen without notifying the frame.
    passwordsFra_ = new TPasswordsFra([this] { return adminMode_; }, messenger_, mainTbs_);
    mainColumn->addWidget(passwordsFra_);
    mainColumn->addStretch();
    mainColumn->addWidget(connectionFra_);
    reportingPage_ = new TReportingPageFra(*this, messenger_, mainPageControl_);
    // reportingTbs_ is the reporting page itself. ScrollReportingPage uses its vertical scroll
    // bar.
    reportingTbs_ = reportingPage_;
    settings2Tbs_ = Named(new QWidget(mainPageControl_), "Settings2Tbs");
    // The frequency list's folder is options_.dataDir, else options_.settingsDir, else the
    // per-user application data location.
    QString dataDir = options_.dataDir.isEmpty() ? options_.settingsDir : options_.dataDir;
    if (dataDir.isEmpty())
        dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    frequencyStore_ = std::make_unique<TFrequencyListStore>(TFrequencyListStore::FileIn(dataDir));
    frequencyListFra_ = new TFrequencyListFra(tables_->FrequencyTable(), *frequencyStore_,
                                              messenger_, settings2Tbs_);
    auto* settingsRow = new QHBoxLayout(settings2Tbs_);
    settingsRow->addWidget(frequencyListFra_);
    BuildSettingsPage(*settingsRow);
    firmwareTbs_ = Named(new QWidget(mainPageControl_), "FirmwareTbs");
    firmwareFra_ = new TFirmwareFra(firmwareTbs_);
    (new QVBoxLayout(firmwareTbs_))->addWidget(firmwareFra_);
    emptyTbs_ = Named(new QWidget(mainPageControl_), "EmptyTbs");
    // Pages are switched by widget, not by index, so the order of adding only sets the stack
    // order.
    for (QWidget* page :
         {mainTbs_, static_cast<QWidget*>(reportingTbs_), settings2Tbs_, firmwareTbs_, emptyTbs_})
        mainPageControl_->addWidget(page);
}

void TMainFormFrm::BuildSettingsPage(QHBoxLayout& row) {
    userRightsFra_ = new TUserRightsFra(settings2Tbs_);
    mciFra_ = new TMciGroupFra(settings2Tbs_);
    auto* mciColumn = new QVBoxLayout;
    mciColumn->addWidget(mciFra_);
    mciColumn->addStretch();
    row.addWidget(userRightsFra_);
    row.addLayout(mciColumn);
}

void TMainFormFrm::BuildStatusBar() {
    deviceStatus_ = new TDeviceStatusPnl(this);
    // The device button always connects with showTooOld set, so old firmware is reported there.
    connect(deviceStatus_->DeviceButton(), &QPushButton::clicked, this, [this] { Connect(true); });
}

void TMainFormFrm::BuildMenu() {
    // The firmware action's gate is administrator mode, matching the firmware page, which only
    // that mode offers in the tree.
    actions_ = new TMainActions(*this,
                                {readBtn_, openLastBtn_, writeBtn_, openBtn_, saveBtn_,
                                 deviceStatus_->DeviceButton(), connectionFra_->RestoreButton(),
                                 firmwareFra_->StartButton()},
                                [this] { return adminMode_; });
    QMenuBar* bar = menuBar();
    QMenu* file = Named(bar->addMenu(QString()), "FileMenuMmi");
    BuildFileMenu(file);
    QAction* exit = Named(file->addAction(QString()), "ExitMenuMmi");
    exit->setShortcuts(QKeySequence::Quit);
    connect(exit, &QAction::triggered, this, &QWidget::close);
    actions_->FillDeviceMenu(*Named(bar->addMenu(QString()), "DeviceMenuMmi"));
    QMenu* tools = Named(bar->addMenu(QString()), "ToolsMenuMmi");
    QAction* codeTable = Named(tools->addAction(QString()), "CIDtoUNIMmi");
    connect(codeTable, &QAction::triggered, this, &TMainFormFrm::OpenCIDtoUNI);
    QAction* settings = Named(tools->addAction(QString()), "settingsMmi");
    connect(settings, &QAction::triggered, this, &TMainFormFrm::OpenSettingsDialog);
    QAction* about = Named(bar->addAction(QString()), "AboutMenuMmi");
    connect(about, &QAction::triggered, this, [this] { ShowAbout(this); });

    // Ctrl+Alt+A opens the developer console while any window of the application is active.
    auto* console = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A), this);
    console->setContext(Qt::ApplicationShortcut);
    connect(console, &QShortcut::activated, this, [] { ShowDevConsole(); });
    // The filter on qApp sees events of every object in the application. eventFilter acts only on
    // wheel events over the reporting page.
    qApp->installEventFilter(this);
}

// ---------------------------------------------------------------- start-up

void TMainFormFrm::FormCreate() {
    settings_ = OpenProgramSettings(options_.settingsDir);
    protocolCatalogue_ = std::make_unique<TConfigDataModule>();
    defaultsCatalogue_ = std::make_unique<TConfigDataModule>();
    const QString defaults =
        QDir(options_.programDir).filePath(QStringLiteral("Settings/defaults.dfl"));
    // The key is a program setting (as r52cli's --key), the built-in one by default.
    const QByteArray key =
        settings_->value(QStringLiteral("DefaultsKey"), QString::fromLatin1(DefaultsKeyText))
            .toString()
            .toLatin1();
    // When the defaults file is missing, no load is tried and the catalogue stays empty.
    if (QFile::exists(defaults))
        (void)defaultsCatalogue_->LoadFile(defaults, key); // an unreadable file leaves it empty
    // The lambdas set here reach workflow_ and safeWrite_ only when they are called; both are
    // created further down.
    CreateFirmwareUpload();
    packetManager_ = std::make_unique<R52PacketManager>();
    // The bindings are created once the packet manager exists, and the workflow is made after
    // both.
    bindings_ = std::make_unique<TControlBindings>(*this);
    bindings_->Create();
    workflow_ = std::make_unique<TSettingsWorkflow>(*this);
    WireSettingsFlows();
    safeWrite_ = std::make_unique<TSafeWrite>(*this, *workflow_, *settings_, messenger_,
                                              options_.backupFolder, options_.journalPath,
                                              options_.changesAnswer, options_.backupChooser);
    // Translation runs once every widget exists. demoNoteLab_->Apply comes after it, because Apply
    // sets the window title that translation would otherwise leave.
    TGLanguage::Instance().TranslateForm(this);
    demoNoteLab_->Apply();
    frequencyListFra_->Load();
    reportingSettingsFra_->RebuildReportingVocabulary();
    // SetDataLoaded(false) runs UpdateButtons, so write and save start disabled.
    SetDataLoaded(false);
    ShowPageForKey(QStringLiteral("MainTvi"));
    // The link is created before ReadProgramSettings, which loads the stored port settings into
    // port_.
    CreateLink();
    ReadProgramSettings();
    SetConnected(false);
    // The window starts in administrator mode, so the tree shows all four pages.
    SetAdminMode(true);
    FitMinimumSize();
    // The window starts at its minimum size. RestorePlacement may then resize and place it from
    // the last run.
    resize(minimumSize());
    RestorePlacement();
}

// Size, place and page of the last run, when its screen is still there.
void TMainFormFrm::RestorePlacement() {
    const TWindowPlacement last = LoadPlacement(*OpenPlacementSettings(options_.settingsDir));
    // placed_ is set when the last placement was applied, which keeps showEvent from centring the
    // window.
    placed_ = ApplyPlacement(*this, last);
    // setCurrentItem emits currentItemChanged, which RebuildTree connected to OnTreeSelection, so
    // the saved page is shown. A saved key whose page the current mode hides matches no item, and
    // the page stays as it is.
    for (int i = 0; i < mainTreeView_->topLevelItemCount(); ++i)
        if (mainTreeView_->topLevelItem(i)->data(0, TreeKeyRole).toString() == last.pageKey)
            mainTreeView_->setCurrentItem(mainTreeView_->topLevelItem(i));
}

void TMainFormFrm::CreateLink() {
    QMutexLocker lock(&LinkLock());
    // options_.transportFactory, when set, supplies the transport; otherwise a serial port is
    // used.
    port_ = options_.transportFactory ? options_.transportFactory()
                                      : std::make_unique<TSerialPortTransport>();
    link_ = std::make_unique<TDataCommunicationT>(
        port_.get(), [this](const TDeviceFrame& record) { DispatchRecord(record, true); });
    link_->SetResponseTimeoutMs(options_.responseTimeoutMs);
    linkProgressLab_->Follow(*link_);
    connect(events_, &TWindowEvents::Outcome, linkProgressLab_, &TLinkProgressLbl::ShowOutcome);
    connect(link_.get(), &TDataCommunicationT::ShowMessage, this,
            [this](const QString& key) { ShowMessage(T(key)); });
}

// The disk notifier lives as long as the window; the page is the upload's view.
void TMainFormFrm::CreateFirmwareUpload() {
    // Both the disk notifier and the volume finder come from factories in the options when those
    // are given.
    diskNotifier_ =
        options_.diskNotifierFactory ? options_.diskNotifierFactory() : CreateDiskNotification();
    volumeFinder_ =
        options_.volumeFinderFactory ? options_.volumeFinderFactory() : CreateSystemVolumeFinder();
    firmwareUpload_ =
        std::make_unique<TFirmwareUpload>(*diskNotifier_, *volumeFinder_, options_.uploadTimings);
    firmwareDevice_ = std::make_unique<TWindowFirmwareDevice>(*this, options_.portLister);
    firmwareDevice_->SetAccessCheck([this] { return workflow_->CheckDeviceAccess(); });
    // The record read before the upload, with the code held now (the factory code).
    firmwareDevice_->SetSettingsWriter([this](const QByteArray& record) {
        TDeviceFrame image;
        // The upload passes a byte array; its first FrameMaxSize bytes become the frame that the
        // workflow writes to the device.
        std::copy_n(record.cbegin(), FrameMaxSize, image.bytes.begin());
        return workflow_->WriteSettingsToDevice(true, false, &image);
    });
    firmwareDevice_->SetBackupStore([this] { return &safeWrite_->Backups(); });
    firmwareUpload_->SetDevice(firmwareDevice_.get());
    firmwareFra_->SetMessenger(messenger_);
    if (options_.fileChooser)
        firmwareFra_->SetFileChooser(options_.fileChooser);
    // The firmware frame asks the status row for the device type each time it needs it.
    firmwareFra_->SetDeviceTypeSource([this] { return deviceStatus_->DeviceType(); });
    // The firmware frame's busy state drives SetBusy, which disables the buttons that could start
    // another exchange.
    firmwareFra_->SetBusyCallback([this](bool busy) { SetBusy(busy); });
    firmwareFra_->SetUpload(firmwareUpload_.get());
}

void TMainFormFrm::ReadProgramSettings() {
    connectionFra_->SetReadAfterConnect(
        settings_->value(QStringLiteral("ReadAfterConnect"), false).toBool());
    QString connectionName;
    (void)LoadPortSettings(*port_, QString::fromLatin1(MainPortKey), connectionName, *settings_);
    // A port given for this run replaces the stored port name. OpenSettingsDialog does not store
    // it unless the user picks another port.
    if (!options_.portOverride.isEmpty())
        port_->SetPortName(options_.portOverride);
    // Stored settings mean an earlier run: start without a remembered code.
    if (!settings_->allKeys().isEmpty()) {
        connectionFra_->SetRememberCode(false);
        // Any stored key counts as an earlier run, and the remember box is then cleared along with
        // the held code.
        currentAccessCode_ = QString::fromLatin1(NoAccessCode);
    }
}

void TMainFormFrm::WireSettingsFlows() {
    // Each button runs its flow through the workflow. The actions click these buttons, so keys and
    // menus end up here too.
    connect(readBtn_, &QPushButton::clicked, this, [this] { workflow_->ReadButton(); });
    connect(openLastBtn_, &QPushButton::clicked, this, &TMainFormFrm::OpenLast);
    connect(writeBtn_, &QPushButton::clicked, this, [this] { workflow_->WriteButton(); });
    connect(openBtn_, &QPushButton::clicked, this, [this] { workflow_->Open(); });
    connect(saveBtn_, &QPushButton::clicked, this, [this] { workflow_->Save(); });
    connectionFra_->SetRestoreHandler([this] { workflow_->RestoreDefaults(); });
    // Another choice of remembering starts with no code held.
    if (auto* remember =
            connectionFra_->findChild<QCheckBox*>(QStringLiteral("rememberAccessCodeChk")))
        connect(remember, &QCheckBox::clicked, this,
                [this] { currentAccessCode_ = QString::fromLatin1(NoAccessCode); });
    // A click on the both-frequencies right first raises its own event, and then the general
    // RightsChanged that every right click raises.
    connect(userRightsFra_, &TUserRightsFra::RightClicked, this,
            [this](const QString& name, bool checked) {
                if (name == QLatin1String("BothFrequenciesAllowedChk"))
                    emit events_->BothFrequenciesRightClicked(checked);
                emit events_->RightsChanged();
            });
}

// ---------------------------------------------------------------- page tree

void TMainFormFrm::RebuildTree() {
    // The blocker keeps clear and setCurrentItem from running OnTreeSelection while the tree is
    // rebuilt.
    const QSignalBlocker block(mainTreeView_);
    mainTreeView_->clear();
    QStringList keys = {QStringLiteral("MainTvi"), QStringLiteral("ReportingTvi")};
    // User mode lists only the main and reporting pages. Administrator mode adds settings and
    // firmware.
    if (adminMode_)
        keys << QStringLiteral("SettingsTvi") << QStringLiteral("FirmwareTvi");
    // A page the mode hides is never left on screen.
    if (!adminMode_ && (currentPage_ == settings2Tbs_ || currentPage_ == firmwareTbs_)) {
        currentPage_ = mainTbs_;
        currentPageKey_ = QStringLiteral("MainTvi");
        mainPageControl_->setCurrentWidget(mainTbs_);
    }
    for (const QString& key : keys) {
        // The item shows the translated text and keeps the untranslated key for OnTreeSelection
        // and Retranslate.
        auto* item = new QTreeWidgetItem(mainTreeView_, {T(key)});
        item->setData(0, TreeKeyRole, key);
        if (key == currentPageKey_)
            mainTreeView_->setCurrentItem(item);
    }
    // RebuildTree runs on each mode change; UniqueConnection keeps the slot connected exactly
    // once.
    connect(mainTreeView_, &QTreeWidget::currentItemChanged, this, &TMainFormFrm::OnTreeSelection,
            Qt::UniqueConnection);
}

void TMainFormFrm::OnTreeSelection() {
    const QTreeWidgetItem* item = mainTreeView_->currentItem();
    // An item without a key leaves the current page as it is.
    const QString key = item ? item->data(0, TreeKeyRole).toString() : QString();
    if (!key.isEmpty())
        ShowPageForKey(key);
}

void TMainFormFrm::ShowPageForKey(const QString& key) {
    // A key that names no page shows the empty page, and currentPageKey_ is cleared, so no page is
    // saved on close.
    QWidget* page = emptyTbs_;
    // While connected the RF codes follow the device's range, except on the
    // page that edits the list itself.
    if (connected_)
        tables_->FrequencyFilter().SetFiltered(true);
    if (key == QLatin1String("SettingsTvi")) {
        tables_->FrequencyFilter().SetFiltered(false);
        page = settings2Tbs_;
    } else if (key == QLatin1String("FirmwareTvi"))
        page = firmwareTbs_;
    else if (key == QLatin1String("MainTvi"))
        page = mainTbs_;
    else if (key == QLatin1String("ReportingTvi"))
        page = reportingTbs_;
    mainPageControl_->setCurrentWidget(page);
    currentPageKey_ = page == emptyTbs_ ? QString() : key;
    currentPage_ = page;
}

QWidget* TMainFormFrm::CurrentPage() const {
    return currentPage_;
}

// ---------------------------------------------------------------- state

void TMainFormFrm::SetDataLoaded(bool loaded) {
    dataLoaded_ = loaded;
    UpdateButtons();
}

void TMainFormFrm::SetAdminMode(bool admin) {
    adminMode_ = admin;
    RebuildTree();
    // These panels are found by name and shown only in administrator mode. A name that no widget
    // carries is skipped.
    for (const char* name : {"NoLangUserRightsPnl", "NoLangFrequencyListPnl",
                             "BothFrequenciesAllowedChk", "NoLangPasswordsPnl"})
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(name)))
            w->setVisible(admin);
    deviceStatus_->ShowMode(admin);
    // User mode tints the tree as network 1, in the theme's lightness.
    const QColor tree = admin ? palette().color(QPalette::Base) : NetworkColour(1, palette());
    // The tree's background is set again on each mode change, so administrator mode returns to the
    // palette's base colour.
    mainTreeView_->setStyleSheet(
        QStringLiteral("QTreeWidget { background: %1; }").arg(tree.name()));
    UpdateButtons();
    // Only the firmware action has a gate, and its gate reads adminMode_; the buttons themselves
    // report nothing for a mode change, so Sync is needed here.
    actions_->Sync(); // F9 follows the firmware page
    emit events_->RightsChanged();
}

void TMainFormFrm::SetBusy(bool busy) {
    // Busy disables the device, read, open and save buttons. Not busy enables them again.
    for (QPushButton* b : {deviceStatus_->DeviceButton(), readBtn_, openBtn_, saveBtn_})
        b->setEnabled(!busy);
    // Open last, write and restore are turned off here in both cases, busy or not; UpdateButtons
    // decides their state afterwards.
    for (QPushButton* b : {openLastBtn_, writeBtn_, connectionFra_->RestoreButton()})
        b->setEnabled(false);
}

void TMainFormFrm::UpdateButtons() {
    // The null checks cover calls made before FormCreate has created safeWrite_ and workflow_.
    // Open last is enabled only while the recent list has files.
    openLastBtn_->setEnabled(safeWrite_ && !safeWrite_->Recent().Files().isEmpty());
    // Settings opened from a file may be written without a device shown
    // yet: Write connects first.
    const bool fromFile = workflow_ && workflow_->OpenedFromFile();
    // Example: connected with data loaded but firmware below the minimum, so write stays off.
    // Settings opened from a file with no device connected turn write on.
    writeBtn_->setEnabled((connected_ || fromFile) && dataLoaded_ && !firmwareTooOld_);
    saveBtn_->setEnabled(dataLoaded_ && !firmwareTooOld_);
    connectionFra_->RestoreButton()->setEnabled(adminMode_ && !firmwareTooOld_);
    // The firmware page is enabled in every state.
    firmwareTbs_->setEnabled(true);
}

void TMainFormFrm::EnableSaveAndWrite(bool enabled) {
    saveBtn_->setEnabled(enabled);
    writeBtn_->setEnabled(enabled);
}

void TMainFormFrm::SetConnected(bool connected) {
    connected_ = connected;
    if (connected_) {
        // A failed read of the device information turns connected_ back to false, so the filter
        // and the buttons below see a disconnected state.
        if (!ReadDeviceInformation())
            connected_ = false;
        else if (readRequested_)
            readRequested_ = false;
        // The button's own state: the wait window has the whole bar disabled now.
        else if (connectionFra_->ReadAfterConnect() && readBtn_->isEnabledTo(buttonsPnl_))
            workflow_->ReadButton();
    }
    TFrequencyFilter& filter = tables_->FrequencyFilter();
    if (connected_)
        (void)filter.SetFilterText(FrequencyFilterText(protocolCatalogue_->FrequencyLow(),
                                                       protocolCatalogue_->FrequencyHigh()));
    filter.SetFiltered(connected_);
    UpdateButtons();
}

// ---------------------------------------------------------------- device

bool TMainFormFrm::ReadDeviceInformation() {
    const QString modelBefore = protocolCatalogue_->Model();
    // The wait window is shown before the device is asked for anything.
    ShowWaitWindow(*this);
    if (!link_->ReadDeviceStatus()) {
        // A missing status reply fails with the link's error key, or with ErrorNoResponse when the
        // link gave none.
        ShowError(link_->ErrorKey().isEmpty() ? QStringLiteral("ErrorNoResponse")
                                              : link_->ErrorKey());
        return false;
    }
    // A failed profile read without an error key is not treated as a failure; the connection goes
    // on.
    if (!link_->ReadDeviceProfileText() && !link_->ErrorKey().isEmpty()) {
        ShowError(link_->ErrorKey());
        return false;
    }
    // The catalogue is updated with the model read before this connect, so the workflow can
    // compare the two.
    workflow_->CatalogueAfterConnect(modelBefore);
    return true;
}

bool TMainFormFrm::EnsureConnected() {
    if (connected_)
        return true;
    readRequested_ = true; // keeps the read-after-connect option from starting a read
    (void)Connect(false);  // the code table does not mind old firmware
    readRequested_ = false;
    return connected_;
}

bool TMainFormFrm::Connect(bool showTooOld) {
    // The too-old flag is cleared on each attempt and set again only by CheckFirmwareAge.
    firmwareTooOld_ = false;
    if (connected_)
        Disconnect();
    // The error key is cleared, so a key left from an earlier exchange is not reported for this
    // one.
    link_->SetErrorKey(QString());
    QString key;
    QString detail;
    LockForWait(true); // the one retry waits with the window locked
    const bool opened =
        ConnectLink(*link_, key, detail, {options_.reconnectDelayMs, options_.portLister});
    LockForWait(false);
    if (!opened) {
        // The message is the translated key, followed after a blank line by the detail when there
        // is one.
        messenger_(this, TMessageKind::Error, QString(),
                   T(key) + (detail.isEmpty() ? QString() : QStringLiteral("\n\n") + detail));
        emit events_->ConnectFinished(false);
        return false;
    }
    // The button's caption is reset after a link was opened.
    deviceStatus_->NameDeviceButton(true);
    SetConnected(true);
    // SetConnected may have turned connected_ back to false, and then the age check is skipped.
    bool result = connected_;
    if (result)
        CheckFirmwareAge(showTooOld, result);
    emit events_->ConnectFinished(result);
    return result;
}

void TMainFormFrm::CheckFirmwareAge(bool showTooOld, bool& result) {
    // Versions are compared as text. For example, "V150401" sorts before the minimum and counts as
    // too old, and "V160101" sorts after it. An empty version also sorts before the minimum.
    if (deviceStatus_->FirmwareVersion().compare(MinimumWritableFirmware) >= 0)
        return;
    result = false;
    // Only the result is turned to false; the link stays connected, but write, save and restore
    // are disabled by UpdateButtons.
    firmwareTooOld_ = true;
    UpdateButtons();
    if (showTooOld)
        ShowError(QStringLiteral("firmwareTooOld"));
}

void TMainFormFrm::Disconnect() {
    QString key;
    // A failed disconnect is reported, but the window still takes the disconnected state.
    if (!DisconnectLink(*link_, key))
        ShowError(key);
    deviceStatus_->NameDeviceButton(true);
    SetConnected(false);
}

void TMainFormFrm::OpenSettingsDialog() {
    auto save = [this](const TSerialTransport& port, const QString& name) {
        // The port of this run only is not stored unless the user picked another.
        if (!options_.portOverride.isEmpty() && port.PortName() == options_.portOverride)
            return true;
        return SavePortSettings(port, QString::fromLatin1(MainPortKey), name, *settings_);
    };
    // When the dialog switches the language, Retranslate redoes the whole window.
    RunSettingsDialog(this, *port_, TGLanguage::Instance(), save,
                      [this](TGLanguage&) { Retranslate(); });
}

void TMainFormFrm::OpenCIDtoUNI() {
    TCIDtoUNIContext c;
    c.table = &tables_->CodeTable();
    c.link = link_.get();
    // The dialog starts with the code the window holds now and reports an accepted code back
    // through codeAccepted.
    c.accessCode = currentAccessCode_;
    // The code table is editable in administrator mode or with the CIDtoUNIChk right checked.
    c.editable = Granted(QStringLiteral("CIDtoUNIChk"));
    c.messenger = messenger_;
    c.chooseFile = options_.fileChooser;
    // The code table connects on demand through EnsureConnected, which does not start the read
    // after connect.
    c.connect = [this] { return EnsureConnected(); };
    c.askAccessCode = [this](QString& code) { return AskAccessCode(code); };
    c.codeAccepted = [this](const QString& code) { SetCurrentAccessCode(code); };
    ShowCIDtoUNI(std::move(c), this);
}

void TMainFormFrm::Retranslate() {
    TGLanguage& lang = TGLanguage::Instance();
    // The form is forgotten and then translated again, the same sequence the language frame uses.
    lang.ForgetForm(this);
    lang.TranslateForm(this);
    demoNoteLab_->Apply();
    for (int i = 0; i < mainTreeView_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = mainTreeView_->topLevelItem(i);
        // Tree items are relabelled from the keys stored on them.
        item->setText(0, T(item->data(0, TreeKeyRole).toString()));
    }
    deviceStatus_->ShowMode(adminMode_);
    firmwareFra_->Retranslate();
    reportingSettingsFra_->Retranslate();
    reportingPage_->RetranslateEventRows();
    // With always false the device button keeps a caption the language file gave it and is named
    // only when left empty.
    deviceStatus_->NameDeviceButton(false);
    // A new language can need more room, so the minimum size is worked out again.
    FitMinimumSize();
}

// ---------------------------------------------------------------- messages

void TMainFormFrm::ShowMessage(const QString& text) {
    // The message is queued, so it is shown after the emitting code has returned, not in the
    // middle of the link's exchange.
    QMetaObject::invokeMethod(
        this, [this, text] { messenger_(this, TMessageKind::Plain, QString(), text); },
        Qt::QueuedConnection);
}

void TMainFormFrm::ShowError(const QString& key) {
    messenger_(this, TMessageKind::Error, QString(), T(key));
}

// ---------------------------------------------------------------- wait, close

void TMainFormFrm::LockForWait(bool locked) {
    // A connect inside a shown wait window (the read after connecting) must
    // not unlock what the wait window holds.
    waitLocks_ = locked ? waitLocks_ + 1 : qMax(0, waitLocks_ - 1);
    // Example: Connect within a shown wait window raises the count from 1 to 2 and lowers it back
    // to 1, so everything stays locked. The qMax keeps an extra unlock from taking the count below
    // zero.
    const bool free = waitLocks_ == 0;
    // Everything that can start an exchange: a second one must wait its turn.
    const QList<QWidget*> starters = {buttonsPnl_, mainPageControl_, mainTreeView_,
                                      deviceStatus_->DeviceHolder(), menuBar()};
    // Disabling a parent disables its children, so the whole button bar, every page and the device
    // button holder are locked together.
    for (QWidget* w : starters)
        w->setEnabled(free);
}

bool TMainFormFrm::LinkIdle() const {
    // The link counts as idle only in its csIdle state.
    return link_->LinkState() == TLinkState::csIdle;
}

// The wheel anywhere on the reporting page scrolls that page one line per
// step (and only that: a combo box under the pointer keeps its value). On
// other pages the wheel is left alone.
bool TMainFormFrm::ScrollReportingPage(QObject* watched, QWheelEvent* wheel) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only widgets on the reporting page, while that page is shown, are handled; the wheel on
    // other widgets goes its normal way.
    if (!widget || currentPage_ != reportingTbs_ || !reportingTbs_->isAncestorOf(widget))
        return false;
    const int delta = wheel->angleDelta().y();
    if (delta == 0)
        return false; // sideways: not ours
    // One wheel event moves one single step, whatever the size of the delta.
    reportingTbs_->verticalScrollBar()->triggerAction(
        delta < 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
    // Returning true stops the event, so a combo box under the pointer never sees the wheel.
    return true;
}

void TMainFormFrm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The window is centred only on its first show, and only when no saved placement was applied.
    if (placed_)
        return;
    placed_ = true;
    CentreOnScreen(*this);
}

// A page that needs more room (another language, larger fonts) makes the
// window's layouts ask again: the smallest window follows.
bool TMainFormFrm::event(QEvent* event) {
    // The base class handles the event first; a layout request then refits the minimum size.
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::LayoutRequest)
        FitMinimumSize();
    return handled;
}

bool TMainFormFrm::eventFilter(QObject* watched, QEvent* event) {
    // Only wheel events are inspected, and only ScrollReportingPage can consume one.
    return event->type() == QEvent::Wheel &&
           ScrollReportingPage(watched, static_cast<QWheelEvent*>(event));
}

void TMainFormFrm::closeEvent(QCloseEvent* event) {
    // The device is disconnected before closing, and the placement with the current page key is
    // saved for the next run.
    if (connected_)
        Disconnect();
    SavePlacement(PlacementOf(*this, currentPageKey_),
                  *OpenPlacementSettings(options_.settingsDir));
    event->accept();
}

// ---------------------------------------------------------------- safe writes

// File: Open, Open last, the recent files, Save, "Restore previous device
// settings...", and the write options (the changes shown before, the read
// back after).
void TMainFormFrm::BuildFileMenu(QMenu* file) {
    // Open, Open last and Save are the shared actions, so these menu items follow their buttons'
    // enabled state.
    file->addAction(actions_->Open());
    file->addAction(actions_->OpenLast());
    recentMenu_ = Named(file->addMenu(QString()), "RecentFilesMmi");
    file->addAction(actions_->Save());
    file->addSeparator();
    QAction* restore = Named(file->addAction(QString()), "RestorePreviousMmi");
    connect(restore, &QAction::triggered, this, [this] { safeWrite_->RestorePrevious(); });
    // The write options get the safe-write object through a lambda, which returns it when called.
    AddWriteOptionActions(file, [this] { return safeWrite_.get(); });
    file->addSeparator();
    // The report actions reach the workflow through a lambda and are given the save button and the
    // File menu.
    new TReportActions(
        *this, [this]() -> auto& { return *workflow_; }, options_.fileChooser, *saveBtn_, *file);
    // The recent list is rebuilt each time the File menu opens, so it reflects files opened or
    // saved since.
    connect(file, &QMenu::aboutToShow, this, [this] { RebuildRecentMenu(); });
}

void TMainFormFrm::RebuildRecentMenu() {
    recentMenu_->clear();
    const QStringList files = safeWrite_->Recent().Files();
    // The submenu is disabled when there are no files, or when the open button is off, which
    // includes while the wait lock has the button bar disabled.
    recentMenu_->setEnabled(!files.isEmpty() && openBtn_->isEnabled());
    for (const QString& path : files) {
        QAction* open = recentMenu_->addAction(QDir::toNativeSeparators(path));
        // The path is captured by value, so each entry opens its own file even after the list
        // changes.
        connect(open, &QAction::triggered, this, [this, path] { workflow_->Open(path); });
    }
}

bool TMainFormFrm::OpenLast() {
    const QStringList files = safeWrite_->Recent().Files();
    // Opens the first entry of the recent list; an empty list gives false without calling the
    // workflow.
    return !files.isEmpty() && workflow_->Open(files.first());
}

} // namespace r52
