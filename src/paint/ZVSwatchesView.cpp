/*
 * Shows a list of colours as a grid of small squares, lets a click or drag pick the foreground
 * colour, and loads and saves the list as a property list. Painting does more than draw: it
 * rebuilds the map from cell to colour and the hit path, and the mouse handlers answer from those.
 * They therefore describe the list as last painted, not always as it is now. A context click
 * stores the index of the swatch under it, which removeLastRightSwatch later uses. Changes to the
 * list call update(), and sizePanelToFit brings the view and its panel to the height the list
 * needs.
 */
#include "paint/ZVSwatchesView.h"

#include "app/ZVApplication.h"
#include "controls/UmbraPanel.h"
#include "paint/ZVColorsController.h"
#include "paint/ZVPaletteClip.h"
#include "paint/ZVPaletteResize.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "tools/ZVCursorController.h"
#include "tools/ZVCursors.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

// In list order, 16 a row as the grid shows them (rows 6 and 7 hold 14 and 13).
constexpr unsigned kBuiltInColors[] = {
    0xF88B00, 0x0000F8, 0xF800F6, 0xF80000, 0xF6F800, 0x00F800, 0xFFFFFF, 0xD2D2D2,
    0xC2C2C2, 0xB0B0B0, 0x9E9E9E, 0x8E8E8E, 0x7D7D7D, 0x6B6B6B, 0x5B5B5B, 0x4C4C4C,
    0x00F6F8, 0x7BF800, 0x870049, 0xEF3100, 0x668700, 0x00F864, 0x767676, 0x696969,
    0x5C5C5C, 0x4F4F4F, 0x434343, 0x363636, 0x292929, 0x1C1C1C, 0x0E0E0E, 0x000000,
    0x005DB3, 0x30D3FF, 0x36B8FF, 0x3D95FF, 0x494FFF, 0x9E2FFF, 0xFF1BE7, 0xF8006C,
    0xF80000, 0xF82E00, 0xFF8E03, 0xFFD503, 0xBDF800, 0x5BF800, 0x00FC18, 0x57FFB4,
    0x57FFEF, 0x1BFFDB, 0x16FF91, 0x00E400, 0x28D600, 0xA1D500, 0xE89E00, 0xCC3E00,
    0xF21E00, 0x9E0000, 0x9D0030, 0xF600BD, 0x8200F8, 0x0000F8, 0x0074FA, 0x00A4FA,
    0x00D1F8, 0x00F8A8, 0x00F864, 0x007B00, 0x007400, 0x668700, 0x873E00, 0xA43800,
    0xEF3100, 0x880000, 0x870049, 0x990070, 0x4800B2, 0x0000F8, 0x0063F8, 0x00A5F8,
    0x00F6F8, 0x008B5B, 0x008C30, 0x003900, 0x002F00, 0x113100, 0x411800, 0x521000,
    0x7F0900, 0x420000, 0x42001B, 0x4C0032, 0x1F0058, 0x000082, 0x003089, 0x005689,
    0x00888A, 0x005738, 0x005918, 0x001C00, 0x001300, 0x001600, 0x220900, 0x2F0000,
    0x500000, 0x230000, 0x230009, 0x2A001B, 0x100032, 0x00004E,
    0x001355, 0x003256, 0x005757, 0x1487FF, 0x0061DF, 0x00448F, 0x002C55, 0x001224,
    0x006BF8, 0x004EC7, 0x00308C, 0x00185C, 0x000030,
};

// The list is read from and written to this one name, so changing it would leave saved palettes
// behind.
const QString kSwatchesFileName = QStringLiteral("SavedSwatches.zvs");

// The first row whose two rightmost cells stay empty.
int firstShortRow(int count) { return count / ZVSwatchesView::columns - 1; }

} // namespace

// The swatches are loaded before the resize, because the height follows from their number. Mouse
// tracking makes move events arrive with no button down, which the cursor updates rely on.
ZVSwatchesView::ZVSwatchesView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setCursor(ZVCursorExtensions::eyedropperCursor());
    loadSwatches();
    resize(viewWidth, wantedHeight(int(m_colors.size())));
}

