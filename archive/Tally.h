#pragma once

#include "Statistics.h"

#include <cstdint>

namespace stats {

// The running figures of one thing (a number, a pair, a group) over the draws that count for
// it, taken one at a time in archive order, by the definitions of Statistics.h: the frequency
// counts the draws it came out in, the current delay the counted draws since it last did, the
// maximum delay the longest run without it, the one before its first appearance and the
// current one included.
class Tally {
public:
    // Counted draw `counted` (from 1, the first that counts for it), archive draw
    // `archiveDraw`, in which it came out; once a draw, however often it is seen there.
    void out(std::uint64_t counted, std::uint64_t archiveDraw) {
        if (lastSeen_ == counted)
            return;
        const std::uint64_t gap = counted - 1 - lastSeen_;
        if (gap > maxGap_)
            maxGap_ = gap;
        lastSeen_ = counted;
        lastDraw_ = archiveDraw;
        ++frequency_;
    }
    // Its figures after `counted` counted draws.
    NumberStats figures(std::uint64_t counted) const {
        NumberStats s;
        s.frequency = frequency_;
        s.currentDelay = counted - lastSeen_;
        s.maxDelay = s.currentDelay > maxGap_ ? s.currentDelay : maxGap_;
        if (frequency_ > 0)
            s.lastDraw = lastDraw_;
        return s;
    }

private:
    std::uint64_t frequency_ = 0;
    std::uint64_t lastSeen_ = 0; // the counted draw it was last in; 0 for never
    std::uint64_t maxGap_ = 0;
    std::uint64_t lastDraw_ = 0;
};

} // namespace stats
