// The mask workers: combining rectangles, ovals, paths and maps by mode,
// select all, invert, deselect, reselect and a new image size. Each keeps
// the selection it replaces for Reselect and rebuilds the edge list.

#include "tools/ZVSelectionController.h"

#include "imagelib/ZVILConversion.h"
#include "model/ZVSelectionUndoHolder.h"
#include "platform/Log.h"
#include "tools/ZVSelectionControllerCoverage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Places `source` (width × height bytes) at (dx, dy) in `destination`,
// cutting what falls outside.
void copyBytes(const std::uint8_t* source, std::int64_t sourceWidth, std::int64_t sourceHeight,
               std::uint8_t* destination, std::int64_t destinationWidth, std::int64_t destinationHeight,
               std::int64_t dx, std::int64_t dy)
{
    // The copied columns are the overlap of both buffers, counted in source columns. With dx = −3,
    // a source 10 wide and a destination 5 wide, columns 3 to 7 are taken and land on destination
    // columns 0 to 4.
    const std::int64_t firstColumn = std::max<std::int64_t>(0, -dx);
    const std::int64_t endColumn = std::min(sourceWidth, destinationWidth - dx);
    // Without this return a source lying wholly to one side would give a negative count, which
    // turns into a huge size once cast for memcpy.
    if (endColumn <= firstColumn)
        return;
    // Rows are clipped like the columns: a negative dy skips the first −dy source rows, and the
    // loop ends at whichever buffer runs out first. Destination bytes outside the overlap keep
    // their values.
    for (std::int64_t row = std::max<std::int64_t>(0, -dy); row < sourceHeight && row + dy < destinationHeight; ++row)
        std::memcpy(destination + (row + dy) * destinationWidth + dx + firstColumn,
                    source + row * sourceWidth + firstColumn, std::size_t(endColumn - firstColumn));
}

// Truncates towards zero, so 3.9 gives 3 and −3.9 gives −3. Offsets between two rectangles are
// exact only when their origins differ by whole pixels.
std::int64_t wholePixels(double value)
{
    return std::int64_t(value);
}

// Moves a rectangle from image coordinates into those of a mask whose origin is the frame's. The
// result may start below zero, as the fill functions clip.
platform::Rect relativeTo(const platform::Rect& rect, const platform::Rect& frame)
{
    return platform::offsetRect(rect, -frame.origin.x, -frame.origin.y);
}

// Halves round away from zero (2.5 to 3, −2.5 to −3). The value is narrowed to float before
// rounding, so above 16,777,216 not every whole number can be represented.
double roundedInSinglePrecision(double value)
{
    return double(std::round(float(value)));
}

} // namespace

// Reselect bookkeeping.

void ZVSelectionController::_prepareToRegisterUndo()
{
    // Has to run before the bytes, offset or image size change, because the holder is made from
    // the controller as it stands. It waits in the temporary member, leaving the current Reselect
    // entry usable until the operation ends.
    m_tempReselectInfo = ZVSelectionUndoHolder::selectionHolderWithSelectionController(*this);
}

void ZVSelectionController::_endRegisteringUndo()
{
    // An empty holder is dropped and the earlier one stays. Deselecting twice in a row therefore
    // still leaves the last real selection for Reselect.
    if (m_tempReselectInfo && !m_tempReselectInfo->isEmpty())
        m_currentReselectInfo = std::move(m_tempReselectInfo);
    m_tempReselectInfo.reset();
}

// Storage helpers.

imagelib::BufferDescription ZVSelectionController::maskDescription()
{
    // Rows are packed, so the stride equals the width. The description points into
    // m_selectionArray itself and goes stale once that array is replaced; the workers ask for a
    // new one after each resize.
    return {m_selectionArray.data(), std::size_t(maskHeight()), std::size_t(maskWidth()), std::size_t(maskWidth())};
}

void ZVSelectionController::resetToRect(const platform::Rect& rect)
{
    // The offset is set after the clear, so the rectangle's origin is what stands in the end.
    // Callers count on zeroed bytes here: growToRect writes only where the old mask lay, and the
    // shape fills blend into what they find.
    _clearCurrentArrayWithMaskSize(rect.size);
    m_maskOffset = rect.origin;
}

