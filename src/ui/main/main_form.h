#pragma once

#include "firmware/firmware_upload.h"
#include "link/port_discovery.h"
#include "ui/file_dialogs.h"
#include "ui/main/demo_note.h"
#include "ui/main/safe_write.h"
#include "ui/window_services.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSettings;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWheelEvent;

namespace r52 {

class R52PacketManager;
class TConfigDataModule;
class TConnectionSettingsFra;
class TDeviceStatusPnl;
class TControlBindings;
class TLinkProgressLbl;
class TMainActions;
class TMciGroupFra;
class TPasswordsFra;
class TSettingsWorkflow;
class TUserRightsFra;
class TDataCommunicationT;
class TDiskNotification;
class TFirmwareFra;
class TVolumeFinder;
class TWindowFirmwareDevice;
class TFrequencyListFra;
class TFrequencyListStore;
class TReportingSettingsFra;
class TMemoryTables;
class TReportingPageFra;
class TReportingState;
class TSerialTransport;
struct TDeviceFrame;

// How the main window is set up; the defaults are those of a normal run.
struct TMainFormOptions {
    QString programDir;  // GLanguage.lng and Settings/defaults.dfl; empty: ProgramDataDirectory()
    QString settingsDir; // per-user settings; empty: the native store
    // Per-user data (the frequency list); empty: settingsDir when that is
    // set, else the user's application data directory.
    QString dataDir;
    int responseTimeoutMs = 15000;
    int reconnectDelayMs = 5000;
    TPortLister portLister = SystemPorts;
    // Creates the serial transport; null: the real serial port.
    std::function<std::unique_ptr<TSerialTransport>()> transportFactory;
    TMessenger messenger;     // null: real message boxes
    TFileChooser fileChooser; // null: real file dialogs
    // The serial port of this run (--port, --demo); the stored one stays as it is.
    QString portOverride;
    // USB events and the upload disk lookup of the firmware upload; null: the system's.
    std::function<std::unique_ptr<TDiskNotification>()> diskNotifierFactory;
    std::function<std::unique_ptr<TVolumeFinder>()> volumeFinderFactory;
    TUploadTimings uploadTimings;
    // Answers the access-code question instead of the dialog (tests); null:
    // the dialog. Like the dialog, `code` and `remember` change only on OK.
    std::function<bool(QString& code, bool& remember)> accessCodeAnswer;
    // Backups before writes; empty: the per-user data folder.
    QString backupFolder;
    // The journal of writes; empty: the per-user one.
    QString journalPath;
    // Answer the changes question and choose a backup instead of the dialogs
    // (tests); null: the dialogs.
    TChangesAnswer changesAnswer;
    TBackupChooser backupChooser;
    // The simulated device of this run (--demo): title and status bar say so.
    TDemoAccess demo;
};

// The shell of the tool: button bar, page tree, pages and device status bar.
class TMainFormFrm : public QMainWindow, public TWorkflowServices {
    Q_OBJECT
public:
    explicit TMainFormFrm(TMainFormOptions options = {}, QWidget* parent = nullptr);
    ~TMainFormFrm() override;

    // The connect sequence; false when no device answered (or, with a device
    // too old for writing, after disabling what it cannot do).
    bool Connect(bool showTooOld) override;
    void Disconnect() override;
    void SetConnected(bool connected);
    void SetDataLoaded(bool loaded) override;
    void SetAdminMode(bool admin) override;
    void SetBusy(bool busy);
    // Connects when not connected, without the settings read that may follow
    // a connect: for windows that talk to the device on their own.
    bool EnsureConnected();
    // Shows `text` in a plain message box; safe to call from any thread.
    void ShowMessage(const QString& text);