std::vector<ZVColor::Pointer> ZVSwatchesView::builtInColors()
{
    std::vector<ZVColor::Pointer> colors;
    colors.reserve(std::size(kBuiltInColors));
    for (const unsigned rgb : kBuiltInColors) {
        // Each entry is 0xRRGGBB, split into channels from 0 to 1: 0xF88B00 has red 0xF8, so 248 /
        // 255 = 0.973. Alpha is always 1.
        colors.push_back(ZVColor::colorWithRed(float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
                                               float(rgb & 0xFF) / 255.0f, 1));
    }
    return colors;
}

// Places the swatches row by row, ending a row two cells early from firstShortRow on. With 123
// swatches that is row 123 / 16 - 1 = 6: rows 0 to 5 take 96, row 6 takes 14 and row 7 the last
// 13. Going from 31 to 32 swatches moves the first short row from 0 to 1, so existing swatches can
// change cells when the count changes.
std::vector<QPoint> ZVSwatchesView::layoutCells(int count)
{
    std::vector<QPoint> cells;
    cells.reserve(std::size_t(std::max(count, 0)));
    const int shortRow = firstShortRow(count);
    int row = 0;
    int column = 0;
    for (int index = 0; index < count; ++index) {
        if (row >= shortRow && column == columns - 2) {
            column = 0;
            ++row;
        }
        cells.emplace_back(column, row);
        if (++column >= columns) {
            column = 0;
            ++row;
        }
    }
    return cells;
}

// Has to agree with layoutCells on the number of rows. The 3 accounts for the cells left empty: 28
// swatches fill two rows of 14 and 31 / 16 + 1 = 2, while the 29th opens a third row and 32 / 16 +
// 1 = 3. Short lists still get a height of 36.
int ZVSwatchesView::wantedHeight(int count)
{
    return std::max((count + 3) / columns * cellSize + cellSize, 36);
}

// Loading and saving.

QString ZVSwatchesView::swatchesPathForLoading() { return swatchesPathForSaving(); }

// Also creates the folder, and since loading takes its path from here, reading the swatches does
// so too.
QString ZVSwatchesView::swatchesPathForSaving()
{
    const QString folder = ZVApplication::zanvoraApplicationSupportFolder();
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + kSwatchesFileName;
}

// A file that is not a list of colours is kept aside, so the next quit never
// writes over it; the palette then starts with the built-in colours.
void ZVSwatchesView::loadSwatches()
{
    const QString path = swatchesPathForLoading();
    if (QFileInfo::exists(path)) {
        platform::Error error;
        const std::optional<QVariant> value = platform::PropertyList::readFile(path, &error);
        bool readable = value && value->typeId() == QMetaType::QVariantList;
        std::vector<ZVColor::Pointer> colors;
        if (readable) {
            for (const QVariant& element : value->toList()) {
                // One element of the wrong kind rejects the whole file, including the colours
                // already read. A map that yields no colour is merely skipped.
                if (element.typeId() != QMetaType::QVariantMap) {
                    readable = false;
                    break;
                }
                if (ZVColor::Pointer color = ZVColor::initWithCoder(element.toMap()))
                    colors.push_back(std::move(color));
            }
        }
        if (readable) {
            m_colors = std::move(colors);
        } else {
            ZV_LOG(QStringLiteral("%1 is not a list of swatches: %2")
                       .arg(path, value ? QStringLiteral("wrong kind") : error.localizedDescription()));
            platform::keepUnreadableFileAside(path);
        }
    }
    // Covers a file that does not exist, one that was rejected and a list that was saved empty, so
    // the palette never starts without colours.
    if (m_colors.empty())
        m_colors = builtInColors();
}

void ZVSwatchesView::saveSwatches() const
{
    // The entries are used without a null check; loadSwatches and addColor keep null colours out
    // of the list.
    QVariantList archive;
    for (const ZVColor::Pointer& color : m_colors)
        archive.append(color->encodeWithCoder());
    platform::Error error;
    const QByteArray data = platform::PropertyList::toData(archive, platform::PropertyListFormat::Binary, &error);
    // Empty data means the conversion failed, and the write is then not attempted. Both steps
    // report through the same error, so the log names whichever failed.
    if (data.isEmpty() || !platform::AtomicFile::writeData(data, swatchesPathForSaving(), &error))
        ZV_LOG(QStringLiteral("The swatches were not saved: %1").arg(error.localizedDescription()));
}

