// The text tool's options tab: what it shows for the selection, what its
// pop-ups, well and buttons change, and the font panel's messages.

#include "TextToolDocumentFixture.h"

#include "app/ZVPalettesController.h"
#include "text/ZVTT_AlignButtonsView.h"
#include "text/ZVTT_ColorWell.h"
#include "controls/UmbraImages.h"
#include "controls/ZVPlatformButton.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontDialog>
#include <QTest>
#include <QTextCursor>

namespace ZVTextToolOptionsTest {

using namespace texttest;

namespace {

// Titles come back in menu order with separators as "-", so a position in the list is also the
// item's index. choose depends on that: leaving separators out would shift the index of the items
// behind them.
QStringList titlesOf(const ZVPlatformPopUpButton& popUp)
{
    QStringList titles;
    for (int i = 0; i < popUp.numberOfItems(); ++i) {
        const ZVMenuItem* item = popUp.popUpCell()->itemAtIndex(i);
        titles.append(item->separator ? QStringLiteral("-") : item->title);
    }
    return titles;
}

// Picks an item by title and not by index, because an extra size on top shifts the standard ones.
// ASSERT_GE leaves just this helper: a missing title is recorded as a fatal failure, but the
// calling test goes on with its next line.
void choose(ZVPlatformPopUpButton& popUp, const QString& title)
{
    const int index = titlesOf(popUp).indexOf(title);
    ASSERT_GE(index, 0) << title.toStdString();
    popUp.selectItemAtIndex(index);
    // The item is selected before the action goes out, so the handler finds the new choice in the
    // pop-up.
    popUp.sendAction();
}

// A tool of its own for each test: its tab is filled and refreshed afresh.
class ZVTextToolOptionsTest : public TextToolDocumentTest<SelectedLayers> {
protected:
    void SetUp() override
    {
        // The base class comes first because it supplies m_document. The stored typing attributes
        // are removed before the tool is built, so that what an earlier test left behind cannot
        // show up in place of the defaults, 24 points and black.
        TextToolDocumentTest::SetUp();
        platform::UserDefaults::standardUserDefaults().removeObjectForKey("TT_lastTypingAttributes");
        m_tool = std::make_unique<ZVTextTool>();
        m_tool->TT_setCurrentDocument(m_document.get());
    }
    void TearDown() override
    {
        // The tool is still alive while the base class tears down, and is released afterwards.
        TextToolDocumentTest::TearDown();
        m_tool.reset();
    }
    ZVTextTool& tool() { return *m_tool; }
    // x is fixed at 60. Tests with several layers pass different y values, such as 60, 140 and
    // 220, so that the texts do not lie on one another.
    IMTextLayer_Cadra::Pointer text(const QString& html, double y = 120)
    {
        return pointTextLayer(model(), html, {60, y});
    }
    // The default text has two characters, so a lone span fills positions 0 and 1 and a second
    // span starts at position 2. That is why tests read position 3 to look into the second run.
    static QString span(const QString& style, const QString& characters = QStringLiteral("Ab"))
    {
        return QStringLiteral("<span style='%1'>%2</span>").arg(style, characters);
    }
    // The layers are selected and the tab refreshed, as the layers palette does.
    void select(const std::vector<IMBaseLayer::Pointer>& layers)
    {
        // The list is replaced first, because the refresh that follows works from the selected
        // layers.
        m_layers.selected = layers;
        tool().TT_updateFontPanelsWithSelectedLayers();
    }
    ZVPlatformPopUpButton& families() { return *tool().TT_fontNamesPopup(); }
    ZVPlatformPopUpButton& faces() { return *tool().TT_fontTypesPopup(); }
    ZVPlatformPopUpButton& sizes() { return *tool().TT_fontSizesPopup(); }

