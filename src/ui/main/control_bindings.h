#pragma once

// The window side of the bindings: the standard show and collect routines by
// control class, the routines that fill several controls, and the keeping of
// what the user did not touch. Controls are found by object name each time a
// routine runs, so pages built later are bound all the same; a binding whose
// control does not exist leaves its bytes alone.

#include "settings/data_binding.h"
#include "settings/settings_bindings.h"

#include <QHash>
#include <QVariant>
#include <span>
#include <vector>

class QObject;
class QWidget;

namespace r52 {

class TDeviceServices;

// Standard show and collect by the target's class (line edit, numeric edit,
// check box, combo box, lookup combo box) and the kind. `accessCode`: the
// field is a 6-byte access-code slot. A combination the table does not name
// does nothing; a combo box without a selection leaves the field as it is.
void StandardShow(QObject* target, std::span<uint8_t> field, uint8_t kind, bool accessCode);
void StandardCollect(QObject* target, std::span<uint8_t> field, uint8_t kind, bool accessCode);

// The number an item of a combo box carries: its item data, else its text
// when that is a number, else its index. A lookup combo box (dynamic property
// "keyField" naming a column of its model) carries that column's value.
[[nodiscard]] qint64 ComboItemNumber(const QObject* combo, int index);

// What a control shows now, for telling whether the user changed it.
[[nodiscard]] QVariant ControlState(const QObject* control);

class TControlBindings {
public:
    explicit TControlBindings(TDeviceServices& form);

    // Creates the bindings of both handlers in the packet manager.
    void Create();
    // Remembers what every settings control shows after a record was put into
    // the controls; a collect leaves the field of a control that still shows
    // this as it was, so conversions never alter bytes the user left alone.
    void Snapshot();

private:
    [[nodiscard]] R52DataBinder::Routine Make(TBindRoutine routine, TRoutineRole role,
                                              const TBindingRow& row);
    [[nodiscard]] R52DataBinder::Routine WindowShow(TBindRoutine routine, const TBindingRow& row);
    [[nodiscard]] R52DataBinder::Routine WindowCollect(TBindRoutine routine,
                                                       const TBindingRow& row);
    [[nodiscard]] R52DataBinder::Routine AfterShow(TBindRoutine routine, const TBindingRow& row);
    [[nodiscard]] QObject* Find(const char* name) const;
    [[nodiscard]] bool Gate(const TBindingRow& row) const;
    [[nodiscard]] QVariant BindingState(const TBindingRow& row) const;
    [[nodiscard]] TCodeForm CodeFormOf(int network, const TDeviceFrame& record) const;

    TDeviceServices& form_;
    TBindingTables tables_;
    std::vector<R52DataBinder*> settingsBindings_;
    QHash<const TBindingRow*, QVariant> shown_;
};

} // namespace r52