void ZVSelectionController::growToRect(const platform::Rect& rect)
{
    // The old bytes are moved out and the old rectangle is read before resetToRect replaces both.
    // An old mask at x = 10 grown to a rectangle starting at x = 4 is copied back 6 columns in,
    // and the added area stays zero.
    const std::vector<std::uint8_t> oldBytes = std::move(m_selectionArray);
    const platform::Rect oldRect = maskRect();
    resetToRect(rect);
    copyBytes(oldBytes.data(), wholePixels(oldRect.size.width), wholePixels(oldRect.size.height),
              m_selectionArray.data(), maskWidth(), maskHeight(), wholePixels(oldRect.origin.x - rect.origin.x),
              wholePixels(oldRect.origin.y - rect.origin.y));
}

void ZVSelectionController::multiplyByOldBytes(const std::vector<std::uint8_t>& oldBytes, const platform::Rect& oldRect)
{
    // Last step of the intersect modes: the mask already holds the new shape's coverage, and the
    // old selection's bytes are multiplied into it in place. oldRect must be the rectangle that
    // went with oldBytes, as its width is the old row stride.
    const std::int64_t oldWidth = wholePixels(oldRect.size.width);
    const std::int64_t oldHeight = wholePixels(oldRect.size.height);
    const std::int64_t x = wholePixels(m_maskOffset.x - oldRect.origin.x);
    const std::int64_t y = wholePixels(m_maskOffset.y - oldRect.origin.y);
    // The mask lies inside the old one; the clamps only guard the bytes read.
    const std::int64_t width = std::min(maskWidth(), oldWidth - x);
    const std::int64_t height = std::min(maskHeight(), oldHeight - y);
    if (x < 0 || y < 0 || width <= 0 || height <= 0)
        return;
    // The first buffer starts at the old byte under the mask's origin: with an old width of 100, x
    // = 5 and y = 2, that is byte 205. The const_cast only satisfies the description's pointer
    // type; callers hold these bytes as const, so this buffer may be read but not written.
    ZVILConversion::sharedInstance()->imageLibMultiplyAndScalePlanar8(
        {const_cast<std::uint8_t*>(oldBytes.data()) + y * oldWidth + x, std::size_t(height), std::size_t(width),
         std::size_t(oldWidth)},
        {m_selectionArray.data(), std::size_t(height), std::size_t(width), std::size_t(maskWidth())});
}

// Rectangles.

void ZVSelectionController::_selectRect(const platform::Rect& rect, std::int32_t mode)
{
    _prepareToRegisterUndo();
    // Taken as a copy before the switch, because resetToRect and growToRect change what maskRect()
    // returns.
    const platform::Rect old = maskRect();
    switch (mode) {
    case kModeNew:
        resetToRect(rect);
        std::fill(m_selectionArray.begin(), m_selectionArray.end(), std::uint8_t(255));
        break;
    // The storage becomes the bounding rectangle of both areas. Where two separate rectangles
    // leave a gap, the gap's bytes are zero, so it is stored but not selected.
    case kModeAdd: {
        const platform::Rect united = platform::unionRect(old, rect);
        growToRect(united);
        selectioncoverage::fillRect(maskDescription(), relativeTo(rect, united), 255);
        break;
    }
    // The storage keeps its size even when an edge strip or the whole selection is cleared. A
    // rectangle that misses the mask changes no byte.
    case kModeSubtract: {
        const platform::Rect intersection = platform::intersectionRect(old, rect);
        if (!platform::isEmptyRect(intersection))
            selectioncoverage::fillRect(maskDescription(), relativeTo(intersection, old), 0);
        break;
    }
    case kModeIntersect: {
        const platform::Rect intersection = platform::intersectionRect(old, rect);
        if (platform::isEmptyRect(intersection)) {
            _clearCurrentArray();
            break;
        }
        // A rectangle covers its pixels fully, so no multiplication is needed: cropping the old
        // bytes keeps their soft edges. For an old origin of (10, 10) and an intersection at (15,
        // 12) the offsets are −5 and −2, which skip five columns and two rows.
        const std::vector<std::uint8_t> oldBytes = std::move(m_selectionArray);
        resetToRect(intersection);
        copyBytes(oldBytes.data(), wholePixels(old.size.width), wholePixels(old.size.height), m_selectionArray.data(),
                  maskWidth(), maskHeight(), wholePixels(old.origin.x - intersection.origin.x),
                  wholePixels(old.origin.y - intersection.origin.y));
        break;
    }
    default:
        break;
    }
    // The edges are built from the finished bytes, so this follows the switch. An unknown mode
    // leaves the mask as it was but still comes through here.
    _generateEdges();
    _endRegisteringUndo();
}

