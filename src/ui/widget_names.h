#pragma once

// Small helpers the windows share to build controls that the language engine
// and the tests find by object name.

#include "i18n/g_language.h"

#include <QFont>
#include <QLabel>
#include <QString>
#include <QStringList>

namespace r52 {

// The text of a language-file key in the user's language.
inline QString T(const QString& key) {
    return TGLanguage::Instance().Translate(key);
}

inline QString T(const char* key) {
    return T(QString::fromLatin1(key));
}

inline QString T(const QString& key, const QStringList& args) {
    return TGLanguage::Instance().Translate(key, args);
}

template <typename W> W* Named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

template <typename W> W* Named(W* widget, const char* name) {
    return Named(widget, QString::fromLatin1(name));
}

inline QLabel* BoldLabel(QWidget* parent, const QString& name) {
    auto* label = Named(new QLabel(parent), name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace r52
