#pragma once

// Bindings between the fields of a handler's record and what shows them: a
// control (found by object name when the binding runs), a row of an in-memory
// table, or a named event node. The binding table itself is in
// settings_bindings.h; the routines that know control classes live in the UI.

#include "protocol/packet_manager.h"
#include "settings/event_code.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class QStandardItemModel;

namespace r52 {

// Encoding of a bound field.
namespace binding_kind {
inline constexpr uint8_t Byte = 1;
inline constexpr uint8_t Int32 = 3;
inline constexpr uint8_t Text = 6; // NUL-terminated; an access code fills its 6-byte slot
inline constexpr uint8_t InputBlock = 8;
inline constexpr uint8_t HighNibble = 9;
inline constexpr uint8_t LowNibble = 10;
inline constexpr uint8_t FirstBit = 11; // 11 is bit 0 ... 18 is bit 7
inline constexpr uint8_t LastBit = 18;
inline constexpr uint8_t DateStamp = 20;
} // namespace binding_kind

[[nodiscard]] constexpr bool IsBitKind(uint8_t kind) {
    return kind >= binding_kind::FirstBit && kind <= binding_kind::LastBit;
}
// The mask of a bit kind (0 for any other kind).
[[nodiscard]] constexpr uint8_t BitMask(uint8_t kind) {
    return IsBitKind(kind) ? static_cast<uint8_t>(1u << (kind - binding_kind::FirstBit)) : 0;
}

// A named event node: "field_1" (on/off) or "field_0_net_code" (event or
// restore code of network net).
class TStringObject {
public:
    explicit TStringObject(QString name) : name_(std::move(name)) {}
    [[nodiscard]] const QString& Name() const { return name_; }

private:
    QString name_;
};

// The parts of a node name.
struct TNodeName {
    QString field;
    bool onOff = false;
    int network = 1;      // 1 or 2
    bool restore = false; // the restore code rather than the event code
};
[[nodiscard]] TNodeName ParseNodeName(const QString& name);

enum class TBindRoutine : uint8_t;
struct TBindingRow;

// One binding. It adds itself to its handler's list when created.
class R52DataBinder final : public R52Binding {
public:
    using Routine = std::function<void(R52DataBinder&)>;

    static R52DataBinder& Create(R52DataHandler& owner, const TBindingRow& row, Routine show,
                                 Routine collect, Routine afterShow = {});

    [[nodiscard]] R52DataHandler& Owner() const { return owner_; }
    [[nodiscard]] const TBindingRow& Row() const { return row_; }
    [[nodiscard]] uint8_t Kind() const;
    // The control's object name; empty for nodes, the input table and no target.
    [[nodiscard]] QString TargetName() const;
    // The node of a node binding, else null.
    [[nodiscard]] const TStringObject* Node() const { return node_.get(); }
    // The record's data from the field's first byte to the end of the data.
    [[nodiscard]] std::span<uint8_t> Field() const;

    void ShowField() override;
    void AfterShow() override;
    void CollectField() override;

private:
    R52DataBinder(R52DataHandler& owner, const TBindingRow& row, Routine show, Routine collect,
                  Routine afterShow);

    R52DataHandler& owner_;
    const TBindingRow& row_;
    std::unique_ptr<TStringObject> node_;
    Routine show_;
    Routine collect_;
    Routine afterShow_;
};

// Code kind and digit count that a network's codes are converted in.
struct TCodeForm {
    CodeKind kind = CodeKind::Byte;
    int digits = 0;
};

// What the node and input-table routines work on.
struct TBindingTables {
    QStandardItemModel* eventCodes = nullptr;
    QStandardItemModel* onOff = nullptr;
    QStandardItemModel* inputs = nullptr;
    std::function<QString(const QString&)> translate;
    // The reporting gate: administrator mode or the reporting right.
    std::function<bool()> reportingGate;
    // The code form of network 1 or 2 for the record being moved.
    std::function<TCodeForm(int network, const TDeviceFrame& record)> codeForm;
};

// Named event nodes over the event codes and on/off tables. Both act only
// while the reporting gate is open; a node without a row is skipped.
void ShowEventNode(const TBindingTables& tables, const R52DataBinder& binder);
void CollectEventNode(const TBindingTables& tables, const R52DataBinder& binder);

// The input table and a 75-byte input block (network by the block's offset).
// A code, timeout or type whose cell still shows what the field holds keeps
// the field's bytes, so conversions never change what the user left alone.
void ShowInputBlock(const TBindingTables& tables, const R52DataBinder& binder);
void CollectInputBlock(const TBindingTables& tables, const R52DataBinder& binder);

// A code field (6 bytes) from the text of a cell: unchanged when the text is
// what the field shows now; an empty text stores the kind's empty form.
void CollectCodeText(std::span<uint8_t> field, const QString& text, const TCodeForm& form);
[[nodiscard]] QString CodeText(std::span<const uint8_t> field, const TCodeForm& form);

} // namespace r52
