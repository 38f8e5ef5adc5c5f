#pragma once

// The rows of a filter palette: a caption column, then per slider a
// decrease button, the slider, an increase button and the value field, laid
// out from the bottom of the content view upward with the fixed spacings
// every effect and generated palette shares. Frames are collected in y-up
// coordinates (origin at the bottom-left of the content view) and turned
// into the widgets' geometry once, when the palette's height is known.
//
//   ZVFilterPaletteLayout layout(panel->contentView(), {"Radius:", "Angle:"});
//   double row = ZVFilterPaletteLayout::kFirstRow;
//   auto radius = layout.addSliderRow("Radius", row, 10, 11, "PowerMin", "PowerMax");
//   row += ZVFilterPaletteLayout::kSliderRowStep;
//   layout.finish(row + ZVFilterPaletteLayout::kTopMargin);    // sizes the panel's content
//
// Main thread only.

#include "platform/Geometry.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QWidget;
class UmbraSlider;
class UmbraTextField;
class ZVPlatformButton;

class ZVFilterPaletteLayout {
public:
    // The palette before its first row, and the buttons' strip at its bottom.
    static constexpr double kBaseWidth = 200.0;
    static constexpr double kBaseHeight = 69.0;
    static constexpr double kFirstRow = 69.0;
    // Space below a slider row, plus the row itself.
    static constexpr double kSliderRowStep = 17.0 + 14.0;
    static constexpr double kTopMargin = 15.0;
    static constexpr double kRightMargin = 20.0;

    struct SliderRow {
        UmbraTextField* caption = nullptr;
        ZVPlatformButton* decreaseButton = nullptr;
        UmbraSlider* slider = nullptr;
        ZVPlatformButton* increaseButton = nullptr;
        UmbraTextField* valueField = nullptr;
    };

    // The captions are the titles followed by ":"; the widest sets the
    // column, so every row's controls start at the same x.
    ZVFilterPaletteLayout(QWidget* contentView, const QStringList& captions);
    // A caption column someone else measured.
    ZVFilterPaletteLayout(QWidget* contentView, double captionWidth);

    // The width of the text in the bold system sans-serif of 11 points.
    static float widthOfCaptionWithString(const QString& text);
    // The widest caption rounded (halves away from zero), plus 15.
    static double captionColumnWidth(const QStringList& captions);

    double captionWidth() const { return m_captionWidth; }
    // The left edge of every row's controls.
    double x1() const { return 6.0 + m_captionWidth + 8.0; }

    UmbraTextField* addCaption(const QString& caption, double row, double delta = 0.0);
    // The buttons carry the tags and the named images; the value field only
    // displays unless the caller brings its own (made on the content view).
    // An empty caption makes none. A slider the caller brings (made on the
    // content view, not yet awoken) is awoken here.
    SliderRow addSliderRow(const QString& caption, double row, int decreaseTag, int increaseTag,
                           const QString& decreaseImage, const QString& increaseImage,
                           UmbraTextField* valueField = nullptr, UmbraSlider* slider = nullptr);
    // Any other control, at a y-up frame; a reported frame widens the palette.
    void place(QWidget* widget, const platform::Rect& frame, bool reportWidth = true);
    // A frame kept at its distance from the right edge of the final width.
    void placeFromRight(QWidget* widget, const platform::Rect& frameInBaseWidth);
    void updateMaxWidthWithFrame(const platform::Rect& frame);
    // Moves a placed widget's frame to another y before finish.
    void setFrameY(const QWidget* widget, double y);

    // The right-most reported edge plus the margin, at least the base width plus it.
    double finalWidth() const { return m_maxWidth + kRightMargin; }
    // Sets every collected frame for a content view of the final width and this height.
    void finish(double height);

    // The frame of a placed widget, y-up, as it was placed (after finish, for
    // right-anchored ones, at the final width); an empty rectangle otherwise.
    platform::Rect frameOf(const QWidget* widget) const;

    // Registers the step buttons' images once ("PowerMin", "PowerMax",
    // "time_min", "Width_Min", "Width_Max", "AngleMin", "AngleMax").
    static void registerStepButtonImages();

private:
    struct Placed {
        QWidget* widget;
        platform::Rect frame;
        bool fromRight;
    };

    QWidget* m_contentView;
    double m_captionWidth;
    double m_maxWidth = kBaseWidth;
    std::vector<Placed> m_placed;
};
