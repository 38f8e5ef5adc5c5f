// The mask itself: its storage, the questions asked of it, the edge list,
// restoring a saved mask, placing it and the selection layer.

// oneTBB first: Qt's emit macro clashes with its headers.
#include <tbb/parallel_for.h>

#include "tools/ZVSelectionController.h"

#include "imagelib/RowBands.h"
#include "imagelib/ZVILConversion.h"
#include "model/IMMagickWand.h"
#include "model/IMSelectionLayer.h"
#include "model/ZVApplySelectionMaskFilter.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVSelectionUndoHolder.h"
#include "platform/Log.h"
#include "model/IMSelectionMoveLayer.h"
#include "tools/IMSelectionMoveLayerMask.h"
#include "tools/ZVSelectionControllerCanvas.h"
#include "tools/ZVSelectionControllerViewCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Rows of the mask scanned by one task while extracting edges.
constexpr std::int64_t kEdgeBandRows = 64;

// Eight mask bytes at once: which of them are selected (64 or more).
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
// A byte is 64 or more exactly when bit 7 or bit 6 is set: 64 is 0x40 and passes, 63 is 0x3F and
// does not. This holds only for a threshold of 64, so the mask must change together with
// kSelectedByte.
constexpr std::uint64_t kSelectionBits = 0xC0C0C0C0C0C0C0C0ULL;

// Copies instead of casting the pointer, because x can start at an address not aligned for a
// 64-bit read. The caller must make sure that eight bytes can be read. Byte order does not matter,
// since both tests treat the eight bytes alike.
std::uint64_t eightBytes(const std::uint8_t* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

bool noneSelected(std::uint64_t word)
{
    return (word & kSelectionBits) == 0;
}

bool allSelected(std::uint64_t word)
{
    // The shift brings each byte's bit 6 up to bit 7, so bit 7 of the union is set when either
    // was. 0x40 becomes 0x80 and counts; 0x3F becomes 0x7E and does not. The bit that spills into
    // the neighbouring byte lands in its bit 0, which kHighBits masks off.
    return ((word | (word << 1)) & kHighBits) == kHighBits;
}

// Appends the records of one mask row, pixel by pixel: left, right, below,
// above.
void appendEdgesOfRow(const std::uint8_t* mask, std::int64_t width, std::int64_t height, std::int64_t y,
                      std::vector<ZVSelectionEdge>& edges)
{
    constexpr std::uint8_t selected = ZVSelectionController::kSelectedByte;
    const std::uint8_t* row = mask + y * width;
    // Mask rows are stored from the bottom up, so the row below is the one earlier in memory. Null
    // stands for the mask's border, which counts as outside.
    const std::uint8_t* below = y > 0 ? row - width : nullptr;
    const std::uint8_t* above = y < height - 1 ? row + width : nullptr;
    const double rowY = double(y);
    // The loop header has no step: either a fast path moves x by eight or the inner loop moves it
    // up to end.
    for (std::int64_t x = 0; x < width;) {
        // Runs of eight pixels that give no record: all outside, or all
        // inside with every neighbour inside too.
        if (x + 8 <= width) {
            const std::uint64_t word = eightBytes(row + x);
            if (noneSelected(word)) {
                x += 8;
                continue;
            }
            // The tests for null rows and for x come first because they guard the reads after
            // them: row[x - 1], row[x + 8] and the eight bytes in each neighbouring row. A run
            // touching the mask's border fails here and goes pixel by pixel, since it does give
            // records.
            if (allSelected(word) && below && above && x > 0 && x + 8 < width && row[x - 1] >= selected
                && row[x + 8] >= selected && allSelected(eightBytes(below + x)) && allSelected(eightBytes(above + x))) {
                x += 8;
                continue;
            }
        }
        // At most eight pixels are walked singly before the fast paths are tried again; the last
        // run of a row may be shorter.
        const std::int64_t end = std::min(width, x + 8);
        for (; x < end; ++x) {
            if (row[x] < selected)
                continue;
            const double column = double(x);
            // A neighbour beyond the mask is recorded at −1 or at width or height. A 1 × 1 mask
            // holding 255 therefore gives four records: left (−1, 0), right (1, 0), below (0, −1)
            // and above (0, 1).
            if (x == 0)
                edges.push_back({ZVSelectionEdge::kLeft, 0, -1, rowY});
            else if (row[x - 1] < selected)
                edges.push_back({ZVSelectionEdge::kLeft, 0, column - 1, rowY});
            if (x == width - 1)
                edges.push_back({ZVSelectionEdge::kRight, 0, double(width), rowY});
            else if (row[x + 1] < selected)
                edges.push_back({ZVSelectionEdge::kRight, 0, column + 1, rowY});
            if (!below)
                edges.push_back({ZVSelectionEdge::kBelow, 0, column, -1});
            else if (below[x] < selected)
                edges.push_back({ZVSelectionEdge::kBelow, 0, column, rowY - 1});
            if (!above)
                edges.push_back({ZVSelectionEdge::kAbove, 0, column, double(height)});
            else if (above[x] < selected)
                edges.push_back({ZVSelectionEdge::kAbove, 0, column, rowY + 1});
        }
    }
}

// Used by _localSelectionRect on one row or one column at a time, to tell whether it holds a
// non-zero byte.
std::uint8_t maximumOf(const imagelib::BufferDescription& buffer)
{
    std::uint8_t maximum = 0;
    ZVILConversion::sharedInstance()->imageLibGetMaximumValueFromPlanar8(buffer, &maximum);
    return maximum;
}

} // namespace

