/*
 * Stores each network's shared format and the reporting-enabled flag, and emits a signal only when
 * a stored value really changes. The single-field setters copy the stored format, change one field
 * and pass it through SetNetwork, so they share its change check.
 */
#include "ui/reporting/reporting_state.h"

namespace r52 {

void TReportingState::SetNetwork(int n, const TNetworkFormat& format) {
    TNetworkFormat& net = nets_[Index(n)];
    if (net == format)
        return;
    net = format;
    // Any n other than 2 is reported as network 1, the same slot Index chose.
    emit NetworkChanged(n == 2 ? 2 : 1);
}

void TReportingState::SetCodesCustomised(int n, bool customised) {
    TNetworkFormat format = Network(n);
    format.codesCustomised = customised;
    SetNetwork(n, format);
}

void TReportingState::SetCodesInHex(int n, bool inHex) {
    TNetworkFormat format = Network(n);
    format.codesInHex = inHex;
    SetNetwork(n, format);
}

void TReportingState::SetReportingEnabled(bool enabled) {
    if (reportingEnabled_ == enabled)
        return;
    reportingEnabled_ = enabled;
    emit ReportingEnabledChanged(enabled);
}

} // namespace r52
