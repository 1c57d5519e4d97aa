#pragma once
// Live heap of the program: the program's operator new and delete count
// every block and its usable size. Linked into the soak program only.

#include <cstddef>

namespace soak {

size_t LiveHeapBlocks();
size_t LiveHeapBytes();

}  // namespace soak
