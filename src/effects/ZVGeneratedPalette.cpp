/*
 * Builds and wires the common parts of palettes whose controls are known only at run time. A
 * caller makes the panel first, adds rows and top points to a ZVFilterPaletteLayout, and places
 * the fixed views once the width is settled. The functions keep no palette state of their own: the
 * caller holds the Panel, the TopRowPoints and the observer tokens, and hands them back to the
 * later calls. Observers stay registered until stopObserving gets the same list.
 */
#include "effects/ZVGeneratedPalette.h"

#include "controls/DashLine.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraSlider.h"
#include "controls/ZVPlatformButton.h"
#include "controls/ZVPreciseNumberField.h"
#include "controls/ZVRopeControl.h"
#include "app/ZVApplication.h"
#include "effects/ZVFilterColorWell.h"
#include "effects/ZVFilterPaletteImahgeView.h"
#include "platform/LocalizedString.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <mutex>

namespace ZVGeneratedPalette {

Panel makePanel(const QString& name, const QString& prefix, std::function<void()> reset,
                std::function<void()> cancel, std::function<void()> ok)
{
    // Comes first because the slider rows added later refer to the step buttons' images by name.
    ZVFilterPaletteLayout::registerStepButtonImages();
    Panel made;
    made.panel = new UmbraPanel(platform::Rect(0, 0, 200, 69), UmbraTitledWindowMask);
    made.panel->setObjectName(name);
    made.panel->hide();
    made.contentView = made.panel->contentView();
    made.dashLine = new DashLine(made.contentView);
    made.dashLine->setObjectName(prefix + QStringLiteral("dashLine"));
    const auto button = [&](const char* suffix, const QString& title, std::function<void()> act) {
        auto* button = new UmbraButton(made.contentView);
        button->setObjectName(prefix + QLatin1String(suffix));
        button->setTitle(title);
        // The sender is dropped and the callback is called without a check, so reset, cancel and
        // ok must all hold a function; an empty std::function throws when called.
        button->setAction([act = std::move(act)](QWidget*) { act(); });
        return button;
    };
    made.resetButton = button("resetButton", ZVLocalizedString("Reset"), std::move(reset));
    made.cancelButton = button("cancelButton", ZVLocalizedString("Cancel"), std::move(cancel));
    made.okButton = button("okButton", ZVLocalizedString("OK"), std::move(ok));
    made.panel->setCancelButtonOutlet(made.cancelButton);
    return made;
}

void placeFixedViews(ZVFilterPaletteLayout& layout, const Panel& panel, double width)
{
    // These frames are derived from the final width, so none is reported back: the separator's
    // right edge plus the right margin would widen the palette again. At a width of 300, Cancel
    // starts at 124 and OK at 208, ending 16 points before the edge.
    layout.place(panel.dashLine, {10, 55, width - 20, 1}, false);
    layout.place(panel.resetButton, {12, 18, 76, 22}, false);
    layout.place(panel.cancelButton, {width - 176, 18, 76, 22}, false);
    layout.place(panel.okButton, {width - 92, 18, 76, 22}, false);
}

void endModalRun(UmbraPanel* panel)
{
    // Either half may be missing: without an application only the panel is ordered out, and a null
    // panel only ends the modal run. The panel is not deleted here.
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->abortModal();
    if (panel)
        panel->orderOut();
}

ZVFilterPaletteLayout::SliderRow addSliderRow(ZVFilterPaletteLayout& layout, QWidget* contentView, double row,
                                              int decreaseTag, const QString& decreaseImage,
                                              const QString& increaseImage, std::function<void(QWidget*)> slide,
                                              std::function<void(QWidget*)> step)
{
    // The field is created on the content view before the row, because the layout takes a caller's
    // field only if it already lives there.
    auto* field = new ZVPreciseNumberField(contentView);
    field->setStringValue(QStringLiteral("100"));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    const ZVFilterPaletteLayout::SliderRow made =
        layout.addSliderRow(QString(), row, decreaseTag, decreaseTag + 1, decreaseImage, increaseImage, field);
    made.slider->setAction(std::move(slide));
    // The first button gets a copy and the second the moved original; in the other order the
    // decrease button would be left with an empty action.
    made.decreaseButton->setAction(step);
    made.increaseButton->setAction(std::move(step));
    // The field can be linked only now, since the layout has just made the buttons and the slider.
    field->setDecreaseButton(made.decreaseButton);
    field->setIncreaseButton(made.increaseButton);
    field->setSlider(made.slider);
    return made;
}

void observeControls(Observers& observers, const std::vector<QWidget*>& points,
                     const std::vector<QWidget*>& colourWells, const std::vector<QWidget*>& imageWells,
                     const std::function<void(const void*)>& pointMoved,
                     const std::function<void(const void*)>& colourChanged,
                     const std::function<void(const void*)>& imageChanged)
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const auto observe = [&](const std::vector<QWidget*>& controls, const QString& name,
                             const std::function<void(const void*)>& handler) {
        for (QWidget* control : controls)
            observers.push_back(
                center.addObserver(name, control, [handler](const platform::Notification& n) { handler(n.object); }));
    };
    observe(points, ZVRopeControl::VectorChangedNotification, pointMoved);
    observe(colourWells, ZVFilterColorWell::ColorChangedNotification, colourChanged);
    observe(imageWells, ZVFilterPaletteImahgeView::ImageChangedNotification, imageChanged);
}