// Ovals.

void ZVSelectionController::_selectOvalInRect(const platform::Rect& rect, std::int32_t mode, bool antialias)
{
    _prepareToRegisterUndo();
    const platform::Rect old = maskRect();
    switch (mode) {
    case kModeNew:
        resetToRect(rect);
        // The mask's own origin is now the rectangle's, so the oval is placed at (0, 0).
        selectioncoverage::fillOval(maskDescription(), {0, 0, rect.size.width, rect.size.height}, 255, antialias);
        break;
    case kModeAdd:
    case kModeSubtract: {
        // Subtracting grows the storage too.
        const platform::Rect united = platform::unionRect(old, rect);
        growToRect(united);
        selectioncoverage::fillOval(maskDescription(), relativeTo(rect, united), mode == kModeAdd ? 255 : 0,
                                    antialias);
        break;
    }
    case kModeIntersect: {
        const platform::Rect intersection = platform::intersectionRect(old, rect);
        if (platform::isEmptyRect(intersection)) {
            _clearCurrentArray();
            break;
        }
        const std::vector<std::uint8_t> oldBytes = std::move(m_selectionArray);
        resetToRect(intersection);
        // The oval is laid out in the full rectangle and clipped by the mask; using the
        // intersection would squeeze it. For a rectangle 10 wide from x = 0 and an intersection
        // from x = 5, it is placed at x = −5 and only its right half is painted.
        selectioncoverage::fillOval(maskDescription(), relativeTo(rect, intersection), 255, antialias);
        multiplyByOldBytes(oldBytes, old);
        break;
    }
    default:
        break;
    }
    _generateEdges();
    _endRegisteringUndo();
}

// Lasso and polygon paths.

bool ZVSelectionController::_selectPoints(std::span<const platform::Point> points, std::int32_t mode, bool antialias)
{
    // Refused input returns before anything is registered, so the mask and the Reselect entry stay
    // untouched.
    if (points.empty())
        return false;
    double minX = points.front().x, maxX = minX, minY = points.front().y, maxY = minY;
    for (const platform::Point& point : points) {
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    }
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY))
        return false;
    // Whole-number bounds keep the later pixel offsets exact. For x from 10.4 to 20.2 the origin
    // is round(7.4) = 7 and the width round(15.8) = 16, giving 7 to 23. Origin and size round
    // separately, and the margin of 3 absorbs that as well as the upward shift applied below.
    const platform::Rect bounds{roundedInSinglePrecision(minX - 3), roundedInSinglePrecision(minY - 3),
                                roundedInSinglePrecision(maxX - minX + 6), roundedInSinglePrecision(maxY - minY + 6)};
    if (bounds.size.width == 0 || bounds.size.height == 0)
        return false;

    _prepareToRegisterUndo();
    const platform::Rect old = maskRect();
    // New mode places the path half a pixel higher than its points, the
    // other modes a whole pixel.
    const auto fill = [&](const platform::Rect& frame, double lift, std::uint8_t value) {
        // Shifts the points from image coordinates into the frame's. The frame must be the
        // rectangle the mask was just reset or grown to, since maskDescription() is read at the
        // time of the call.
        std::vector<platform::Point> placed(points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            placed[i] = {points[i].x - frame.origin.x, points[i].y - frame.origin.y + lift};
        selectioncoverage::fillPath(maskDescription(), placed, value, antialias);
    };
    switch (mode) {
    case kModeNew:
        resetToRect(bounds);
        fill(bounds, 0.5, 255);
        break;
    case kModeAdd:
    case kModeSubtract: {
        const platform::Rect united = platform::unionRect(old, bounds);
        growToRect(united);
        fill(united, 1, mode == kModeAdd ? 255 : 0);
        break;
    }
    case kModeIntersect: {
        const platform::Rect intersection = platform::intersectionRect(bounds, old);
        if (platform::isEmptyRect(intersection)) {
            _clearCurrentArray();
            break;
        }
        const std::vector<std::uint8_t> oldBytes = std::move(m_selectionArray);
        resetToRect(intersection);
        // The points keep their true positions relative to the intersection, and fillPath clips
        // what lies outside. The old bytes are multiplied in afterwards, so a pixel stays selected
        // only as far as both allow.
        fill(intersection, 1, 255);
        multiplyByOldBytes(oldBytes, old);
        break;
    }
    default:
        break;
    }
    _generateEdges();
    _endRegisteringUndo();
    // True means the points were accepted, not that something is selected: an intersection that
    // comes out empty also ends here.
    return true;
}

