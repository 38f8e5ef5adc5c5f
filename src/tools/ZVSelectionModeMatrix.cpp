/*
 * Shows four radio cells in a row and lays one picture over each. The constructor registers the
 * pictures, has the base matrix build the cells through a factory, and tags each cell with its
 * column, so one number serves as tag, mode and index into the name and point tables. Painting
 * runs in two passes, since the pictures are placed in the widget's coordinates and not by their
 * cells.
 */
#include "tools/ZVSelectionModeMatrix.h"

#include "controls/UmbraImages.h"
#include "tools/ZVSelectionToolImages.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A dark rounded button, lighter while on and darker while pressed.
class ModeCell : public ZVPlatformButtonCell {
public:
    ModeCell()
    {
        setButtonType(ZVRadioButton);
        setBordered(false);
    }
    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget*) override
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // White at alpha 70 while on and 22 while off; pressing replaces either with black at
        // alpha 90, so a pressed cell looks the same on or off.
        QColor fill(255, 255, 255, state() == ZVOnState ? 70 : 22);
        if (isHighlighted())
            fill = QColor(0, 0, 0, 90);
        painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
        painter.setBrush(fill);
        // Moving the edges in by half a pixel keeps the 1-wide border inside the frame.
        painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter.restore();
    }
};

} // namespace

ZVSelectionModeMatrix::ZVSelectionModeMatrix(QWidget* parent)
    : ZVPlatformMatrix(1, kModeCount, kCellSize, [] { return std::make_unique<ModeCell>(); }, parent)
{
    registerSelectionToolImages();
    setIntercellSpacing(kSpacing);
    for (int mode = 0; mode < kModeCount; ++mode)
        cellAtRow(0, mode)->setTag(mode);
    setFixedSize(sizeHint());
}

const std::array<const char*, ZVSelectionModeMatrix::kModeCount>& ZVSelectionModeMatrix::imageNames()
{
    static const std::array<const char*, kModeCount> names = {"NewSelection", "AddSelection", "SubtractSelection",
                                                              "IntersectSelection"};
    return names;
}

const std::array<QPoint, ZVSelectionModeMatrix::kModeCount>& ZVSelectionModeMatrix::imagePoints()
{
    // Cells 40 wide with a gap of 1 start at x 0, 41, 82 and 123, so the last three pictures begin
    // 19 into their cells and the first 17.
    static const std::array<QPoint, kModeCount> points = {QPoint(17, -1), QPoint(60, 0), QPoint(101, 0),
                                                          QPoint(142, 0)};
    return points;
}

void ZVSelectionModeMatrix::paintEvent(QPaintEvent* event)
{
    // The cells must come first, or their fills would cover the pictures.
    ZVPlatformMatrix::paintEvent(event);
    // Loaded once and kept by the kit's registry.
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    for (int mode = 0; mode < kModeCount; ++mode)
        painter.drawImage(imagePoints()[std::size_t(mode)],
                          UmbraImages::imageNamed(QString::fromLatin1(imageNames()[std::size_t(mode)])));
}
