/*
 * Moves values between the byte fields of device records and the window's controls. Little-endian,
 * nibble and Latin-1 helpers decode and encode fields. StandardShow and StandardCollect pick a
 * conversion by control type and binding kind. TControlBindings::Make builds each binding row's
 * routines: a core routine if CoreRoutine has one, otherwise a window-specific show, collect or
 * after-show routine. Snapshot records each bound control's state after a record is shown, so a
 * later collect leaves the bytes of controls the user did not change untouched. Routines capture
 * their TBindingRow by reference, so the rows must stay at the same address while the bindings
 * live.
 */
#include "ui/main/control_bindings.h"

#include "i18n/g_language.h"
#include "settings/access_code.h"
#include "settings/config_data_module.h"
#include "settings/device_info.h"
#include "settings/memory_tables.h"
#include "settings/settings_layout.h"
#include "ui/window_services.h"

#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>

namespace r52 {

namespace {

namespace k = binding_kind;
namespace sl = settings_layout;
using R = TBindRoutine;

// An access code takes the first six bytes of its field, with no terminating NUL when all six are
// used.
constexpr std::size_t AccessCodeSlot = 6;

// Any object with a "Value" property counts as a numeric edit and is read and written through that
// property.
bool IsNumericEdit(const QObject* o) {
    return o && o->metaObject()->indexOfProperty("Value") >= 0;
}

// A lookup combo box keeps its key (a frequency) even while no visible item has it.
bool IsLookupCombo(const QObject* o) {
    return o && o->metaObject()->indexOfProperty("KeyValue") >= 0;
}

// Little-endian read of the first four bytes; the span must hold at least four. Example: 10 27 00
// 00 gives 0x2710 = 10000.
int32_t I32(std::span<const uint8_t> f) {
    return static_cast<int32_t>(static_cast<uint32_t>(f[0]) | (static_cast<uint32_t>(f[1]) << 8) |
                                (static_cast<uint32_t>(f[2]) << 16) |
                                (static_cast<uint32_t>(f[3]) << 24));
}

// The inverse of I32: the least significant byte goes first.
void SetI32(std::span<uint8_t> f, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        f[static_cast<std::size_t>(i)] = static_cast<uint8_t>(u >> (8 * i));
}

// Reads up to `limit` bytes and stops at the first NUL. Example: "AB\0\0" gives "AB".
QString FieldText(std::span<const uint8_t> field, std::size_t limit) {
    const std::size_t n = std::min(field.size(), limit);
    const auto end = std::find(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(n), 0);
    return QString::fromLatin1(reinterpret_cast<const char*>(field.data()),
                               static_cast<qsizetype>(end - field.begin()));
}

// The text and NUL padding; an access code fills its slot without a NUL.
void SetFieldText(std::span<uint8_t> field, const QString& text, bool accessCode) {
    const QByteArray bytes = text.toLatin1();
    const std::size_t slot = accessCode ? std::min(AccessCodeSlot, field.size()) : field.size();
    // An ordinary text leaves at least one NUL: a 10-byte field takes at most 9 characters. An
    // access code may fill its whole slot: "12345678" is written as "123456". Bytes of an
    // access-code field past the slot are not cleared.
    const std::size_t n =
        std::min(static_cast<std::size_t>(bytes.size()), accessCode ? slot : slot - 1);
    std::fill(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(slot), 0);
    std::copy_n(bytes.constData(), n, field.begin());
}

// `ok` turns false only for an object of none of the three kinds, or for line-edit text that is
// not an integer. In both cases the result is 0.
int NumericValue(const QObject* o, bool* ok = nullptr) {
    if (ok)
        *ok = true;
    if (IsNumericEdit(o))
        return o->property("Value").toInt();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(o))
        return spin->property("value").toInt();
    if (const auto* edit = qobject_cast<const QLineEdit*>(o))
        return edit->text().toInt(ok);
    if (ok)
        *ok = false;
    return 0;
}

void SetNumericValue(QObject* o, int v) {
    if (IsNumericEdit(o))
        o->setProperty("Value", v);
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(o))
        spin->setProperty("value", v);
    else if (auto* edit = qobject_cast<QLineEdit*>(o))
        edit->setText(QString::number(v));
}

