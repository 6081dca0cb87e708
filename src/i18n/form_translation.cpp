// Form translation over the object tree, by class name and object name only,
// so the core stays free of widget headers. Qt classes in the roles of the
// component kinds: QLabel (labels), QAbstractButton (push, tool, check and
// radio buttons), QGroupBox, a page of a QTabWidget (tab sheet), QMenu and
// QAction (menu items), and any item model whose items or header sections
// carry a key in KeyRole (tree nodes, table fields, grid columns).
#include "i18n/g_language.h"

#include <QAction>

namespace r52 {

namespace {

// The key of a component: its name less the three-letter type mark.
QString KeyOf(const QString& name) {
    return name.left(qMax<qsizetype>(0, name.size() - 3));
}

bool IsNoLang(const QString& name) {
    return name.startsWith(QLatin1String("NoLang"));
}

// Unnamed objects and the parts Qt builds inside its own widgets.
bool IsComponent(const QObject* o) {
    const QString name = o->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

bool IsTabSheet(const QObject* o) {
    const QObject* stack = o->parent();
    return stack && stack->inherits("QStackedWidget") && stack->parent() &&
           stack->parent()->inherits("QTabWidget");
}

// Qt separators have no text (QAction exposes no separator property).
bool IsMenuSeparator(const QObject* object) {
    const auto* action = qobject_cast<const QAction*>(object);
    return action && (action->isSeparator() || action->text() == QLatin1String("-"));
}

} // namespace

qsizetype TGLanguage::FindForm(const QString& name) const {
    for (std::size_t i = 0; i < forms_.size(); ++i) {
        if (forms_[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<qsizetype>(i);
    }
    return -1;
}

bool TGLanguage::IsFormRegistered(const QString& formName) const {
    return FindForm(formName) >= 0;
}

void TGLanguage::TranslateForm(QObject* form) {
    if (!form || FindForm(form->objectName()) >= 0)
        return;
    forms_.emplace_back(form->objectName(), QPointer<QObject>(form));
    if (form->isWidgetType())
        form->setProperty("windowTitle", Translate(KeyOf(form->objectName())));
    TranslateChildren(form);
    if (formTranslated_)
        formTranslated_(form);
}

void TGLanguage::ForgetForm(QObject* form) {
    if (!form)
        return;
    const qsizetype at = FindForm(form->objectName());
    if (at >= 0)
        forms_.erase(forms_.begin() + at);
}

void TGLanguage::TranslateChildren(QObject* parent) {
    const QObjectList children = parent->children();
    for (QObject* child : children) {
        // A dialog is a window of its own, translated when it is shown.
        if (!child->inherits("QDialog"))
            TranslateComponent(child);
    }
}

void TGLanguage::TranslateComponent(QObject* c) {
    TranslateChildren(c); // what it holds first: frames placed on a form
    if (auto* model = qobject_cast<QAbstractItemModel*>(c)) {
        TranslateModel(model);
        return;
    }
    if (!IsComponent(c))
        return;
    const QString name = c->objectName();
    const QString key = KeyOf(name);
    if (c->inherits("QLabel")) {
        if (name != QLatin1String("NewEventBlinkLabel") && !IsNoLang(name))
            c->setProperty("text", Translate(key));
    } else if (c->inherits("QAbstractButton")) {
        c->setProperty("text", Translate(key));
    } else if (c->inherits("QGroupBox")) {
        if (key != QLatin1String("NoText") && !IsNoLang(name))
            c->setProperty("title", Translate(key));
    } else if (IsTabSheet(c)) {
        TranslateTabSheet(c, Translate(key));
    } else if (c->inherits("QMenu")) {
        c->setProperty("title", Translate(key));
    } else if (c->inherits("QAction") && !IsMenuSeparator(c)) {
        c->setProperty("text", Translate(key));
    }
}

void TGLanguage::TranslateTabSheet(QObject* page, const QString& text) {
    page->setProperty("windowTitle", text);
    if (setTabText_)
        setTabText_(page, text);
}

void TGLanguage::TranslateModel(QAbstractItemModel* model) {
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString field = model->headerData(column, Qt::Horizontal, KeyRole).toString();
        if (!field.isEmpty())
            model->setHeaderData(column, Qt::Horizontal, Translate(field), Qt::DisplayRole);
    }
    TranslateModelRows(model, QModelIndex());
}

void TGLanguage::TranslateModelRows(QAbstractItemModel* model, const QModelIndex& parent) {
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            const QString key = model->data(index, KeyRole).toString();
            if (!key.isEmpty())
                model->setData(index, Translate(key), Qt::DisplayRole);
        }
        const QModelIndex first = model->index(row, 0, parent);
        if (model->hasChildren(first))
            TranslateModelRows(model, first);
    }
}

} // namespace r52
