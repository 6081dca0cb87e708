/*
 * Gives TGLanguage a way to set tab captions, which it reaches from a page widget alone.
 */
#include "i18n/widget_translation.h"

#include "i18n/g_language.h"

#include <QStackedWidget>
#include <QTabWidget>

namespace r52 {

namespace {

bool SetTabText(QObject* page, const QString& text) {
    auto* widget = qobject_cast<QWidget*>(page);
    // The page is found through its parent stack, whose parent must be the QTabWidget; any other
    // widget gives false and nothing changes.
    auto* stack = widget ? qobject_cast<QStackedWidget*>(widget->parentWidget()) : nullptr;
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    const int index = tabs ? tabs->indexOf(widget) : -1;
    if (index < 0)
        return false;
    tabs->setTabText(index, text);
    return true;
}

} // namespace

void InstallWidgetTranslation(TGLanguage& language) {
    language.SetTabTextSetter(&SetTabText);
}

} // namespace r52
