/*
 * A settings page panel that shows the shared frequency table in a read-only grid and edits it
 * through TFrequencyFrm. The grid sees the table through TTranslatedHeaders, which removes
 * in-place editing, so every change goes through Add, EditRow or Remove. Each of these writes the
 * table and then Save writes the whole table to the store. Load goes the other way and refills the
 * table from the store.
 */
#include "ui/reporting/frequency_list_frame.h"

#include "i18n/g_language.h"
#include "settings/frequency_list_store.h"
#include "settings/memory_tables.h"
#include "ui/reporting/frequency_form.h"
#include "ui/widget_names.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace r52 {
namespace {

// Column captions are the translated field names, looked up when painted so a
// language switch shows at once.
class TTranslatedHeaders : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Only horizontal display captions are translated; other orientations and roles pass
        // through unchanged.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return TGLanguage::Instance().Translate(
                QIdentityProxyModel::headerData(section, orientation, role).toString());
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // With the editable flag cleared the view cannot edit cells in place, so the dialog is the
        // only editor.
        return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
    }
};

} // namespace

TFrequencyListFra::TFrequencyListFra(QStandardItemModel& table, TFrequencyListStore& store,
                                     TMessenger messenger, QWidget* parent)
    : QWidget(parent), table_(table), store_(store), messenger_(std::move(messenger)) {
    setObjectName(QStringLiteral("NoLangFrequencyListPnl"));
    caption_ = BoldLabel(this, QStringLiteral("AvailableRadioFrequenciesLab"));

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("FrequencyListGrd"));
    auto* headers = new TTranslatedHeaders(this);
    headers->setSourceModel(&table_);
    headers_ = headers;
    AttachModel();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->setAlternatingRowColors(true);
    connect(grid_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { EditRow(index.row()); });

    addBtn_ = new QPushButton(this);
    addBtn_->setObjectName(QStringLiteral("AddBtn"));
    removeBtn_ = new QPushButton(this);
    removeBtn_->setObjectName(QStringLiteral("RemoveBtn"));
    connect(addBtn_, &QPushButton::clicked, this, &TFrequencyListFra::Add);
    connect(removeBtn_, &QPushButton::clicked, this, &TFrequencyListFra::Remove);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addBtn_);
    buttons->addWidget(removeBtn_);
    buttons->addStretch();
    // The settings page sets the user rights beside the list.
    setMaximumWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(caption_);
    column->addWidget(grid_, 1);
    column->addLayout(buttons);
}

void TFrequencyListFra::AttachModel() {
    grid_->setModel(headers_);
    grid_->setColumnHidden(frequency_col::Id, true);
    // The Id column is hidden, and the code column takes whatever width the frequency column
    // leaves.
    grid_->horizontalHeader()->setSectionResizeMode(frequency_col::RFcode, QHeaderView::Stretch);
    // A fixed width: sizing the column to its contents upsets the row header
    // when the first row arrives.
    const QFontMetrics metrics = grid_->horizontalHeader()->fontMetrics();
    const QString caption = TGLanguage::Instance().Translate(QStringLiteral("Frequency"));
    // Nine zeros match the nine digits the dialog accepts. The column takes the wider of that and
    // the translated caption, plus 16 pixels.
    const int frequency = qMax(metrics.horizontalAdvance(QStringLiteral("000000000")),
                               metrics.horizontalAdvance(caption)) +
                          16;
    grid_->setColumnWidth(frequency_col::Frequency, frequency);
    // The stretching column never narrower than a code of the usual form.
    const int code = grid_->fontMetrics().horizontalAdvance(QStringLiteral("000.000 CH00")) + 16;
    grid_->setMinimumWidth(2 * grid_->frameWidth() + frequency + code);
}

