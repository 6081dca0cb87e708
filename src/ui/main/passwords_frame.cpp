/*
 * Shows the device's administrator and user codes as read-only starred edits in a group box, each
 * row with a button that runs ChangeCode on its own edit. The administrator button always asks for
 * the current code; the user button asks only when adminMode_ reports false at the moment of the
 * click.
 */
#include "ui/main/passwords_frame.h"

#include "settings/settings_layout.h"
#include "ui/main/password_dialog.h"
#include "ui/widget_names.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace r52 {

namespace {

// Read-only and starred: a code changes only through the change dialog and is
// never shown in the clear.
QLineEdit* CodeEdit(QWidget* parent, const char* name) {
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setReadOnly(true);
    // Same cap as the change dialog's edits, so a code it sets fits here.
    edit->setMaxLength(static_cast<int>(settings_layout::AccessCodeWidth));
    edit->setMaximumWidth(90);
    return edit;
}

} // namespace

TPasswordsFra::TPasswordsFra(std::function<bool()> adminMode, TMessenger messenger, QWidget* parent)
    : QGroupBox(parent), adminMode_(std::move(adminMode)), messenger_(std::move(messenger)),
      adminCodeEdt_(CodeEdit(this, "AdminCodeEdt")), userCodeEdt_(CodeEdit(this, "UserCodeEdt")),
      changeBt1_(new QPushButton(this)), changeBt2_(new QPushButton(this)) {
    setObjectName(QStringLiteral("NoLangPasswordsPnl"));
    changeBt1_->setObjectName(QStringLiteral("ChangeBt1"));
    changeBt2_->setObjectName(QStringLiteral("ChangeBt2"));
    auto* adminLab = new QLabel(this);
    adminLab->setObjectName(QStringLiteral("AdminCodeLab"));
    auto* userLab = new QLabel(this);
    userLab->setObjectName(QStringLiteral("UserCodeLab"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(adminLab, 0, 0);
    grid->addWidget(adminCodeEdt_, 0, 1);
    // changeBt2_ sits on the administrator row and changeBt1_ on the user row; the connections
    // below pair them the same way.
    grid->addWidget(changeBt2_, 0, 2);
    grid->addWidget(userLab, 1, 0);
    grid->addWidget(userCodeEdt_, 1, 1);
    grid->addWidget(changeBt1_, 1, 2);
    // An empty fourth column takes the spare width, so the labels, edits and buttons keep their
    // natural sizes at the left.
    grid->setColumnStretch(3, 1);
    connect(changeBt1_, &QPushButton::clicked, this, [this] { ChangeUserCode(); });
    connect(changeBt2_, &QPushButton::clicked, this, [this] { ChangeAdminCode(); });
}

bool TPasswordsFra::ChangeAdminCode() {
    // window() parents the dialog and its messages to the top-level window rather than to this
    // group box.
    return ChangeCode(window(), *adminCodeEdt_, true, messenger_);
}

bool TPasswordsFra::ChangeUserCode() {
    // adminMode_ is asked on each click, so a later change of mode changes whether the current
    // user code is needed.
    return ChangeCode(window(), *userCodeEdt_, !adminMode_(), messenger_);
}

} // namespace r52