// The first item whose number matches, or -1 so that setCurrentIndex clears the selection.
int IndexOfNumber(const QComboBox* combo, qint64 number) {
    for (int i = 0; i < combo->count(); ++i)
        if (ComboItemNumber(combo, i) == number)
            return i;
    return -1;
}

// Example: 0x5A gives 5 for the high nibble and 10 (0xA) for the low one.
uint8_t Nibble(uint8_t b, bool high) {
    return high ? static_cast<uint8_t>(b >> 4) : static_cast<uint8_t>(b & 0x0F);
}

void SetNibble(uint8_t& b, bool high, qint64 v) {
    const auto n = static_cast<uint8_t>(v & 0x0F);
    // Only the chosen half changes, and v is cut to four bits. Example: high nibble 3 into 0x5A
    // gives 0x3A.
    b = high ? static_cast<uint8_t>((b & 0x0F) | (n << 4)) : static_cast<uint8_t>((b & 0xF0) | n);
}

void ShowCombo(QComboBox* combo, std::span<uint8_t> field, uint8_t kind) {
    switch (kind) {
    case k::Byte: {
        const int index = IndexOfNumber(combo, field[0]);
        combo->setCurrentIndex(index);
        // The combo box's change handler runs as after a choice of the user.
        if (index >= 0)
            emit combo->activated(index);
        break;
    }
    case k::LowNibble:
    case k::HighNibble:
        // A value with no matching item clears the selection; unlike the Byte case, no activated
        // signal is emitted.
        combo->setCurrentIndex(IndexOfNumber(combo, Nibble(field[0], kind == k::HighNibble)));
        break;
    case k::Int32: // lookup combo box: the key value
        if (IsLookupCombo(combo))
            combo->setProperty("KeyValue", static_cast<qlonglong>(I32(field)));
        else
            combo->setCurrentIndex(IndexOfNumber(combo, I32(field)));
        break;
    default:
        break;
    }
}

void CollectCombo(const QComboBox* combo, std::span<uint8_t> field, uint8_t kind) {
    if (kind == k::Int32 && IsLookupCombo(combo)) {
        // No key chosen or loaded (0): the field stays as it is.
        if (const qlonglong key = combo->property("KeyValue").toLongLong(); key != 0)
            SetI32(field, static_cast<int32_t>(key));
        return;
    }
    const int i = combo->currentIndex();
    // No selection leaves the field's bytes as they were.
    if (i < 0)
        return;
    const qint64 number = ComboItemNumber(combo, i);
    switch (kind) {
    case k::Byte:
        field[0] = static_cast<uint8_t>(number);
        break;
    case k::LowNibble:
    case k::HighNibble:
        SetNibble(field[0], kind == k::HighNibble, number);
        break;
    case k::Int32:
        SetI32(field, static_cast<int32_t>(number));
        break;
    default:
        break;
    }
}

void ShowNumeric(QObject* edit, std::span<uint8_t> field, uint8_t kind) {
    // Kinds other than Int32, Byte and HighNibble leave the control unchanged.
    if (kind == k::Int32)
        SetNumericValue(edit, I32(field));
    else if (kind == k::Byte)
        SetNumericValue(edit, field[0]);
    else if (kind == k::HighNibble)
        SetNumericValue(edit, Nibble(field[0], true));
}

void CollectNumeric(const QObject* edit, std::span<uint8_t> field, uint8_t kind) {
    const int v = NumericValue(edit);
    if (kind == k::Int32)
        SetI32(field, v);
    else if (kind == k::Byte)
        field[0] = static_cast<uint8_t>(v);
    else if (kind == k::HighNibble)
        SetNibble(field[0], true, v);
}

void ShowLineEdit(QLineEdit* edit, std::span<uint8_t> field, uint8_t kind, bool accessCode) {
    if (kind == k::Text)
        edit->setText(FieldText(field, accessCode ? AccessCodeSlot : field.size()));
    else if (kind == k::Byte)
        edit->setText(QString::number(field[0]));
    else if (kind == k::Int32)
        edit->setText(QString::number(static_cast<uint32_t>(I32(field))));
}

