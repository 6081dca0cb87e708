/*
 * Tests the packet manager, which holds handlers in slots 1 to 8 and hands each dispatched record
 * to its handler. A handler stores the record and calls its listeners in turn. Slots 2-3, 4-5 and
 * 6-7 share one handler each. That is why types 3, 5 and 7 are dropped by default even though
 * their slots are filled. The type 6 handler also gathers record data into a block at each
 * record's value.
 */
#include "protocol/packet_manager.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace r52 {
namespace {

TDeviceFrame Record(uint8_t type, uint16_t value, std::vector<uint8_t> data) {
    TDeviceFrame f;
    InitFrame(f, type, value);
    SetFrameData(f, data);
    SetFrameCrc(f);
    return f;
}

TEST(PacketManagerTest, SlotsShareHandlersPairwise) {
    R52PacketManager m;
    // These are the record types of slots 1 to 8. A fresh handler's record is a header-only frame
    // of its type with a valid CRC.
    const uint8_t types[] = {1, 2, 2, 4, 4, 6, 6, 8};
    for (int slot = 1; slot <= 8; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_NE(m.Get(slot), nullptr);
        EXPECT_EQ(m.Get(slot)->Record().FrameType(), types[slot - 1]);
        EXPECT_EQ(m.Get(slot)->Record().Length(), 19);
        EXPECT_TRUE(CheckFrameCrc(m.Get(slot)->Record()));
    }
    EXPECT_EQ(m.Get(2), m.Get(3));
    EXPECT_EQ(m.Get(4), m.Get(5));
    EXPECT_EQ(m.Get(6), m.Get(7));
    EXPECT_NE(m.Get(1), m.Get(2));
    // Slots start at 1, so 0 and 9 fall outside and give null.
    EXPECT_EQ(m.Get(0), nullptr);
    EXPECT_EQ(m.Get(9), nullptr);
}

TEST(PacketManagerTest, UnkeptTypesAreDropped) {
    R52PacketManager m;
    int calls = 0;
    for (int slot : {1, 2, 4, 6, 8})
        m.Get(slot)->AddListener([&](const TDeviceFrame&) { ++calls; });
    for (int type : {0, 3, 5, 7, 9, 10, 11, 0xFD}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(m.Dispatch(Record(static_cast<uint8_t>(type), 0, {1, 2, 3})));
    }
    EXPECT_EQ(calls, 0);
    // A dropped record leaves every handler unchanged: slot 2 still holds its header-only record.
    EXPECT_EQ(m.Get(2)->Record().Length(), 19);
}

TEST(PacketManagerTest, SecondRecordOfATypeReplacesTheFirst) {
    R52PacketManager m;
    std::vector<uint8_t> seen;
    m.Get(1)->AddListener([&](const TDeviceFrame& f) { seen.push_back(f.Data()[0]); });
    EXPECT_TRUE(m.Dispatch(Record(1, 0, {10})));
    EXPECT_TRUE(m.Dispatch(Record(1, 0, {20, 21})));
    EXPECT_EQ(m.Get(1)->Record(), Record(1, 0, {20, 21}));
    // The record is replaced, not merged, and listeners see each record as it is stored.
    EXPECT_EQ(seen, (std::vector<uint8_t>{10, 20}));
}

TEST(PacketManagerTest, ThrowingListenerDoesNotStopTheOthers) {
    R52PacketManager m;
    bool second = false;
    m.Get(4)->AddListener([](const TDeviceFrame&) { throw std::runtime_error("bad field"); });
    m.Get(4)->AddListener([&](const TDeviceFrame&) { second = true; });
    // The first listener's exception is caught inside Dispatch, which still reports delivery and
    // runs the next listener.
    EXPECT_TRUE(m.Dispatch(Record(4, 0, {1})));
    EXPECT_TRUE(second);
}

TEST(PacketManagerTest, TypeSixRecordsFillTheBlockAtTheirValue) {
    R52PacketManager m;
    const R52DataHandler& h = *m.Get(6);
    std::vector<uint8_t> first(256, 0xAA), second(100, 0xBB);
    m.Dispatch(Record(6, 0, first));
    m.Dispatch(Record(6, 256, second));
    // 256 bytes at value 0 plus 100 at value 256 give 356 received. Byte 356 was never written and
    // holds 0.
    EXPECT_EQ(h.ReceivedCount(), 356u);
    EXPECT_EQ(h.Block()[255], 0xAA);
    EXPECT_EQ(h.Block()[256], 0xBB);
    EXPECT_EQ(h.Block()[355], 0xBB);
    EXPECT_EQ(h.Block()[356], 0);

    // Near and past the end: only what fits is stored.
    m.Dispatch(Record(6, 4090, std::vector<uint8_t>(20, 0xCC)));
    // A record at 4090 writes as far as index 4095, the last byte checked.
    EXPECT_EQ(h.Block()[4095], 0xCC);
    m.Dispatch(Record(6, 5000, std::vector<uint8_t>(20, 0xDD)));

    // Value 0 starts again.
    m.Dispatch(Record(6, 0, {7}));
    // Value 0 resets the count to that record's size, here 1, instead of adding to it.
    EXPECT_EQ(h.ReceivedCount(), 1u);
    EXPECT_EQ(h.Block()[0], 7);
}

TEST(PacketManagerTest, SetReplacesASlot) {
    R52PacketManager m;
    R52DataHandler mine(3);
    // The handler here lives on the test's stack. Setting null empties the slot, after which type
    // 3 is dropped again.
    m.Set(3, &mine);
    EXPECT_TRUE(m.Dispatch(Record(3, 0, {5})));
    EXPECT_EQ(mine.Record().Data()[0], 5);
    m.Set(3, nullptr);
    EXPECT_FALSE(m.Dispatch(Record(3, 0, {5})));
}

} // namespace
} // namespace r52
