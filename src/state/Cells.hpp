// The three kinds of process-wide cell of the global state: value cells
// (some holding a deferred computation) and set-once slots (the program's
// own, util/Cell.hpp) and the eight-float slot arrays. The named cells
// themselves live in state/GlobalState.hpp; each is created on first use and
// never destroyed.
#pragma once

#include <array>
#include <cstdint>

#include "util/Cell.hpp"

namespace globalstate {

// The number of value slots per parameter name.
constexpr std::int32_t paramChannelCount = 8;

// Raises the error report "Error in array index" unless 0 <= index < size.
void checkArrayIndex(std::int64_t index, std::int64_t size);

// The value cells and set-once slots of the global state are the program's
// own (util/Cell.hpp).
using util::cell::SetOnceSlot;
using util::cell::ValueCell;
using util::cell::DeferredCell;

// Eight floats, all 0.0 at creation, read and written element by element;
// every access checks its index ("Error in array index").
class SlotArray {
public:
    float read(std::int32_t index) const;
    void write(std::int32_t index, float value);
    // A copy of the eight values, slot 0 first.
    std::array<float, paramChannelCount> snapshot() const { return values_; }

private:
    std::array<float, paramChannelCount> values_{};
};

}  // namespace globalstate
