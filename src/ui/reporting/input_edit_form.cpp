/*
 * A modal dialog that edits one row of the event or input grid: event and restore codes on two
 * networks, plus an input type and delay in input mode or an on switch in event mode. The
 * constructor builds the controls, fills them from the row and enables them with
 * UpdateEditorControls, which reruns when the type or switch changes. accept closes only when
 * CodesValid and DelayValid pass. Result then builds a copy of the row and converts only codes
 * whose text was changed. customised_ records per network whether any code was typed.
 */
#include "ui/reporting/input_edit_form.h"

#include "i18n/g_language.h"
#include "settings/event_code.h"
#include "ui/reporting/code_grid_model.h"
#include "ui/reporting/zel_hex_edit.h"
#include "ui/widget_names.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace r52 {

namespace {

// The delay limits: the edit takes 0 to 1200000, DelayValid asks for at least 20, and Result
// rounds down to a multiple of 20.
constexpr int MinInputDelay = 20;
constexpr int MaxInputDelay = 1200000;
constexpr int InputDelayStep = 20;

// A code mask that forces uppercase and, for Contact ID codes, puts in the
// spaces the user skipped, so "E1300" becomes "E130 0".
class TCodeValidator : public QRegularExpressionValidator {
public:
    TCodeValidator(const QString& mask, QObject* parent)
        : QRegularExpressionValidator(QRegularExpression(mask), parent) {}

    State validate(QString& input, int& pos) const override {
        // Uppercasing comes before validating, so lowercase typing still fits a mask of capitals.
        input = input.toUpper();
        State state = QRegularExpressionValidator::validate(input, pos);
        // Positions 4 and 7 are tried in turn. A space is inserted only where the mask rejects the
        // text as it is but takes it with the space. An inserted space moves a cursor at or past
        // it one place right, e.g. cursor 5 in "E1300" becomes 6.
        for (const int space : {4, 7}) {
            if (state != Invalid || input.size() <= space || input[space] == u' ')
                continue;
            QString spaced = input;
            spaced.insert(space, u' ');
            int spacedPos = pos >= space ? pos + 1 : pos;
            const State retry = QRegularExpressionValidator::validate(spaced, spacedPos);
            if (retry != Invalid) {
                input = spaced;
                pos = spacedPos;
                state = retry;
            }
        }
        return state;
    }
};

} // namespace

TInputEditFrm::TInputEditFrm(Mode mode, const QString& caption,
                             const std::array<TCodeEditNetwork, 2>& nets, const TCodeEditRow& row,
                             TMessenger messenger, QWidget* parent)
    : QDialog(parent), mode_(mode), nets_(nets), row_(row), messenger_(std::move(messenger)) {
    setObjectName(QStringLiteral("InputEditFrm"));
    // customised_ starts from the page's flags and is set per network by textEdited. Only typing
    // emits textEdited, so Fill's setText does not mark anything.
    customised_ = {nets[0].customised, nets[1].customised};
    BuildControls();
    TGLanguage::Instance().TranslateForm(this);
    setWindowTitle(caption);
    Fill(row);
    // Called once directly, because its signals are connected only after Fill has set the combo
    // box and the check box.
    UpdateEditorControls();
    connect(statusCmb_, &QComboBox::currentIndexChanged, this,
            &TInputEditFrm::UpdateEditorControls);
    connect(typeEventsChb_, &QCheckBox::clicked, this, &TInputEditFrm::UpdateEditorControls);
}

TInputEditFrm::~TInputEditFrm() {
    TGLanguage::Instance().ForgetForm(this);
}

// The core keeps the masks: r52cli set checks codes by the same ones.
QString TInputEditFrm::CodeMask(int kind, int digits, bool codesInHex) {
    return EventCodeMask(static_cast<CodeKind>(kind), digits, codesInHex);
}

QString TInputEditFrm::DisplayCode(const QString& stored, const TCodeEditNetwork& net) {
    return EventCodeDisplayText(stored, static_cast<CodeKind>(net.kind), net.codesInHex);
}

QString TInputEditFrm::StoredCode(const QString& typed, const TCodeEditNetwork& net) {
    // Only kind 1 in hex is converted, e.g. typed "1A" is stored as "26". Other kinds, decimal
    // input, empty text and text that is not hex are stored as typed.
    if (net.kind != 1 || !net.codesInHex || typed.isEmpty())
        return typed;
    bool ok = false;
    const uint value = typed.toUInt(&ok, 16);
    return ok ? QString::number(value) : typed;
}