// 8-bit maps.

void ZVSelectionController::_selectBitmap(std::span<const std::uint8_t> bitmap, const platform::Rect& rect,
                                          std::int32_t mode)
{
    const std::int64_t width = std::max<std::int64_t>(0, wholePixels(rect.size.width));
    const std::int64_t height = std::max<std::int64_t>(0, wholePixels(rect.size.height));
    // Checked before the undo step, so a map that is too short changes nothing. The return is
    // still needed where the assertion does not stop the program.
    if (std::uint64_t(bitmap.size()) < std::uint64_t(width) * std::uint64_t(height)) {
        ZV_ASSERT(false, "The map holds fewer bytes than its rectangle");
        return;
    }
    _prepareToRegisterUndo();
    const platform::Rect old = maskRect();
    // The rectangle in image points.
    const platform::Rect placed{rect.origin.x, m_imageSize.height - (rect.origin.y + rect.size.height), rect.size.width,
                                rect.size.height};
    // The incoming rectangle counts rows down from the image's top, while the mask counts them up.
    // In an image 100 high, a rectangle at y = 10 with height 20 is placed at y = 70.
    switch (mode) {
    case kModeNew:
        resetToRect(placed);
        // A plain copy is enough because resetToRect has just zeroed the mask and given it the
        // map's own rectangle.
        selectioncoverage::copyMapReversingRows(maskDescription(), bitmap.data(), width, height, 0, 0);
        break;
    case kModeAdd:
    case kModeSubtract: {
        const platform::Rect united = platform::unionRect(old, placed);
        growToRect(united);
        // Map bytes act as partial coverage. A byte of 51 is a fifth, so a mask value of 100 rises
        // to 131 when adding, and 200 falls to 160 when subtracting.
        selectioncoverage::paintMapReversingRows(maskDescription(), bitmap.data(), width, height,
                                                 wholePixels(placed.origin.x - united.origin.x),
                                                 wholePixels(placed.origin.y - united.origin.y),
                                                 mode == kModeAdd ? 255 : 0);
        break;
    }
    case kModeIntersect: {
        const platform::Rect intersection = platform::intersectionRect(old, placed);
        if (platform::isEmptyRect(intersection)) {
            _clearCurrentArray();
            break;
        }
        const std::vector<std::uint8_t> oldBytes = std::move(m_selectionArray);
        resetToRect(intersection);
        // The whole map is passed with an offset that is zero or negative, and the part outside
        // the intersection is clipped. Over zeros this leaves the map's bytes, ready to be
        // multiplied by the old ones.
        selectioncoverage::paintMapReversingRows(maskDescription(), bitmap.data(), width, height,
                                                 wholePixels(placed.origin.x - intersection.origin.x),
                                                 wholePixels(placed.origin.y - intersection.origin.y), 255);
        multiplyByOldBytes(oldBytes, old);
        break;
    }
    default:
        break;
    }
    _generateEdges();
    _endRegisteringUndo();
}

