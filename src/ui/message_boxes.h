#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace r52 {

// The four kinds of message box the tool shows.
enum class TMessageKind { Error, Information, Question, Plain };

// Shows a message and returns whether the user confirmed it (Yes / OK; always
// true for boxes with one button). Windows take it as a parameter so tests can
// answer instead of a person.
using TMessenger = std::function<bool(QWidget* parent, TMessageKind kind, const QString& caption,
                                      const QString& text)>;

// The real one: a modal QMessageBox with the kind's icon and buttons.
[[nodiscard]] TMessenger DefaultMessenger();

} // namespace r52