void CollectLineEdit(const QLineEdit* edit, std::span<uint8_t> field, uint8_t kind,
                     bool accessCode) {
    if (kind == k::Text) {
        SetFieldText(field, edit->text(), accessCode);
    } else if (kind == k::Int32) {
        bool ok = false;
        const qlonglong v = edit->text().toLongLong(&ok);
        // Parsed as 64-bit and cut to 32 bits, so "4294967295" is stored back as FF FF FF FF. Text
        // that does not parse stores 0.
        SetI32(field, ok ? static_cast<int32_t>(static_cast<uint32_t>(v)) : 0);
    }
}

} // namespace

// The item's number, tried in this order: the model column named by the combo's "keyField"
// property, numeric item data, numeric item text, and finally the index itself. Example: an item
// "9600" without data gives 9600; "Custom" gives its index. The result is -1 for a non-combo or an
// index out of range.
qint64 ComboItemNumber(const QObject* object, int index) {
    const auto* combo = qobject_cast<const QComboBox*>(object);
    if (!combo || index < 0 || index >= combo->count())
        return -1;
    const QString keyField = combo->property("keyField").toString();
    if (!keyField.isEmpty() && combo->model()) {
        const int column = FieldColumn(*combo->model(), keyField);
        if (column >= 0)
            return combo->model()->data(combo->model()->index(index, column)).toLongLong();
    }
    bool ok = false;
    const QVariant data = combo->itemData(index);
    const qint64 fromData = data.toLongLong(&ok);
    if (data.isValid() && ok)
        return fromData;
    const qint64 fromText = combo->itemText(index).toLongLong(&ok);
    return ok ? fromText : index;
}

void StandardShow(QObject* target, std::span<uint8_t> field, uint8_t kind, bool accessCode) {
    if (!target || field.empty())
        return;
    // The numeric check comes first, so an object with a "Value" property is handled as numeric
    // whatever its class.
    if (IsNumericEdit(target) || qobject_cast<QAbstractSpinBox*>(target))
        ShowNumeric(target, field, kind);
    else if (auto* edit = qobject_cast<QLineEdit*>(target))
        ShowLineEdit(edit, field, kind, accessCode);
    else if (auto* box = qobject_cast<QCheckBox*>(target)) {
        if (IsBitKind(kind))
            box->setChecked((field[0] & BitMask(kind)) != 0);
        else if (kind == k::Byte)
            box->setChecked(field[0] != 0);
    } else if (auto* combo = qobject_cast<QComboBox*>(target))
        ShowCombo(combo, field, kind);
}

void StandardCollect(QObject* target, std::span<uint8_t> field, uint8_t kind, bool accessCode) {
    if (!target || field.empty())
        return;
    if (IsNumericEdit(target) || qobject_cast<QAbstractSpinBox*>(target))
        CollectNumeric(target, field, kind);
    else if (auto* edit = qobject_cast<QLineEdit*>(target))
        CollectLineEdit(edit, field, kind, accessCode);
    else if (auto* box = qobject_cast<QCheckBox*>(target)) {
        if (IsBitKind(kind))
            field[0] = box->isChecked() ? (field[0] | BitMask(kind)) : (field[0] & ~BitMask(kind));
        else if (kind == k::Byte)
            field[0] = box->isChecked() ? 1 : 0;
    } else if (auto* combo = qobject_cast<QComboBox*>(target))
        CollectCombo(combo, field, kind);
}

QVariant ControlState(const QObject* control) {
    if (!control)
        return {};
    if (const auto* box = qobject_cast<const QCheckBox*>(control))
        return box->isChecked();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return QVariantList{combo->currentIndex(), combo->currentText(),
                            combo->property("KeyValue")};
    if (IsNumericEdit(control))
        return control->property("Value");
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control))
        return spin->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    return {};
}

// ---------------------------------------------------------------- bindings

