/*
 * Finds bytes of interest in a text buffer 16 bytes at a step, using SSE2 compares where the build
 * targets SSE2 and a plain byte loop otherwise. Each search builds a 16-bit mask with one bit per
 * byte of a stretch and returns the position of its lowest set bit. A final stretch shorter than
 * 16 bytes goes through the same per-byte test, so both paths give the same answer.
 * skipPlainLineBreaks only skips ahead and counts LFs, and the caller scans byte by byte from
 * where it stops.
 */
#include "text/byte_scan.h"

#include <bit>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QM318_SSE2 1
#endif

namespace qm318 {
namespace {

// Returns the first position where matches holds, or end when none does, which includes the case
// where p already equals end.
template <typename Matches>
const char* scanBytes(const char* p, const char* end, Matches matches) {
    for (; p < end; ++p) {
        if (matches(p)) return p;
    }
    return end;
}

#if QM318_SSE2
constexpr std::ptrdiff_t kVector = 16;

__m128i load(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The first position from p on whose bit is set in the mask that maskOf gives for its 16-byte
// stretch; the tail shorter than 16 bytes goes through the byte loop.
template <typename MaskOf, typename Matches>
const char* scanVectors(const char* p, const char* end, MaskOf maskOf, Matches matches) {
    // Steps only while a whole 16-byte load fits before end, so no load reads past it.
    for (; end - p >= kVector; p += kVector) {
        // movemask puts the result for byte i in bit i, so the count of trailing zeros is the
        // offset of the first match; for example, mask 0b1000 gives p + 3.
        if (const auto mask = unsigned(maskOf(p)); mask != 0) return p + std::countr_zero(mask);
    }
    return scanBytes(p, end, matches);
}
#endif

}  // namespace

const char* findControlByte(const char* p, const char* end) {
    const auto matches = [](const char* at) { return static_cast<unsigned char>(*at) < 0x20; };
#if QM318_SSE2
    return scanVectors(
        p, end,
        [](const char* at) {
            // Unsigned bytes up to 0x1F are those that saturate to zero when 0x1F is subtracted.
            const __m128i low = _mm_subs_epu8(load(at), _mm_set1_epi8(0x1F));
            return _mm_movemask_epi8(_mm_cmpeq_epi8(low, _mm_setzero_si128()));
        },
        matches);
#else
    return scanBytes(p, end, matches);
#endif
}

const char* findBinaryControlByte(const char* p, const char* end) {
    const auto matches = [](const char* at) {
        const auto c = static_cast<unsigned char>(*at);
        return c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r';
    };
#if QM318_SSE2
    return scanVectors(
        p, end,
        [](const char* at) {
            const __m128i bytes = load(at);
            const __m128i low = _mm_subs_epu8(bytes, _mm_set1_epi8(0x1F));
            const __m128i control = _mm_cmpeq_epi8(low, _mm_setzero_si128());
            const auto is = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
            const __m128i allowed =
                _mm_or_si128(_mm_or_si128(is('\t'), is('\n')), _mm_or_si128(is('\f'), is('\r')));
            // Keeps the bytes below 0x20 other than the four allowed ones: andnot clears the
            // control bits that TAB, LF, FF and CR set.
            return _mm_movemask_epi8(_mm_andnot_si128(allowed, control));
        },
        matches);
#else
    return scanBytes(p, end, matches);
#endif
}

const char* skipPlainLineBreaks(const char* p, const char* end, std::size_t& bareLineFeeds) {
#if QM318_SSE2
    for (; end - p >= kVector; p += kVector) {
        const __m128i bytes = load(p);
        const __m128i low = _mm_subs_epu8(bytes, _mm_set1_epi8(0x1F));
        const auto control = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(low, _mm_setzero_si128())));
        // A stretch with no byte below 0x20 holds no line break at all, so it is skipped without
        // counting anything.
        if (control == 0) continue;
        const auto maskOf = [&](char c) {
            return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
        };
        const unsigned cr = maskOf('\r');
        const unsigned lf = maskOf('\n');
        const unsigned allowed = cr | lf | maskOf('\t') | maskOf('\f');
        // A CR whose next byte is not an LF in this stretch (a CR in the last place shifts out
        // to bit 16) leaves the stretch to the byte loop, which knows which byte each CR takes.
        const unsigned crWithoutLf = cr << 1 & ~lf;
        // Any other control byte, or any CR not followed by an LF inside the stretch, stops the
        // skip at the start of this stretch.
        if ((control & ~allowed) != 0 || crWithoutLf != 0) break;
        // bare keeps the LFs whose previous byte in the stretch is not a CR. For example, a CR at
        // bit 2 and LFs at bits 3 and 6 give cr << 1 = bit 3, so only bit 6 counts. An LF at bit 0
        // can count as bare because the stretch before it was skipped whole, so it did not end in
        // a CR, or else p starts here, and p must not follow a CR.
        for (unsigned bare = lf & ~(cr << 1); bare != 0; bare &= bare - 1)
            ++bareLineFeeds;  // few per stretch, and a loop needs no POPCNT instruction
    }
#else
    (void)end;
    (void)bareLineFeeds;
#endif
    // Without SSE2 this is p unchanged: nothing is skipped and nothing is counted.
    return p;
}

const char* findLineBreak(const char* p, const char* end) {
    const auto matches = [](const char* at) { return *at == '\r' || *at == '\n'; };
#if QM318_SSE2
    return scanVectors(
        p, end,
        [](const char* at) {
            const __m128i bytes = load(at);
            return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
        },
        matches);
#else
    return scanBytes(p, end, matches);
#endif
}

const char* findBytePair(const char* p, const char* end, const unsigned char first[2],
                         std::size_t distance, const unsigned char last[2]) {
    const auto matches = [&](const char* at) {
        const auto a = static_cast<unsigned char>(at[0]);
        const auto b = static_cast<unsigned char>(at[distance]);
        return (a == first[0] || a == first[1]) && (b == last[0] || b == last[1]);
    };
#if QM318_SSE2
    const __m128i first0 = _mm_set1_epi8(char(first[0]));
    const __m128i first1 = _mm_set1_epi8(char(first[1]));
    const __m128i last0 = _mm_set1_epi8(char(last[0]));
    const __m128i last1 = _mm_set1_epi8(char(last[1]));
    return scanVectors(
        p, end,
        [&](const char* at) {
            const __m128i a = load(at);
            // The second load reads 16 bytes from at + distance; the caller's limit on end keeps
            // those bytes inside the text.
            const __m128i b = load(at + distance);
            const __m128i firstHit =
                _mm_or_si128(_mm_cmpeq_epi8(a, first0), _mm_cmpeq_epi8(a, first1));
            const __m128i lastHit =
                _mm_or_si128(_mm_cmpeq_epi8(b, last0), _mm_cmpeq_epi8(b, last1));
            // Bit i is set only when byte i is one of first and the byte distance after it is one
            // of last.
            return _mm_movemask_epi8(_mm_and_si128(firstHit, lastHit));
        },
        matches);
#else
    return scanBytes(p, end, matches);
#endif
}

}  // namespace qm318