    [[nodiscard]] bool Connected() const { return connected_; }
    [[nodiscard]] bool DataLoaded() const { return dataLoaded_; }
    [[nodiscard]] bool AdminMode() const override { return adminMode_; }
    [[nodiscard]] QString CurrentPageKey() const { return currentPageKey_; }
    [[nodiscard]] QWidget* CurrentPage() const;
    [[nodiscard]] TDataCommunicationT& Link() const override { return *link_; }
    [[nodiscard]] TSerialTransport& Port() const override { return *port_; }
    [[nodiscard]] TConfigDataModule& ProtocolCatalogue() const override {
        return *protocolCatalogue_;
    }
    [[nodiscard]] TConfigDataModule& DefaultsCatalogue() const override {
        return *defaultsCatalogue_;
    }
    [[nodiscard]] R52PacketManager& PacketManager() const override { return *packetManager_; }
    [[nodiscard]] TConnectionSettingsFra& ConnectionSettings() const { return *connectionFra_; }
    [[nodiscard]] TMemoryTables& Tables() const override { return *tables_; }
    [[nodiscard]] TReportingState& ReportingState() const override { return *reportingState_; }
    [[nodiscard]] TWindowEvents& Events() const override { return *events_; }
    [[nodiscard]] TFirmwareUpload& FirmwareUpload() const { return *firmwareUpload_; }
    [[nodiscard]] TWindowFirmwareDevice& FirmwareDevice() const { return *firmwareDevice_; }
    // The firmware upload waits for the upload disk to go away.
    [[nodiscard]] bool FirmwareDiskPending() const {
        return firmwareUpload_->FirmwareDiskPending();
    }
    [[nodiscard]] const TMessenger& Messenger() const override { return messenger_; }
    [[nodiscard]] TReportingSettingsFra& ReportingSettings() const {
        return *reportingSettingsFra_;
    }
    [[nodiscard]] TFrequencyListFra& FrequencyList() const { return *frequencyListFra_; }
    [[nodiscard]] bool Granted(const QString& rightChk) const override;
    [[nodiscard]] bool RightChecked(const QString& rightChk) const override;
    [[nodiscard]] QString CurrentAccessCode() const override { return currentAccessCode_; }
    void SetCurrentAccessCode(const QString& code) override { currentAccessCode_ = code; }
    [[nodiscard]] QString StatusText(const char* panel) const override;
    bool AskAccessCode(QString& code) override;
    [[nodiscard]] bool RememberCode() const override;
    void SetRememberCode(bool remember) override;
    [[nodiscard]] QString AskFileName(bool save) override;
    void SetReadRequested(bool requested) override { readRequested_ = requested; }
    [[nodiscard]] bool SerialChanged() const override { return serialChanged_; }
    void SetSerialChanged(bool changed) override { serialChanged_ = changed; }
    void ShowCurrentPage() override { ShowPageForKey(currentPageKey_); }
    void EnableSaveAndWrite(bool enabled) override;
    void UpdateButtons() override;

    // The settings flows (Read, Write, Open, Save, factory reset) and the
    // device exchanges other flows reuse.
    [[nodiscard]] TSettingsWorkflow& Workflow() const { return *workflow_; }
    // Backups, the changes question, restoring a backup and the recent files.
    [[nodiscard]] TSafeWrite& SafeWrite() const override { return *safeWrite_; }
    // Opens the most recently used configuration file.
    bool OpenLast();
    void CollectSettings() override;
    void DispatchRecord(const TDeviceFrame& record, bool fromDevice) override;

    // Re-translates the window after a language switch.
    void Retranslate();