void TInputEditFrm::BuildControls() {
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    statusLab_ = Named(new QLabel(this), QStringLiteral("StatusLab"));
    statusCmb_ = Named(new QComboBox(this), QStringLiteral("StatusCmb"));
    statusCmb_->addItems(TCodeGridModel::InputTypeNames());
    typeEventsChb_ = Named(new QCheckBox(this), QStringLiteral("typeEventsChb"));
    top->addWidget(statusLab_);
    top->addWidget(statusCmb_);
    top->addWidget(typeEventsChb_);
    top->addStretch();
    column->addLayout(top);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    // n is the 1-based network and c its column and index into nets_. Both edits of a network
    // share the mask of its kind.
    for (int n = 1; n <= 2; ++n) {
        const int c = n - 1;
        grid->addWidget(BoldLabel(this, QStringLiteral("network%1Lab").arg(n)), 0, c);
        const QString ev = QStringLiteral("nt%1EventCodeEdt").arg(n);
        const QString re = QStringLiteral("nt%1RestoreCodeEdt").arg(n);
        const TCodeEditNetwork& net = nets_[static_cast<std::size_t>(c)];
        const QString mask = CodeMask(net.kind, net.digits, net.codesInHex);
        for (int restore = 0; restore < 2; ++restore) {
            // restore * 2 + c gives the order event 1, event 2, restore 1, restore 2.
            CodeEdit& code = codes_[static_cast<std::size_t>(restore * 2 + c)];
            code.network = n;
            code.restore = restore == 1;
            code.label =
                Named(new QLabel(this), restore ? QStringLiteral("InputTableRestoreCodeLb%1").arg(n)
                                                : QStringLiteral("eventCodeLb%1").arg(n));
            code.edit = Named(new QLineEdit(this), restore ? re : ev);
            code.edit->setValidator(new TCodeValidator(mask, code.edit));
            code.edit->setMinimumWidth(
                code.edit->fontMetrics().horizontalAdvance(QStringLiteral("W000 00 000")) + 16);
            grid->addWidget(code.label, 1 + restore * 2, c);
            grid->addWidget(code.edit, 2 + restore * 2, c);
            connect(code.edit, &QLineEdit::textEdited, this,
                    [this, c] { customised_[static_cast<std::size_t>(c)] = true; });
        }
    }
    column->addLayout(grid);

    auto* delayRow = new QHBoxLayout;
    delayLab_ = Named(new QLabel(this), QStringLiteral("InputTableTimeoutLab"));
    delayEdt_ = Named(new TZelHexEdit(this), QStringLiteral("DelayEdt"));
    // The edit's minimum is 0; the lower limit of 20 is checked only on OK, in DelayValid.
    delayEdt_->SetMinValue(0);
    delayEdt_->SetMaxValue(MaxInputDelay);
    delayEdt_->SetValue(MinInputDelay);
    connect(delayEdt_, &TZelHexEdit::OnValueNotValid, this,
            [this](TZelHexEdit* edit) { ReportNotValid(edit->text(), QStringLiteral("Delay")); });
    delayRow->addWidget(delayLab_);
    delayRow->addWidget(delayEdt_);
    delayRow->addStretch();
    column->addLayout(delayRow);

    auto* buttons = new QHBoxLayout;
    auto* ok = Named(new QPushButton(this), QStringLiteral("OkBtn"));
    auto* cancel = Named(new QPushButton(this), QStringLiteral("CancelBtn"));
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TInputEditFrm::accept);
    connect(cancel, &QPushButton::clicked, this, &TInputEditFrm::reject);
    setMinimumWidth(320); // the caption names the row
}

void TInputEditFrm::Fill(const TCodeEditRow& row) {
    for (CodeEdit& code : codes_) {
        const std::size_t c = static_cast<std::size_t>(Index(code.network));
        // The shown text is kept so CodeResult can tell whether the user changed it.
        code.shown = DisplayCode(code.restore ? row.restoreCode[c] : row.eventCode[c], nets_[c]);
        code.edit->setText(code.shown);
    }
    const bool input = mode_ == Mode::Input;
    statusCmb_->setVisible(input);
    statusLab_->setVisible(input);
    delayEdt_->setVisible(input);
    delayLab_->setVisible(input);
    typeEventsChb_->setVisible(!input);
    if (input) {
        statusCmb_->setCurrentIndex(row.type >= 0 && row.type < statusCmb_->count() ? row.type
                                                                                    : -1);
        delayEdt_->setText(QString::number(row.timeout));
        // The hidden switch is checked in input mode, so UpdateEditorControls treats the row as
        // on.
        typeEventsChb_->setChecked(true);
    } else {
        // With no item the combo box text is empty, which is not "None". In event mode only the
        // switch therefore decides which edits are enabled.
        statusCmb_->setCurrentIndex(-1);
        typeEventsChb_->setChecked(row.on);
    }
}