TControlBindings::TControlBindings(TDeviceServices& form) : form_(form) {
    TMemoryTables& t = form.Tables();
    tables_.eventCodes = &t.EventCodesTable();
    tables_.onOff = &t.onOffTable();
    tables_.inputs = &t.InputTable();
    // Captures `this`: these routines read form_, so the bindings object must outlive the tables
    // that use them.
    tables_.translate = [](const QString& key) { return TGLanguage::Instance().Translate(key); };
    tables_.reportingGate = [this] {
        return form_.Granted(QStringLiteral("ReportingSettingsChk"));
    };
    tables_.codeForm = [this](int network, const TDeviceFrame& record) {
        return CodeFormOf(network, record);
    };
}

void TControlBindings::Create() {
    // CreateBindings calls Make for each routine and role of each row that the packet manager's
    // layout holds.
    settingsBindings_ = CreateBindings(
        form_.PacketManager(), [this](TBindRoutine routine, TRoutineRole role,
                                      const TBindingRow& row) { return Make(routine, role, row); });
}

// The protocol byte of the record names the protocol whose code kind the
// network's codes are in; collect runs the protocol combo boxes first.
TCodeForm TControlBindings::CodeFormOf(int network, const TDeviceFrame& record) const {
    // Network 2 reads the second protocol byte; every other network number reads the first.
    const int protocol = record.DataArea()[sl::Protocol[network == 2 ? 1 : 0]];
    const TConfigDataModule& catalogue = form_.ProtocolCatalogue();
    return {static_cast<CodeKind>(catalogue.ProtocolCodeKind(protocol)),
            catalogue.ProtocolDigits(protocol)};
}

QObject* TControlBindings::Find(const char* name) const {
    if (!name)
        return nullptr;
    // Looks the control up by object name among all descendants of the host widget, on every call,
    // so a control created later is still found.
    return form_.HostWidget()->findChild<QObject*>(QString::fromLatin1(name));
}

bool TControlBindings::Gate(const TBindingRow& row) const {
    // Rows without a gate always pass.
    return !row.gate || form_.Granted(QString::fromLatin1(row.gate));
}

QVariant TControlBindings::BindingState(const TBindingRow& row) const {
    return QVariantList{ControlState(Find(row.target)), ControlState(Find(row.partner))};
}

void TControlBindings::Snapshot() {
    shown_.clear();
    // Keyed by the row's address, and only for rows with a target control. Rows that are not
    // recorded are always collected.
    for (const R52DataBinder* b : settingsBindings_)
        if (!b->TargetName().isEmpty())
            shown_.insert(&b->Row(), BindingState(b->Row()));
}

R52DataBinder::Routine TControlBindings::Make(TBindRoutine routine, TRoutineRole role,
                                              const TBindingRow& row) {
    if (routine == R::None)
        return {};
    if (auto core = CoreRoutine(routine, role, tables_))
        return core;
    if (role == TRoutineRole::AfterShow)
        return AfterShow(routine, row);
    if (role == TRoutineRole::Show)
        return WindowShow(routine, row);
    R52DataBinder::Routine collect = WindowCollect(routine, row);
    if (!collect)
        return {};
    // A control that still shows what the last record put there keeps the
    // record's bytes.
    return [this, &row, collect](R52DataBinder& b) {
        const auto it = shown_.constFind(&row);
        // The user changed nothing since Snapshot: skipping the write keeps bytes that the control
        // cannot reproduce exactly.
        if (it != shown_.constEnd() && *it == BindingState(row))
            return;
        collect(b);
    };
}

