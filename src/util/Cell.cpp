/*
 * Failure paths for the cell templates: each builds a message naming the cell or operation and
 * hands it to failure::fatalError.
 */
#include "util/Cell.hpp"

#include <string>

#include "util/Failure.hpp"

namespace util::cell {

void cellReadBeforeSet(const char* name) { failure::fatalError(std::string(name) + " read before it was set"); }

void slotReadBeforeFilled(const char* name) {
    failure::fatalError(std::string("global slot ") + name + " read before it was filled");
}

void slotFilledTwice(const char* name) { failure::fatalError(std::string("global slot ") + name + " filled twice"); }

// For example "modifyCell: empty cell".
void emptyCell(const char* operation) { failure::fatalError(std::string(operation) + ": empty cell"); }

}  // namespace util::cell