void stopObserving(Observers& observers)
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    for (const platform::NotificationCenter::Token token : observers)
        center.removeObserver(token);
    // Emptying the list makes a second call do nothing and lets the list be used again.
    observers.clear();
}

float steppedValue(float value, float minimum, float maximum, bool increase, float fineStep)
{
    const float r = (maximum - minimum) / 100.0f;
    // The tolerance counts ranges a little under 100 as whole-number ones: 0 to 96 gives r = 0.96
    // and a step of 1, while 0 to 90 gives 0.9 and uses fineStep.
    const float step = (std::fabs(1.0f - r) < 0.05f || r > 1.0f) ? 1.0f : fineStep;
    float stepped = increase ? value + step : value - step;
    // A step that would pass an end stops on it: 9.95 plus 0.1 in a range of 0 to 10 gives 10.
    if (stepped < minimum)
        stepped = minimum;
    if (stepped > maximum)
        stepped = maximum;
    return stepped;
}

double placeTopRowPoint(ZVFilterPaletteLayout& layout, QWidget* point, const platform::Size& paletteSize,
                        TopRowPoints& points)
{
    // The offset is the gap to the right edge. In a palette 200 wide the first point starts at 175
    // and the second at 157, so points of 14 stand 4 apart. The y is provisional while rows still
    // add height; fixTopRowPoints sets the final one.
    layout.placeFromRight(point, {paletteSize.width - (points.offset + 14), paletteSize.height - 22.2, 14, 14});
    points.offset += 18;
    if (points.heightAdjusted)
        return 0;
    // Remembered in the caller's struct, so one TopRowPoints must serve all the points of a
    // palette; a fresh one would grow it again and restart at the right edge.
    points.heightAdjusted = true;
    return 5;
}

void fixTopRowPoints(ZVFilterPaletteLayout& layout, const std::vector<QWidget*>& points, double height)
{
    // Must run before the layout's finish, which turns the collected frames into geometry. 22.2 is
    // the point's 14 plus 8.2 left free above it.
    for (QWidget* point : points)
        layout.setFrameY(point, height - 22.2);
}

void chainNumberFields(const std::vector<QWidget*>& fields)
{
    std::vector<ZVPreciseNumberField*> chain;
    // Walks backward because the fields come bottom row first. Fields a, b, c from the bottom up
    // give the chain c, b, a and back to c; widgets of other types are skipped.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        if (auto* field = qobject_cast<ZVPreciseNumberField*>(*it))
            chain.push_back(field);
    }
    for (std::size_t i = 0; i < chain.size(); ++i)
        chain[i]->setNextField(chain[(i + 1) % chain.size()]);
    if (!chain.empty())
        chain.front()->setFocus();
}

QImage placeholderImage()
{
    static std::once_flag once;
    std::call_once(once, [] {
        UmbraImages::registerImage(QStringLiteral("palmtree.png"), {64, 48}, [](QPainter& p, const QSize& s) {
            p.setRenderHint(QPainter::Antialiasing);
            QLinearGradient sky(0, 0, 0, s.height());
            sky.setColorAt(0, QColor(170, 210, 245));
            sky.setColorAt(1, QColor(60, 120, 200));
            p.fillRect(QRect(QPoint(0, 0), s), sky);
            p.fillRect(QRectF(0, s.height() - 9, s.width(), 9), QColor(225, 200, 140));
            QPainterPath trunk;
            // The trunk and the fronds use fixed coordinates meant for 64 × 48, while the sky and
            // the sand follow the given size, so a change of the registered size needs new numbers
            // here.
            trunk.moveTo(30, s.height() - 6);
            trunk.quadTo(26, 26, 36, 14);
            p.setPen(QPen(QColor(120, 80, 40), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(trunk);
            p.setPen(QPen(QColor(40, 140, 60), 3, Qt::SolidLine, Qt::RoundCap));
            for (const QPointF& tip : {QPointF(22, 18), QPointF(50, 18), QPointF(28, 6), QPointF(46, 8)})
                p.drawLine(QPointF(36, 14), tip);
        });
    });
    return UmbraImages::imageNamed(QStringLiteral("palmtree.png"));
}

} // namespace ZVGeneratedPalette
