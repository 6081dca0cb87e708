/*
 * Tests TSimSession, which takes received bytes in any pieces, assembles whole requests, has the
 * device answer them and returns one TReplyPlan per answered request. A plan is a list of steps,
 * each some bytes to write after a pause, plus flags for ending the program or leaving the line.
 * The TSimFaults given to the session shape those plans: corrupting, withholding or refusing a
 * chosen reply, splitting it, pacing it to line time, putting stray bytes first, or cutting a
 * reply short. Joined, TotalPause and Receive read a plan back as a receiver would.
 */
#include "sim_session.h"
#include "sim_test_support.h"

#include <numeric>

namespace r52 {
namespace {

using namespace std::chrono_literals;
using test::Request;

QByteArray StatusRequestBytes() {
    return BuildRequest(frame_type::Status, 0, {});
}

// The plan's bytes in order, with the pauses dropped.
QByteArray Joined(const TReplyPlan& plan) {
    QByteArray all;
    for (const auto& s : plan.steps)
        all.append(s.bytes);
    return all;
}

// The sum of all pauses in the plan, the first step's included.
std::chrono::microseconds TotalPause(const TReplyPlan& plan) {
    std::chrono::microseconds total{0};
    for (const auto& s : plan.steps)
        total += s.pauseBefore;
    return total;
}

// What a receiver that decodes block by block makes of the written steps.
std::vector<DecodeStatus> Receive(const TReplyPlan& plan, TDeviceFrame& last) {
    // Incomplete results are left out, so a plan that decodes cleanly yields exactly {Complete}
    // and a damaged one yields CrcError; the buffer lasts across steps, as a receiver keeps it
    // between reads.
    std::vector<DecodeStatus> out;
    QByteArray buffer;
    for (const auto& s : plan.steps) {
        const DecodeStatus st = DecodeFrame(s.bytes, buffer, last);
        if (st != DecodeStatus::Incomplete)
            out.push_back(st);
    }
    return out;
}

class SimSessionTest : public ::testing::Test {
protected:
    R52SimDevice device{test::BuiltInData()};