R52DataBinder::Routine TControlBindings::WindowShow(TBindRoutine routine, const TBindingRow& row) {
    switch (routine) {
    case R::Standard:
    case R::GatedStandard:
        return [this, &row](R52DataBinder& b) {
            StandardShow(Find(row.target), b.Field(), row.kind,
                         b.Owner().Record().FrameType() == sl::SettingsFrameType);
        };
    case R::FirstWord:
        return [this, &row](R52DataBinder& b) {
            if (auto* panel = qobject_cast<QLineEdit*>(Find(row.target)))
                panel->setText(ParseDeviceInfo(b.Owner().Record()).bootLoaderVersion);
        };
    case R::VersionWords:
        return [this, &row](R52DataBinder& b) {
            const TDeviceInfo info = ParseDeviceInfo(b.Owner().Record());
            if (auto* panel = qobject_cast<QLineEdit*>(Find(row.target)))
                panel->setText(info.firmwareVersion);
            if (auto* panel = qobject_cast<QLineEdit*>(Find("StatusDevPanel")))
                panel->setText(info.model);
            form_.ProtocolCatalogue().SetModel(info.model);
            form_.ProtocolCatalogue().SetVersion(info.firmwareVersion);
        };
    case R::Serial:
        return [this, &row](R52DataBinder& b) {
            const TDeviceInfo info = ParseDeviceInfo(b.Owner().Record());
            const QString serial = info.hasSerial ? QString::number(info.serial) : QString();
            auto* panel = qobject_cast<QLineEdit*>(Find(row.target));
            // Decided before the panel is overwritten. A missing panel also counts as a change,
            // and an empty serial is compared as an empty text.
            form_.SetSerialChanged(!panel || panel->text() != serial);
            if (panel)
                panel->setText(serial);
        };
    case R::ProtocolShow:
        return [this, &row](R52DataBinder& b) {
            // A stand-in until the stored IDs arrive, not an entry to check.
            for (const char* edit : {"Network1AccountID1Edt", "Network2AccountID2Edt"})
                if (QObject* o = Find(edit)) {
                    // Blocks the edit's signals so that writing the placeholder triggers no change
                    // handlers.
                    const QSignalBlocker block(o);
                    SetNumericValue(o, 1);
                }
            StandardShow(Find(row.target), b.Field(), row.kind, false);
        };
    case R::TestPeriod:
        return [this, &row](R52DataBinder& b) {
            const HoursMinutes p = TestPeriodFromSeconds(I32(b.Field()));
            if (QObject* hours = Find(row.target))
                SetNumericValue(hours, p.hours);
            if (QObject* minutes = Find(row.partner))
                SetNumericValue(minutes, p.minutes);
        };
    case R::PingPeriod:
        return [this, &row](R52DataBinder& b) {
            if (QObject* minutes = Find(row.target))
                SetNumericValue(minutes, PingMinutesFromSeconds(I32(b.Field())));
        };
    case R::MciActive:
        return [this, &row](R52DataBinder& b) {
            if (auto* box = qobject_cast<QCheckBox*>(Find(row.target)))
                box->setChecked((b.Field()[0] & sl::MciInactive) == 0);
        };
    case R::Speed:
        return [this, &row](R52DataBinder& b) {
            if (auto* combo = qobject_cast<QComboBox*>(Find(row.target)))
                combo->setCurrentIndex(IndexOfNumber(combo, b.Field()[0] & sl::SpeedCodeMask));
        };
    case R::Identification:
        return [this, &row](R52DataBinder& b) {
            if (auto* combo = qobject_cast<QComboBox*>(Find(row.target))) {
                const int index = b.Field()[0] & sl::IdentificationMask;
                // The identification bits are used directly as the item index; an index past the
                // last item clears the selection.
                combo->setCurrentIndex(index < combo->count() ? index : -1);
            }
        };
    case R::HexKey:
        return [this, &row](R52DataBinder& b) {
            QObject* o = Find(row.target);
            if (IsNumericEdit(o))
                o->setProperty("Value", I32(b.Field()));
            else if (auto* edit = qobject_cast<QLineEdit*>(o))
                edit->setText(QString::number(static_cast<uint32_t>(I32(b.Field())), 16).toUpper());
        };
    default:
        return {};
    }
}

