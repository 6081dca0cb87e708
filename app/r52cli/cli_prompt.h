#pragma once

#include <QByteArray>
#include <optional>

namespace r52::cli {

// Asks for the access code on the terminal with echo off; from a standard
// input that is no terminal it reads one line. None at end of input.
[[nodiscard]] std::optional<QByteArray> PromptAccessCode();

} // namespace r52::cli
