// Tolerant reading of the list values of the raw scan record.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "scan/payload/records.h"

namespace velmora {

// Entries of a list value: an array gives one entry per element (fields of
// the wrong type left empty), a single value gives one entry when it reads
// without any type error, anything else gives none. Never fails. Only the
// first `limit` entries are produced.
template <class T>
std::vector<T> list(ListValue value,
                    std::size_t limit = std::numeric_limits<std::size_t>::max());

// Calls fn(entry) for each entry in order, without keeping them; for lists
// whose every entry counts (processors).
template <class T, class Fn>
void forEachEntry(ListValue value, Fn&& fn);

}  // namespace velmora

#include "scan/payload/list_impl.h"
