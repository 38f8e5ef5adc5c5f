#include "imagelib/Rotate.h"

#include "imagelib/RotateRows.h"
#include "imagelib/RowBands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace imagelib {

namespace {

template <typename Pixel>
void turnRows(const BufferDescription& source, const BufferDescription& destination, QuarterTurn turn)
{
    const std::size_t w = source.width;
    const std::size_t h = source.height;
    const std::size_t rowLength = destination.width * sizeof(Pixel);
    forEachRowBand(destination.height, rowLength, [&](std::size_t firstRow, std::size_t endRow) {
        for (std::size_t dy = firstRow; dy < endRow; ++dy) {
            std::uint8_t* out = destination.row(dy);
            for (std::size_t dx = 0; dx < destination.width; ++dx) {
                std::size_t sx = dx;
                std::size_t sy = dy;
                switch (turn) {
                case QuarterTurn::none:
                    break;
                case QuarterTurn::counterClockwise: // source (x, y) lands on (y, w − 1 − x)
                    sx = w - 1 - dy;
                    sy = dx;
                    break;
                case QuarterTurn::half:
                    sx = w - 1 - dx;
                    sy = h - 1 - dy;
                    break;
                case QuarterTurn::clockwise: // source (x, y) lands on (h − 1 − y, x)
                    sx = dy;
                    sy = h - 1 - dx;
                    break;
                }
                std::memcpy(out + dx * sizeof(Pixel), source.row(sy) + sx * sizeof(Pixel), sizeof(Pixel));
            }
        }
    });
}

} // namespace

bool rotateQuarterTurns(const BufferDescription& source, const BufferDescription& destination, QuarterTurn turn,
                        PixelSize pixelSize)
{
    if (!holdsPixels(source, pixelSize) || !holdsPixels(destination, pixelSize))
        return false;
    const bool swapsSides = turn == QuarterTurn::counterClockwise || turn == QuarterTurn::clockwise;
    const std::size_t width = swapsSides ? source.height : source.width;
    const std::size_t height = swapsSides ? source.width : source.height;
    if (destination.width != width || destination.height != height)
        return false;
    if (pixelSize == PixelSize::fourChannel8)
        turnRows<std::uint32_t>(source, destination, turn);
    else
        turnRows<std::uint8_t>(source, destination, turn);
    return true;
}

namespace {

// What both turning loops start from: the turn's sines, both centres, and a
// read that gives the background outside the source.
struct Turn {
    struct Geometry {
        double cosine, sine, sourceCentreX, sourceCentreY, destinationCentreX, destinationCentreY;
    };
    Turn(const BufferDescription& from, const BufferDescription& to, double radians, std::uint8_t fill)
        : source(from)
        , background(fill)
        , geometry{std::cos(radians), std::sin(radians), from.width / 2.0, from.height / 2.0, to.width / 2.0,
                   to.height / 2.0}
    {
    }
    double sample(long x, long y) const
    {
        if (x < 0 || y < 0 || x >= long(source.width) || y >= long(source.height))
            return background;
        return source.row(std::size_t(y))[x];
    }
    const BufferDescription& source;
    std::uint8_t background;
    Geometry geometry;
};

} // namespace