R52DataBinder::Routine TControlBindings::WindowCollect(TBindRoutine routine,
                                                       const TBindingRow& row) {
    switch (routine) {
    case R::Standard:
    case R::GatedStandard:
        return [this, &row](R52DataBinder& b) {
            if (Gate(row))
                StandardCollect(Find(row.target), b.Field(), row.kind,
                                b.Owner().Record().FrameType() == sl::SettingsFrameType);
        };
    case R::TestPeriod:
        return [this, &row](R52DataBinder& b) {
            QObject* hours = Find(row.target);
            QObject* minutes = Find(row.partner);
            if (!Gate(row) || !hours || !minutes)
                return;
            // Both controls must exist; with either missing, or with the gate closed, the field
            // keeps its bytes.
            SetI32(b.Field(), TestPeriodToSeconds({NumericValue(hours), NumericValue(minutes)}));
        };
    case R::PingPeriod:
        return [this, &row](R52DataBinder& b) {
            // Not gated: the minutes are written whenever the control exists.
            if (QObject* minutes = Find(row.target))
                SetI32(b.Field(), PingSecondsFromMinutes(NumericValue(minutes)));
        };
    case R::MciActive:
        return [this, &row](R52DataBinder& b) {
            if (auto* box = qobject_cast<QCheckBox*>(Find(row.target)))
                b.Field()[0] = box->isChecked() ? (b.Field()[0] & ~sl::MciInactive)
                                                : (b.Field()[0] | sl::MciInactive);
        };
    case R::Speed:
        return [this, &row](R52DataBinder& b) {
            auto* combo = qobject_cast<QComboBox*>(Find(row.target));
            if (!combo || combo->currentIndex() < 0)
                return;
            const auto* active = qobject_cast<QCheckBox*>(Find(row.partner));
            // Without the partner check box, the inactive bit already in the byte is kept.
            const bool inactive = active ? !active->isChecked() : (b.Field()[0] & sl::MciInactive);
            // Rewrites the whole byte, so only the item's number and the MciInactive bit remain
            // set.
            b.Field()[0] = static_cast<uint8_t>(ComboItemNumber(combo, combo->currentIndex()) |
                                                (inactive ? sl::MciInactive : 0));
        };
    case R::Identification:
        return [this, &row](R52DataBinder& b) {
            auto* combo = qobject_cast<QComboBox*>(Find(row.target));
            if (!Gate(row) || !combo || combo->currentIndex() < 0)
                return;
            b.Field()[0] =
                static_cast<uint8_t>(combo->currentIndex() | (b.Field()[0] & sl::MciHintFlag));
        };
    case R::HexKey:
        return [this, &row](R52DataBinder& b) {
            QObject* o = Find(row.target);
            if (IsNumericEdit(o)) {
                SetI32(b.Field(), o->property("Value").toInt());
            } else if (auto* edit = qobject_cast<QLineEdit*>(o)) {
                const QString text = edit->text().isEmpty() ? QStringLiteral("0") : edit->text();
                // An empty edit stores 0, and so does text that is not valid hexadecimal. Example:
                // "1A2B" stores 6699 as 2B 1A 00 00.
                SetI32(b.Field(), static_cast<int32_t>(text.toUInt(nullptr, 16)));
            }
        };
    default:
        return {};
    }
}

R52DataBinder::Routine TControlBindings::AfterShow(TBindRoutine routine, const TBindingRow& row) {
    switch (routine) {
    case R::ProfileSection:
        return [this](R52DataBinder& b) {
            form_.ProtocolCatalogue().ReplaceWithDeviceSection(
                ParseDeviceInfo(b.Owner().Record()).profileText);
        };
    case R::CodeMode:
        // Decided on the bytes the held code is sent as, never on texts: two
        // texts can share one byte form.
        return [this, &row](R52DataBinder& b) {
            const auto held = AccessCodeBytes(form_.CurrentAccessCode());
            const auto field = b.Field().first(std::min(b.Field().size(), AccessCodeSlot));
            const QByteArray stored(reinterpret_cast<const char*>(field.data()),
                                    static_cast<qsizetype>(field.size()));
            const qsizetype nul = stored.indexOf('\0');
            // The stored slot is cut at its first NUL. Example: held "1234" against stored
            // "1234\0\0" matches and sets the row's admin mode. An absent or empty held code never
            // matches.
            if (held && !held->isEmpty() && *held == (nul < 0 ? stored : stored.left(nul)))
                form_.SetAdminMode(row.adminCode);
        };
    case R::RightApplied:
        // Runs after each record is shown, telling listeners that the rights may have changed.
        return [this](R52DataBinder&) { emit form_.Events().RightsChanged(); };
    default:
        return {};
    }
}

} // namespace r52
