#pragma once

// A colour matrix on unpremultiplied colour as a colour kernel: what
// CIColorMatrix and the adjustments that are a matrix (colour controls, hue,
// exposure) apply.

#include "ci/Kernel.h"
#include "ci/PixelRows.h"

namespace ci {

// Over `extent`; the kernel fuses with its colour-kernel neighbours.
inline Image applyColorMatrix(const QString& name, const ColorMatrixRows& matrix, const Image& input,
                              const Rect& extent)
{
    const ColorKernel kernel(name, 1, [matrix](const ColorKernelSpan& span) {
        colorMatrixRow(matrix, span.inputs[0], span.output, span.count);
    });
    return kernel.apply(extent, {input});
}

// The matrix that keeps alpha, rows R, G, B over r, g, b, with a bias on each.
inline ColorMatrixRows colourOnlyMatrix(const double rgb[3][3], const double bias[3])
{
    ColorMatrixRows m{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            m.rows[row][column] = float(rgb[row][column]);
        m.bias[row] = float(bias[row]);
    }
    m.rows[3][3] = 1;
    return m;
}

} // namespace ci
