#pragma once

// The conversion between two matrix-shaper colour spaces by tables, a row of
// premultiplied float RGBA at a time, for output of 8 bits a channel (see
// ci/Context.cpp). Vectorised with Highway, chosen at run time.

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
};

// Converts the pixels in place, except those the tables cannot stand for:
// colour outside 0 to 1, and translucent pixels converting past 1 (lcms2's
// float path lets their premultiplied colour exceed alpha). Those are left as
// they were and flagged in `needsFloat` (one byte a pixel); answers how many.
int shaperRow(const ShaperTables& tables, float* pixels, int count, std::uint8_t* needsFloat);

} // namespace ci
