// The receive state machine, driven block by block.
#include "link_test_support.h"

#include <vector>

namespace r52::test {
namespace {

using enum TLinkState;

class ReceiveTest : public LinkFixture {};

TEST_F(ReceiveTest, ReplyInSeveralBlocks_CompletesOnlyWithLastBlock) {
    const QByteArray reply = DataReply(1, 0, NonZeroBytes(40));
    link.SetLinkState(csWaitingForStatus);
    link.OnReceived(reply.left(1));
    EXPECT_EQ(link.LinkState(), csWaitingForStatus);
    link.OnReceived(reply.mid(1, 10));
    EXPECT_EQ(link.LinkState(), csWaitingForStatus);
    EXPECT_TRUE(raised.empty());
    link.OnReceived(reply.mid(11));
    EXPECT_EQ(link.LinkState(), csDataReceived);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].FrameType(), 1);
}

TEST_F(ReceiveTest, HeaderOnlyReplyInAnyState_SetsResponseOK) {
    for (TLinkState s : {csIdle, csWaitingForReply, csWaitingForStatus, csWaitingForBlock,
                         csWaitingForBlockAck, csWaitingForText, csWaitingForSettings}) {
        SCOPED_TRACE(StateNumber(s));
        link.SetLinkState(s);
        link.OnReceived(Ack(4));
        EXPECT_EQ(link.LinkState(), csResponseOK);
        EXPECT_TRUE(link.SettingsBuffer().isEmpty());
        EXPECT_TRUE(link.TextBuffer().isEmpty());
    }
    EXPECT_TRUE(raised.empty());
}

TEST_F(ReceiveTest, RefusalsSetTheirStates) {
    const struct {
        uint8_t type;
        TLinkState expected;
    } cases[] = {{FrameTypeCodeRefused, csResponseWrongPassword},
                 {FrameTypeCrcRefused, csResponseCRCError}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        link.SetLinkState(csWaitingForSettings);
        link.OnReceived(Refusal(c.type));
        EXPECT_EQ(link.LinkState(), c.expected);
    }
}

TEST_F(ReceiveTest, DataReplyWhileNobodyWaitsForData_ChangesNothing) {
    for (TLinkState s : {csIdle, csWaitingForBlockAck, csResponseOK, csReceiveError}) {
        SCOPED_TRACE(StateNumber(s));
        link.SetLinkState(s);
        link.OnReceived(DataReply(6, 0, NonZeroBytes(30)));
        EXPECT_EQ(link.LinkState(), s);
    }
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(link.BlockBuffer().isEmpty());
}

TEST_F(ReceiveTest, CorruptReply_SetsReceiveErrorAndEmptiesBuffer) {
    QByteArray reply = DataReply(1, 0, NonZeroBytes(40));
    reply[reply.size() - 1] = static_cast<char>(reply.back() ^ 0x55);
    link.SetLinkState(csWaitingForStatus);
    link.OnReceived(reply);
    EXPECT_EQ(link.LinkState(), csReceiveError);
    // The next reply is read on its own: nothing of the corrupt one was kept.
    link.SetLinkState(csWaitingForStatus);
    link.OnReceived(DataReply(1, 0, NonZeroBytes(40)));
    EXPECT_EQ(link.LinkState(), csDataReceived);
}

// Bytes whose length field no frame can have are noise, not the reply: they
// are dropped and the wait goes on, whichever way they arrive.
TEST_F(ReceiveTest, NoiseBeforeReply_IsDroppedAndReplyStillCompletes) {
    const QList<QByteArray> noises = {QByteArray("\xFF\xFF"), QByteArray("\x05\x00"),
                                      QByteArray("\xFF")};
    for (const QByteArray& noise : noises) {
        SCOPED_TRACE(noise.toHex().toStdString());
        raised.clear();
        link.SetLinkState(csWaitingForStatus);
        for (const char b : noise)
            link.OnReceived(QByteArray(1, b));
        if (noise.size() == 1)
            link.OnReceived(noise); // its second byte
        EXPECT_EQ(link.LinkState(), csWaitingForStatus);
        link.OnReceived(DataReply(1, 0, NonZeroBytes(40)));
        EXPECT_EQ(link.LinkState(), csDataReceived);
        EXPECT_EQ(raised.size(), 1u);
    }
}

TEST_F(ReceiveTest, EmptyBlock_SetsNoConnection) {
    link.SetLinkState(csWaitingForStatus);
    link.OnReceived({});
    EXPECT_EQ(link.LinkState(), csNoConnection);
}

TEST_F(ReceiveTest, SettingsReplies_FirstKeptWholeThenDataAppendedUpTo529) {
    // A first reply of 300 data bytes, then one of 300: only 210 fit.
    const QByteArray first = NonZeroBytes(300, 1);
    const QByteArray second = NonZeroBytes(300, 2);
    link.SetLinkState(csWaitingForSettings);
    link.OnReceived(DataReply(4, 0, first));
    ASSERT_EQ(link.SettingsBuffer().size(), 319);
    EXPECT_EQ(link.SettingsBuffer().mid(19), first);
    EXPECT_EQ(link.SettingsBuffer()[4], 4); // header kept
    link.SetLinkState(csWaitingForSettings);
    link.OnReceived(DataReply(4, 300, second));
    EXPECT_EQ(link.SettingsBuffer().size(), 529);
    EXPECT_EQ(link.SettingsBuffer().mid(319), second.left(210));
    link.SetLinkState(csWaitingForSettings);
    link.OnReceived(DataReply(4, 510, second));
    EXPECT_EQ(link.SettingsBuffer().size(), 529);
    EXPECT_EQ(link.LinkState(), csDataReceived);
}

TEST_F(ReceiveTest, BlockReplyAtUnexpectedOffset_GrowsButNeverWritesPastTheBuffer) {
    link.SetLinkState(csWaitingForBlock);
    link.OnReceived(DataReply(6, 0, NonZeroBytes(10)));
    link.SetLinkState(csWaitingForBlock);
    // Claims offset 15 with 10 bytes: the buffer grows to 20, 5 bytes fit.
    link.OnReceived(DataReply(6, 15, QByteArray(10, 'x')));
    ASSERT_EQ(link.BlockBuffer().size(), 20);
    EXPECT_EQ(link.BlockBuffer().mid(15), QByteArray(5, 'x'));
    link.SetLinkState(csWaitingForBlock);
    link.OnReceived(DataReply(6, 60000, QByteArray(10, 'y')));
    EXPECT_EQ(link.BlockBuffer().size(), 30);
    EXPECT_FALSE(link.BlockBuffer().contains('y'));
}

// A reply at another offset than asked leaves a gap in the grown buffer; it
// must hold zeros, never whatever the memory held before.
TEST_F(ReceiveTest, BlockReplyAtUnexpectedOffset_GapHoldsZeros) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        {
            // Memory the buffer may get next, full of bytes that must not show.
            std::vector<QByteArray> stale;
            for (qsizetype size = 400; size < 700; size += 8)
                stale.emplace_back(size, 'S');
        }
        link.SetBlockBuffer({});
        link.SetLinkState(csWaitingForBlock);
        link.OnReceived(DataReply(6, 0, NonZeroBytes(10)));
        link.SetLinkState(csWaitingForBlock);
        link.OnReceived(DataReply(6, 400, NonZeroBytes(490)));
        ASSERT_EQ(link.BlockBuffer().size(), 500);
        EXPECT_EQ(link.BlockBuffer().mid(10, 390), QByteArray(390, '\0'));
    }
}

} // namespace
} // namespace r52::test
