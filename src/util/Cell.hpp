// Non-blocking operations on a shared cell that may be empty, held as a
// std::optional. The program is single-threaded, so nothing waits.
#pragma once

#include <optional>
#include <utility>

namespace util::cell {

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