    // TWaitHost
    void LockForWait(bool locked) override;
    [[nodiscard]] bool LinkIdle() const override;
    [[nodiscard]] QWidget* HostWidget() override { return this; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    // The wheel on the reporting page. Keys are the actions' shortcuts.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void BuildButtonBar();
    void BuildPages();
    void BuildStatusBar();
    void BuildMenu();
    void BuildFileMenu(QMenu* file);
    void RebuildRecentMenu();
    void FormCreate();
    void CreateLink();
    void CreateFirmwareUpload();
    void ReadProgramSettings();
    void RebuildTree();
    void OnTreeSelection();
    void ShowPageForKey(const QString& key);
    bool ReadDeviceInformation();
    void BuildSettingsPage(QHBoxLayout& row);
    void WireSettingsFlows();
    void CheckFirmwareAge(bool showTooOld, bool& result);
    void OpenSettingsDialog();
    void OpenCIDtoUNI();
    void ShowError(const QString& key);
    bool ScrollReportingPage(QObject* watched, QWheelEvent* wheel);
    void FitMinimumSize();
    void RestorePlacement();

    TMainFormOptions options_;
    TMessenger messenger_;
    std::unique_ptr<QSettings> settings_;
    TWindowEvents* events_; // child of the window

    bool connected_ = false;
    bool dataLoaded_ = false;
    bool adminMode_ = false;
    bool readRequested_ = false;
    bool serialChanged_ = false;
    int waitLocks_ = 0; // nested LockForWait calls; the window is free at 0
    bool firmwareTooOld_ = false;
    bool placed_ = false; // where it was last, or centred when first shown
    QString currentPageKey_ = QStringLiteral("MainTvi");
    QString currentAccessCode_;

    std::unique_ptr<TMemoryTables> tables_;
    std::unique_ptr<TReportingState> reportingState_;
    std::unique_ptr<TConfigDataModule> protocolCatalogue_;
    std::unique_ptr<TConfigDataModule> defaultsCatalogue_;
    std::unique_ptr<R52PacketManager> packetManager_;
    std::unique_ptr<TSerialTransport> port_;
    std::unique_ptr<TDataCommunicationT> link_;
    std::unique_ptr<TDiskNotification> diskNotifier_;
    std::unique_ptr<TVolumeFinder> volumeFinder_;
    std::unique_ptr<TWindowFirmwareDevice> firmwareDevice_;
    std::unique_ptr<TFirmwareUpload> firmwareUpload_;
    std::unique_ptr<TControlBindings> bindings_;
    std::unique_ptr<TSettingsWorkflow> workflow_;
    std::unique_ptr<TSafeWrite> safeWrite_;
    TMainActions* actions_ = nullptr; // child of the window
    QMenu* recentMenu_ = nullptr;

    QFrame* buttonsPnl_ = nullptr;
    QPushButton* readBtn_ = nullptr;
    QPushButton* openLastBtn_ = nullptr;
    QPushButton* writeBtn_ = nullptr;
    QPushButton* openBtn_ = nullptr;
    QPushButton* saveBtn_ = nullptr;
    QTreeWidget* mainTreeView_ = nullptr;
    QStackedWidget* mainPageControl_ = nullptr;
    QWidget* mainTbs_ = nullptr;
    QScrollArea* reportingTbs_ = nullptr;
    TReportingPageFra* reportingPage_ = nullptr; // the same page as reportingTbs_
    QWidget* settings2Tbs_ = nullptr;
    QWidget* firmwareTbs_ = nullptr;
    QWidget* emptyTbs_ = nullptr;
    QWidget* currentPage_ = nullptr;
    TDeviceStatusPnl* deviceStatus_ = nullptr;
    TLinkProgressLbl* linkProgressLab_ = nullptr;
    TDemoNoteLbl* demoNoteLab_ = nullptr;
    TConnectionSettingsFra* connectionFra_ = nullptr;
    TFirmwareFra* firmwareFra_ = nullptr;
    TReportingSettingsFra* reportingSettingsFra_ = nullptr;
    std::unique_ptr<TFrequencyListStore> frequencyStore_;
    TFrequencyListFra* frequencyListFra_ = nullptr;
    TPasswordsFra* passwordsFra_ = nullptr;
    TUserRightsFra* userRightsFra_ = nullptr;
    TMciGroupFra* mciFra_ = nullptr;
};

} // namespace r52
