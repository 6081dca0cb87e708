#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace r52 {

// What an open or save dialog offers.
struct TFileDialogSpec {
    bool save = false;
    QString caption;
    QString filter;        // Qt form: "*.uni (*.uni);;*.* (*)"
    QString defaultSuffix; // added to a typed name without one
};

// Asks for a file name; empty when the user cancelled. Windows take it as a
// parameter so tests can answer instead of a person.
using TFileChooser = std::function<QString(QWidget* parent, const TFileDialogSpec& spec)>;

// The real one: a modal file dialog.
[[nodiscard]] TFileChooser DefaultFileChooser();

} // namespace r52
