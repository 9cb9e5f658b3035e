#pragma once

#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stats {

// A copy that goes straight to memory, for what another core reads next: that core read the
// same place's last contents, and a plain store would first have to take each line back from
// it, which costs the writer more than the reader loses in reading it from memory. fenceStores()
// orders these stores before the hand-over that publishes them. `T` is aligned to 16 bytes
// and a multiple of them in size.
template <typename T> void storeStraight(T& to, const T& from) {
#if defined(__SSE2__)
    static_assert(sizeof(T) % sizeof(__m128i) == 0 && alignof(T) >= sizeof(__m128i));
    auto* const into = reinterpret_cast<__m128i*>(&to);
    const auto* const data = reinterpret_cast<const __m128i*>(&from);
    for (std::size_t i = 0; i < sizeof(T) / sizeof(__m128i); ++i)
        _mm_stream_si128(into + i, _mm_load_si128(data + i));
#else
    to = from;
#endif
}

inline void fenceStores() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace stats
