#pragma once

// What the parts of the main window (pages, the device page, the bindings and
// the settings flows) use of the window, in three layers. The window
// implements them; each part takes the smallest one it needs, so it builds
// and can be tested without the whole window.

#include "ui/diagnostics/wait_form.h"
#include "ui/message_boxes.h"

#include <QObject>
#include <QString>

namespace r52 {

class R52PacketManager;
class TConfigDataModule;
class TDataCommunicationT;
class TMemoryTables;
class TReportingState;
class TSafeWrite;
class TSerialTransport;
struct TDeviceFrame;

// The window's signals, on an object of their own so that the parts can
// follow them without knowing the window.
class TWindowEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // After the connect sequence; tests wait on it.
    void ConnectFinished(bool ok);
    // The device type shown in the status bar changed: the reporting
    // vocabulary must be rebuilt.
    void DeviceModelChanged();
    // The access mode or a user-right flag changed: gated controls follow.
    void RightsChanged();
    // The user clicked the both-frequencies right on the settings page.
    void BothFrequenciesRightClicked(bool checked);
    // Around putting a settings record into the controls (a device read or
    // an opened file).
    void SettingsAboutToLoad(bool fromDevice);
    void SettingsLoaded(bool fromDevice);
    // A finished write in the user's words, for the status bar: the last
    // frame's progress would otherwise be the last word.
    void Outcome(const QString& text);
};

// What a page uses: the in-memory tables, the catalogues, the reporting
// state, the rights, how to show a message, and the window's signals.
class TPageServices {
public:
    virtual ~TPageServices() = default;

    // The in-memory tables (inputs, event codes, on/off events, code table,
    // frequencies), alive for the whole run.
    [[nodiscard]] virtual TMemoryTables& Tables() const = 0;
    [[nodiscard]] virtual TReportingState& ReportingState() const = 0;
    [[nodiscard]] virtual TConfigDataModule& ProtocolCatalogue() const = 0;
    [[nodiscard]] virtual TConfigDataModule& DefaultsCatalogue() const = 0;
    // How the window asks and tells.
    [[nodiscard]] virtual const TMessenger& Messenger() const = 0;
    [[nodiscard]] virtual bool AdminMode() const = 0;
    // Administrator mode, or user mode with the user-right check box named
    // `rightChk` checked.
    [[nodiscard]] virtual bool Granted(const QString& rightChk) const = 0;
    // The user-right check box's own state, whatever the mode.
    [[nodiscard]] virtual bool RightChecked(const QString& rightChk) const = 0;
    [[nodiscard]] virtual TWindowEvents& Events() const = 0;
};

// What the parts that talk to the device use: the link and its port, the
// packet manager, the connect sequence, the held access code, the status
// bar and the wait window (HostWidget() is the window, the parent of
// dialogs and the root where controls are found by name).
class TDeviceServices : public TPageServices, public TWaitHost {
public:
    [[nodiscard]] virtual TDataCommunicationT& Link() const = 0;
    [[nodiscard]] virtual TSerialTransport& Port() const = 0;
    [[nodiscard]] virtual R52PacketManager& PacketManager() const = 0;
    // The connect sequence; false when no device answered (or, with a device
    // too old for writing, after disabling what it cannot do).
    virtual bool Connect(bool showTooOld) = 0;
    virtual void Disconnect() = 0;
    // The held access code: empty at start, the no-code value when none is
    // known. Lives only in memory.
    [[nodiscard]] virtual QString CurrentAccessCode() const = 0;
    virtual void SetCurrentAccessCode(const QString& code) = 0;
    // The text of a status bar value panel ("StatusDevPanel", ...).
    [[nodiscard]] virtual QString StatusText(const char* panel) const = 0;
    virtual void SetAdminMode(bool admin) = 0;
    virtual void SetSerialChanged(bool changed) = 0;
};

// What the settings flows (Read, Write, Open, Save, factory reset) use
// beyond that: the window's state and the questions they ask.
class TWorkflowServices : public TDeviceServices {
public:
    // The access-code dialog, offering the connection page's remember
    // choice; false when the user closed it. `code` and that choice change
    // only on OK.
    virtual bool AskAccessCode(QString& code) = 0;
    // The connection page's remember-the-code choice.
    [[nodiscard]] virtual bool RememberCode() const = 0;
    virtual void SetRememberCode(bool remember) = 0;
    // The configuration file the Open (false) or Save (true) dialog names;
    // empty when cancelled.
    [[nodiscard]] virtual QString AskFileName(bool save) = 0;
    virtual void SetDataLoaded(bool loaded) = 0;
    // A Read or Write started the connection: no automatic read after it.
    virtual void SetReadRequested(bool requested) = 0;
    // The last device information carried another serial number.
    [[nodiscard]] virtual bool SerialChanged() const = 0;
    // Shows the page of the selected tree key again (the empty page when
    // none is selected).
    virtual void ShowCurrentPage() = 0;
    // The collect pass of the settings record (date stamp included).
    virtual void CollectSettings() = 0;
    // Hands a record to the packet manager; a settings record is put into
    // the controls between SettingsAboutToLoad and SettingsLoaded.
    virtual void DispatchRecord(const TDeviceFrame& record, bool fromDevice) = 0;
    // Enables or disables Save and Write together, whatever the state says.
    virtual void EnableSaveAndWrite(bool enabled) = 0;
    // The buttons follow the state again (recent files, connection, data).
    virtual void UpdateButtons() = 0;
    // Backups, the changes question and the recent files.
    [[nodiscard]] virtual TSafeWrite& SafeWrite() const = 0;
};

} // namespace r52
