/*
 * Lays out a palette's content view from frames given with y pointing up. Adding a caption or
 * slider row creates the widgets and records their frames through place, which can also widen the
 * running maximum width. Nothing is positioned until finish, which takes the final width, shifts
 * the right-anchored frames, flips y and sizes the view. Until then setFrameY can still move a
 * recorded widget. Both constructors register the step button art, because addSliderRow looks it
 * up by name.
 */
#include "effects/ZVFilterPaletteLayout.h"

#include "controls/UmbraImages.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraStyle.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVPlatformButton.h"
#include "controls/ZVPlatformButtonCell.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Used both to measure captions and to draw them; a different font in either place would make the
// column width wrong.
QFont boldCaptionFont()
{
    QFont font = UmbraStyle::systemFontOfSize(11);
    font.setBold(true);
    return font;
}

// A step button: a dark disc with a light glyph, 28 × 29 like the row's
// button frame.
void drawStepButton(QPainter& painter, const QSize& size, const std::function<void(QPainter&, QPointF)>& glyph)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // For 28 × 29 the centre is (14, 14.5). The disc has radius 8, so a glyph that reaches about 4
    // from the centre stays inside it.
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    painter.setPen(QPen(UmbraStyle::calibratedWhite(1.0, 0.35), 1.0));
    painter.setBrush(UmbraStyle::calibratedWhite(0.12, 0.9));
    painter.drawEllipse(centre, 8.0, 8.0);
    painter.setPen(QPen(UmbraStyle::calibratedWhite(1.0, 0.85), 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    glyph(painter, centre);
}

void minusGlyph(QPainter& p, QPointF c) { p.drawLine(c + QPointF(-4, 0), c + QPointF(4, 0)); }

void plusGlyph(QPainter& p, QPointF c)
{
    minusGlyph(p, c);
    p.drawLine(c + QPointF(0, -4), c + QPointF(0, 4));
}

void arcGlyph(QPainter& p, QPointF c, double span)
{
    // QPainter counts angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc therefore starts at the top, and a span of 270 is passed as 4320.
    p.drawArc(QRectF(c.x() - 4, c.y() - 4, 8, 8), 90 * 16, int(span * 16));
}

} // namespace

ZVFilterPaletteLayout::ZVFilterPaletteLayout(QWidget* contentView, const QStringList& captions)
    : m_contentView(contentView), m_captionWidth(captionColumnWidth(captions))
{
    registerStepButtonImages();
}

ZVFilterPaletteLayout::ZVFilterPaletteLayout(QWidget* contentView, double captionWidth)
    : m_contentView(contentView), m_captionWidth(captionWidth)
{
    registerStepButtonImages();
}

float ZVFilterPaletteLayout::widthOfCaptionWithString(const QString& text)
{
    if (text.isNull())
        return 0.0f;
    return float(QFontMetricsF(boldCaptionFont()).horizontalAdvance(text));
}

double ZVFilterPaletteLayout::captionColumnWidth(const QStringList& captions)
{
    float widest = 0.0f;
    for (const QString& caption : captions)
        widest = std::max(widest, widthOfCaptionWithString(caption));
    // A widest caption of 62.4 gives 62 + 15 = 77, and an empty list gives 15. Captions are
    // measured as passed, without the colon that addSliderRow appends.
    return std::round(double(widest)) + 15.0;
}

UmbraTextField* ZVFilterPaletteLayout::addCaption(const QString& caption, double row, double delta)
{
    auto* label = new UmbraTextField(m_contentView);
    label->setObjectName(caption);
    label->setStringValue(caption);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setSelectable(false);
    label->setEditable(false);
    label->awakeFromNib();
    // Set after awakeFromNib so that the bold font is the last one applied.
    label->setFont(boldCaptionFont());
    place(label, {6.0, row + delta, m_captionWidth, 14.0});
    return label;
}

ZVFilterPaletteLayout::SliderRow ZVFilterPaletteLayout::addSliderRow(const QString& caption, double row,
                                                                   int decreaseTag, int increaseTag,
                                                                   const QString& decreaseImage,
                                                                   const QString& increaseImage,
                                                                   UmbraTextField* valueField,
                                                                   UmbraSlider* slider)
{
    SliderRow made;
    // A row whose caption the caller places has none of its own.
    if (!caption.isEmpty())
        made.caption = addCaption(caption + QLatin1Char(':'), row);
    // From x the row runs: button 0 to 28, slider 33 to 237, button 242 to 270, value field 271 to
    // 306. The differing y offsets line up the middles, which fall at row + 6.5 for the buttons,
    // row + 7.5 for the slider and row + 7 for the field.
    const double x = x1();
    const auto stepButton = [this](int tag, const QString& image) {
        auto* button = new ZVPlatformButton(m_contentView);
        button->setBordered(false);
        button->setButtonType(ZVMomentaryChangeButton);
        button->setTitle(QString());
        button->setImage(UmbraImages::imageNamed(image));
        button->setTag(tag);
        return button;
    };
    made.decreaseButton = stepButton(decreaseTag, decreaseImage);
    place(made.decreaseButton, {x, row - 8.0, 28.0, 29.0}, false);
    // A slider passed in keeps its parent, so it should already be a child of the content view,
    // since finish sets geometry in that view's coordinates. It is still made continuous and
    // awakened here.
    made.slider = slider ? slider : new UmbraSlider(m_contentView);
    made.slider->setContinuous(true);
    made.slider->awakeFromNib();
    place(made.slider, {x + 33.0, row - 3.0, 204.0, 21.0}, false);
    made.increaseButton = stepButton(increaseTag, increaseImage);
    place(made.increaseButton, {x + 242.0, row - 8.0, 28.0, 29.0}, false);

    made.valueField = valueField ? valueField : new UmbraTextField(m_contentView);
    // A field passed in keeps the caller's settings; only its frame is set here.
    if (!valueField) {
        made.valueField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        made.valueField->setBezeled(false);
        made.valueField->setDrawsBackground(false);
        made.valueField->setSelectable(false);
        made.valueField->setEditable(false);
        made.valueField->awakeFromNib();
    }
    place(made.valueField, {x + 271.0, row, 35.0, 14.0});
    return made;
}

