#pragma once

#include <QObject>
#include <QString>
#include <array>

namespace r52 {

// What the pages of one reporting network share: the protocol chosen on the
// main page decides how the event codes page shows and edits the codes.
struct TNetworkFormat {
    bool on = false;         // the network's on-checkbox
    int protocol = -1;       // catalogue protocol number; -1 none selected
    QString protocolName;    // "n" of the protocol; empty when none
    int codeKind = 1;        // 1, 2 or 3
    int hexDigits = 0;       // digits of a kind-3 code
    bool hexOffered = false; // the protocol's "hd": the codes-in-hex switch is offered
    bool codesInHex = false; // the codes-in-hex switch is on
    bool codesCustomised = false;

    bool operator==(const TNetworkFormat&) const = default;
};

// Per-network reporting state, owned by the main window for the whole run.
// The reporting networks page writes it; the event codes page and the code
// editors read it and mark codes customised.
class TReportingState : public QObject {
    Q_OBJECT
public:
    explicit TReportingState(QObject* parent = nullptr) : QObject(parent) {}

    // n is 1 or 2; any other n is treated as 1.
    [[nodiscard]] const TNetworkFormat& Network(int n) const { return nets_[Index(n)]; }
    void SetNetwork(int n, const TNetworkFormat& format);
    void SetCodesCustomised(int n, bool customised);
    void SetCodesInHex(int n, bool inHex);
    // Whether the Reporting page may be edited (the reporting right).
    [[nodiscard]] bool ReportingEnabled() const { return reportingEnabled_; }
    void SetReportingEnabled(bool enabled);

signals:
    void NetworkChanged(int n);
    void ReportingEnabledChanged(bool enabled);

private:
    [[nodiscard]] static int Index(int n) { return n == 2 ? 1 : 0; }
    std::array<TNetworkFormat, 2> nets_{};
    bool reportingEnabled_ = true;
};

} // namespace r52
