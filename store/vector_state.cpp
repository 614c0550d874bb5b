#include "vector_state.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>

namespace {
bool hasAvx() { return __builtin_cpu_supports("avx"); }

// xgetbv with ecx = 1 reports the register states in use (XINUSE).
bool hasXinuse()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    return hasAvx() && __get_cpuid_count(0xD, 1, &a, &b, &c, &d) && (a & (1u << 2));
}
} // namespace

void ClearUpperVectorState()
{
    static const bool avx = hasAvx();
    if (avx)
        __asm__ volatile("vzeroupper");
}

bool UpperVectorStateInUse()
{
    static const bool xinuse = hasXinuse();
    if (!xinuse)
        return false;
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return lo & (1u << 2); // the upper halves of ymm0-15
}
#else
void ClearUpperVectorState() {}
bool UpperVectorStateInUse() { return false; }
#endif