ZVSelectionController::Pointer ZVSelectionController::create()
{
    // The constructor is public so that make_shared can reach it, but the key type is private, so
    // code outside the class goes through here.
    return std::make_shared<ZVSelectionController>(ConstructionKey{});
}

ZVSelectionController::ZVSelectionController(ConstructionKey)
{
    // Whoever shows a selection limits images by it with this filter.
    ZVApplySelectionMaskFilter::registerFilter();
    setUpAnimations();
}

ZVSelectionController::~ZVSelectionController()
{
    m_dissolveSelectionAnimation.stop();
    if (m_selectionContentLayer) {
        // The content layer is shared, and undo records can hold it too, so it may outlive the
        // controller. Its mask must not keep a pointer to a destroyed delegate.
        if (auto* mask = dynamic_cast<IMSelectionMoveLayerMask*>(m_selectionContentLayer->layerMask().get()))
            mask->_setSelectionContentMoveLayerOriginChangedDelegate(nullptr);
    }
    m_selectionAnimation.stop();
}

// The image model.

void ZVSelectionController::setMagickWand(IMMagickWand* magickWand)
{
    // currentCanvas works through the image model's current view, so the delegate has to be
    // removed while m_magickWand still holds the old model.
    if (magickWand != m_magickWand) {
        // The view holds its delegates without owning them: leave the old view.
        if (ZVSelectionControllerCanvas* canvas = currentCanvas())
            canvas->removeInterfaceDelegateNamed(viewInterfaceDelegateName);
        m_magickWand = magickWand;
    }
    if (!magickWand) {
        // Without a model there is nothing to reselect in, so both snapshots are released.
        m_currentReselectInfo.reset();
        m_tempReselectInfo.reset();
    }
}

// Storage.

void ZVSelectionController::_clearCurrentArrayWithMaskSize(platform::Size size)
{
    // Fractions are cut and negative sizes become zero: 10.7 gives 10, −3 gives 0.
    const double width = std::max(0.0, std::trunc(size.width));
    const double height = std::max(0.0, std::trunc(size.height));
    m_selectionArray.clear();
    m_edges.clear();
    // The ants' raster remembers the generation it was made for, so a change of the edge list must
    // be counted even when the list only becomes empty.
    ++m_edgesGeneration;
    m_selectionRectCached = platform::zeroRect;
    m_maskOffset = {0, 0};
    try {
        m_selectionArray.assign(std::size_t(width) * std::size_t(height), 0);
        // Set only after the allocation has succeeded, so the size describes the bytes really
        // held.
        m_maskSize = {width, height};
    } catch (const std::bad_alloc&) {
        // A mask this large cannot be held: the selection becomes empty.
        ZV_LOG(QStringLiteral("No memory for a selection mask of %1 × %2 pixels").arg(width).arg(height));
        // One zero byte with a matching 1 × 1 size keeps the array and its dimensions in step, so
        // the index arithmetic elsewhere still holds.
        m_selectionArray.assign(1, 0);
        m_maskSize = {1, 1};
    } catch (const std::length_error&) {
        ZV_LOG(QStringLiteral("No memory for a selection mask of %1 × %2 pixels").arg(width).arg(height));
        m_selectionArray.assign(1, 0);
        m_maskSize = {1, 1};
    }
}