    std::unique_ptr<ZVTextTool> m_tool;
};

// Nothing is selected during the first group of checks, so they see the fallback values. The
// second group selects a text layer and then a layer without text.
TEST_F(ZVTextToolOptionsTest, theFirstRefreshShowsTheLastTypingAttributesAndLaterOnesKeepWhatIsShown)
{
    tool().TT_loadFontsIfNeeded();
    // The general font may be named by an alias. QFontInfo gives the family that is really used,
    // which is the name the pop-up lists.
    const QString sans = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    EXPECT_EQ(families().titleOfSelectedItem(), sans);
    EXPECT_TRUE(faces().isEnabled());
    EXPECT_EQ(sizes().titleOfSelectedItem(), "24 pt");
    EXPECT_EQ(tool().TT_fontColorWell()->color(), QColor(Qt::black));
    EXPECT_FALSE(tool().TT_fontColorWell()->TT_isMultipleColors());
    EXPECT_EQ(tool().TT_fontAlignTabView()->selectedTag(), 0);
    EXPECT_EQ(tool().TT_showHideFontsButton()->title(), "Show Fonts");
    // The fourteen standard sizes, tagged and carrying their size.
    EXPECT_EQ(titlesOf(sizes()).first(), "6 pt");
    EXPECT_EQ(sizes().numberOfItems(), 14);
    // Index 13 is the last of the fourteen. The size is stored twice, as a whole number in the tag
    // and as a float in the represented object.
    EXPECT_EQ(sizes().popUpCell()->itemAtIndex(13)->tag, 72);
    EXPECT_EQ(sizes().popUpCell()->itemAtIndex(13)->representedObject.toFloat(), 72.0f);

    // A bitmap layer selected later leaves the tab as it is.
    const auto layer = text(span("font-family:DejaVu Serif; font-size:36pt; color:#ff0000"));
    // Family, size and colour all differ from the defaults, so a tab that fell back to them for
    // the bitmap layer would be noticed.
    select({layer});
    EXPECT_EQ(families().titleOfSelectedItem(), "DejaVu Serif");
    EXPECT_EQ(sizes().titleOfSelectedItem(), "36 pt");
    select({IMBitmapLayer::newLayer()});
    EXPECT_EQ(families().titleOfSelectedItem(), "DejaVu Serif");
    EXPECT_EQ(tool().TT_fontColorWell()->color(), QColor(Qt::red));
}

TEST_F(ZVTextToolOptionsTest, sizesOutsideTheListShowAnExtraItemThatAStandardSizeRemoves)
{
    tool().TT_loadFontsIfNeeded();
    select({text(span("font-size:13pt"))});
    // 13 is not a standard size, so it goes on top with a separator below it: 14 items become 16,
    // and "6 pt" moves from index 0 to index 2.
    EXPECT_EQ(titlesOf(sizes()).mid(0, 3), QStringList({"13 pt", "-", "6 pt"}));
    EXPECT_EQ(sizes().indexOfSelectedItem(), 0);
    EXPECT_TRUE(tool().TT_fontSizesPopupHasExtraValue());
    choose(sizes(), "24 pt");
    // With 14 items again, both the extra size and its separator are gone.
    EXPECT_EQ(sizes().numberOfItems(), 14);
    EXPECT_EQ(sizes().titleOfSelectedItem(), "24 pt");
    // The choice must reach the layer and not just the pop-up. No resolution has been set yet, and
    // 24 points are stored as 24.
    EXPECT_EQ(formatAt(*std::static_pointer_cast<IMTextLayer_Cadra>(m_layers.selected.front()), 0).fontPointSize(), 24);

    // A fraction stays in the title, whereas 13 is shown without decimals.
    select({text(span("font-size:12.5pt"))});
    EXPECT_EQ(sizes().titleOfSelectedItem(), "12.5 pt");
    // At 300 pixels per inch 100 pixels are the standard 24 points.
    model().setImageResolution({300, 300});
    select({text(span("font-size:100pt"))});
    EXPECT_EQ(sizes().titleOfSelectedItem(), "24 pt");
    // The extra "12.5 pt" of the previous selection is dropped by the refresh itself, without a
    // choice in the pop-up. The format holds pixels: 100 * 72 / 300 = 24.
    EXPECT_FALSE(tool().TT_fontSizesPopupHasExtraValue());
}

// The first three layers are point texts that differ in size (20, 30, 20), in colour (one is blue)
// and in alignment (one is centred). The box text is added later to switch Justify on and off.
TEST_F(ZVTextToolOptionsTest, aSelectionThatDiffersShowsNothingSelectedAndPointTextDisablesJustify)
{
    tool().TT_loadFontsIfNeeded();
    const auto small = text(span("font-size:20pt; color:#0000ff"), 60);
    const auto large = text(span("font-size:30pt"), 140);
    const auto centred = text("<p align='center'>" + span("font-size:20pt") + "</p>", 220);
    const auto box = boxTextLayer(model(), "<p>Box</p>", {{200, 40}, {120, 60}});
    select({small, large, centred});
    EXPECT_EQ(sizes().indexOfSelectedItem(), -1);
    EXPECT_TRUE(tool().TT_fontColorWell()->TT_isMultipleColors());
    // Mixed alignments give -4, which is none of the button tags 0 to 3, so no button stands for
    // them.
    EXPECT_EQ(tool().TT_fontAlignTabView()->selectedTag(), -4);
    EXPECT_TRUE(tool().TT_fontAlignTabView()->isJustifyDisabled());
    // Button 3 is Justify. The view's flag and the button's own state are both checked, since the
    // button is what the user clicks.
    EXPECT_FALSE(tool().TT_fontAlignTabView()->button(3)->isEnabled());
    // A new layer takes the shared foreground while the well shows several colours.
    struct Colors : ZVShellColors {
        ZVColor::Pointer foregroundColor() const override { return ZVColor::colorWithRed(0, 1, 0, 1); }
    } colors;
    // The service is handed the address of a local object, so it is set back to null below, before
    // that object goes out of scope.
    ZVShellService<ZVShellColors>::install(&colors);
    EXPECT_EQ(tool().TT_adjustColorInTypingAttributes(tool().TT_lastTypingAttributes()).foreground().color(),
              QColor(Qt::green));
    ZVShellService<ZVShellColors>::install(nullptr);
    // Box text alone can be justified, so the flag has to clear again after the point texts.
    select({box});
    EXPECT_FALSE(tool().TT_fontAlignTabView()->isJustifyDisabled());
    // Otherwise the well's colour.
    tool().TT_fontColorWell()->setColor(Qt::blue);
    EXPECT_EQ(tool().TT_adjustColorInTypingAttributes(tool().TT_lastTypingAttributes()).foreground().color(),
              QColor(Qt::blue));
    // Setting a colour ended the state of several colours, which is why the well's blue was used
    // and no longer the shared foreground.
    EXPECT_FALSE(tool().TT_fontColorWell()->TT_isMultipleColors());
    // One point text among the selected layers is enough to disable Justify.
    select({box, small});
    EXPECT_TRUE(tool().TT_fontAlignTabView()->isJustifyDisabled());
}

TEST_F(ZVTextToolOptionsTest, aMissingFamilySelectsNoFamilyAndSurvivesASizeOrColourButNotAFamily)
{
    tool().TT_loadFontsIfNeeded();
    const auto layer = text(span("font-family:Zanvora Missing Face; font-size:20pt"));
    select({layer});
    // The stored name matches no item, so the index is -1 and no substitute family is shown.
    // Without a family there are no faces to list either.
    EXPECT_EQ(families().indexOfSelectedItem(), -1);
    EXPECT_EQ(faces().numberOfItems(), 0);
    EXPECT_FALSE(faces().isEnabled());
    // A size or a colour must change just its own property. Replacing the whole font would write a
    // substitute family into the text and lose the missing name.
    choose(sizes(), "36 pt");
    tool().TT_fontColorWell()->setColor(Qt::green);
    // setColor changes what the well shows; the action is what makes the tool apply it to the
    // layer.
    tool().TT_fontColorWell()->sendAction();
    // The family is read from the stored format and not through a resolved font, which would name
    // the substitute.
    EXPECT_EQ(formatAt(*layer, 0).fontFamilies().toStringList(), QStringList({"Zanvora Missing Face"}));
    EXPECT_EQ(formatAt(*layer, 0).fontPointSize(), 36);
    EXPECT_EQ(formatAt(*layer, 0).foreground().color(), QColor(Qt::green));
    choose(families(), "DejaVu Serif");
    EXPECT_EQ(formatAt(*layer, 0).fontFamilies().toStringList(), QStringList({"DejaVu Serif"}));
    EXPECT_EQ(families().titleOfSelectedItem(), "DejaVu Serif");
    EXPECT_TRUE(faces().isEnabled());
}

// Changes whose undo step is checked go through step. Two layers give the plural action name, one
// layer the singular.
TEST_F(ZVTextToolOptionsTest, familiesAndFacesKeepTheNearestStyleAndTellTheFontPanel)
{
    tool().TT_loadFontsIfNeeded();
    ZVFontManager& fonts = ZVFontManager::sharedFontManager();
    const auto book = text(span("font-family:DejaVu Sans; font-size:24pt"), 60);
    const auto bold = text(span("font-family:DejaVu Sans; font-size:24pt; font-weight:bold"), 140);
    select({book, bold});
    step([&] { choose(families(), "DejaVu Serif"); });
    EXPECT_EQ(undo().undoActionName(), "Edit Text Layers");
    // The bold layer stays bold in the new family, although one choice was applied to two layers
    // with different faces.
    EXPECT_EQ(fonts.faceNameOfFont(ZVFontManager::fontOfFormat(formatAt(*bold, 0))), "Bold");
    EXPECT_EQ(ZVFontManager::fontOfFormat(formatAt(*book, 0)).family(), "DejaVu Serif");
    // The fonts now differ: the panel gets the system font at 12, marked.
    EXPECT_EQ(faces().indexOfSelectedItem(), -1);
    EXPECT_TRUE(fonts.isSelectedFontMultiple());
    EXPECT_EQ(fonts.selectedFont().pointSizeF(), 12);

    // One layer: its face is chosen in the list, and the panel shows it alone.
    model().setImageResolution({300, 300});
    const auto big = text(span("font-family:DejaVu Sans; font-size:100pt"), 220);
    select({big});
    step([&] { choose(faces(), "Bold"); });
    EXPECT_EQ(undo().undoActionName(), "Edit Text Layer");
    EXPECT_EQ(fonts.faceNameOfFont(ZVFontManager::fontOfFormat(formatAt(*big, 0))), "Bold");
    // A face leaves the size alone: the format keeps its 100 pixels, while the panel is given 100
    // * 72 / 300 = 24 points.
    EXPECT_EQ(formatAt(*big, 0).fontPointSize(), 100);
    EXPECT_FALSE(fonts.isSelectedFontMultiple());
    EXPECT_FLOAT_EQ(fonts.selectedFont().pointSizeF(), 24);
    undo().undo();
    EXPECT_EQ(fonts.faceNameOfFont(ZVFontManager::fontOfFormat(formatAt(*big, 0))), "Book");
}

TEST_F(ZVTextToolOptionsTest, theFontPanelChangesOnlyWhatItChangedAndStepsOnlyForChanges)
{
    tool().TT_loadFontsIfNeeded();
    QFontDialog panel;
    // With Qt's own dialog and no buttons, a change of the current font takes effect at once, with
    // nothing to confirm.
    panel.setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    ZVFontManager& fonts = ZVFontManager::sharedFontManager();
    fonts.attachPanel(&panel);
    model().setImageResolution({300, 300});
    // Two runs at 300 pixels per inch: positions 0 and 1 hold Serif at 24 points, positions 2 and
    // 3 hold Sans at 50 * 72 / 300 = 12 points.
    const auto serif = text(span("font-family:DejaVu Serif; font-size:100pt") + span("font-family:DejaVu Sans; font-size:50pt", "cd"));
    select({serif});
    // The selection's first font in points went to the panel.
    EXPECT_EQ(panel.currentFont().family(), "DejaVu Serif");
    EXPECT_EQ(panel.currentFont().pointSizeF(), 24);
    EXPECT_TRUE(fonts.isSelectedFontMultiple());

    // A size from the panel is scaled to the image; families stay as they are.
    step([&] {
        // Starting from the panel's current font leaves the size as the single difference, so the
        // tool has no reason to touch the families.
        QFont larger = panel.currentFont();
        larger.setPointSizeF(36);
        panel.setCurrentFont(larger);
    });
    // 36 points are 36 * 300 / 72 = 150 pixels. Both runs get them, whether they had 100 or 50
    // before.
    EXPECT_EQ(formatAt(*serif, 0).fontPointSize(), 150);
    EXPECT_EQ(formatAt(*serif, 3).fontPointSize(), 150);
    EXPECT_EQ(ZVFontManager::fontOfFormat(formatAt(*serif, 3)).family(), "DejaVu Sans");
    ASSERT_TRUE(undo().canUndo());
    // The stack is emptied so that the next canUndo answers for the next change alone.
    undo().removeAllActions();

    // A family from the panel keeps every size.
    step([&] {
        QFont sans = panel.currentFont();
        sans.setFamily("DejaVu Sans");
        panel.setCurrentFont(sans);
    });
    EXPECT_EQ(ZVFontManager::fontOfFormat(formatAt(*serif, 0)).family(), "DejaVu Sans");
    EXPECT_EQ(formatAt(*serif, 0).fontPointSize(), 150);
    ASSERT_TRUE(undo().canUndo());
    undo().removeAllActions();

    // A size the runs already have is no change and no step.
    fonts.setTarget(nullptr);
    // With no target the panel goes to 24 points unheard and the runs keep their 150 pixels.
    // Setting 36 afterwards is then a real change in the panel, since a font equal to the current
    // one would not be announced.
    QFont smaller = panel.currentFont();
    smaller.setPointSizeF(24);
    panel.setCurrentFont(smaller);
    fonts.setTarget(&tool());
    step([&] {
        QFont same = panel.currentFont();
        same.setPointSizeF(36);
        panel.setCurrentFont(same);
    });
    EXPECT_EQ(formatAt(*serif, 0).fontPointSize(), 150);
    // The panel did report 36 points, but 36 * 300 / 72 = 150 is what the runs have already, so no
    // step is left.
    EXPECT_FALSE(undo().canUndo());

    // Underline arrives as attributes over whole runs.
    step([&] {
        QFont underlined = panel.currentFont();
        underlined.setUnderline(true);
        panel.setCurrentFont(underlined);
    });
    EXPECT_TRUE(formatAt(*serif, 0).fontUnderline());
    EXPECT_TRUE(formatAt(*serif, 3).fontUnderline());
    EXPECT_TRUE(undo().canUndo());
    // The font manager is shared and outlives this test, while the panel is a local, so it is
    // detached before it is destroyed.
    fonts.attachPanel(nullptr);
}

TEST_F(ZVTextToolOptionsTest, thePanelsColourColoursTheEditedSelectionAtOnce)
{
    tool().TT_loadFontsIfNeeded();
    const auto layer = text(span("color:#ff0000", "Te") + span("color:#00ff00", "xt"));
    select({layer});
    // The layer's own flag and the fixture's m_textEditing go together; both are set here and both
    // are cleared at the end.
    layer->TT_setIsEditing(true);
    m_textEditing = true;
    // The range is location 1 and length 2, the characters "e" and "x". It crosses the border of
    // the two runs, so positions 0 and 3 show whether a whole run was coloured by mistake.
    layer->TT_getTextView()->setSelectedRange({1, 2});
    tool().changeColor(Qt::blue);
    EXPECT_EQ(formatAt(*layer, 0).foreground().color(), QColor(Qt::red));
    EXPECT_EQ(formatAt(*layer, 1).foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(formatAt(*layer, 2).foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(formatAt(*layer, 3).foreground().color(), QColor(Qt::green));
    // A change made during an edit leaves no step of its own.
    EXPECT_FALSE(undo().canUndo());
    // The tab shows the edited selection.
    EXPECT_EQ(tool().TT_fontColorWell()->color(), QColor(Qt::blue));
    layer->TT_setIsEditing(false);
    m_textEditing = false;
}

TEST_F(ZVTextToolOptionsTest, theAlignmentButtonsPostTheirTagAndTheToolAppliesIt)
{
    tool().TT_loadFontsIfNeeded();
    const auto box = boxTextLayer(model(), "<p>One</p><p>Two</p>", {{40, 40}, {200, 80}});
    select({box});
    ZVTT_AlignButtonsView& buttons = *tool().TT_fontAlignTabView();
    // Buttons are 23 wide and start 24 apart, which leaves one pixel between neighbours: the first
    // ends at 2 + 23 = 25 and the next starts at 26.
    const int xs[] = {2, 26, 50, 74};
    for (int tag = 0; tag < 4; ++tag)
        EXPECT_EQ(buttons.button(tag)->geometry(), QRect(xs[tag], 3, 23, 15)) << tag;
    step([&] { buttons.button(3)->performClick(); });
    EXPECT_EQ(buttons.selectedTag(), 3);
    // The tag is asked for again from the layer, which shows that the click was applied and not
    // just displayed by the view.
    EXPECT_EQ(tool().TT_getAlignmentTagForTextLayers({box}, false), 3);
    EXPECT_EQ(undo().undoActionName(), "Edit Text Layer");
    EXPECT_EQ(buttons.button(1)->toolTip(), "Center");
}

TEST(ZVTT_ColorWellTest, severalColoursShowTheUnknownImageUntilAColourIsSet)
{
    ZVTT_ColorWell well;
    well.setColor(QColor(0, 0, 255));
    // The strip at (7, 8) from the bottom-left corner: top-down row 22 - 8 - 6.
    const QPoint inStrip(10, ZVColorWell::kHeight - 8 - 3);
    EXPECT_EQ(well.grab().toImage().pixelColor(inStrip), QColor(0, 0, 255));
    well.TT_setMultipleColors();
    const QImage unknown = UmbraImages::imageNamed(QStringLiteral("UnknownColor"));
    // The strip starts at x 7 and row 22 - 8 - 6 = 8, and the point looked at is (10, 22 - 8 - 3)
    // = (10, 11). That is pixel (3, 3) of the image drawn there.
    EXPECT_EQ(well.grab().toImage().pixelColor(inStrip), unknown.pixelColor(3, 3));
    well.setColor(Qt::white);
    EXPECT_FALSE(well.TT_isMultipleColors());
    EXPECT_EQ(well.grab().toImage().pixelColor(inStrip), QColor(Qt::white));
}

} // namespace

namespace {

TEST_F(ZVTextToolOptionsTest, showFontsTogglesTheFontsPaletteWhoseChangesThenReachTheTool)
{
    tool().TT_loadFontsIfNeeded();
    ZVPalettesController* palettes = ZVPalettesController::sharedPalettesController();
    const auto layer = text(span("font-family:DejaVu Sans; font-size:24pt"));
    select({layer});
    tool().TT_showHideFontsButton()->performClick();
    EXPECT_TRUE(palettes->isVisiblePalette(ZVPalettesController::FontPalette));
    EXPECT_EQ(tool().TT_showHideFontsButton()->title(), "Hide Fonts");
    // The cast gives null if the palette's window is not a QFontDialog, and the assertion stops
    // the test before the pointer is used.
    auto* panel = qobject_cast<QFontDialog*>(palettes->windowForPalette(ZVPalettesController::FontPalette));
    ASSERT_TRUE(panel);
    // Nothing here attaches a panel by hand, so showing the palette must have done it.
    EXPECT_EQ(ZVFontManager::sharedFontManager().panel(), panel);
    // Shown, it holds the selection's font.
    EXPECT_EQ(panel->currentFont().family(), "DejaVu Sans");
    QFont larger = panel->currentFont();
    larger.setPointSizeF(48);
    panel->setCurrentFont(larger);
    EXPECT_EQ(formatAt(*layer, 0).fontPointSize(), 48);
    // The tab follows a change that came from the panel, although select was not called again.
    EXPECT_EQ(tool().TT_fontSizesPopup()->titleOfSelectedItem(), "48 pt");

    tool().TT_showHideFontsButton()->performClick();
    EXPECT_FALSE(palettes->isVisiblePalette(ZVPalettesController::FontPalette));
    EXPECT_EQ(tool().TT_showHideFontsButton()->title(), "Show Fonts");

    // While the layer is edited the colour panel colours its selection; the
    // well's own action does not.
    tool().activate();
    auto* colors = qobject_cast<QColorDialog*>(palettes->sharedColorPanel());
    ASSERT_TRUE(colors);
    layer->TT_setIsEditing(true);
    m_textEditing = true;
    // Just the first character is selected, so the second one shows whether the colour spread.
    layer->TT_getTextView()->setSelectedRange({0, 1});
    // The colour goes through the panel's own signal here, not through a direct call of
    // changeColor.
    colors->setCurrentColor(QColor(0, 0, 255));
    EXPECT_EQ(formatAt(*layer, 0).foreground().color(), QColor(0, 0, 255));
    EXPECT_NE(formatAt(*layer, 1).foreground().color(), QColor(0, 0, 255));
    tool().TT_fontColorWell()->setColor(Qt::red);
    tool().TT_fontColorWell()->sendAction();
    EXPECT_EQ(formatAt(*layer, 0).foreground().color(), QColor(0, 0, 255));
    layer->TT_setIsEditing(false);
    m_textEditing = false;
    // The manager lets go of the dialog before the controller that handed it out is released.
    ZVFontManager::sharedFontManager().attachPanel(nullptr);
    ZVPalettesController::releaseSharedPalettesController();
}

} // namespace

namespace {

// The expected face names are those of the DejaVu families, so these must be available to the font
// database. A family without members gives an empty face name.
TEST(ZVFontManagerTest, facesAndConversionsByFamilyAndStyleName)
{
    const ZVFontManager& fonts = ZVFontManager::sharedFontManager();
    QFont bold(QStringLiteral("DejaVu Sans"), 20);
    bold.setWeight(QFont::Bold);
    QFont alias(QStringLiteral("Sans Serif"), 20);
    struct Face {
        QFont font;
        QString face;
    } const faces[] = {
        {QFont(QStringLiteral("DejaVu Sans"), 20), "Book"},
        {bold, "Bold"},
        // An alias has members of its own; the face is found by weight and slant.
        {alias, "Normal"},
        {QFont(QStringLiteral("Zanvora Missing Face"), 20), ""},
    };
    for (const Face& f : faces)
        EXPECT_EQ(fonts.faceNameOfFont(f.font), f.face) << f.font.family().toStdString();

    // To a family the style is kept by name, else by the nearest weight.
    const auto serifBold = fonts.convertFontToFamily(bold, QStringLiteral("DejaVu Serif"));
    ASSERT_TRUE(serifBold);
    EXPECT_EQ(fonts.faceNameOfFont(*serifBold), "Bold");
    EXPECT_EQ(serifBold->pointSizeF(), 20);
    // The mono family has no "Condensed Bold", so the match by name fails and the weight decides:
    // the result is plain "Bold".
    const auto monoBold = fonts.convertFontToFamily(*fonts.convertFontToFace(bold, "DejaVu Sans", "Condensed Bold"),
                                                   QStringLiteral("DejaVu Sans Mono"));
    ASSERT_TRUE(monoBold);
    EXPECT_EQ(fonts.faceNameOfFont(*monoBold), "Bold");
    // An unknown family or style gives an empty result and not a substitute, so the caller can
    // tell that nothing was converted.
    EXPECT_FALSE(fonts.convertFontToFamily(bold, QStringLiteral("Zanvora Missing Face")));
    EXPECT_FALSE(fonts.convertFontToFace(bold, QStringLiteral("DejaVu Sans"), QStringLiteral("Wide")));
    // A size of none keeps the size.
    EXPECT_EQ(ZVFontManager::convertFontToSize(bold, -1).pointSizeF(), 20);
}

} // namespace

}  // namespace ZVTextToolOptionsTest
