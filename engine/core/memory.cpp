#include "engine/core/memory.h"

#include <cstdlib> // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Engine {

void KeepPictureMemoryForReuse() {
#if defined(__GLIBC__)
    // Blocks below the mapping threshold come from the heap and are reused; the heap's top is
    // handed back only beyond the trim threshold. Both are fixed here, where the allocator would
    // otherwise move them with the sizes it sees.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

} // namespace Engine