void TInputEditFrm::UpdateEditorControls() {
    const bool on = typeEventsChb_->isChecked();
    const bool used = statusCmb_->currentText() != QLatin1String("None");
    statusCmb_->setEnabled(on);
    statusLab_->setEnabled(on);
    for (CodeEdit& code : codes_) {
        const TCodeEditNetwork& net = nets_[static_cast<std::size_t>(Index(code.network))];
        // A restore edit also needs a restore code on that network. E.g. with the switch on, type
        // NC and the network available but restoreApplicable false, only the event edit is
        // enabled.
        const bool enabled =
            on && net.available && used && (!code.restore || net.restoreApplicable);
        code.edit->setEnabled(enabled);
        code.label->setEnabled(enabled);
    }
    delayEdt_->setEnabled(on && used);
    delayLab_->setEnabled(on && used);
}

void TInputEditFrm::ReportNotValid(const QString& text, const QString& nameKey) {
    messenger_(
        this, TMessageKind::Error, QString(),
        TGLanguage::Instance().Translate(QStringLiteral("ValueNotValid"), {text, T(nameKey)}));
}

bool TInputEditFrm::CodesValid() {
    const CodeEdit* failed = nullptr;
    for (const CodeEdit& code : codes_) {
        // Disabled edits are skipped. The text is validated as a copy, so the edit itself is not
        // changed. Every edit is checked, and the last failure in codes_ order is the one
        // reported.
        if (!code.edit->isEnabled())
            continue;
        QString text = code.edit->text();
        int pos = 0;
        if (code.edit->validator()->validate(text, pos) != QValidator::Acceptable)
            failed = &code;
    }
    if (failed) {
        const QString name = failed->label->objectName();
        // The label name minus its last three characters is the message key, e.g. "eventCodeLb1"
        // gives "eventCode".
        ReportNotValid(failed->edit->text(), name.left(name.size() - 3));
    }
    return failed == nullptr;
}

bool TInputEditFrm::DelayValid() {
    // A delay nobody can edit (an unused input, the event editor) is not asked for.
    if (!delayEdt_->isEnabledTo(this) || mode_ == Mode::Event)
        return true;
    // The edit allows 0 but this check needs 20, so 0 to 19 are reported here and focus returns to
    // the delay.
    if (delayEdt_->Value() >= MinInputDelay)
        return true;
    ReportNotValid(delayEdt_->text(), QStringLiteral("Delay"));
    delayEdt_->setFocus();
    return false;
}

void TInputEditFrm::accept() {
    // Both checks run before the test, so a bad code and a bad delay each show their message.
    const bool codes = CodesValid();
    const bool delay = DelayValid();
    if (codes && delay)
        QDialog::accept();
}

QString TInputEditFrm::CodeResult(const CodeEdit& code, const QString& original) const {
    // An untouched edit keeps the stored text as it was, so nothing that was
    // not typed goes through a conversion.
    if (code.edit->text() == code.shown)
        return original;
    // In event mode a disabled edit keeps the stored code even if its text differs.
    if (mode_ == Mode::Event && !code.edit->isEnabled())
        return original;
    return StoredCode(code.edit->text(), nets_[static_cast<std::size_t>(Index(code.network))]);
}

TCodeEditRow TInputEditFrm::Result() const {
    TCodeEditRow result = row_;
    for (const CodeEdit& code : codes_) {
        const std::size_t c = static_cast<std::size_t>(Index(code.network));
        QString& field = code.restore ? result.restoreCode[c] : result.eventCode[c];
        field = CodeResult(code, field);
    }
    if (mode_ == Mode::Input) {
        result.type = statusCmb_->currentIndex();
        // The device keeps the delay in steps of 20.
        result.timeout = delayEdt_->Value() / InputDelayStep * InputDelayStep;
    } else {
        result.on = typeEventsChb_->isChecked();
    }
    return result;
}

} // namespace r52