bool ZVSelectionController::restoreSelectionFromData(const QByteArray& data, const platform::Rect& selectionRect,
                                                     const QByteArray& edgesData)
{
    // The conversion cuts fractions just as _clearCurrentArrayWithMaskSize does, so the length
    // compared here is the one allocated there.
    const std::uint64_t width = std::uint64_t(std::max(0.0, selectionRect.size.width));
    const std::uint64_t height = std::uint64_t(std::max(0.0, selectionRect.size.height));
    const std::uint64_t length = width * height;
    // Checked before anything is reset, so a bad block leaves the selection as it was.
    if (std::uint64_t(data.size()) != length) {
        ZV_LOG(QStringLiteral("Restoring selection from different data length. Requested length:%1 given length:%2")
                   .arg(length)
                   .arg(data.size()));
        return false;
    }
    _clearCurrentArrayWithMaskSize(selectionRect.size);
    // A different size means that the allocation fell back to the 1 × 1 mask. Unlike the refusal
    // above, the former selection is already gone at this point.
    if (m_selectionArray.size() != length)
        return false;
    // Must follow the reset, which puts the offset back to (0, 0).
    m_maskOffset = selectionRect.origin;
    if (length > 0)
        std::memcpy(m_selectionArray.data(), data.constData(), std::size_t(length));

    constexpr qsizetype recordSize = qsizetype(sizeof(ZVSelectionEdge));
    // A saved list spares the scan of the mask. It is used only when it holds whole 24-byte
    // records: 48 bytes give two edges, while 50 bytes or an empty block lead to _generateEdges.
    if (edgesData.size() >= recordSize && edgesData.size() % recordSize == 0) {
        m_edges.resize(std::size_t(edgesData.size() / recordSize));
        std::memcpy(m_edges.data(), edgesData.constData(), std::size_t(edgesData.size()));
        ++m_edgesGeneration;
    } else {
        _generateEdges();
    }
    selectionChanged();
    return true;
}

// Writes the records as raw memory in the form restoreSelectionFromData reads back. An empty
// result makes the restore extract the edges afresh.
QByteArray ZVSelectionController::_edgesData() const
{
    if (m_edges.empty())
        return {};
    return QByteArray(reinterpret_cast<const char*>(m_edges.data()),
                      qsizetype(m_edges.size() * sizeof(ZVSelectionEdge)));
}

// Edge extraction.

void ZVSelectionController::_generateEdges()
{
    // Has to run after the mask's bytes change: the cached bounds, the edge list and the selection
    // layer all derive from them, and hasSelection is answered from the edge list alone.
    m_selectionRectCached = platform::zeroRect;
    m_edges.clear();
    ++m_edgesGeneration;
    const std::int64_t width = maskWidth();
    const std::int64_t height = maskHeight();
    if (width > 0 && height > 0) {
        // Bands are scanned apart and joined in row order, so the list reads
        // as one pass from the bottom row up.
        const std::int64_t bands = (height + kEdgeBandRows - 1) / kEdgeBandRows;
        // The band count is rounded up: 130 rows make three bands, 0–63, 64–127 and 128–129. Each
        // task appends to its own vector, so no lock is needed. Tasks get the whole mask because
        // the first and last rows of a band look at rows of the neighbouring bands.
        std::vector<std::vector<ZVSelectionEdge>> bandEdges(static_cast<std::size_t>(bands));
        const std::uint8_t* bytes = m_selectionArray.data();
        tbb::parallel_for(std::int64_t(0), bands, [&](std::int64_t band) {
            std::vector<ZVSelectionEdge>& edges = bandEdges[std::size_t(band)];
            const std::int64_t end = std::min(height, (band + 1) * kEdgeBandRows);
            for (std::int64_t y = band * kEdgeBandRows; y < end; ++y)
                appendEdgesOfRow(bytes, width, height, y, edges);
        });
        // Counted first so that the joined list is allocated once.
        std::size_t count = 0;
        for (const auto& edges : bandEdges)
            count += edges.size();
        m_edges.reserve(count);
        for (const auto& edges : bandEdges)
            m_edges.insert(m_edges.end(), edges.begin(), edges.end());
    }
    // The layer is a picture of the old bytes; selectionLayer builds a new one when it is next
    // asked for.
    _clearSelectionLayer();
}

// Questions.

