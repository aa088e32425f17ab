#include "util/TupleStorage.hpp"

namespace util::tuplestorage {

// The layouts the texture code reads pixels with.
static_assert(StoredLayout<ByteLayout> && StoredLayout<FloatLayout>);
static_assert(sizeOf<tupleLayout4<ByteLayout, ByteLayout, ByteLayout, ByteLayout>>() == 4);
static_assert(sizeOf<tupleLayout4<FloatLayout, FloatLayout, FloatLayout, FloatLayout>>() == 16);

}  // namespace util::tuplestorage