void ZVFilterPaletteLayout::place(QWidget* widget, const platform::Rect& frame, bool reportWidth)
{
    // The widget pointer is kept as it is, so the widget must live until finish has run. Placing a
    // widget twice adds a second entry: finish applies both in order and the later one wins, while
    // frameOf returns the first.
    m_placed.push_back({widget, frame, false});
    if (reportWidth)
        updateMaxWidthWithFrame(frame);
}

void ZVFilterPaletteLayout::placeFromRight(QWidget* widget, const platform::Rect& frameInBaseWidth)
{
    // The frame's x is measured against kBaseWidth, and the frame does not count towards the
    // maximum width.
    m_placed.push_back({widget, frameInBaseWidth, true});
}

void ZVFilterPaletteLayout::updateMaxWidthWithFrame(const platform::Rect& frame)
{
    m_maxWidth = std::max(m_maxWidth, frame.origin.x + frame.size.width);
}

void ZVFilterPaletteLayout::finish(double height)
{
    const double width = finalWidth();
    for (Placed& placed : m_placed) {
        if (placed.fromRight) {
            // Kept at its distance from the right edge of the base width.
            placed.frame.origin.x += width - kBaseWidth;
            // The stored x now belongs to the final width. Clearing the flag stops another finish
            // from shifting it again and lets frameOf return the shifted position.
            placed.fromRight = false;
        }
        // With height 200, a frame at y = 150 that is 14 high gets top 200 - 150 - 14 = 36. The
        // stored frame stays y-up, so a repeated finish flips from the same values.
        const platform::Rect& f = placed.frame;
        // y-up to the widget's y-down geometry, once.
        placed.widget->setGeometry(QRectF(f.origin.x, height - f.origin.y - f.size.height, f.size.width, f.size.height)
                                       .toRect());
    }
    m_contentView->resize(int(std::lround(width)), int(std::lround(height)));
}

void ZVFilterPaletteLayout::setFrameY(const QWidget* widget, double y)
{
    // Changes only the record, so the widget moves at the next finish. A widget that was never
    // placed is ignored.
    for (Placed& placed : m_placed) {
        if (placed.widget == widget)
            placed.frame.origin.y = y;
    }
}

platform::Rect ZVFilterPaletteLayout::frameOf(const QWidget* widget) const
{
    for (const Placed& placed : m_placed) {
        if (placed.widget == widget)
            return placed.frame;
    }
    // A widget that was never placed gets a default-constructed Rect, not an error.
    return {};
}

void ZVFilterPaletteLayout::registerStepButtonImages()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QSize size(28, 29);
        // Size and glyph are captured by value because the registered painter can run after this
        // function and its locals are gone.
        const auto add = [size](const char* name, std::function<void(QPainter&, QPointF)> glyph) {
            UmbraImages::registerImage(QLatin1String(name), size,
                                       [glyph](QPainter& p, const QSize& s) { drawStepButton(p, s, glyph); });
        };
        add("PowerMin", minusGlyph);
        add("PowerMax", plusGlyph);
        // Time: a clock face on both buttons.
        add("time_min", [](QPainter& p, QPointF c) {
            p.drawEllipse(c, 4.5, 4.5);
            p.drawLine(c, c + QPointF(0, -3));
            p.drawLine(c, c + QPointF(2, 0));
        });
        // Two upright bars show the width: 3 apart here, 8 apart for the maximum.
        add("Width_Min", [](QPainter& p, QPointF c) { p.drawLine(c + QPointF(-1.5, -3), c + QPointF(-1.5, 3)), p.drawLine(c + QPointF(1.5, -3), c + QPointF(1.5, 3)); });
        add("Width_Max", [](QPainter& p, QPointF c) { p.drawLine(c + QPointF(-4, -3), c + QPointF(-4, 3)), p.drawLine(c + QPointF(4, -3), c + QPointF(4, 3)); });
        // A quarter turn stands for less and a three-quarter turn for more, both starting at the
        // top.
        add("AngleMin", [](QPainter& p, QPointF c) { arcGlyph(p, c, 90); });
        add("AngleMax", [](QPainter& p, QPointF c) { arcGlyph(p, c, 270); });
    });
}
