#include "allocator.h"

#include <cstdlib>   // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void shareOneMallocArena()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
    // Pictures of a few hundred KiB and more (the window's snapshot, gauge
    // layers) come and go with every reading. Left to itself glibc raises its
    // mmap threshold after the first such free and from then on keeps them
    // in the heap, which never shrinks below its high-water mark; a fixed
    // threshold gives each one back to the system as soon as it is freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}
