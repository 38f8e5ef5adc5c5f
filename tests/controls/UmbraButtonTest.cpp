// The dark push buttons, check boxes and radio buttons and the program's
// other small image buttons: which image each draws where, their titles,
// and the mouse tracking.
#include "HudKitTestSupport.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraButtonCell.h"
#include "controls/UmbraCheckBoxCell.h"
#include "controls/UmbraImageSlot.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraRadioButtonCell.h"
#include "controls/UmbraStyle.h"
#include "controls/ZVBlackButton.h"
#include "controls/ZVBlackHideableButton.h"
#include "controls/ZVClickableButton.h"
#include "controls/ZVClickableButtonCell.h"
#include "controls/ZVClickableCenteredButtonCell.h"
#include "controls/ZVClickableCnteredButton.h"
#include "controls/ZVPulsatingButton.h"
#include "controls/ZVTogglingButton.h"
#include "controls/ZVTogglingButtonCell.h"

#include <gtest/gtest.h>

#include <QTest>

namespace UmbraButtonTest {

namespace {

QImage named(const char* name)
{
    return UmbraImages::imageNamed(QString::fromLatin1(name));
}

// A check box as the generated palettes make one.
std::unique_ptr<ZVBlackButton> makeCheckBox(const QString& title, int state, QSize size = {120, 20})
{
    auto box = std::make_unique<ZVBlackButton>();
    box->resize(size);
    box->setButtonType(ZVSwitchButton);
    box->setBezelStyle(ZVRegularSquareBezelStyle);
    box->setState(state);
    box->setTitle(title);
    // Comes last, so the cell it leaves in place must show the title and state set above.
    box->awakeFromNib();
    return box;
}

// --- Check boxes ------------------------------------------------------------

TEST(UmbraCheckBoxCell, AwakeFromNibTurnsBezelStyleTwoIntoADarkCheckBox)
{
    // The bezel style chooses the kind of cell in awakeFromNib. The dynamic_cast proves the type
    // here, which lets the later tests use a static_cast on boxes made the same way.
    auto box = makeCheckBox(QStringLiteral("Preview"), ZVOnState);
    auto* cell = dynamic_cast<UmbraCheckBoxCell*>(box->cell());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->title(), QStringLiteral("Preview"));
    EXPECT_EQ(cell->state(), ZVOnState);
    EXPECT_FALSE(cell->isBordered());
    // The same call with a rounded bezel gives the push button cell instead.
    UmbraButton button;
    button.setBezelStyle(ZVRoundedBezelStyle);
    button.awakeFromNib();
    EXPECT_NE(dynamic_cast<UmbraButtonCell*>(button.cell()), nullptr);
}

TEST(UmbraCheckBoxCell, WithATitleTheBoxSitsLeftAndWithoutOneItIsCentred)
{
    struct Case {
        QString title;
        int state;
        QSize size;
        const char* image;
        QPoint origin;
    };
    // The origins fit a box of 14 × 14 with halves rounded up. In a 40 × 21 frame without a title,
    // (40 - 14) / 2 = 13 and (21 - 14) / 2 = 3.5, which becomes 4. With a title x is 0. The mixed
    // state has no picture of its own and shows the one for off.
    const Case cases[] = {
        {QStringLiteral("Preview"), ZVOnState, {120, 20}, "HUD-Checkbox_On-N", {0, 3}},
        {QString(), ZVOnState, {40, 21}, "HUD-Checkbox_On-N", {13, 4}},
        {QString(), ZVOffState, {41, 20}, "HUD-Checkbox_Off-N", {14, 3}},
        {QStringLiteral("Mixed"), ZVMixedState, {120, 20}, "HUD-Checkbox_Off-N", {0, 3}},
    };
    for (const Case& c : cases) {
        auto box = makeCheckBox(c.title, c.state, c.size);
        auto* cell = static_cast<UmbraCheckBoxCell*>(box->cell());
        // The mixed state is allowed first and the state then set again, so the result does not
        // depend on what the cell made of it before.
        cell->setAllowsMixedState(true);
        cell->setState(c.state);
        EXPECT_EQ(cell->currentImage().name(), QString::fromLatin1(c.image));
        EXPECT_EQ(cell->imageOriginForFrame(QRectF(box->rect())), QPointF(c.origin)) << c.title.toStdString();
        // Checks the rendered pixels too, because the cell could report the right image and origin
        // yet draw something else.
        EXPECT_TRUE(hudtest::containsImageAt(hudtest::render(box.get()), named(c.image), c.origin));
    }
}

TEST(UmbraCheckBoxCell, TheTitleFollowsTheBoxAndTheDisabledLookIsDimmed)
{
    auto box = makeCheckBox(QStringLiteral("Preview"), ZVOffState);
    auto* cell = static_cast<UmbraCheckBoxCell*>(box->cell());
    // The title starts 3 points after the 14-point box and is 102 wide, so it ends at 119, one
    // point short of the frame.
    const QRectF title = cell->titleRectForFrame(QRectF(box->rect()));
    EXPECT_EQ(title.x(), 17);
    EXPECT_EQ(title.width(), 120 - 14 - 4);
    EXPECT_EQ(cell->titleAttributes().color(), UmbraStyle::calibratedWhite(1.0, 0.8f));

    // Disabling darkens the title's white from 1.0 to 0.7 and keeps its alpha at 0.8, while the
    // box picture is drawn at 0.75 opacity.
    box->setControlEnabled(false);
    EXPECT_EQ(cell->titleAttributes().color(), UmbraStyle::calibratedWhite(0.7f, 0.8f));
    EXPECT_TRUE(hudtest::containsImageAt(hudtest::render(box.get()), hudtest::atOpacity(named("HUD-Checkbox_Off-N"), 0.75),
                                         {0, 3}));
}

TEST(UmbraCheckBoxCell, APressedBoxShowsThePressedImageOfItsState)
{
    // Highlight and state are independent: the state picks On or Off and the highlight picks the
    // -P picture over the -N one.
    auto box = makeCheckBox(QString(), ZVOnState);
    box->highlight(true);
    EXPECT_EQ(static_cast<UmbraCheckBoxCell*>(box->cell())->currentImage().name(), QStringLiteral("HUD-Checkbox_On-P"));
    // The highlight stays on across the change of state, so the pressed picture of the other state
    // appears.
    box->setState(ZVOffState);
    EXPECT_EQ(static_cast<UmbraCheckBoxCell*>(box->cell())->currentImage().name(), QStringLiteral("HUD-Checkbox_Off-P"));
}

// The button is disabled before awakeFromNib, so this fails if the check box cell does not take
// over the flag from the button.
TEST(ZVBlackButton, KeepsThePlainTrackingAndCopiesTheEnabledFlag)
{
    auto box = std::make_unique<ZVBlackButton>();
    box->resize(100, 20);
    box->setBezelStyle(ZVRegularSquareBezelStyle);
    box->setControlEnabled(false);
    box->awakeFromNib();
    EXPECT_FALSE(box->cell()->isEnabled());
    EXPECT_FALSE(box->isEnabled());
    box->setControlEnabled(true);
    // A value that is none of the button states, so an action that did not run cannot pass for a
    // result.
    int stateSeen = -5;
    box->setAction([&stateSeen, &box](QWidget*) { stateSeen = box->state(); });
    hudtest::press(box.get(), {5, 10});
    hudtest::release(box.get(), {5, 10});
    EXPECT_EQ(stateSeen, ZVOnState); // the state moved on before the action
    // Hidden, it still highlights.
    box->hide();
    // UmbraButton differs here: when hidden it refuses the highlight.
    box->highlight(true);
    EXPECT_TRUE(box->isHighlighted());
}

// --- Radio buttons ------------------------------------------------------------

TEST(UmbraRadioButtonCell, ImagesByStateAndPress)
{
    // The cell works without a button around it, so state and highlight are set on it directly.
    UmbraRadioButtonCell cell(QStringLiteral("Fit"));
    EXPECT_EQ(cell.currentImage().name(), QStringLiteral("HUDRadioOffN"));
    cell.setState(ZVOnState);
    EXPECT_EQ(cell.currentImage().name(), QStringLiteral("HUDRadioOnN"));
    cell.setState(ZVOffState);
    // A pressed radio button shows the On picture although its state is off, unlike the check box,
    // whose pressed picture follows the state.
    cell.setHighlighted(true);
    EXPECT_EQ(cell.currentImage().name(), QStringLiteral("HUDRadioOnP"));
}

TEST(UmbraRadioButtonCell, ADisabledRadioDrawsExactlyLikeAnEnabledOne)
{
    // Both images start fully transparent, so the comparison below covers the background as well
    // as what the cell paints. The cell is drawn with no owning view.
    const auto draw = [](bool enabled) {
        UmbraRadioButtonCell cell(QStringLiteral("Fit"));
        cell.setState(ZVOnState);
        cell.setEnabled(enabled);
        QImage image(100, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        cell.drawWithFrame(painter, QRectF(0, 0, 100, 20), nullptr);
        return image;
    };
    const QImage enabled = draw(true);
    // Neither picture nor title changes when the cell is disabled; any dimming like that of the
    // check box would break this equality.
    EXPECT_EQ(enabled, draw(false));
    EXPECT_TRUE(hudtest::containsImageAt(enabled, named("HUDRadioOnN"), {0, 0}));
    // Same layout as the check box: the title begins at 17 and is 100 - 14 - 4 = 82 wide.
    UmbraRadioButtonCell cell(QStringLiteral("Fit"));
    const QRectF title = cell.titleRectForFrame(QRectF(0, 0, 100, 20));
    EXPECT_EQ(title.x(), 17);
    EXPECT_EQ(title.width(), 82);
}

// --- Push buttons ---------------------------------------------------------------

TEST(UmbraButtonCell, CapsAndFillByRoleWithTheTitleCentredInTheFill)
{
    // The button is drawn as a left cap, a fill and a right cap. The caps are 10 points wide, so
    // in a width of 90 the right one starts at 80 and the title gets the 70 between them.
    UmbraButton button;
    button.resize(90, 20);
    button.setTitle(QStringLiteral("Apply"));
    button.awakeFromNib();
    auto* cell = static_cast<UmbraButtonCell*>(button.cell());
    EXPECT_EQ(cell->currentImages().left->name(), QStringLiteral("buttonLeft-N"));
    const QImage normal = hudtest::render(&button);
    EXPECT_TRUE(hudtest::containsImageAt(normal, named("buttonLeft-N"), {0, 0}));
    EXPECT_TRUE(hudtest::containsImageAt(normal, named("buttonRight-N"), {80, 0}));
    // The fill repeats along the width, so a pixel in the middle must match the first column of
    // the fill picture at the same height.
    EXPECT_EQ(normal.pixel(45, 1), named("buttonFill-N").pixel(0, 1));
    button.highlight(true);
    EXPECT_EQ(cell->currentImages().fill->name(), QStringLiteral("buttonFill-P"));
    EXPECT_TRUE(hudtest::containsImageAt(hudtest::render(&button), named("buttonLeft-P"), {0, 0}));
    const QRectF title = cell->titleRectForFrame(QRectF(0, 0, 90, 20));
    EXPECT_EQ(title.x(), 10);
    EXPECT_EQ(title.width(), 70);
}

// The Return key equivalent makes this the default button. It has to take effect without
// awakeFromNib, which is not called here.
TEST(UmbraButtonCell, TheDefaultButtonIsBluePressedOrNot)
{
    UmbraButton button;
    button.resize(90, 20);
    button.setKeyEquivalent(QStringLiteral("\r"));
    auto* cell = static_cast<UmbraButtonCell*>(button.cell());
    EXPECT_EQ(cell->currentImages().left->name(), QStringLiteral("BluebuttonLeft-N"));
    // Pressing switches an ordinary button to its -P pictures, but the default button keeps the -N
    // ones.
    button.highlight(true);
    EXPECT_EQ(cell->currentImages().right->name(), QStringLiteral("BluebuttonRight-N"));
}

TEST(UmbraButtonCell, AnImageButtonUsesThePlainDrawingAndTheHelpButtonOnlyItsImage)
{
    // An image takes the button off the cap-and-fill path: the left edge stays transparent and the
    // 8 × 8 icon is centred, at (40 - 8) / 2 = 16 and (20 - 8) / 2 = 6.
    UmbraButton imageButton;
    imageButton.resize(40, 20);
    QImage icon(8, 8, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::red);
    imageButton.setImage(icon);
    imageButton.setBordered(false);
    const QImage drawn = hudtest::render(&imageButton);
    EXPECT_EQ(qAlpha(drawn.pixel(1, 10)), 0); // no left cap
    EXPECT_TRUE(hudtest::containsImageAt(drawn, icon, {16, 6}));

    UmbraButton help;
    help.resize(40, 30);
    help.setBordered(false);
    help.setBezelStyle(ZVHelpButtonBezelStyle);
    // Set to show that the help button leaves its title out; the comparison with the bare picture
    // would fail on any text.
    help.setTitle(QStringLiteral("ignored"));
    const QImage helpDrawn = hudtest::render(&help);
    // The expected image holds the picture at the top-left corner and nothing else, so the check
    // also catches a stray cap or a centred picture.
    QImage expected(40, 30, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    QPainter painter(&expected);
    painter.drawImage(0, 0, named("Help_Button"));
    painter.end();
    EXPECT_EQ(helpDrawn, expected);
}

TEST(UmbraButtonCell, ATitleTooLongForTheFillIsTruncatedAtItsEnd)
{
    UmbraButtonCell cell(QStringLiteral("A very long title for a small button"));
    // Two caps of 10 leave 50 of the 70 points for the text, too little for this title.
    const QRectF rect = cell.titleRectForFrame(QRectF(0, 0, 70, 20));
    const QString shown = UmbraButtonCell::titleAttributes().displayedString(cell.title(), rect.width());
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // With the ellipsis chopped off, the rest must be the beginning of the title, which rules out
    // shortening in the middle or at the front.
    EXPECT_TRUE(cell.title().startsWith(shown.chopped(1)));
    EXPECT_LE(UmbraButtonCell::titleAttributes().sizeOfString(shown).width(), rect.width());
    // The alpha of 204 is 0.8 × 255, the same opacity as the check box title.
    EXPECT_EQ(UmbraButtonCell::titleAttributes().color(), QColor(255, 255, 255, 204));
    EXPECT_EQ(UmbraButtonCell::titleAttributes().font().pixelSize(), 11);
}

// --- Tracking ----------------------------------------------------------------------

TEST(UmbraButton, AReleaseOutsideSendsNothingAndAReleaseInsideSendsTheActionThenFlipsTheState)
{
    // The action runs before the state flips, so it still sees the old state. ZVBlackButton does
    // the reverse, and an action that reads the state depends on this order.
    UmbraButton button;
    button.resize(80, 20);
    QList<int> statesSeen;
    button.setAction([&statesSeen, &button](QWidget* sender) {
        EXPECT_EQ(sender, &button);
        statesSeen.append(button.state());
    });
    hudtest::press(&button, {10, 10});
    EXPECT_TRUE(button.isHighlighted());
    // The button is 80 wide, so x = 200 is outside. The highlight follows the pointer out and back
    // in while the press goes on.
    hudtest::drag(&button, {200, 10});
    EXPECT_FALSE(button.isHighlighted());
    hudtest::drag(&button, {20, 10});
    EXPECT_TRUE(button.isHighlighted());
    hudtest::drag(&button, {200, 10});
    // What counts is where the pointer is at the release, even though the press began inside.
    hudtest::release(&button, {200, 10});
    EXPECT_TRUE(statesSeen.isEmpty());
    EXPECT_EQ(button.state(), ZVOffState);
    EXPECT_FALSE(button.isHighlighted());

    hudtest::press(&button, {10, 10});
    hudtest::release(&button, {10, 10});
    // One entry, and it is the state from before the click; the earlier release outside added
    // none.
    EXPECT_EQ(statesSeen, (QList<int>{ZVOffState}));
    EXPECT_EQ(button.state(), ZVOnState);
    EXPECT_FALSE(button.isHighlighted());
    // Any state other than on becomes on.
    button.cell()->setAllowsMixedState(true);
    button.setState(ZVMixedState);
    hudtest::press(&button, {10, 10});
    hudtest::release(&button, {10, 10});
    EXPECT_EQ(button.state(), ZVOnState);
    // From on the next click goes to off, so clicking does not lead back to the mixed state even
    // though it is allowed.
    hudtest::press(&button, {10, 10});
    hudtest::release(&button, {10, 10});
    EXPECT_EQ(button.state(), ZVOffState);
}

// Two separate conditions: a disabled button drops clicks, and a hidden one refuses the highlight
// even after it is enabled again.
TEST(UmbraButton, ADisabledOrHiddenButtonIgnoresThePointer)
{
    UmbraButton button;
    button.resize(80, 20);
    int clicks = 0;
    button.setAction([&clicks](QWidget*) { ++clicks; });
    button.setControlEnabled(false);
    hudtest::press(&button, {10, 10});
    hudtest::release(&button, {10, 10});
    EXPECT_EQ(clicks, 0);
    button.setControlEnabled(true);
    button.hide();
    button.highlight(true);
    EXPECT_FALSE(button.isHighlighted());
}

// Pseudo-hiding affects the drawing alone. The widget itself is not hidden, so it goes on
// receiving mouse events, and callers that want no clicks have to disable it as well.
TEST(ZVBlackHideableButton, DrawsNothingWhilePseudoHiddenButStillTakesClicks)
{
    ZVBlackHideableButton button;
    button.resize(80, 20);
    button.setTitle(QStringLiteral("Reset"));
    button.awakeFromNib();
    EXPECT_FALSE(button.isPseudoHidden());
    button.setPseudoHidden(true);
    QImage blank(80, 20, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    // Even the title must leave no trace, hence the comparison with a fully transparent image.
    EXPECT_EQ(hudtest::render(&button), blank);
    int clicks = 0;
    button.setAction([&clicks](QWidget*) { ++clicks; });
    hudtest::press(&button, {10, 10});
    hudtest::release(&button, {10, 10});
    EXPECT_EQ(clicks, 1);
}

TEST(ZVPulsatingButton, AnEmptyTitleBecomesOKAndReturnClicksIt)
{
    // The button needs a real window here, because the Return key is sent to the window and has to
    // find its way to the button.
    QWidget window;
    window.resize(200, 60);
    auto* button = new ZVPulsatingButton(&window);
    button->setGeometry(10, 10, 80, 20);
    button->awakeFromNib();
    // awakeFromNib supplies the title, the key equivalent and the borderless look; the key
    // equivalent in turn selects the blue pictures.
    EXPECT_EQ(button->title(), QStringLiteral("OK"));
    EXPECT_EQ(button->keyEquivalent(), QStringLiteral("\r"));
    EXPECT_FALSE(button->isBordered());
    EXPECT_EQ(static_cast<UmbraButtonCell*>(button->cell())->currentImages().fill->name(),
              QStringLiteral("BluebuttonFill-N"));
    int clicks = 0;
    button->setAction([&clicks](QWidget*) { ++clicks; });
    window.show();
    QApplication::setActiveWindow(&window);
    // Some displays refuse to activate a window, and the key test would then fail for a reason
    // outside the button. The checks above have already run by this point.
    if (!window.isActiveWindow())
        GTEST_SKIP() << "the display cannot make a window active";
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);

    // A title set before awakeFromNib is kept; the default replaces an empty one.
    ZVPulsatingButton titled;
    titled.setTitle(QStringLiteral("Render"));
    titled.awakeFromNib();
    EXPECT_EQ(titled.title(), QStringLiteral("Render"));
}

// --- Toggling and clickable buttons -----------------------------------------------------

TEST(ZVTogglingButtonCell, BorderedItFillsAndOutlinesItsFrame)
{
    // The corner pixel belongs to the outline and the centre pixel to the fill, so the two colours
    // tell the parts apart.
    ZVTogglingButton button;
    button.resize(30, 20);
    button.setBordered(true);
    button.awakeFromNib();
    ASSERT_NE(dynamic_cast<ZVTogglingButtonCell*>(button.cell()), nullptr);
    const QImage drawn = hudtest::render(&button);
    EXPECT_EQ(drawn.pixel(0, 0), qRgb(81, 95, 108));
    EXPECT_EQ(drawn.pixel(15, 10), qRgb(47, 64, 78));
    // Off, the drawing leaves the state off.
    EXPECT_EQ(button.state(), ZVOffState);
}

TEST(ZVTogglingButtonCell, NotBorderedItShowsTheAlternateImageWhileOn)
{
    // One plain colour per image makes a single pixel enough: a 6 × 6 image centred in 20 × 20
    // covers 7 to 12, which includes (10, 10).
    QImage off(6, 6, QImage::Format_ARGB32_Premultiplied);
    off.fill(Qt::red);
    QImage on(6, 6, QImage::Format_ARGB32_Premultiplied);
    on.fill(Qt::green);
    ZVTogglingButton button;
    button.resize(20, 20);
    button.setBordered(false);
    button.setImage(off);
    button.setAlternateImage(on);
    button.awakeFromNib();
    EXPECT_EQ(hudtest::render(&button).pixel(10, 10), qRgb(255, 0, 0));
    // A real click and not setState, so tracking, state and picture are checked together.
    hudtest::press(&button, {5, 5});
    hudtest::release(&button, {5, 5});
    EXPECT_EQ(button.state(), ZVOnState);
    EXPECT_EQ(hudtest::render(&button).pixel(10, 10), qRgb(0, 255, 0));
}

TEST(ZVClickableButtonCell, TheLabelSitsFivePointsAboveTheBottomUnderItsImage)
{
    ZVClickableButton button;
    button.resize(64, 60);
    button.setTitle(QStringLiteral("Crop"));
    button.awakeFromNib();
    auto* cell = dynamic_cast<ZVClickableButtonCell*>(button.cell());
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->isBordered());
    EXPECT_EQ(cell->highlightsBy(), ZVPushInCellMask);
    // Text height depends on the installed font, so it is measured and the expected positions are
    // computed from it.
    const QSizeF text = cell->labelAttributes().sizeOfString(QStringLiteral("Crop"));
    EXPECT_EQ(cell->labelOrigin(&button), QPointF(std::round((64 - text.width()) / 2), 60 - text.height() - 5));
    // The image area runs from 5 to the frame height less the text height. For a text 15 high that
    // is 5 to 45, while the label starts at 40.
    EXPECT_EQ(cell->imageRectForFrame(QRectF(0, 0, 64, 60), &button), QRectF(0, 5, 64, 55 - text.height()));
    EXPECT_EQ(cell->labelAttributes().color(), QColor(Qt::white));
}

TEST(ZVClickableCenteredButtonCell, ImageAndLabelAreCentredTogether)
{
    // Image, gap and label form one block that is centred vertically. With a text 14 high the
    // margin is (70 - 8 - 24 - 14) / 2 = 12, so the image covers 12 to 36 and the label starts at
    // 44, which is the gap of 8 below it.
    ZVClickableCnteredButton button;
    button.resize(80, 70);
    QImage icon(24, 24, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::blue);
    button.setImage(icon);
    button.setTitle(QStringLiteral("Share"));
    button.awakeFromNib();
    auto* cell = dynamic_cast<ZVClickableCenteredButtonCell*>(button.cell());
    ASSERT_NE(cell, nullptr);
    EXPECT_FLOAT_EQ(cell->dist(), 8.0f);
    const float textHeight = static_cast<float>(cell->labelAttributes().sizeOfString(QStringLiteral("Share")).height());
    const float margin = (70.0f - 8.0f - 24.0f - textHeight) / 2;
    EXPECT_FLOAT_EQ(cell->margin(&button), margin);
    EXPECT_DOUBLE_EQ(cell->labelOrigin(&button).y(), 70 - textHeight - margin);
    EXPECT_EQ(cell->imageRectForFrame(QRectF(0, 0, 80, 70), &button), QRectF(0, margin, 80, 24));
    // The image is drawn centred across its rectangle.
    const QImage drawn = hudtest::render(&button);
    // The 24-point icon is centred in a width of 80 and covers x from 28 to 51, so 40 is blue and
    // 27 is still clear.
    EXPECT_EQ(drawn.pixel(40, int(margin) + 12), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(drawn.pixel(27, int(margin) + 12)), 0);
    // Without a title there is no block to centre, and the margin drops to zero.
    button.setTitle(QString());
    EXPECT_FLOAT_EQ(cell->margin(&button), 0.0f);
}

} // namespace

}  // namespace UmbraButtonTest