// The list.

void ZVSwatchesView::addColor(const ZVColor::Pointer& color)
{
    // The size is not touched here; if the new colour opens a row, sizePanelToFit has to be called
    // as well.
    if (!color)
        return;
    m_colors.push_back(color);
    update();
}

void ZVSwatchesView::removeLastRightSwatch()
{
    if (!m_lastRightOverSwatch)
        return;
    // The cells may still describe a longer list than the one now held.
    if (m_lastRightSwatchIndex < 0 || m_lastRightSwatchIndex >= int(m_colors.size()))
        return;
    m_colors.erase(m_colors.begin() + m_lastRightSwatchIndex);
    update();
    sizePanelToFit(true);
}

// The view itself is resized at once, even outside a UmbraPanel. The panel then gets the same
// difference in height, added to the frame from paletteTargetFrame, and `animate` affects the
// panel only.
void ZVSwatchesView::sizePanelToFit(bool animate)
{
    const int delta = wantedHeight(int(m_colors.size())) - height();
    resize(width(), height() + delta);
    auto* panel = qobject_cast<UmbraPanel*>(window());
    if (!panel || delta == 0)
        return;
    platform::Rect frame = paletteTargetFrame(*panel, m_resizeAnimation);
    frame.size.height += delta;
    setPaletteFrame(*panel, frame, animate, m_resizeAnimation);
}

// Drawing.

QString ZVSwatchesView::cellKey(int row, int column) { return QStringLiteral("%1,%2").arg(row).arg(column); }

void ZVSwatchesView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double w = width();
    const double h = height();
    // The bottom-left corner is rounded.
    painter.setClipPath(paletteClipPath({{0, 0, w, h - 6}, {6, h - 12, w - 10, 12}}, {{0, h - 12, 12, 12}}));

    // Clicks are answered from the map and the path, so both are rebuilt together with the
    // drawing.
    m_colorIndexes.clear();
    m_hitPath = QPainterPath();
    // Neighbouring squares of 13 points overlap by a line; with the odd-even rule those lines
    // would count as outside.
    m_hitPath.setFillRule(Qt::WindingFill);
    const int count = int(m_colors.size());
    const std::vector<QPoint> cells = layoutCells(count);
    const int shortRow = firstShortRow(count);
    painter.setPen(QPen(Qt::black, 1));
    for (int index = 0; index < count; ++index) {
        const int column = cells[std::size_t(index)].x();
        const int row = cells[std::size_t(index)].y();
        // Despite its name, the map holds the colour of each cell, not its index.
        m_colorIndexes.insert(cellKey(row, column), m_colors[std::size_t(index)]);
        m_hitPath.addRect(cellSize * column, cellSize * row, 13, 13);
        // In the first column the left outline falls outside the view, so the colour starts right
        // at the edge.
        const int x = column == 0 ? -1 : cellSize * column;
        // A 1-point outline of a 12 × 12 rectangle covers the 13-point square.
        const QRect frame(x, cellSize * row, 12, 12);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame);
        painter.fillRect(QRectF(x + 1, cellSize * row + 1, 12, 11), m_colors[std::size_t(index)]->NSColorRepresentation());
        // The fill is 12 wide and covers the right-hand outline. In full rows the next cell draws
        // that line again as its own left side, but in short rows there may be no next cell, so
        // the outline is repeated.
        if (row >= shortRow && column >= 2)
            painter.drawRect(frame);
    }
}

// Picking and the context click.

QPoint ZVSwatchesView::cellAtPoint(QPointF point)
{
    // Points past the last column count as that column. The line shared by two rows belongs to the
    // upper one: y = 12 gives 11 / 12, row 0, and y = 13 gives row 1.
    const int column = std::min(int(std::floor(float(point.x()) / 12.0f)), columns - 1);
    const int row = std::max(int(std::floor((float(point.y()) - 1.0f) / 12.0f)), 0);
    return {column, row};
}

