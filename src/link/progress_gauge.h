#pragma once

namespace r52 {

// What an operation needs of a progress display: a position to move to.
class TProgressGauge {
public:
    virtual ~TProgressGauge() = default;
    virtual void SetProgress(int position) = 0;
};

} // namespace r52
