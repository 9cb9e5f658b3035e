#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>

namespace archive {

// The turns of a reader that reads ahead on a thread of its own and of the one that takes what
// it read, around a ring of `blocks` blocks: the reader fills the free ones in order, the taker
// takes the filled ones in the same order and holds the one it took until it asks for the next.
// What a block holds is the callers'; the turns make it the reader's until filled(), then the
// taker's.
class BlockTurns {
public:
    explicit BlockTurns(std::size_t blocks)
        : blocks_(blocks) {}

    // The reader's: the next block to fill, once one is free; nothing once the taker stopped.
    std::optional<std::size_t> nextToFill() {
        std::unique_lock<std::mutex> lock(mutex_);
        freedOne_.wait(lock, [&] { return stop_ || filled_ - taken_ + holding_ < blocks_; });
        if (stop_)
            return std::nullopt;
        return filled_ % blocks_;
    }
    // The reader's: that block is filled.
    void filled() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++filled_;
        }
        filledOne_.notify_one();
    }
    // The taker's: frees the block it held, and waits for the next filled one.
    std::size_t nextFilled() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (holding_) {
            holding_ = false;
            freedOne_.notify_one();
        }
        filledOne_.wait(lock, [&] { return filled_ > taken_; });
        holding_ = true;
        return taken_++ % blocks_;
    }
    // The taker's: it wants no more; the reader is given no block from now on.
    void stop() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        freedOne_.notify_one();
    }

private:
    const std::size_t blocks_;
    // Blocks `taken_` to `filled_` - 1 wait; the one before `taken_` is the taker's while
    // `holding_`.
    std::size_t filled_ = 0, taken_ = 0;
    bool holding_ = false, stop_ = false;
    std::mutex mutex_;
    std::condition_variable filledOne_, freedOne_;
};

} // namespace archive