platform::Rect ZVSelectionController::_localSelectionRect() const
{
    // A selection needs an edge, and so a byte of 64 or more, but the bounds below take in every
    // non-zero byte. A soft rim of bytes from 1 to 63 therefore widens the rectangle beyond the
    // outline.
    if (!hasSelection())
        return platform::zeroRect;
    // A zero size marks the cache as not yet computed.
    if (m_selectionRectCached.size.width != 0 && m_selectionRectCached.size.height != 0)
        return m_selectionRectCached;

    const std::int64_t width = maskWidth();
    const std::int64_t height = maskHeight();
    // The buffer description takes a writable pointer; the scans only read through it.
    auto* bytes = const_cast<std::uint8_t*>(m_selectionArray.data());
    const auto rowOf = [&](std::int64_t y) {
        return imagelib::BufferDescription{bytes + y * width, 1, std::size_t(width), std::size_t(width)};
    };
    std::int64_t first = 0;
    while (first < height && maximumOf(rowOf(first)) == 0)
        ++first;
    // The end is exclusive and starts out as a single row, which is right when no later row has a
    // non-zero byte. With non-zero rows 2 to 5, first is 2 and last becomes 6, a height of 4.
    std::int64_t last = first + 1;
    for (std::int64_t y = height - 1; y > first; --y) {
        if (maximumOf(rowOf(y)) != 0) {
            last = y + 1;
            break;
        }
    }
    // Rows outside [first, last) hold only zeros, so the columns are scanned there.
    const auto columnOf = [&](std::int64_t x) {
        // A column is described as a buffer one byte wide whose row stride is the full mask width.
        return imagelib::BufferDescription{bytes + first * width + x, std::size_t(last - first), 1, std::size_t(width)};
    };
    std::int64_t left = 0;
    while (left < width && maximumOf(columnOf(left)) == 0)
        ++left;
    std::int64_t right = left + 1;
    for (std::int64_t x = width - 1; x > left; --x) {
        if (maximumOf(columnOf(x)) != 0) {
            right = x + 1;
            break;
        }
    }
    m_selectionRectCached = {double(left), double(first), double(right - left), double(last - first)};
    return m_selectionRectCached;
}

platform::Rect ZVSelectionController::selectionRectInViewCoordinates() const
{
    const platform::Rect bounds = _localSelectionRect();
    const double imageHeight = modelImageSize().height;
    // Turns the y-up bounds into a top-left origin. With an image 480 high, offset 0 and bounds
    // from y 10 with height 50, the result starts at 480 − 60 = 420.
    return {m_maskOffset.x + bounds.origin.x, imageHeight - (bounds.origin.y + bounds.size.height) - m_maskOffset.y,
            bounds.size.width, bounds.size.height};
}

bool ZVSelectionController::containsPoint(platform::Point point, std::uint8_t threshold) const
{
    if (!hasSelection())
        return false;
    // Rounds to the nearest mask column, halves away from zero: with offset 10, a point at 20.4
    // reads column 10 and one at 20.5 reads column 11.
    const auto x = std::int64_t(std::round(float(point.x - m_maskOffset.x)));
    const auto y = std::int64_t(std::round(float(point.y - m_maskOffset.y)));
    const std::int64_t width = maskWidth();
    const std::int64_t height = maskHeight();
    if (x < 0 || y < 0 || x >= width || y >= height || y * width + x >= width * height)
        return false;
    // The default threshold of 127 is stricter than the outline's 64, so a byte of 100 lies inside
    // the outline and still answers false.
    return m_selectionArray[std::size_t(y * width + x)] >= threshold;
}

// The rectangle is in mask coordinates, y up, and the mask offset is not applied. The answer has
// its top row first.
std::vector<std::uint8_t> ZVSelectionController::getMaskRegion(const platform::Rect& rect, bool invert) const
{
    const auto regionWidth = std::int64_t(std::max(0.0, rect.size.width));
    const auto regionHeight = std::int64_t(std::max(0.0, rect.size.height));
    std::vector<std::uint8_t> region(std::size_t(regionWidth) * std::size_t(regionHeight), 0);
    if (region.empty())
        return region;
    const std::int64_t width = maskWidth();
    const std::int64_t height = maskHeight();
    const auto x = std::int64_t(rect.origin.x);
    const auto y = std::int64_t(rect.origin.y);
    // Callers index the answer by their own width, so the parts outside the
    // mask are answered too, as unselected.
    const std::int64_t firstColumn = std::max<std::int64_t>(0, -x);
    // Columns are clipped once for all rows. For x = −3, a region 10 wide and a mask 5 wide, they
    // run from 3 to 8, so five bytes are copied starting at mask column 0.
    const std::int64_t endColumn = std::min(regionWidth, width - x);
    if (endColumn > firstColumn) {
        imagelib::forEachRowBand(std::size_t(regionHeight), std::size_t(regionWidth), [&](std::size_t first, std::size_t end) {
            for (auto i = std::int64_t(first); i < std::int64_t(end); ++i) {
                const std::int64_t maskRow = y + i;
                if (maskRow < 0 || maskRow >= height)
                    continue;
                // The row index is mirrored: i = 0 is the lowest mask row asked for and goes into
                // the last row of the region. Each i writes a row of its own, so bands do not
                // overlap.
                std::memcpy(region.data() + (regionHeight - 1 - i) * regionWidth + firstColumn,
                            m_selectionArray.data() + maskRow * width + x + firstColumn,
                            std::size_t(endColumn - firstColumn));
            }
        });
    }
    // Runs over the whole region after the copy, so the parts outside the mask are inverted along
    // with the rest.
    if (invert) {
        ZVILConversion::sharedInstance()->imageLibInvertBuffer(
            {region.data(), std::size_t(regionHeight), std::size_t(regionWidth), std::size_t(regionWidth)});
    }
    return region;
}

