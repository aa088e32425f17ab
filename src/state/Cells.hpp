// The three kinds of process-wide cell: value cells (some of which may hold
// a deferred computation), set-once slots and the eight-float slot arrays. The named cells themselves live in
// state/GlobalState.hpp; each is created on first use and never destroyed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace globalstate {

// The number of value slots per parameter name.
constexpr std::int32_t paramChannelCount = 8;

// Raises the error report "Error in array index" unless 0 <= index < size.
void checkArrayIndex(std::int64_t index, std::int64_t size);

// Holds one value; read whole, replaced whole.
template <class T>
class ValueCell {
public:
    explicit ValueCell(T initial) : value_(std::move(initial)) {}
    ValueCell(const ValueCell&) = delete;
    ValueCell& operator=(const ValueCell&) = delete;

    const T& read() const { return value_; }
    void replace(T value) { value_ = std::move(value); }
    template <class F>
    void update(F&& f) {
        value_ = f(static_cast<const T&>(value_));
    }

private:
    T value_;
};

// A value cell that may hold a deferred computation in place of its value
// (a file's text that is parsed only when the value is first needed). The
// first read runs the computation and keeps its result in the cell; a
// computation that fails stays in the cell and fails again at every read,
// until the cell is replaced.
template <class T>
class DeferredCell {
public:
    explicit DeferredCell(T initial) : value_(std::move(initial)) {}
    DeferredCell(const DeferredCell&) = delete;
    DeferredCell& operator=(const DeferredCell&) = delete;

    const T& read() const {
        if (pending_) {
            value_ = pending_();
            pending_ = nullptr;
        }
        return value_;
    }
    void replace(T value) {
        pending_ = nullptr;
        value_ = std::move(value);
    }
    // Drops the old value; the computation runs at the next read.
    void replaceDeferred(std::function<T()> compute) {
        value_ = T{};
        pending_ = std::move(compute);
    }
    template <class F>
    void update(F&& f) {
        replace(f(read()));
    }
    bool isDeferred() const { return static_cast<bool>(pending_); }

private:
    mutable T value_;
    mutable std::function<T()> pending_;
};

// Fatal programming errors of set-once slots; the message names the slot.
[[noreturn]] void slotReadBeforeFilled(const char* name);
[[noreturn]] void slotFilledTwice(const char* name);

// Starts empty and is filled by exactly one store. Reading it before the
// store, or storing twice, ends the program as a programming error.
template <class T>
class SetOnceSlot {
public:
    explicit SetOnceSlot(const char* name) : name_(name) {}
    SetOnceSlot(const SetOnceSlot&) = delete;
    SetOnceSlot& operator=(const SetOnceSlot&) = delete;

    void store(T value) {
        if (value_) slotFilledTwice(name_);
        value_.emplace(std::move(value));
    }
    const T& read() const {
        if (!value_) slotReadBeforeFilled(name_);
        return *value_;
    }
    bool isFilled() const { return value_.has_value(); }
    const char* name() const { return name_; }

private:
    const char* name_;
    std::optional<T> value_;
};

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
