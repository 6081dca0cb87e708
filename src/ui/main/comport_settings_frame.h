#pragma once

#include "link/serial_transport.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace r52 {

// Name and serial settings of one port, shown in selectors bound to the port.
class TComportSettingsFra : public QWidget {
    Q_OBJECT
public:
    // Stores the applied settings; false when they could not be stored.
    using SaveFunction =
        std::function<bool(const TSerialTransport& port, const QString& connectionName)>;

    explicit TComportSettingsFra(QWidget* parent = nullptr);

    // Attaches the selectors to `port`: each shows its current setting.
    void Bind(TSerialTransport* port, SaveFunction save);
    // The ports offered by the port selector (device paths or names).
    void SetPortList(const QStringList& ports);
    // Each selector writes its setting to the port; then the settings are stored.
    bool Apply();
    // Each selector shows the port's setting again; the name field its name.
    void Revert();
    void SetName(const QString& text);
    [[nodiscard]] QString Name() const { return name_; }
    // The settings dialog shows only the port selector and its label.
    void ShowPortOnly();

private:
    void ShowSettings(const TPortSettings& s);
    [[nodiscard]] TPortSettings SelectedSettings() const;

    QPointer<TSerialTransport> port_;
    SaveFunction save_;
    QString name_;
    QLineEdit* nameEdt_;
    QComboBox* portCmb_;
    QComboBox* baudCmb_;
    QComboBox* dataBitsCmb_;
    QComboBox* stopBitsCmb_;
    QComboBox* parityCmb_;
    QComboBox* flowCmb_;
    QList<QWidget*> secondary_;
};

} // namespace r52