void rotatePlanar8(const BufferDescription& source, const BufferDescription& destination, double radians,
                   std::uint8_t background)
{
    if (!holdsPixels(source, 1) || !holdsPixels(destination, 1))
        return;
    const Turn turn(source, destination, radians, background);
    // Plain variables: the lambdas below capture them, which clang before 16
    // refuses for structured bindings.
    const Turn::Geometry& geometry = turn.geometry;
    const double cosine = geometry.cosine, sine = geometry.sine;
    const double sourceCentreX = geometry.sourceCentreX, sourceCentreY = geometry.sourceCentreY;
    const double destinationCentreX = geometry.destinationCentreX, destinationCentreY = geometry.destinationCentreY;
    const auto width = long(source.width);
    const auto height = long(source.height);
    // The rows reach their pixels by 32-bit offsets.
    if ((source.width + 2) * (source.height + 3) > std::size_t(std::numeric_limits<std::int32_t>::max())) {
        plain::rotatePlanar8(source, destination, radians, background);
        return;
    }
    // The source inside a border of the background one pixel wide: every
    // corner a point inside reads is then in the buffer, with no test. The
    // rows read four bytes from a pixel on: three more follow the last.
    const auto paddedWidth = std::size_t(width) + 2;
    const std::size_t paddedBytes = paddedWidth * (std::size_t(height) + 2) + 3;
    constexpr std::size_t largestKeptBytes = std::size_t(1) << 20;
    thread_local std::vector<std::uint8_t> keptPadding;
    std::vector<std::uint8_t> ownPadding;
    std::vector<std::uint8_t>& padded = paddedBytes <= largestKeptBytes ? keptPadding : ownPadding;
    padded.assign(paddedBytes, background);
    for (long y = 0; y < height; ++y)
        std::memcpy(padded.data() + std::size_t(y + 1) * paddedWidth + 1, source.row(std::size_t(y)),
                    std::size_t(width));
    const rotaterows::PaddedSource paddedSource{padded.data(),  paddedWidth,   double(width),
                                                double(height), sourceCentreX, sourceCentreY};
    // The products along a row are the same for every row: made once, with
    // the same roundings as the per-pixel formula.
    thread_local std::vector<double> columnCosine;
    thread_local std::vector<double> columnSine;
    columnCosine.resize(destination.width);
    columnSine.resize(destination.width);
    for (std::size_t dx = 0; dx < destination.width; ++dx) {
        const double px = dx + 0.5 - destinationCentreX;
        columnCosine[dx] = px * cosine;
        columnSine[dx] = px * sine;
    }
    // The columns of a row whose source point can land inside: a turned box
    // leaves its corners outside, and they take the background without the
    // per-pixel test. Widened by two columns, so the test alone decides
    // every pixel near the edge.
    const bool bounded = std::isfinite(cosine) && std::isfinite(sine) && destination.width > 0;
    const auto insideColumns = [&](double rowSine, double rowCosine, std::size_t& first, std::size_t& end) {
        first = 0;
        end = destination.width;
        if (!bounded)
            return;
        double from = -std::numeric_limits<double>::infinity();
        double to = std::numeric_limits<double>::infinity();
        // px × slope + offset within [low, high].
        const auto narrow = [&](double slope, double offset, double low, double high) {
            if (std::abs(slope) < 1e-9) {
                if (!(offset >= low - 1 && offset <= high + 1))
                    to = from - 1;
                return;
            }
            const double a = (low - offset) / slope;
            const double b = (high - offset) / slope;
            from = std::max(from, std::min(a, b));
            to = std::min(to, std::max(a, b));
        };
        narrow(cosine, sourceCentreX - 0.5 - rowSine, -1, double(width));
        narrow(sine, sourceCentreY - 0.5 + rowCosine, -1, double(height));
        if (!(to >= from)) {
            end = 0;
            return;
        }
        const double lowest = std::floor(from + destinationCentreX - 0.5) - 2;
        const double highest = std::ceil(to + destinationCentreX - 0.5) + 2;
        const double last = double(destination.width) - 1;
        if (highest < 0 || lowest > last) {
            end = 0;
            return;
        }
        first = std::size_t(std::max(0.0, lowest));
        end = std::size_t(std::min(last, highest)) + 1;
    };
    for (std::size_t dy = 0; dy < destination.height; ++dy) {
        std::uint8_t* out = destination.row(dy);
        // Back from the destination pixel's centre to the source: the inverse
        // turn, in y-down coordinates.
        const double py = dy + 0.5 - destinationCentreY;
        const double rowSine = py * sine;
        const double rowCosine = py * cosine;
        std::size_t first, end;
        insideColumns(rowSine, rowCosine, first, end);
        if (end <= first) {
            std::memset(out, background, destination.width);
            continue;
        }
        std::memset(out, background, first);
        std::memset(out + end, background, destination.width - end);
        rotaterows::turnRow(paddedSource, columnCosine.data(), columnSine.data(), rowSine, rowCosine, background, out,
                            first, end);
    }
}

namespace plain {

void rotatePlanar8(const BufferDescription& source, const BufferDescription& destination, double radians,
                   std::uint8_t background)
{
    if (!holdsPixels(source, 1) || !holdsPixels(destination, 1))
        return;
    const Turn turn(source, destination, radians, background);
    const Turn::Geometry& geometry = turn.geometry;
    const double cosine = geometry.cosine, sine = geometry.sine;
    const double sourceCentreX = geometry.sourceCentreX, sourceCentreY = geometry.sourceCentreY;
    const double destinationCentreX = geometry.destinationCentreX, destinationCentreY = geometry.destinationCentreY;
    const auto sample = [&turn](long x, long y) { return turn.sample(x, y); };
    for (std::size_t dy = 0; dy < destination.height; ++dy) {
        std::uint8_t* out = destination.row(dy);
        for (std::size_t dx = 0; dx < destination.width; ++dx) {
            // Back from the destination pixel's centre to the source: the
            // inverse turn, in y-down coordinates.
            const double px = dx + 0.5 - destinationCentreX;
            const double py = dy + 0.5 - destinationCentreY;
            const double sx = px * cosine - py * sine + sourceCentreX - 0.5;
            const double sy = px * sine + py * cosine + sourceCentreY - 0.5;
            const double x0 = std::floor(sx);
            const double y0 = std::floor(sy);
            if (!(x0 >= -1 && y0 >= -1 && x0 < double(source.width) && y0 < double(source.height))) {
                out[dx] = background;
                continue;
            }
            const double fx = sx - x0;
            const double fy = sy - y0;
            const long ix = long(x0);
            const long iy = long(y0);
            const double top = sample(ix, iy) * (1 - fx) + sample(ix + 1, iy) * fx;
            const double bottom = sample(ix, iy + 1) * (1 - fx) + sample(ix + 1, iy + 1) * fx;
            const double value = top * (1 - fy) + bottom * fy;
            out[dx] = std::uint8_t(std::lround(std::clamp(value, 0.0, 255.0)));
        }
    }
}

} // namespace plain

} // namespace imagelib
