// Process-wide state: the kinds of cell the program keeps its mutable state
// in, and the helper that keeps a process-wide object alive until the end.
//
//   ValueCell<T>      holds one value: read whole, replaced whole (possibly by
//                     a function of the old one). It starts with a default,
//                     or unset until its first store; reading an unset cell
//                     is a programming error that ends the program.
//   DeferredCell<T>   a value cell that may hold a computation in place of
//                     its value, run at the first read.
//   SetOnceSlot<T>    starts empty and is filled by exactly one store;
//                     reading it before, or storing twice, ends the program.
//   Cell<T>           the helper library's shared cell that may be empty, with
//                     its non-blocking operations peekCell, clearCell,
//                     overwriteCell, setOrClear and modifyCell.
//   NeverDestroyed<T> a process-wide object made in place on first use and
//                     never destroyed: SDL's audio thread may still run while
//                     static destructors would.
//
// A cell whose value type is trivially destructible is a constant-initialized
// global (nothing to construct early or destroy late); any other process-wide
// object is returned by an accessor that holds it in a function-local
// NeverDestroyed:
//
//     constinit util::cell::ValueCell<bool> quitCell{"quitCell", false};
//     ValueCell<ShaderMap>& programCell() {
//         static util::cell::NeverDestroyed<ValueCell<ShaderMap>> cell("programCell", ShaderMap{});
//         return *cell;
//     }
//
// The program is single-threaded: nothing here locks.
#pragma once

#include <new>
#include <functional>
#include <optional>
#include <utility>

namespace util::cell {

// ---- never-destroyed objects -------------------------------------------------

template <class T>
class NeverDestroyed {
public:
    template <class... Args>
    explicit NeverDestroyed(Args&&... args) {
        ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
    }
    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;

    T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }
    const T& get() const { return *std::launder(reinterpret_cast<const T*>(storage_)); }
    T& operator*() { return get(); }
    const T& operator*() const { return get(); }
    T* operator->() { return &get(); }
    const T* operator->() const { return &get(); }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
};

// ---- value cells and set-once slots -----------------------------------------

// Fatal programming errors; the messages name the cell:
//   "NAME read before it was set", "global slot NAME read before it was
//   filled", "global slot NAME filled twice".
[[noreturn]] void cellReadBeforeSet(const char* name);
[[noreturn]] void slotReadBeforeFilled(const char* name);
[[noreturn]] void slotFilledTwice(const char* name);

// Marks a value cell that starts without a value.
struct Unset {};
inline constexpr Unset unset{};

template <class T>
class ValueCell {
public:
    constexpr explicit ValueCell(T initial) : value_(std::move(initial)) {}
    constexpr ValueCell(const char* name, T initial) : name_(name), value_(std::move(initial)) {}
    constexpr ValueCell(Unset, const char* name) : name_(name) {}
    ValueCell(const ValueCell&) = delete;
    ValueCell& operator=(const ValueCell&) = delete;

    const T& read() const {
        if (!value_) cellReadBeforeSet(name_ ? name_ : "cell");
        return *value_;
    }
    void replace(T value) { value_ = std::move(value); }
    // Replaces the value by f of the old one.
    template <class F>
    void update(F&& f) {
        replace(f(read()));
    }
    bool isSet() const { return value_.has_value(); }
    const char* name() const { return name_; }

private:
    const char* name_ = nullptr;
    std::optional<T> value_;
};

template <class T>
class SetOnceSlot {
public:
    constexpr explicit SetOnceSlot(const char* name) : name_(name) {}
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

// ---- the helper library's shared cell ------------------------------------

// A shared cell that may be empty, held as a std::optional.
template <class T>
using Cell = std::optional<T>;

[[noreturn]] void emptyCell(const char* operation);

// The value if there is one; the cell keeps it.
template <class T>
std::optional<T> peekCell(const Cell<T>& cell) {
    return cell;
}
template <class T>
void clearCell(Cell<T>& cell) {
    cell.reset();
}
template <class T>
void overwriteCell(Cell<T>& cell, T v) {
    cell.reset();
    cell.emplace(std::move(v));
}
// Empties the cell, then puts the value if one is given.
template <class T>
void setOrClear(Cell<T>& cell, std::optional<T> v) {
    cell.reset();
    if (v) cell.emplace(std::move(*v));
}
// Takes the value out and puts f of it back. An empty cell is a fatal error.
template <class T, class F>
void modifyCell(Cell<T>& cell, F f) {
    if (!cell) emptyCell("modifyCell");
    T v = std::move(*cell);
    cell.reset();
    cell.emplace(f(std::move(v)));
}

}  // namespace util::cell
