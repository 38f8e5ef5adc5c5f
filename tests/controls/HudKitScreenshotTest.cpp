// A dark panel holding one of each control of the kit's first part,
// rendered to a PNG and checked against the kit's geometry.
#include "HudKitTestSupport.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraRadioButtonCell.h"
#include "controls/UmbraSlider.h"
#include "controls/ZVBlackButton.h"
#include "controls/ZVBlackMatrixCell.h"
#include "controls/ZVPlatformMatrix.h"
#include "controls/ZVPulsatingButton.h"
#include "controls/ZVStepper.h"
#include "controls/ZVTogglingButton.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainterPath>
#include <QScreen>

namespace HudKitScreenshotTest {

namespace {

// Plain Latin-1 literals are enough for the asset names. The lookup also supplies the expected
// pictures, so the checks below depend on where an image lands and how it blends, not on
// hard-coded pixel data.
QImage named(const char* name)
{
    return UmbraImages::imageNamed(QString::fromLatin1(name));
}

// What an image looks like drawn over the panel's body colour.
QImage overBody(const QImage& image)
{
    // A QImage of a given size starts with undefined pixels. Filling in Source mode replaces them
    // outright, alpha included, where SourceOver would blend the translucent body colour with
    // garbage.
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(result.rect(), QColor::fromRgba(named("blkPanelMM").pixel(0, 0)));
    // Back to normal blending, so the image's soft edges mix with the body as they do when a
    // control paints over the panel.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, image);
    return result;
}

QImage glyph(const QColor& color)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // Clears the undefined pixels, so everything outside the strokes stays see-through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(color, 1.5));
    painter.drawRect(QRectF(2.5, 2.5, 11, 11));
    painter.drawLine(QPointF(5, 11), QPointF(11, 5));
    return image;
}

// Owns the panel. The raw pointers are controls constructed with the panel's content view as
// parent, so they must not be deleted here or used once the panel is gone. The unique_ptr makes
// the struct move-only.
struct Kit {
    std::unique_ptr<UmbraPanel> panel;
    UmbraButton* cancel = nullptr;
    ZVPulsatingButton* ok = nullptr;
    UmbraButton* help = nullptr;
    ZVTogglingButton* toggle = nullptr;
    ZVBlackButton* preview = nullptr;
    ZVBlackButton* disabled = nullptr;
    ZVPlatformMatrix* radios = nullptr;
    UmbraPopUpButton* popUp = nullptr;
    ZVStepper* stepper = nullptr;
    UmbraSlider* slider = nullptr;
    UmbraSlider* wheel = nullptr;
    ZVPlatformMatrix* options = nullptr;
};

// Lays the controls out at fixed coordinates which the test repeats as literals, so moving or
// resizing one here means changing its expectation too. Content view coordinates serve directly as
// pixel positions in the rendered panel: the button placed at (16, 36) is looked for at (16, 36).
Kit buildKit()
{
    Kit kit;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    kit.panel = std::make_unique<UmbraPanel>(platform::Rect(screen.left() + 100, screen.top() + 100, 320, 300),
                                             UmbraClosableWindowMask | UmbraResizableWindowMask);
    kit.panel->setTitle(QStringLiteral("Dark Controls"));
    QWidget* view = kit.panel->contentView();

    kit.cancel = new UmbraButton(view);
    kit.cancel->setGeometry(16, 36, 88, 20);
    kit.cancel->setTitle(QStringLiteral("Cancel"));
    kit.cancel->awakeFromNib();
    kit.ok = new ZVPulsatingButton(view);
    kit.ok->setGeometry(112, 36, 88, 20);
    kit.ok->awakeFromNib();
    kit.help = new UmbraButton(view);
    kit.help->setGeometry(212, 35, 21, 21);
    kit.help->setBezelStyle(ZVHelpButtonBezelStyle);
    kit.help->awakeFromNib();
    kit.toggle = new ZVTogglingButton(view);
    kit.toggle->setGeometry(244, 34, 24, 24);
    kit.toggle->setBordered(true);
    kit.toggle->setImage(glyph(Qt::white));
    kit.toggle->awakeFromNib();

    // Both check boxes share a row and differ in title, state and x. At 130 wide, the first spans
    // 16 to 146 and leaves a gap of 4 before the second at 150.
    const auto checkBox = [view](const QString& title, int state, int x) {
        auto* box = new ZVBlackButton(view);
        box->setGeometry(x, 68, 130, 20);
        box->setButtonType(ZVSwitchButton);
        box->setBezelStyle(ZVRegularSquareBezelStyle);
        box->setState(state);
        box->setTitle(title);
        box->awakeFromNib();
        return box;
    };
    kit.preview = checkBox(QStringLiteral("Preview"), ZVOnState, 16);
    kit.disabled = checkBox(QStringLiteral("Disabled"), ZVOffState, 150);
    kit.disabled->setControlEnabled(false);

    // One row of two cells, each 100 by 18. With the matrix at x 16, the second cell begins at 16
    // + 100 = 116, where the test expects the unselected radio image.
    kit.radios = new ZVPlatformMatrix(1, 2, QSizeF(100, 18), [] { return std::make_unique<UmbraRadioButtonCell>(); }, view);
    kit.radios->move(16, 98);
    kit.radios->resize(kit.radios->sizeHint());
    kit.radios->cellAtRow(0, 0)->setTitle(QStringLiteral("Fit"));
    kit.radios->cellAtRow(0, 1)->setTitle(QStringLiteral("Fill"));
    kit.radios->selectCellAtRow(0, 0);

    kit.popUp = new UmbraPopUpButton(view);
    kit.popUp->setGeometry(16, 128, 170, 20);
    kit.popUp->addItemsWithTitles({QStringLiteral("Normal"), QStringLiteral("Multiply"), QStringLiteral("Screen")});
    kit.popUp->selectItemAtIndex(1);
    kit.popUp->awakeFromNib();
    kit.stepper = new ZVStepper(view);
    kit.stepper->setGeometry(196, 127, 13, 22);
    kit.stepper->awakeFromNib();

    kit.slider = new UmbraSlider(view);
    kit.slider->setGeometry(16, 160, 200, 26);
    kit.slider->setMaxValue(100);
    // 35 out of 100 puts the knob at 0.35 of its travel, the fraction the test multiplies out.
    kit.slider->setDoubleValue(35);
    kit.slider->setNumberOfTickMarks(5);
    kit.slider->awakeFromNib();
    kit.slider->setNeedsToDrawThickmarks(true);
    kit.wheel = new UmbraSlider(view);
    kit.wheel->setGeometry(232, 162, 21, 21);
    kit.wheel->setSliderType(ZVCircularSlider);
    kit.wheel->setMaxValue(360);
    kit.wheel->setDoubleValue(60);
    kit.wheel->awakeFromNib();

    // Two rows of one cell, each 40 high, so with the matrix at y 198 the second row begins at
    // 238. The factory builds a new cell with its own glyph on each call.
    kit.options = new ZVPlatformMatrix(2, 1, QSizeF(288, 40), [] {
        auto cell = std::make_unique<ZVBlackMatrixCell>();
        cell->setImage(glyph(QColor(255, 255, 255, 220)));
        return cell;
    }, view);
    kit.options->move(16, 198);
    kit.options->resize(kit.options->sizeHint());
    kit.options->cellAtRow(0, 0)->setTitle(QStringLiteral("Print/Sends the image to the printer"));
    kit.options->cellAtRow(1, 0)->setTitle(QStringLiteral("Save a copy"));
    // Only the first row is selected: the test looks for the selection image there and for an
    // unselected radio image in the second row.
    kit.options->selectCellAtRow(0, 0);
    return kit;
}

// Renders the whole panel once and probes that one picture. Images belonging to controls are first
// blended over the body colour, because the render holds the mixed result; the frame corners are
// compared as they are. The tolerance of 2 per channel absorbs rounding in the blending.
TEST(HudKitScreenshot, APanelOfEveryControlMatchesTheKitGeometry)
{
    Kit kit = buildKit();
    // The render starts from a transparent image and does not paint the window background, which
    // is what makes the alpha checks below meaningful.
    const QImage drawn = hudtest::render(kit.panel.get());
    ASSERT_TRUE(hudtest::saveScreenshotOnDesktop(drawn, QStringLiteral("hud-kit-part1.png")));

    // The frame, the title strip and the close button.
    EXPECT_TRUE(hudtest::containsImageAt(drawn, named("blkPanelLT"), {0, 0}, 2));
    // The corner piece ends at the panel's edge: 308 + 12 = 320 and 288 + 12 = 300. An image
    // reaching past the edge would fail the comparison.
    EXPECT_TRUE(hudtest::containsImageAt(drawn, named("blkPanelRB"), {308, 288}, 2));
    EXPECT_EQ(kit.panel->closeButton()->geometry(), QRect(12, 7, 12, 12));
    EXPECT_EQ(kit.panel->contentView()->titleRect(), QRectF(24, 6, 278, 16));
    // The grip fills the bottom right corner, as 294 + 26 = 320 and 272 + 28 = 300.
    EXPECT_EQ(kit.panel->contentView()->gripRect(), QRect(294, 272, 26, 28));
    EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0); // the rounded corner lets the desktop through
    EXPECT_LT(qAlpha(drawn.pixel(160, 260)), 255); // the body is translucent

