#include "reportengine/heappad.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
#ifdef __GLIBC__
constexpr int kPadBytes = 64 << 20;
constexpr int kGlibcDefaultPadBytes = 128 << 10;
#endif
// Report work runs on the GUI thread only.
int g_depth = 0;
}

HeapPad::HeapPad()
{
#ifdef __GLIBC__
    if (g_depth++ == 0)
        mallopt(M_TOP_PAD, kPadBytes);
#endif
}

HeapPad::~HeapPad()
{
#ifdef __GLIBC__
    if (--g_depth == 0)
        mallopt(M_TOP_PAD, kGlibcDefaultPadBytes);
#endif
}
