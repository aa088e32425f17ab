/*
 * Error reports for grouping into pairs or triples when elements are left over.
 */
#include "util/Struct.hpp"

#include "util/Failure.hpp"

namespace util::structs {

void PairParityFailure::fail() { failure::errorReport("structPair: parity error"); }
void TripleParityFailure::fail() { failure::errorReport("structTriple: \"3-parity\" error"); }

}  // namespace util::structs
