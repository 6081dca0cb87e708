/*
 * Implements the handlers that keep the last record of one frame type, and the manager that routes
 * incoming records to them. Dispatch copies a record into the first matching handler. That
 * handler's Process then adds type-6 data to the block or runs each binding's show pass, and after
 * either it calls every listener.
 */
#include "protocol/packet_manager.h"

#include <algorithm>

namespace r52 {

R52DataHandler::R52DataHandler(uint8_t frameType) {
    // Each type the manager creates (1, 2, 4, 6, 8) gets Length 19 here: a header-only record with
    // a valid check value.
    InitFrame(record_, frameType, 0);
    FrameLengthForType(record_);
    SetFrameCrc(record_);
}

void R52DataHandler::AddListener(Listener listener) {
    listeners_.push_back(std::move(listener));
}

void R52DataHandler::AddBinding(std::unique_ptr<R52Binding> binding) {
    bindings_.push_back(std::move(binding));
}

namespace {

// One failing routine must not keep the others from moving their field.
template <typename F> void Guarded(F&& routine) {
    try {
        // Every exception is swallowed, so each binding's routine runs no matter what an earlier
        // one threw.
        routine();
    } catch (...) {
    }
}

} // namespace

void R52DataHandler::Process() {
    // Type-6 records skip the bindings entirely; only the block and the listeners see them.
    if (record_.FrameType() == 6) {
        AddBlockData();
    } else {
        for (const auto& b : bindings_) {
            Guarded([&] { b->ShowField(); });
            Guarded([&] { b->AfterShow(); });
        }
    }
    for (const Listener& listener : listeners_) {
        // One failing binding must not keep the others from showing their field.
        try {
            listener(record_);
        } catch (...) {
        }
    }
}

void R52DataHandler::Collect() {
    for (const auto& b : bindings_)
        Guarded([&] { b->CollectField(); });
}

// Value 0 restarts the block; any other value adds at that offset. Bytes that
// would fall beyond the block are not stored.
void R52DataHandler::AddBlockData() {
    const auto data = record_.Data();
    const std::size_t at = record_.Value();
    if (at == 0)
        receivedCount_ = 0;
    // The count includes bytes beyond the block: Value 4000 with 200 bytes adds 200 to it but
    // stores only 96.
    receivedCount_ += static_cast<uint32_t>(data.size());
    if (at >= BlockSize)
        return;
    const std::size_t n = std::min(data.size(), BlockSize - at);
    std::copy_n(data.begin(), n, block_.begin() + static_cast<std::ptrdiff_t>(at));
}

R52PacketManager::R52PacketManager() {
    static constexpr std::array<uint8_t, 5> types = {1, 2, 4, 6, 8};
    for (std::size_t i = 0; i < types.size(); ++i)
        owned_[i] = std::make_unique<R52DataHandler>(types[i]);
    // Slot n holds the handler for type n: slot 1 gets type 1, slots 2 and 3 get type 2, slots 4
    // and 5 get type 4, slots 6 and 7 get type 6, and slot 8 gets type 8.
    slots_ = {owned_[0].get(), owned_[1].get(), owned_[1].get(), owned_[2].get(),
              owned_[2].get(), owned_[3].get(), owned_[3].get(), owned_[4].get()};
}

R52DataHandler* R52PacketManager::Get(int slot) const {
    if (slot < 1 || slot > SlotCount)
        return nullptr;
    return slots_[static_cast<std::size_t>(slot - 1)];
}

void R52PacketManager::Set(int slot, R52DataHandler* handler) {
    if (slot >= 1 && slot <= SlotCount)
        slots_[static_cast<std::size_t>(slot - 1)] = handler;
}

bool R52PacketManager::Dispatch(const TDeviceFrame& record) {
    for (R52DataHandler* handler : slots_) {
        // The first match in slot order wins, so a handler placed by Set in a later slot with the
        // same type never receives records.
        if (handler && handler->Record().FrameType() == record.FrameType()) {
            handler->Record() = record;
            handler->Process();
            return true;
        }
    }
    return false;
}

} // namespace r52
