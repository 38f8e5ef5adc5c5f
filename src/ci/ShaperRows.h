#pragma once

// The conversion between two matrix-shaper colour spaces by tables, a row of
// premultiplied float RGBA at a time, for output of 8 bits a channel (see
// ci/Context.cpp). Vectorised with Highway, chosen at run time.

#include "ci/Image.h"

#include <cstddef>
#include <cstdint>

namespace ci {

// The source's tone curves, the matrix from the source's primaries to the
// destination's, and the destination's inverse curves, sampled at the squares
// of even steps (inverse gamma curves are steepest near black). Linear
// interpolation in tables of this size stays well within an 8-bit step of
// evaluating the curves.
struct ShaperTables {
    static constexpr int kSteps = 4096;
    float linear[3][kSteps + 1];
    float encoded[3][kSteps + 1];
    float matrix[3][3];
    // The same curves with each step's two ends side by side, so one 64-bit
    // load fetches both; filled from the tables above by pairEnds().
    alignas(64) float linearEnds[3][2 * kSteps];
    alignas(64) float encodedEnds[3][2 * kSteps];
    // Set by pairEnds() where the three channels share both curves (most
    // profiles have one curve for all three): the rows then read the first
    // channel's ends only, a third of the tables to keep in cache.
    bool sharedCurves = false;
    void pairEnds();
};

// Converts the pixels in place, except those the tables cannot stand for:
// colour outside 0 to 1, and translucent pixels converting past 1 (lcms2's
// float path lets their premultiplied colour exceed alpha). Those are left as
// they were and flagged in `needsFloat` (one byte a pixel); answers how many.
int shaperRow(const ShaperTables& tables, float* pixels, int count, std::uint8_t* needsFloat);

// The bytes convertRowFromFloat gives of shaperRow's result in an 8-bit
// format, without the float row in between; the pixels are left as they
// were. Only the first `converted` pixels are done, a whole number of
// vectors, the rest being shaperRow's; flagged pixels' bytes are not written.
struct ShaperBytes {
    int converted = 0;
    int flagged = 0;
};
ShaperBytes shaperRowToBytes(const ShaperTables& tables, const float* pixels, int count, PixelFormat format,
                             std::byte* bytes, std::uint8_t* needsFloat);

} // namespace ci
