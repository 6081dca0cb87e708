#pragma once

#include <QByteArray>
#include <optional>

namespace r52::cli {

// Asks for a code on the terminal with echo off, showing `label`; from a
// standard input that is no terminal it reads one line. None at end of input.
[[nodiscard]] std::optional<QByteArray> PromptAccessCode(const char* label = "Access code: ");

} // namespace r52::cli
