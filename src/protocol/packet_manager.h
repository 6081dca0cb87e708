#pragma once

#include "protocol/frame.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace r52 {

// One binding of a field of a handler's record to what shows it. The settings
// model supplies the bindings; the handler only runs them in order.
class R52Binding {
public:
    virtual ~R52Binding() = default;
    // Field into its target, then the after-show routine.
    virtual void ShowField() = 0;
    virtual void AfterShow() = 0;
    // Target back into the field.
    virtual void CollectField() = 0;
};

// Keeps the last record of one frame type. Type-6 records also add their data
// to a 4096-byte block. Its bindings show each record taken in and collect the
// record before it leaves; listeners run after the bindings' show pass.
class R52DataHandler {
public:
    static constexpr std::size_t BlockSize = 4096;
    using Listener = std::function<void(const TDeviceFrame&)>;

    // The record starts as a header-only frame of `frameType` with its check value set.
    explicit R52DataHandler(uint8_t frameType);

    [[nodiscard]] TDeviceFrame& Record() { return record_; }
    [[nodiscard]] const TDeviceFrame& Record() const { return record_; }
    [[nodiscard]] std::span<const uint8_t, BlockSize> Block() const { return block_; }
    [[nodiscard]] uint32_t ReceivedCount() const { return receivedCount_; }

    void AddListener(Listener listener);
    // The handler owns its bindings and runs them in the order added.
    void AddBinding(std::unique_ptr<R52Binding> binding);
    [[nodiscard]] std::size_t BindingCount() const { return bindings_.size(); }
    // Takes in a record already copied into Record(): a type-6 record adds its
    // data to the block; any other runs the show pass (each binding's show,
    // then its after-show); then every listener runs in the order added. A
    // routine or listener that throws does not stop the others.
    void Process();
    // The collect pass: every binding's collect in order; one that throws
    // loses only its own field.
    void Collect();

private:
    void AddBlockData();

    TDeviceFrame record_;
    std::array<uint8_t, BlockSize> block_{};
    uint32_t receivedCount_ = 0;
    std::vector<Listener> listeners_;
    std::vector<std::unique_ptr<R52Binding>> bindings_;
};

// Routes each received data record to the handler of its frame type.
class R52PacketManager {
public:
    static constexpr int SlotCount = 8;

    // Five handlers (types 1, 2, 4, 6, 8) in eight slots: 3 shares 2's
    // handler, 5 shares 4's, 7 shares 6's.
    R52PacketManager();
    R52PacketManager(const R52PacketManager&) = delete;
    R52PacketManager& operator=(const R52PacketManager&) = delete;

    // The handler in `slot` (1..8); null outside that range.
    [[nodiscard]] R52DataHandler* Get(int slot) const;
    // Puts a handler the caller keeps alive into `slot` (1..8); the manager
    // still owns (and frees) only the five it created.
    void Set(int slot, R52DataHandler* handler);

    // Copies `record` into the first slot's handler whose record has the same
    // type and lets it process; records of other types are dropped. True when
    // a handler took it.
    bool Dispatch(const TDeviceFrame& record);

private:
    std::array<std::unique_ptr<R52DataHandler>, 5> owned_;
    std::array<R52DataHandler*, SlotCount> slots_{};
};

} // namespace r52