void TFrequencyListFra::Load() {
    QList<TFrequencyEntry> entries;
    int badLine = 0;
    const auto result = store_.Load(entries, badLine);
    // The table is refilled whatever the result. The first row's code cell then becomes current,
    // so Remove has a row to act on.
    FillFrequencyTable(table_, entries);
    if (table_.rowCount() > 0)
        grid_->setCurrentIndex(grid_->model()->index(0, frequency_col::RFcode));
    TGLanguage& lang = TGLanguage::Instance();
    // A damaged file is reported with its name and the failing line, an unreadable one with its
    // name only. Any other result shows nothing.
    if (result == TFrequencyListStore::TLoad::Damaged)
        messenger_(window(), TMessageKind::Error, QString(),
                   lang.Translate(QStringLiteral("FrequencyListDamaged"),
                                  {store_.FileName(), QString::number(badLine)}));
    else if (result == TFrequencyListStore::TLoad::Unreadable)
        messenger_(window(), TMessageKind::Error, QString(),
                   lang.Translate(QStringLiteral("FrequencyListUnreadable"), {store_.FileName()}));
}

// code and frequency are in-out: they seed the dialog and are overwritten only on OK, so a cancel
// leaves the caller's values unchanged.
bool TFrequencyListFra::RunDialog(QString& code, QString& frequency) {
    TFrequencyFrm dialog(messenger_, window());
    TGLanguage& lang = TGLanguage::Instance();
    lang.TranslateForm(&dialog);
    dialog.SetEntry(code, frequency);
    // With a runner set, exec is never called and the runner's answer alone decides the result.
    const bool ok = runDialog_ ? runDialog_(dialog) : dialog.exec() == QDialog::Accepted;
    // Pairs the TranslateForm call above and runs before the stack dialog is destroyed.
    lang.ForgetForm(&dialog);
    if (ok) {
        code = dialog.Code();
        frequency = dialog.Frequency();
    }
    return ok;
}

void TFrequencyListFra::Add() {
    // The row is appended and selected before the dialog opens. Its Id is its 1-based position,
    // e.g. 3 for the row at index 2.
    const int row = AppendEmptyRow(table_);
    SetFieldValue(table_, row, QStringLiteral("Id"), row + 1);
    grid_->selectRow(row);
    QString code;
    QString frequency;
    if (!RunDialog(code, frequency)) {
        // Cancel removes the empty row again and nothing is saved.
        table_.removeRow(row);
        return;
    }
    SetFieldValue(table_, row, QStringLiteral("RFcode"), code);
    SetFieldValue(table_, row, QStringLiteral("Frequency"), frequency);
    Save();
}

void TFrequencyListFra::EditRow(int row) {
    // Guards a double-click whose index has no row (row -1).
    if (row < 0 || row >= table_.rowCount())
        return;
    QString code = FieldValue(table_, row, QStringLiteral("RFcode")).toString();
    QString frequency = FieldValue(table_, row, QStringLiteral("Frequency")).toString();
    if (!RunDialog(code, frequency))
        return;
    SetFieldValue(table_, row, QStringLiteral("RFcode"), code);
    SetFieldValue(table_, row, QStringLiteral("Frequency"), frequency);
    Save();
}

void TFrequencyListFra::Remove() {
    // Like a dataset cursor, the grid always stands on a row while it has any.
    const QModelIndex current = grid_->currentIndex();
    // With no current index the first row is removed. With an empty table nothing is removed, but
    // Save still runs.
    if (table_.rowCount() > 0)
        table_.removeRow(current.isValid() ? current.row() : 0);
    Save();
}

void TFrequencyListFra::Save() {
    // The entire table is written each time. If that fails, the table keeps the change and a
    // message names the file that was not written.
    if (store_.Save(FrequencyTableEntries(table_)))
        return;
    TGLanguage& lang = TGLanguage::Instance();
    messenger_(this, TMessageKind::Error, QString(),
               lang.Translate(QStringLiteral("FrequencyListNotSaved"), {store_.FileName()}));
}

} // namespace r52
