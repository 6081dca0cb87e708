/*
 * Lists the system's serial ports and picks which one the device uses. SystemPorts turns each port
 * the system reports into a description and sorts them by name in numeric order. FindNextCdcPort
 * groups CDC ports by USB vendor and product identity and steps a candidate name forward within
 * its group. OpenPortWithDiscovery first tries the configured name, then feeds candidates from
 * FindNextCdcPort into the transport one after another, and restores the configured name if none
 * opens. FindDevicePort works on its own and reports whether there is exactly one CDC port.
 */
#include "link/port_discovery.h"

#include <QCollator>
#include <QSerialPortInfo>
#include <algorithm>
#include <map>
#include <utility>

namespace r52 {

namespace {

// With the prefix stripped, "/dev/ttyACM1" and "ttyACM1" compare equal.
QString BareName(const QString& name) {
    return name.startsWith(QStringLiteral("/dev/")) ? name.mid(5) : name;
}

TPortDescription Describe(const QSerialPortInfo& info) {
    TPortDescription d;
    d.name = info.portName();
    d.hasUsbIdentity = info.hasVendorIdentifier() && info.hasProductIdentifier();
    d.vendorId = info.vendorIdentifier();
    d.productId = info.productIdentifier();
    d.isCdc = d.name.startsWith(QStringLiteral("ttyACM")) ||
              info.description().contains(QStringLiteral("CDC"), Qt::CaseInsensitive);
    return d;
}

using Identity = std::pair<uint16_t, uint16_t>;

// CDC ports grouped by USB identity, groups in order of first appearance.
std::vector<std::vector<QString>> CdcGroups(const std::vector<TPortDescription>& ports) {
    std::vector<std::vector<QString>> groups;
    std::map<Identity, std::size_t> index;
    for (const TPortDescription& p : ports) {
        if (!p.isCdc)
            continue;
        const Identity id{p.vendorId, p.productId};
        // try_emplace inserts only on first sight of an identity. A new group is therefore opened
        // once per identity, and groups keep the order in which their first port appeared.
        const auto [it, added] = index.try_emplace(id, groups.size());
        if (added)
            groups.emplace_back();
        groups[it->second].push_back(p.name);
    }
    return groups;
}

} // namespace

std::vector<TPortDescription> SystemPorts() {
    std::vector<TPortDescription> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.push_back(Describe(info));
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(ports.begin(), ports.end(), [&collator](const auto& a, const auto& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return ports;
}

bool FindNextCdcPort(QString& candidate, const std::vector<TPortDescription>& ports) {
    const QString wanted = BareName(candidate);
    for (const auto& group : CdcGroups(ports)) {
        // Only an empty candidate takes the very first port. Otherwise a match flags the port
        // after it. A match at the end of a group does not carry over into the next group, which
        // starts unflagged, so for example "/dev/ttyACM0" in {ttyACM0, ttyACM1} gives ttyACM1,
        // while ttyACM1 gives false.
        bool takeNext = candidate.isEmpty();
        for (const QString& name : group) {
            if (takeNext) {
                candidate = name;
                return true;
            }
            takeNext = BareName(name) == wanted;
        }
    }
    return false;
}

TDevicePortSearch FindDevicePort(const std::vector<TPortDescription>& ports) {
    TDevicePortSearch search;
    for (const TPortDescription& p : ports)
        if (p.isCdc)
            search.candidates << (p.name.startsWith(u'/') ? p.name
                                                          : QStringLiteral("/dev/") + p.name);
    // A single candidate is moved into `port`, which leaves `candidates` empty. With no CDC port
    // the outcome stays None.
    if (search.candidates.size() == 1) {
        search.outcome = TDevicePortSearch::Found;
        search.port = search.candidates.takeFirst();
    } else if (search.candidates.size() > 1) {
        search.outcome = TDevicePortSearch::Several;
    }
    return search;
}

bool OpenPortWithDiscovery(TSerialTransport& port, const TPortLister& lister) {
    if (port.Open())
        return true;
    const QString configured = port.PortName();
    // Without a lister the list is empty, so FindNextCdcPort fails at once and only the configured
    // name was tried.
    const std::vector<TPortDescription> ports = lister ? lister() : std::vector<TPortDescription>{};
    QString candidate;
    // Each step moves forward in one group, so this ends; the bound is a guard.
    for (std::size_t tries = 0; tries <= ports.size(); ++tries) {
        if (!FindNextCdcPort(candidate, ports))
            break;
        port.SetPortName(candidate);
        if (port.Open())
            return true;
    }
    // The last name tried is dropped, so a failed search leaves the transport as configured.
    port.SetPortName(configured);
    return false;
}

} // namespace r52
