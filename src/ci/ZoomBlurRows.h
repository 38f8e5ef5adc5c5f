#pragma once

// The inner loops of the zoom blur's fan of rays (ci/ConvolutionShapes.cpp):
// rows of four-channel float pixels, vectorised with Highway and chosen for
// the processor at run time.

#include "ci/Convolution.h"

#include <cstddef>

namespace ci {

// The streaks of row y in columns [x0, x1), every one shorter than
// zoomBlurDirectStreak, by direct sampling as the reference samples them
// where all their samples read pixels inside the source, column x's written
// to out + 4 (x - x0). Answers how many reach outside; their columns are
// left in `outside` for the caller.
int zoomDirectRow(const ConstFloatPixelRegion& s, int y, int x0, int x1, double cx, double cy, double k, float* out,
    int* outside);

// Linear samples down one column of pixels, `down` floats from each to the
// one below, at row positions position + n step for n in [first, end),
// written to out + 4 n; every pixel read lies inside. A non-zero `across`
// samples the mean of the column and the one `across` floats on instead.
void zoomColumnSamples(const float* column, std::ptrdiff_t down, std::ptrdiff_t across, double position,
    double step, int first, int end, float* out);

// sum += halfStep (g + next): the running trapezoid integrals one node on.
void zoomIntegralStep(float* sum, const float* g, const float* next, float halfStep, std::size_t count);

// at = sum + ht (g + half (next - g)): the integrals a fraction t of the way
// to the next node (ht = h t, half = t / 2), where the samples run linearly.
void zoomIntegralBetween(float* at, const float* sum, const float* g, const float* next, float ht, float half,
    std::size_t count);

// The pixels [first, end) of one column of a cone's fan, at offset u from
// the centre along the cone's axis and b + 0.5 - minorCentre across it,
// each on the ray of slope m = (b + 0.5 - minorCentre) / u.
struct ZoomFanColumn {
    int first = 0;
    int end = 0;
    double u = 0;
    double minorCentre = 0;
    double rayStep = 0; // the fan's rays at slopes (firstRay + j) rayStep, j < rays
    int firstRay = 0;
    int rays = 0;
    float perLength = 0;          // 1 / the streaks' length along u
    std::ptrdiff_t outStride = 0; // floats from pixel b's output to b + 1's
};

// Each pixel's streak mean: perLength ((1 - w) (far_j - near_j) + w (far_j+1
// - near_j+1)) with j + w its place between the rays, far and near the
// rays' integrals to its streak's ends (four floats a ray), to out +
// (b - first) outStride.
void zoomColumnMeans(const float* far, const float* near, const ZoomFanColumn& column, float* out);

} // namespace ci