// The selection layer.

std::shared_ptr<IMSelectionLayer> ZVSelectionController::selectionLayer()
{
    // Built on first request and kept until _clearSelectionLayer. When building gives null,
    // nothing is kept and the next call tries again.
    if (m_selectionLayer || !hasSelection())
        return m_selectionLayer;
    m_selectionLayer = makeSelectionLayer();
    return m_selectionLayer;
}

std::shared_ptr<IMSelectionLayer> ZVSelectionController::makeSelectionLayer() const
{
    const platform::Rect rect = selectionRectInViewCoordinates();
    const auto width = std::size_t(rect.size.width);
    const auto height = std::size_t(rect.size.height);
    // Without a selection the bounds are empty, and no layer is made.
    if (width == 0 || height == 0)
        return nullptr;
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize(rect.size, false);
    if (!buffer || !buffer->bytes()) {
        ZV_LOG(QStringLiteral("No memory for a selection layer of %1 × %2 pixels").arg(width).arg(height));
        return nullptr;
    }
    // The bounds of the non-zero bytes lie inside the mask; the layer's rows
    // run from the top, the mask's from the bottom.
    const platform::Rect local = _localSelectionRect();
    // Points at the left column of the bounds in mask row 0; the row offset is added for each row
    // below.
    const auto* bytes = m_selectionArray.data() + std::int64_t(local.origin.x);
    const auto firstMaskRow = std::int64_t(local.origin.y);
    const std::size_t maskRowBytes = std::size_t(maskWidth());
    const imagelib::BufferDescription pixels = buffer->bufferDescription();
    imagelib::forEachRowBand(height, pixels.rowBytes, [&](std::size_t firstRow, std::size_t endRow) {
        for (std::size_t row = firstRow; row < endRow; ++row) {
            // Mirrors the rows: with height 4 and firstMaskRow 2, layer row 0 reads mask row 5 and
            // layer row 3 reads mask row 2.
            auto* maskRow = const_cast<std::uint8_t*>(bytes)
                + std::size_t(firstMaskRow + std::int64_t(height - 1 - row)) * maskRowBytes;
            const imagelib::BufferDescription plane{maskRow, 1, width, width};
            auto* out = static_cast<std::uint8_t*>(pixels.data) + row * pixels.rowBytes;
            ZVILConversion::sharedInstance()->imageLibCopyPlanar8ToRGBA8888(plane, {out, 1, width, pixels.rowBytes});
            // A buffer row may be longer than its pixels; the tail is zeroed so that it holds no
            // leftover memory.
            std::memset(out + width * 4, 0, pixels.rowBytes - width * 4);
        }
    });
    auto layer = IMSelectionLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer),
                                                         QStringLiteral("Selection Layer"));
    layer->setEdgeType(1);
    layer->setLayerOrigin(rect.origin);
    // Nothing to trim: the rectangle is the bounds of the non-zero bytes.
    return layer;
}

// Placing the mask.

void ZVSelectionController::setMaskOffset(platform::Point offset)
{
    // Asked for both before and after the move, so that the outline is repainted at its old place
    // as well as at the new one.
    setNeedsDisplaySelection();
    // The content is moved while m_maskOffset still holds the old position, and is given the new
    // one as an argument.
    if (hasSelectionContent())
        moveSelectionContentWithMaskOffset(offset);
    m_maskOffset = offset;
    setNeedsDisplaySelection();
}

void ZVSelectionController::_shiftSelectionMaskByOffset(platform::Point offset)
{
    setNeedsDisplaySelection();
    // The offset given here is relative; setMaskOffset takes the absolute position and carries any
    // floating content along.
    setMaskOffset({m_maskOffset.x + offset.x, m_maskOffset.y + offset.y});
    setNeedsDisplaySelection();
}
