#include "util/Cell.hpp"

#include <string>

#include "util/Failure.hpp"

namespace util::cell {

void emptyCell(const char* operation) { failure::fatalError(std::string(operation) + ": empty cell"); }

}  // namespace util::cell
