#pragma once

#include "ui/diagnostics/wait_form.h"
#include "ui/file_dialogs.h"
#include "ui/message_boxes.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimer;

namespace r52 {

class TCodeTableGridModel;
class TDataCommunicationT;
struct CodeTableContent;

// What the CID to UNI window needs of the main window.
struct TCIDtoUNIContext {
    QStandardItemModel* table = nullptr; // CodeTable, alive for the whole run
    TDataCommunicationT* link = nullptr;
    QString accessCode;    // the held code when the window opens
    bool editable = false; // administrator mode or the CIDtoUNIChk right
    TMessenger messenger;
    TFileChooser chooseFile;
    // Switches the link on if it is off (the main window's connect); false
    // when no device answered, after the connect showed why.
    std::function<bool()> connect;
    // Asks for an access code; false when the user cancelled.
    std::function<bool(QString& code)> askAccessCode;
    // A code the user typed that the device accepted.
    std::function<void(const QString& code)> codeAccepted;
};

// The device's Contact-ID to UNI/PELO code table: read, edit, write, save and
// load as ".uni" files, with warnings about rows the device would take
// otherwise than they look.
class TCIDtoUNIFrm : public QDialog, public TWaitHost {
    Q_OBJECT
public:
    TCIDtoUNIFrm(TCIDtoUNIContext context, QWidget* parent);
    ~TCIDtoUNIFrm() override;

    void Read();
    void Write();
    void Save();
    void Load();
    // Runs the table checks now (they also run after every change).
    void CheckTable();

    [[nodiscard]] QTableView* Grid() const { return grid_; }
    [[nodiscard]] TCodeTableGridModel& GridModel() const { return *gridModel_; }

    // TWaitHost
    void LockForWait(bool locked) override;
    [[nodiscard]] bool LinkIdle() const override;
    [[nodiscard]] QWidget* HostWidget() override { return this; }

private:
    void BuildLayout();
    void BuildGrid();
    [[nodiscard]] bool ObtainCode(QString& code, bool& asked);
    [[nodiscard]] bool PrepareDeviceAccess(QString& code, bool& asked);
    void DeviceFailed(const QString& key);
    void DeviceSucceeded(const QString& code, bool asked);
    void LoadContent(const QString& fileName, const CodeTableContent& content);
    void GoToFirstRow();
    void ScheduleCheck();
    void ShowError(const QString& key, const QStringList& args = {});
    void ShowInformation(const QString& key, const QStringList& args);

    TCIDtoUNIContext context_;
    QTableView* grid_ = nullptr;
    TCodeTableGridModel* gridModel_ = nullptr;
    QPushButton* okBtn_ = nullptr;
    QPushButton* readBtn_ = nullptr;
    QPushButton* writeBtn_ = nullptr;
    QPushButton* saveBtn_ = nullptr;
    QPushButton* loadBtn_ = nullptr;
    QCheckBox* hexChk_ = nullptr;
    QLabel* checkLab_ = nullptr;
    QTimer* checkTmr_ = nullptr;
    int waitLocks_ = 0;
};

// Opens the window modally over `parent`: translated while shown, then
// forgotten and freed.
void ShowCIDtoUNI(TCIDtoUNIContext context, QWidget* parent);

} // namespace r52
