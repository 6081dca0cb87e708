#pragma once

#include "firmware/port_arrivals.h"

#include <memory>

namespace r52::cli {

// Arrivals read from standard input: each non-empty line is a port; the end
// of the input ends them. Main thread.
[[nodiscard]] std::unique_ptr<TPortArrivals> StdinPortArrivals();

} // namespace r52::cli
