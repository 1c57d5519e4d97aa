#pragma once
// Resizing the step's arrays so that a scene which grows a little now and
// then does not allocate on every step: room is made ahead, as push_back
// makes it, and a first size gets half as much again.

#include <algorithm>
#include <cstddef>

namespace kinetra {

template <class Items>
void ResizeWithRoom(Items& items, size_t size) {
    if (items.capacity() < size) items.reserve(std::max(size + size / 2, 2 * items.capacity()));
    items.resize(size);
}

}  // namespace kinetra
