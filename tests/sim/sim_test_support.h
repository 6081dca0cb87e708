/*
 * Shared helpers for the simulator tests: loading the built-in device data, building a request
 * frame with a check value, and turning frame data and integer lists into QByteArray for
 * comparison.
 */
#pragma once

#include "protocol/frame.h"
#include "sim_data.h"
#include "sim_device.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace r52::test {

inline TSimDeviceData BuiltInData() {
    QString error;
    auto data = LoadSimDeviceData(QLatin1String(BuiltInSimDataDir), error);
    EXPECT_TRUE(data.has_value()) << error.toStdString();
    // A load failure fails the current test but still returns empty data, so the fixture can be
    // built.
    return data.value_or(TSimDeviceData{});
}

inline TDeviceFrame Request(uint8_t type, uint16_t value = 0, const QByteArray& code = {},
                            const QByteArray& data = {}) {
    TDeviceFrame f;
    InitFrame(f, type, value, code);
    SetFrameData(f, AsBytes(data));
    SetFrameCrc(f);
    return f;
}

inline QByteArray DataOf(const TDeviceFrame& f) {
    const auto d = f.Data();
    return QByteArray(reinterpret_cast<const char*>(d.data()), static_cast<qsizetype>(d.size()));
}

inline QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    // Each int keeps only its low byte, e.g. 0x67 becomes the byte 0x67.
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

} // namespace r52::test