    std::vector<TReplyPlan> Send(TSimSession& s, const QByteArray& bytes) {
        return s.Receive(AsBytes(bytes));
    }
};

TEST_F(SimSessionTest, Request_InAnyPieces_GetsOneWholeReply) {
    TSimSession session(device, {});
    const QByteArray req = StatusRequestBytes();
    // 1 byte, then 10, then the rest: nothing is answered until the last byte arrives, and in
    // between the session reports a half-received request.
    EXPECT_TRUE(Send(session, req.left(1)).empty());
    EXPECT_TRUE(Send(session, req.mid(1, 10)).empty());
    EXPECT_TRUE(session.HasPartialRequest());
    const auto plans = Send(session, req.mid(11));
    ASSERT_EQ(plans.size(), 1u);
    ASSERT_EQ(plans[0].steps.size(), 1u);
    EXPECT_EQ(plans[0].steps[0].pauseBefore, 0us);
    TDeviceFrame reply;
    EXPECT_EQ(Receive(plans[0], reply), std::vector{DecodeStatus::Complete});
    EXPECT_EQ(reply.FrameType(), frame_type::Status);
    EXPECT_FALSE(plans[0].exitAfter);
}

TEST_F(SimSessionTest, TwoRequestsInOneBlock_AreBothAnswered) {
    TSimSession session(device, {});
    // Both requests arrive in one block; each gets its own plan, in order.
    const auto plans = Send(session, StatusRequestBytes() + BuildRequest(11, 0, {}));
    ASSERT_EQ(plans.size(), 2u);
    TDeviceFrame reply;
    ASSERT_EQ(Receive(plans[1], reply), std::vector{DecodeStatus::Complete});
    EXPECT_EQ(reply.FrameType(), 11);
    EXPECT_EQ(session.RequestCount(), 2);
}

TEST_F(SimSessionTest, RequestWithBadCheckValue_GetsCheckErrorReply) {
    QByteArray req = BuildRequest(frame_type::ReadSettings, 0, "1234");
    // Flipping the lowest bit of the last byte breaks the check value.
    req[req.size() - 1] = static_cast<char>(req.back() ^ 0x01);
    TSimSession session(device, {});
    const auto plans = Send(session, req);
    ASSERT_EQ(plans.size(), 1u);
    TDeviceFrame reply;
    ASSERT_EQ(Receive(plans[0], reply), std::vector{DecodeStatus::Complete});
    EXPECT_EQ(ClassifyReply(reply), ReplyKind::CrcRefused);
    // The bad request is used up whole, so nothing of it lingers to spoil the next one.
    EXPECT_FALSE(session.HasPartialRequest());
    // The next good request is answered normally.
    const auto next = Send(session, StatusRequestBytes());
    ASSERT_EQ(Receive(next.at(0), reply), std::vector{DecodeStatus::Complete});
    EXPECT_EQ(ClassifyReply(reply), ReplyKind::DataReply);
}

TEST_F(SimSessionTest, PartialRequestDropped_NextRequestStartsAfresh) {
    TSimSession session(device, {});
    EXPECT_TRUE(Send(session, StatusRequestBytes().left(7)).empty());
    // The seven bytes held so far are discarded, so the full request that follows is read from its
    // own first byte and answered once.
    session.DropPartialRequest();
    EXPECT_EQ(Send(session, StatusRequestBytes()).size(), 1u);
}

// Which of three status requests were answered, and how each decodes.
struct FaultCase {
    const char* name;
    TSimFaults faults;
    std::vector<int> answered; // 1-based request numbers
    std::vector<bool> decodes; // per answered request
};

TEST_F(SimSessionTest, FaultOptions_ShapeTheReplies) {
    // corruptReply 2 damages only the second reply; silentAfter n answers the first n requests, so
    // 0 answers none; refuseOnce 2 gives the second request the code refusal, which still decodes.
    const FaultCase cases[] = {
        {"none", {}, {1, 2, 3}, {true, true, true}},
        {"corrupt 2", {.corruptReply = 2}, {1, 2, 3}, {true, false, true}},
        {"silent after 2", {.silentAfter = 2}, {1, 2}, {true, true}},
        {"silent after 0", {.silentAfter = 0}, {}, {}},
        {"refuse once 2", {.refuseOnce = 2}, {1, 2, 3}, {true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh device and session per case, so a fault from one case cannot affect the next.
        R52SimDevice dev{test::BuiltInData()};
        TSimSession session(dev, c.faults);
        std::vector<int> answered;
        std::vector<bool> decodes;
        for (int n = 1; n <= 3; ++n) {
            for (const auto& plan :
                 Send(session, BuildRequest(frame_type::ReadSettings, 0, "1234"))) {
                answered.push_back(n);
                TDeviceFrame reply;
                const auto st = Receive(plan, reply);
                decodes.push_back(st == std::vector{DecodeStatus::Complete});
                const bool refused = n == c.faults.refuseOnce;
                if (decodes.back()) {
                    EXPECT_EQ(reply.FrameType(), refused ? FrameTypeCodeRefused : 4) << n;
                }
            }
        }
        EXPECT_EQ(answered, c.answered);
        EXPECT_EQ(decodes, c.decodes);
    }
}

TEST_F(SimSessionTest, Split_WritesPiecesWithPauses) {
    TSimSession session(device, {.split = 7});
    const auto plans = Send(session, StatusRequestBytes());
    ASSERT_EQ(plans.size(), 1u);
    const auto& steps = plans[0].steps;
    const QByteArray whole = Joined(plans[0]);
    // (size + 6) / 7 is size / 7 rounded up: e.g. 20 bytes give 3 pieces of 7, 7 and 6.
    ASSERT_EQ(steps.size(), static_cast<std::size_t>((whole.size() + 6) / 7));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_LE(steps[i].bytes.size(), 7);
        // Only the first piece goes out without a pause.
        EXPECT_EQ(steps[i].pauseBefore, i == 0 ? 0us : std::chrono::microseconds(SplitPause));
    }
    TDeviceFrame reply;
    EXPECT_EQ(Receive(plans[0], reply), std::vector{DecodeStatus::Complete});
}

TEST_F(SimSessionTest, Paced_TakesTheLineTimeOfRequestAndReply) {
    TSimSession session(device, {.paced = true});
    const auto plans = Send(session, StatusRequestBytes());
    ASSERT_EQ(plans.size(), 1u);
    const auto bytes = Joined(plans[0]).size() + StatusRequestBytes().size();
    // Line time at 960 bytes a second for request and reply together: e.g. 100 bytes take 100 *
    // 1'000'000 / 960 = 104166 us.
    const auto expected = std::chrono::microseconds(bytes * 1'000'000 / 960);
    // Each piece is due when its last byte would have arrived; rounding per
    // piece loses at most a microsecond each.
    EXPECT_LE(TotalPause(plans[0]), expected);
    // Each step may lose up to a microsecond to rounding, so the lower bound gives one per step.
    EXPECT_GE(TotalPause(plans[0]), expected - std::chrono::microseconds(plans[0].steps.size()));
    for (const auto& s : plans[0].steps)
        EXPECT_LE(s.bytes.size(), PacedPieceSize);
}

TEST_F(SimSessionTest, Garbage_ComesOnceBeforeTheFirstReplyAndCanBeSkipped) {
    TSimSession session(device, {.garbage = true});
    const auto first = Send(session, StatusRequestBytes());
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(first[0].steps.size(), 2u);
    // The stray bytes go out on their own, then the reply follows after GarbagePause.
    EXPECT_EQ(first[0].steps[0].bytes, QByteArray("\xFF\xFF"));
    EXPECT_EQ(first[0].steps[1].pauseBefore, std::chrono::microseconds(GarbagePause));
    // A receiver that drops the impossible length finds the reply after it,
    // also when the two stray bytes come one by one.
    QByteArray buffer;
    TDeviceFrame reply;
    EXPECT_EQ(DecodeFrame(QByteArray("\xFF"), buffer, reply), DecodeStatus::Incomplete);
    // The second 0xFF completes an impossible frame, which is reported as a check error and
    // dropped, so the buffer is empty again for the reply.
    EXPECT_EQ(DecodeFrame(QByteArray("\xFF"), buffer, reply), DecodeStatus::CrcError);
    EXPECT_EQ(DecodeFrame(first[0].steps[1].bytes, buffer, reply), DecodeStatus::Complete);
    EXPECT_EQ(reply.FrameType(), frame_type::Status);
    const auto second = Send(session, StatusRequestBytes());
    // The second reply has no stray bytes, since they come only once.
    ASSERT_EQ(second.at(0).steps.size(), 1u);
}

TEST_F(SimSessionTest, ExitAfter_WritesHalfOfThatReplyAndEnds) {
    // With split 10 and exitAfter 2, the first reply goes out whole and the second stops halfway.
    TSimSession session(device, {.split = 10, .exitAfter = 2});
    const auto first = Send(session, StatusRequestBytes());
    EXPECT_FALSE(first.at(0).exitAfter);
    const QByteArray whole = Joined(first.at(0));
    const auto second = Send(session, StatusRequestBytes());
    ASSERT_EQ(second.size(), 1u);
    EXPECT_TRUE(second[0].exitAfter);
    // Both requests get the same status reply, so the second plan is the first half of it, rounded
    // down, e.g. 33 of 67 bytes.
    EXPECT_EQ(Joined(second[0]), whole.left(whole.size() / 2));
}

// After acknowledging the firmware start the device is gone from the line;
// a refused start leaves it there.
TEST_F(SimSessionTest, FirmwareStart_AcknowledgedLeavesTheLineRefusedDoesNot) {
    TSimSession session(device, {});
    // 999999 is not a valid code, so the start is refused.
    const auto refused = Send(session, BuildRequest(frame_type::StartFirmware, 0, "999999"));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_FALSE(refused[0].leaveLine);
    EXPECT_FALSE(session.LeftLine());
    const auto taken = Send(session, BuildRequest(frame_type::StartFirmware, 0, "1234"));
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_TRUE(taken[0].leaveLine);
    EXPECT_TRUE(session.LeftLine());
    // Once the device is off the line, the session answers nothing.
    EXPECT_TRUE(Send(session, StatusRequestBytes()).empty());
}

} // namespace
} // namespace r52
