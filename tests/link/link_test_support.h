#pragma once

#include "link/data_communication.h"
#include "scripted_transport.h"

#include <gtest/gtest.h>

namespace r52::test {

// Bytes 1..255 repeating from `seed`, never zero (profile texts end at a zero).
inline QByteArray NonZeroBytes(qsizetype n, int seed = 0) {
    QByteArray b(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        b[i] = static_cast<char>(1 + (i + seed) % 255);
    return b;
}

// Serves a transfer object in replies of `chunk` bytes at the requested offset.
inline QList<QByteArray> ServeFrom(const QByteArray& object, uint8_t type, uint16_t offset,
                                   qsizetype chunk) {
    const QByteArray part = object.mid(offset, chunk);
    if (part.isEmpty())
        return {Ack(type)};
    return {DataReply(type, offset, part)};
}

// The link exposes its state setter so receive handling can be driven directly.
class TTestLink : public TDataCommunicationT {
public:
    using TDataCommunicationT::SetLinkState;
    using TDataCommunicationT::TDataCommunicationT;
};

class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override { link.SetTransportKind(TransportSerial); }

    TScriptedTransport port;
    std::vector<TDeviceFrame> raised;
    TTestLink link{&port, [this](const TDeviceFrame& f) { raised.push_back(f); }};
};

} // namespace r52::test