void ZVSwatchesView::changeColorToTheOneAtPoint(QPointF point)
{
    // The hit test comes first because cellAtPoint forces points beyond the grid into a cell.
    if (!m_hitPath.contains(point))
        return;
    const QPoint cell = cellAtPoint(point);
    const ZVColor::Pointer color = m_colorIndexes.value(cellKey(cell.y(), cell.x()));
    if (!color)
        return;
    ZVColorsController& colors = ZVColorsController::sharedInstance();
    // The colour is set before the change is announced and the colour panel updated, so that both
    // follow the new value.
    colors.setForegroundColor(color);
    colors.foregroundColorChanged();
    colors.updateColorPanelRegardingMode(0);
}

// Stores which swatch a later removal is meant for. Off the swatches only the flag is cleared, and
// removeLastRightSwatch then does nothing.
void ZVSwatchesView::contextClick(QPointF point)
{
    const QPoint cell = cellAtPoint(point);
    const int row = cell.y();
    const int column = cell.x();
    if (!m_colorIndexes.contains(cellKey(row, column))) {
        m_lastRightOverSwatch = false;
        return;
    }
    // The index counts 16 cells a row, less the empty right cells of the
    // two rows above.
    int index = columns * row + column;
    // Two rows are enough, since at most two short rows can lie above any cell. With 123 swatches,
    // row 7, column 0 starts as 16 * 7 = 112; row 6 lacks both right cells and row 5 none, so the
    // index is 110.
    for (int above = row - 1; above >= std::max(row - 2, 0); --above) {
        for (const int right : {columns - 1, columns - 2}) {
            if (!m_colorIndexes.contains(cellKey(above, right)))
                --index;
        }
    }
    m_lastRightOverSwatch = true;
    m_lastRightSwatchIndex = index;
}

// Mouse and cursor.

void ZVSwatchesView::mousePressEvent(QMouseEvent* event)
{
    // A Control-click is a context click.
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::MetaModifier)) {
        contextClick(event->position());
        if (m_menu)
            m_menu->popup(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_mouseDown = true;
    changeColorToTheOneAtPoint(event->position());
}

void ZVSwatchesView::mouseMoveEvent(QMouseEvent* event)
{
    // With the button held, a drag picks each swatch it crosses; otherwise a move only affects the
    // cursor.
    if (m_mouseDown)
        changeColorToTheOneAtPoint(event->position());
    else
        updateCursorForPoint(event->position());
}

void ZVSwatchesView::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the cursor update, which leaves the cursor alone off the swatches while
    // m_mouseDown is set.
    if (event->button() == Qt::LeftButton)
        m_mouseDown = false;
    updateCursorForPoint(event->position());
    QWidget::mouseReleaseEvent(event);
}

void ZVSwatchesView::contextMenuEvent(QContextMenuEvent* event)
{
    contextClick(event->pos());
    if (m_menu)
        m_menu->popup(event->globalPos());
    event->accept();
}

void ZVSwatchesView::enterEvent(QEnterEvent* event) { updateCursorForPoint(event->position()); }

void ZVSwatchesView::leaveEvent(QEvent*)
{
    // While a button is held the cursor is kept, so a drag that leaves the view does not lose it.
    if (!m_mouseDown && QGuiApplication::mouseButtons() == Qt::NoButton)
        ZVCursorController::sharedInstance().setCursorToShow({});
}

void ZVSwatchesView::updateCursorForPoint(QPointF point)
{
    // With a modal window running, a point over a swatch is treated like one beside it. The cursor
    // is then reset only if no mouse button is down.
    if (m_hitPath.contains(point) && !ZVColorsController::isModalWindowRunning())
        ZVCursorController::sharedInstance().setCursorToShow(ZVCursorExtensions::eyedropperCursor());
    else if (!m_mouseDown && QGuiApplication::mouseButtons() == Qt::NoButton)
        ZVCursorController::sharedInstance().setCursorToShow({});
}
