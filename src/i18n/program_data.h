#pragma once

#include <QString>

namespace r52 {

// The folder that holds the files the programs ship with: the language file and
// "Settings/defaults.dfl". A build tree keeps them beside the programs; an
// installed tree keeps them in the shared data folder ("../share/r52config" from
// the programs' folder). The programs' folder wins when it holds either file, so
// a build tree never picks up the files of an installed copy.
[[nodiscard]] QString ProgramDataDirectory(const QString& executableDir);

// The same for the running program (its executable's folder).
[[nodiscard]] QString ProgramDataDirectory();

} // namespace r52