// Whole-image workers.

void ZVSelectionController::_selectAll()
{
    _prepareToRegisterUndo();
    _clearCurrentArrayWithMaskSize(m_imageSize);
    std::fill(m_selectionArray.begin(), m_selectionArray.end(), std::uint8_t(255));
    _generateEdges();
    _endRegisteringUndo();
    // The whole-image workers that change the selection on request ask for the redraw themselves;
    // the rectangle, oval, path and map workers above end without doing so.
    setNeedsDisplaySelection();
}

void ZVSelectionController::_invertSelection()
{
    _prepareToRegisterUndo();
    const platform::Rect old = maskRect();
    // The bytes are moved out only after the undo step has read the controller, and the old
    // rectangle is read before the mask takes the image's size.
    const std::vector<std::uint8_t> oldBytes = std::move(m_selectionArray);
    _clearCurrentArrayWithMaskSize(m_imageSize);
    std::fill(m_selectionArray.begin(), m_selectionArray.end(), std::uint8_t(255));
    // Inside the old mask each byte is complemented; its parts outside the
    // image are dropped.
    // maskRect() is the image's rectangle now (unless it could not be held).
    const platform::Rect inside = platform::intersectionRect(maskRect(), old);
    // With no overlap the fill above is already the answer, so inverting an empty selection
    // selects the whole image.
    if (!platform::isEmptyRect(inside)) {
        const std::int64_t oldWidth = wholePixels(old.size.width);
        const std::int64_t columns = wholePixels(inside.size.width);
        const std::int64_t x = wholePixels(inside.origin.x);
        // Column of the overlap within the old mask. If the old mask began at x = −5, the overlap
        // begins at 0 and reading starts at old column 5.
        const std::int64_t oldX = wholePixels(inside.origin.x - old.origin.x);
        for (std::int64_t row = 0; row < wholePixels(inside.size.height); ++row) {
            const std::int64_t y = wholePixels(inside.origin.y) + row;
            const std::int64_t oldY = wholePixels(inside.origin.y - old.origin.y) + row;
            std::uint8_t* to = m_selectionArray.data() + y * maskWidth() + x;
            const std::uint8_t* from = oldBytes.data() + oldY * oldWidth + oldX;
            // Partial coverage is kept, mirrored: 200 becomes 55, so a soft edge stays soft from
            // the other side.
            for (std::int64_t column = 0; column < columns; ++column)
                to[column] = std::uint8_t(255 - from[column]);
        }
    }
    _generateEdges();
    _endRegisteringUndo();
    setNeedsDisplaySelection();
}

void ZVSelectionController::_deselect()
{
    _prepareToRegisterUndo();
    _clearCurrentArray();
    _endRegisteringUndo();
    endSelectionContentMove();
    setNeedsDisplaySelection();
}

void ZVSelectionController::_reselect()
{
    if (!m_currentReselectInfo || m_currentReselectInfo->isEmpty())
        return;
    // This extra reference keeps the holder alive while it restores, since _endRegisteringUndo may
    // replace m_currentReselectInfo. The two selections swap places: the one just replaced becomes
    // the next to reselect, unless it was empty, in which case the same entry stays.
    const std::shared_ptr<ZVSelectionUndoHolder> previous = m_currentReselectInfo;
    _prepareToRegisterUndo();
    previous->restoreState();
    _endRegisteringUndo();
    setNeedsDisplaySelection();
}

void ZVSelectionController::setImageSize(platform::Size size)
{
    if (size == m_imageSize)
        return;
    // The holder is made while the old size and mask still stand. The mask is then dropped rather
    // than scaled or cropped to the new size.
    _prepareToRegisterUndo();
    m_imageSize = size;
    _clearCurrentArray();
    _endRegisteringUndo();
}