    // Each control's images stand where the kit's rules put them.
    EXPECT_TRUE(hudtest::containsImageAt(drawn, overBody(named("Help_Button")), {212, 35}, 2));
    EXPECT_TRUE(hudtest::containsImageAt(drawn, overBody(named("buttonLeft-N")), {16, 36}, 2));
    // The right cap is found from the button's far edge: 112 + 88 = 200, less 10 for the cap,
    // gives 190.
    EXPECT_TRUE(hudtest::containsImageAt(drawn, overBody(named("BluebuttonRight-N")), {190, 36}, 2));
    EXPECT_TRUE(hudtest::containsImageAt(drawn, overBody(named("HUD-Checkbox_On-N")), {16, 71}, 2));
    // The fade is applied to the image alone before it is blended over the body, so the body
    // colour itself is not dimmed.
    EXPECT_TRUE(hudtest::containsImageAt(drawn, overBody(hudtest::atOpacity(named("HUD-Checkbox_Off-N"), 0.75)), {150, 71}, 2));
    EXPECT_TRUE(hudtest::containsImageAt(drawn, overBody(named("HUDRadioOnN")), {16, 98}, 2));
    EXPECT_TRUE(hudtest::containsImageAt(drawn, overBody(named("HUDRadioOffN")), {116, 98}, 2));
    EXPECT_TRUE(hudtest::containsImageAt(drawn, overBody(named("hud_popupLeft-N")), {16, 128}, 2));
    EXPECT_TRUE(hudtest::containsImageAt(drawn, overBody(named("hud_popupRight-N")), {166, 128}, 2));
    EXPECT_TRUE(hudtest::containsImageAt(drawn, overBody(named("StepperButton1")), {196, 127}, 2));
    // The lower half starts halfway down the 22 high stepper: 127 + 11 = 138.
    EXPECT_TRUE(hudtest::containsImageAt(drawn, overBody(named("StepperButton2")), {196, 138}, 2));
    EXPECT_TRUE(hudtest::containsImageAt(drawn, overBody(named("HUD-SliderTrack-leftCap")), {24, 170}, 2));
    EXPECT_TRUE(hudtest::containsImageAt(drawn, overBody(named("HUD-SliderTrack-rightCap")), {205, 170}, 2));
    const QRectF knob = kit.slider->sliderCell()->knobRectFlipped(true);
    // The knob is 14 wide, so its left edge travels 200 - 14 = 186 and stands at 65.1 for a value
    // of 35. EXPECT_EQ compares doubles exactly, so a differently rounded calculation would fail.
    EXPECT_EQ(knob.x(), 0.35 * (200 - 14));
    // The first tick lies half a knob width in from the slider's left edge, 14 / 2 = 7. qRgb
    // carries full alpha, so the mark must also be opaque.
    EXPECT_EQ(drawn.pixel(16 + 7, 160 + 21), qRgb(153, 153, 153)); // the first tick mark
    // Only the top three rows of the wheel are compared, which leaves whatever is drawn further
    // down out of the check.
    EXPECT_TRUE(hudtest::containsImageAt(drawn, overBody(named("AngleWheel")).copy(0, 0, 21, 3), {232, 162}, 2));
    // A single column, one point inside the matrix's left edge, is compared over the full 40 of
    // the row, so the cell's glyph and title do not interfere.
    EXPECT_TRUE(hudtest::containsImageAt(drawn, overBody(named("CMMSelection")).copy(0, 0, 1, 40), {17, 198}, 2));
    EXPECT_TRUE(hudtest::containsImageAt(drawn, overBody(named("HUDRadioOffN")), {16 + 5, 238 + 12}, 2));
}

} // namespace

}  // namespace HudKitScreenshotTest
