// The helper library in one include.
#pragma once

#include "util/Bool.hpp"
#include "util/Cell.hpp"
#include "util/Choice.hpp"
#include "util/Control.hpp"
#include "util/List.hpp"
#include "util/Numeric.hpp"
#include "util/Struct.hpp"
#include "util/TupleStorage.hpp"
#include "util/TwoWay.hpp"
