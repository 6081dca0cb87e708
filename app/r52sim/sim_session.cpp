#include "sim_session.h"

#include "sim_settings_layout.h"

namespace r52 {
namespace {

std::chrono::microseconds WireTime(qsizetype bytes) {
    return std::chrono::microseconds(bytes * 1'000'000 / LineBytesPerSecond);
}

} // namespace

// Bytes go to the decoder one at a time, so that a second request in the same
// block starts a frame of its own instead of being dropped with the first.
std::vector<TReplyPlan> TSimSession::Receive(std::span<const uint8_t> bytes) {
    std::vector<TReplyPlan> plans;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        TDeviceFrame request;
        const DecodeStatus status = DecodeFrame(bytes.subspan(i, 1), buffer_, request);
        if (status == DecodeStatus::Incomplete)
            continue;
        if (auto plan = Handle(status, request))
            plans.push_back(std::move(*plan));
    }
    return plans;
}

std::optional<TReplyPlan> TSimSession::Handle(DecodeStatus status, const TDeviceFrame& request) {
    const int n = ++requests_;
    if (left_ || (faults_.silentAfter >= 0 && n > faults_.silentAfter))
        return std::nullopt;
    TDeviceFrame reply;
    if (status == DecodeStatus::CrcError)
        reply = R52SimDevice::CrcRefusal();
    else if (n == faults_.refuseOnce)
        reply = R52SimDevice::CodeRefusal(request);
    else
        reply = device_.Answer(request);
    if (status == DecodeStatus::Complete)
        AfterWrite(request, reply);
    TReplyPlan plan = Plan(EncodeFrame(reply), n);
    // A device that takes the start command switches to its upload disk.
    left_ = status == DecodeStatus::Complete && request.FrameType() == frame_type::StartFirmware &&
            ClassifyReply(reply) == ReplyKind::Acknowledge;
    plan.leaveLine = left_;
    // Paced, the request too takes its time on the line: the device cannot
    // answer before its last byte would have come in. (Length is 0 when the
    // bytes held no frame length at all.)
    if (faults_.paced && !plan.steps.empty())
        plan.steps.front().pauseBefore += WireTime(request.Length());
    return plan;
}

// The acknowledged last window of a settings write completes it.
void TSimSession::AfterWrite(const TDeviceFrame& request, const TDeviceFrame& reply) {
    if (faults_.changeAfterWrite < 0 || request.FrameType() != frame_type::WriteSettings ||
        ClassifyReply(reply) != ReplyKind::Acknowledge ||
        request.Value() + request.Data().size() != settings_layout::DataSize)
        return;
    device_.AlterSettingsByte(static_cast<std::size_t>(faults_.changeAfterWrite));
}

TReplyPlan TSimSession::Plan(QByteArray reply, int request) {
    TReplyPlan plan;
    if (request == faults_.corruptReply)
        reply[reply.size() - 1] = static_cast<char>(reply.back() ^ 0xFF);
    if (request == faults_.exitAfter) {
        reply.truncate(reply.size() / 2);
        plan.exitAfter = true;
    }
    std::chrono::microseconds firstPause{0};
    if (faults_.garbage && !replied_) {
        plan.steps.push_back({QByteArray(GarbageBytes, 2), {}});
        firstPause = GarbagePause;
    }
    replied_ = true;
    AddPieces(plan, reply, firstPause);
    return plan;
}

// Paced: each piece is written when its last byte would have arrived at the
// line's rate. Split: pieces of the given size with a short pause between.
void TSimSession::AddPieces(TReplyPlan& plan, const QByteArray& bytes,
                            std::chrono::microseconds firstPause) const {
    qsizetype piece = bytes.size();
    if (faults_.split > 0)
        piece = faults_.split;
    else if (faults_.paced)
        piece = PacedPieceSize;
    piece = std::max<qsizetype>(piece, 1);
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        TWriteStep step{bytes.mid(at, piece), at == 0 ? firstPause : SplitPause};
        if (faults_.split <= 0 && at > 0)
            step.pauseBefore = {};
        if (faults_.paced)
            step.pauseBefore += WireTime(step.bytes.size());
        plan.steps.push_back(std::move(step));
    }
}

} // namespace r52
