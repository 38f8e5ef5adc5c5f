// The brush editor on its real sheet: what a new brush shows, the slider
// scales and field texts, dragging and the one notification at the end, the
// floating cursor, bitmap tips and the two layouts, the preview stroke, OK
// and Cancel through the brush controller, and the pop-ups of pressure and
// speed with their blocking and listening tracking.
#include "BrushesPaletteTestSupport.h"
#include "RecordingBrushEngine.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "paint/ZVBrushEditor.h"
#include "paint/ZVBrushEditorCursorTrackingSlider.h"
#include "paint/ZVBrushEditorSheet.h"
#include "paint/ZVBrushEditorTextField.h"
#include "paint/ZVBrushPreviewView.h"
#include "paint/ZVContextualMenuView.h"
#include "paint/ZVContextualWindow.h"
#include "paint/ZVPaintingSurface.h"
#include "paint/ZVRoundedRect.h"
#include "support/SettledGeometry.h"

#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace ZVBrushEditorTest {

using namespace brushtest;
using Tag = ZVBrushEditor::SliderTag;

namespace {

// A recording engine that also notes the brush's angle at every stroke.
class AngleRecordingEngine : public RecordingBrushEngine {
public:
    // The test keeps the other end of the shared vector. The engine that paints the preview is one
    // the test never creates itself, so angles kept inside the engine would be out of its reach.
    explicit AngleRecordingEngine(std::shared_ptr<std::vector<float>> angles) : m_angles(std::move(angles)) {}
    // Reads the angle before passing the stroke on, so entry n of the vector is the angle the
    // brush had when stroke n arrived. A surface that is not a ZVPaintingSurface, or has no brush,
    // adds no entry, and the two lists would then no longer line up.
    void strokeTo(double x, double y, float pressure, double dTime, ZVBrushEngineSurface& surface) override
    {
        if (auto* painting = dynamic_cast<ZVPaintingSurface*>(&surface); painting && painting->brush())
            m_angles->push_back(painting->brush()->angle());
        RecordingBrushEngine::strokeTo(x, y, pressure, dTime, surface);
    }
    // Without this override a copied brush would carry a plain RecordingBrushEngine and the angles
    // would stop. The copy writes to the same vector and takes over base values, mappings and
    // states, but not the list of calls, so its own log covers just what is done to the copy.
    std::unique_ptr<ZVBrushEngine> copy() const override
    {
        auto copy = std::make_unique<AngleRecordingEngine>(m_angles);
        copy->baseValues = baseValues;
        copy->mappings = mappings;
        copy->states = states;
        return copy;
    }

private:
    std::shared_ptr<std::vector<float>> m_angles;
};

// A tip with every byte at 255. The fill runs over rowBytes() times height, not width times
// height, so any padding at the end of the rows is set as well.
ZVBitmapBrushBuffer::Pointer fullTip(int width, int height)
{
    auto tip = ZVBitmapBrushBuffer::initWithSize({double(width), double(height)});
    std::fill_n(tip->data(), tip->rowBytes() * std::size_t(height), std::uint8_t(255));
    return tip;
}

// A brush without a settings dictionary gives an empty map. Reading a key from it yields 0 or
// false instead of failing, so a lost dictionary shows up as a wrong number in the expectation.
QVariantMap settingsOf(const ZVPaintingBrush& brush) { return brush.settingsDictionary().value_or(QVariantMap()); }

} // namespace

// The scale is far from even: positions 0 to 750 cover the values 1 to 100, and the next 250
// positions cover 100 to 1000. From 1000 on, position and value are the same number. Radius and
// spacing are held to the same table.
TEST(ZVBrushEditorConversionTest, SliderScalesBothWays)
{
    struct Case {
        float position;
        float value;
    };
    for (const Case& c : {Case{0, 1}, Case{750, 100}, Case{1000, 1000}, Case{1500, 1500}, Case{7.58f, 2}}) {
        EXPECT_FLOAT_EQ(ZVBrushEditor::sliderValueToValue(c.position), c.value) << c.position;
        EXPECT_FLOAT_EQ(ZVBrushEditor::sliderSpacingToSpacing(c.position), c.value) << c.position;
    }
    EXPECT_FLOAT_EQ(ZVBrushEditor::valueToSliderValue(1000), 1000);
    EXPECT_FLOAT_EQ(ZVBrushEditor::valueToSliderValue(2500), 2500);
    EXPECT_NEAR(ZVBrushEditor::valueToSliderValue(20), 144.02f, 1e-3);
    // Value to position and back is exact, but position to value and back need not be: 750 gives
    // 100, and 100 gives 750.42. Code that must keep a knob where it stands should not send its
    // position through both conversions.
    EXPECT_NEAR(ZVBrushEditor::spacingToSliderSpacing(100), 750.42f, 1e-3);
    // A value is found again at its position.
    for (const float value : {1.0f, 20.0f, 100.0f, 300.0f, 999.0f})
        EXPECT_FLOAT_EQ(ZVBrushEditor::sliderValueToValue(ZVBrushEditor::valueToSliderValue(value)), value);

    EXPECT_FLOAT_EQ(ZVBrushEditor::speedSliderToSpeed(100), 100);
    EXPECT_FLOAT_EQ(ZVBrushEditor::speedToSpeedSlider(100), 100);
    // The speed scale is steepest at its low end: one hundredth of the travel already gives almost
    // a third of the range. Both ends stay fixed, 0 at 0 and 100 at 100.
    EXPECT_NEAR(ZVBrushEditor::speedSliderToSpeed(1), 31.62f, 0.01);
    EXPECT_FLOAT_EQ(ZVBrushEditor::speedSliderToSpeed(0), 0);
}

TEST(ZVRoundedRectTest, TooLargeARadiusBecomesHalfTheShorterSide)
{
    QPainterPath path;
    // The rectangle is 20 by 10, so a radius of 8 would need 16 in a height of 10. It is cut to
    // min(20, 10) / 2 = 5, and the left and right sides shrink to nothing.
    appendRoundedRect(path, QRectF(0, 0, 20, 10), 8);
    const double r = 5;
    // The usual factor for drawing a quarter circle as one cubic curve. With r = 5 it gives k =
    // 2.76, so the first curve leaves (0, 5) through the control points (0, 7.76) and (2.24, 10)
    // and arrives at (5, 10).
    const double k = 0.55228475 * r;
    // The sides of length 0 (h − 2r) add no element: move, curve (three
    // elements), line, curve, curve, line, curve.
    const std::vector<QPointF> expected = {
        {0, r},           {0, r + k},      {r - k, 10}, {r, 10},     {20 - r, 10}, {20 - r + k, 10},
        {20, 10 - r + k}, {20, 10 - r},    {20, r - k}, {20 - r + k, 0}, {20 - r, 0}, {r, 0},
        {r - k, 0},       {0, r - k},      {0, r},
    };
    // One move, four curves of three elements and two lines make 15. This has to be an ASSERT,
    // because the loop below indexes the expected list by the path's own count.
    ASSERT_EQ(path.elementCount(), int(expected.size()));
    for (int i = 0; i < path.elementCount(); ++i) {
        EXPECT_NEAR(path.elementAt(i).x, expected[std::size_t(i)].x(), 1e-4) << i;
        EXPECT_NEAR(path.elementAt(i).y, expected[std::size_t(i)].y(), 1e-4) << i;
    }
    EXPECT_TRUE(path.elementAt(0).isMoveTo());
    // QPainterPath marks just the first of a curve's three elements as a curve; the other two are
    // data. The first curve therefore fills elements 1 to 3, and element 4 is the bottom line.
    EXPECT_TRUE(path.elementAt(1).isCurveTo());
    EXPECT_TRUE(path.elementAt(4).isLineTo());
    // Ends where it began, not closed by an extra element.
    EXPECT_EQ(QPointF(path.elementAt(path.elementCount() - 1)), QPointF(path.elementAt(0)));
}

// Each test starts with two stored brushes of radius 10 and 30, the first one selected, so a new
// brush lands between them. The helpers look the editor up through the controller at each call and
// keep no pointer to it or to its sheet.
class BrushEditorTest : public BrushesPaletteFixture {
protected:
    void SetUp() override
    {
        BrushesPaletteFixture::SetUp();
        startWith({10, 30});
        controller().setSelectedBrush(controller().brushes()[0]);
    }
    void TearDown() override
    {
        // An edit left open by a failed or unfinished test is cancelled before the base fixture
        // takes its things down. The controller is asked for first, because editor() goes through
        // it.
        if (ZVBrushController::exists() && editor().isEditingInProgress())
            editor().brushSheetCancel();
        // Qt keeps override cursors on a stack for the whole application, and one restore takes
        // off one entry. The loop empties it, so a test that stopped in the middle of a drag does
        // not hide the cursor for the tests after it.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        BrushesPaletteFixture::TearDown();
    }

    static ZVBrushEditor& editor() { return controller().brushEditor(); }
    static UmbraSlider& slider(int tag) { return *editor().sliderWithTag(tag); }
    static QString text(int tag) { return editor().fieldText(tag); }
    static ZVBrushEditorSheet& sheet() { return *editor().sheet(); }
    // A detached copy of the settings: changing the map does nothing until it is handed back to
    // the brush or the editor. It needs an edit in progress, since currentBrush() is null after a
    // cancelled one.
    static QVariantMap current() { return settingsOf(*editor().currentBrush()); }

    static void openNewSheet()
    {
        showPalette();
        controller().newBrush();
        // ASSERT needs a function that returns void, and a failure here leaves only this helper;
        // the calling test goes on with its next line.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet()));
    }
    // The point to press in order to take hold of the knob, in the slider's own coordinates. It
    // depends on the current value, so it must be asked for again once the knob has moved.
    static QPoint knobCentre(const ZVPlatformSlider& s) { return s.sliderCell()->knobRectFlipped(true).center().toPoint(); }
};

TEST_F(BrushEditorTest, ANewBrushShowsTheDefaults)
{
    openNewSheet();
    EXPECT_TRUE(editor().isEditingInProgress());
    EXPECT_FALSE(editor().isEditing());
    const std::pair<int, const char*> expected[] = {
        {Tag::RadiusTag, "20px"},         {Tag::HardnessTag, "65%"},        {Tag::SpacingTag, "15%"},
        {Tag::RadiusByPressureTag, "100%"}, {Tag::RadiusBySpeedTag, "0%"},  {Tag::FlowTag, "100%"},
        {Tag::SizeJitterTag, "0%"},       {Tag::StrokeJitterTag, "0%"},     {Tag::OpacityJitterTag, "0%"},
        {Tag::ScatterTag, "0%"},          {Tag::ScatterByPressureTag, "0%"}, {Tag::ScatterBySpeedTag, "0%"},
        {Tag::HueTag, "0%"},              {Tag::SaturationTag, "0%"},       {Tag::LightnessTag, "0%"},
        {Tag::FlowByPressureTag, "0%"},   {Tag::FlowBySpeedTag, "0%"},      {Tag::AngleJitterTag, "0%"},
    };
    for (const auto& [tag, field] : expected)
        EXPECT_EQ(text(tag), field) << tag;
    // The field shows the value while the slider holds the position: 20px in the text is 144.02 on
    // the radius scale.
    EXPECT_NEAR(slider(Tag::RadiusTag).doubleValue(), 144.02, 1e-3);
    // Every key is written, the brush painting is the editor's.
    EXPECT_EQ(current().size(), 19);
    EXPECT_FLOAT_EQ(current().value(brushkeys::radius).toFloat(), 20);
    EXPECT_EQ(ZVBrushController::brushForPainting(), editor().currentBrush());
    EXPECT_EQ(sheet().height(), ZVBrushEditor::sheetHeight);
    // Opening the sheet must not put the keyboard focus into one of its fields. No focus at all is
    // fine too, hence the test for null first.
    EXPECT_FALSE(QApplication::focusWidget() && QApplication::focusWidget()->window() == &sheet());
}

TEST_F(BrushEditorTest, TheSheetStaysWholeOnTheScreenBesideAPaletteAtItsEdge)
{
    showPalette();
    const QRect area = window().screen()->availableGeometry();
    // The sheet is placed from where the window system reports the palette.
    const QPoint left(area.left(), 200);
    window().move(left);
    // A move is carried out by the window system and may take effect later. The wait makes sure
    // the sheet is placed from the new position and not from the one before.
    ASSERT_EQ(zvtest::settledValue([&] { return window().pos(); }, left), left);
    controller().newBrush();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet()));
    // Only the horizontal place is corrected here. The vertical one still follows the palette by
    // the fixed offset, which shows that the sheet is pushed in along the axis that needs it.
    EXPECT_EQ(sheet().x(), area.left());
    EXPECT_EQ(sheet().y(), window().y() + int(ZVBrushController::sheetOffset));
    editor().brushSheetCancel();
    // The first sheet has to be gone before the palette moves, or the next wait for exposure could
    // be met by the old one.
    QTRY_VERIFY(!sheet().isVisible());

    // At the bottom right corner the sheet rises and moves left to stay whole.
    const QPoint corner(area.right() + 1 - window().width(), area.bottom() + 1 - window().height());
    window().move(corner);
    ASSERT_EQ(zvtest::settledValue([&] { return window().pos(); }, corner), corner);
    controller().newBrush();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet()));
    EXPECT_EQ(sheet().geometry().right(), area.right());
    EXPECT_EQ(sheet().geometry().bottom(), area.bottom());
}

TEST_F(BrushEditorTest, PositionsStoreTheirValuesAndFieldsReadThem)
{
    // Sets up a brush to edit without palette or sheet on screen. That is enough here, since the
    // test calls the editor's methods directly instead of sending mouse events.
    editor().prepareNewBrush();
    struct Store {
        float position;
        float radius;
    };
    for (const Store& s : {Store{0, 1}, Store{750, 100}, Store{1000, 1000}}) {
        slider(Tag::RadiusTag).setDoubleValue(s.position);
        // This call is what carries the slider's position into the brush, through the scale of its
        // tag: position 750 is stored as radius 100, not as 750.
        editor().updateSettings(&slider(Tag::RadiusTag));
        EXPECT_FLOAT_EQ(current().value(brushkeys::radius).toFloat(), s.radius) << s.position;
    }

    struct Shown {
        const QString* key;
        double value;
        int tag;
        const char* text;
    };
    QVariantMap settings = current();
    // The stored ranges differ from key to key while the text is in percent: 100% is 1000 for
    // stroke jitter, 10 for scatter and 100 for radius by speed, and opacity jitter shows 50% at
    // 0.5. A radius of 20.7 reads 20px, so the text cuts the fraction off and does not round.
    for (const Shown& s : {Shown{&brushkeys::strokeJitter, 1000, Tag::StrokeJitterTag, "100%"},
                           Shown{&brushkeys::scatter, 10, Tag::ScatterTag, "100%"},
                           Shown{&brushkeys::opacityJitter, 0.5, Tag::OpacityJitterTag, "50%"},
                           Shown{&brushkeys::radius, 20.7, Tag::RadiusTag, "20px"},
                           Shown{&brushkeys::radiusBySpeed, 100, Tag::RadiusBySpeedTag, "100%"}}) {
        // The rows build on each other: each value stays in the map for the rows after it, and
        // each row checks its own field alone.
        settings.insert(*s.key, s.value);
        editor().updateInterfaceFromBrushDictionary(settings);
        EXPECT_EQ(text(s.tag), s.text) << s.key->toStdString();
    }
    // A stored 1000 or more puts the slider at that number, within its range.
    settings.insert(brushkeys::radius, 1000.0);
    editor().updateInterfaceFromBrushDictionary(settings);
    EXPECT_EQ(slider(Tag::RadiusTag).doubleValue(), 1000);
    // A missing key reads as 0.
    editor().updateInterfaceFromBrushDictionary({});
    EXPECT_EQ(text(Tag::HardnessTag), "0%");
    // A radius of 0 lies below 1, the value that belongs to position 0, and the slider then rests
    // at its lower end.
    EXPECT_EQ(slider(Tag::RadiusTag).doubleValue(), 0);
}

TEST_F(BrushEditorTest, DraggingUpdatesAtEveryStepAndTellsOnlyAtTheEnd)
{
    openNewSheet();
    UmbraSlider& hardness = slider(Tag::HardnessTag);
    painttest::NotificationCounter changes(ZVBrushController::BrushChangedNotification);
    const QPoint start = knobCentre(hardness);
    QTest::mousePress(&hardness, Qt::LeftButton, {}, start);
    // The press may already have sent a notification of its own, so the count is taken after it.
    // From here on the moves must add none and the release exactly one.
    const int afterPress = changes.count;
    QStringList texts;
    std::vector<const void*> previews;
    for (const int x : {40, 90, 150}) {
        QTest::mouseMove(&hardness, QPoint(x, start.y()));
        texts << text(Tag::HardnessTag);
        // The addresses are only compared and never followed. Neighbouring steps are compared
        // below, not the first with the last, since the address of a released image can be given
        // to a later one.
        previews.push_back(editor().previewView()->image().get());
    }
    EXPECT_EQ(changes.count, afterPress);
    QTest::mouseRelease(&hardness, Qt::LeftButton, {}, QPoint(150, start.y()));
    EXPECT_EQ(changes.count, afterPress + 1);
    // removeDuplicates() returns how many entries it took out, so 0 means that all three steps
    // showed a different text.
    EXPECT_EQ(texts.removeDuplicates(), 0) << texts.join(' ').toStdString();
    EXPECT_NE(previews[0], previews[1]);
    EXPECT_NE(previews[1], previews[2]);
    // Hardness has no curve between slider and brush: the position is stored as it is.
    EXPECT_FLOAT_EQ(current().value(brushkeys::hardness).toFloat(), hardness.floatValue());
}

TEST_F(BrushEditorTest, TheHeldSizeKnobFloatsTheCursorUntilTheLastAction)
{
    openNewSheet();
    ZVBrushEditorCursorTrackingSlider& size = *editor().radiusSlider();
    std::vector<std::pair<bool, bool>> seen; // held, preview up
    // The editor's own action runs first, then this records what it left.
    const ZVAction editorAction = size.action();
    size.setAction([&](QWidget* sender) {
        editorAction(sender);
        seen.emplace_back(size.isMouseDown(), controller().cursorPreviewWindow() != nullptr);
    });
    const QPoint start = knobCentre(size);
    QTest::mousePress(&size, Qt::LeftButton, {}, start);
    QTest::mouseMove(&size, start + QPoint(30, 0));
    EXPECT_NE(controller().cursorPreviewWindow(), nullptr);
    // Has to stop the test when it fails, because the next line follows the pointer.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    QTest::mouseRelease(&size, Qt::LeftButton, {}, start + QPoint(30, 0));
    // At least two actions are needed to see the change: the last one with the knob held, while
    // the floating cursor is up, and the one sent on release, in which the editor takes it down.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.back(), std::make_pair(false, false));
    EXPECT_EQ(seen[seen.size() - 2], std::make_pair(true, true));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Without moving: still one last action with the knob free.
    seen.clear();
    // The drag moved the knob, so its centre is worked out again instead of using the old start
    // point.
    QTest::mouseClick(&size, Qt::LeftButton, {}, knobCentre(size));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::make_pair(false, false));
}

TEST_F(BrushEditorTest, ATipChangesTheLayoutAndLetsTheSwitchDecideTheAngle)
{
    openNewSheet();
    UmbraButton& angle = *editor().angleButton();
    // Without a tip the switch is not asked.
    angle.setState(1);
    editor().updateSettings(&slider(Tag::HardnessTag));
    EXPECT_FALSE(current().value(brushkeys::wantsAngle).toBool());
    const int top = sheet().y();

    editor().brushBitmapBufferDragged(fullTip(40, 100));
    // The tip is 40 by 100 and the radius becomes 100, its longer side.
    EXPECT_FLOAT_EQ(current().value(brushkeys::radius).toFloat(), 100);
    EXPECT_FLOAT_EQ(current().value(brushkeys::spacing).toFloat(), 100);
    // The slider stands at exactly 750, not at the 750.42 that spacingToSliderSpacing gives for
    // 100. Both positions stand for a spacing of 100.
    EXPECT_EQ(slider(Tag::SpacingTag).doubleValue(), 750);
    EXPECT_EQ(sheet().height(), ZVBrushEditor::sheetHeightWithTip);
    // The sheet grows downwards only: its top edge stays where it was before the tip came.
    EXPECT_EQ(sheet().y(), top);
    // isVisibleTo() asks whether the part would show if the sheet did, so the checks on the layout
    // do not depend on the sheet being on screen at that moment.
    EXPECT_TRUE(editor().angleGroup()->isVisibleTo(&sheet()));
    EXPECT_TRUE(angle.isVisibleTo(&sheet()));
    EXPECT_FALSE(editor().hardnessGroup()->isVisibleTo(&sheet()));
    EXPECT_EQ(editor().jittersSuperview()->y(), 514 - 305);
    EXPECT_EQ(editor().shapeSuperview()->y(), 514 - 357);
    EXPECT_TRUE(current().value(brushkeys::wantsAngle).toBool());

    // A click on the switch stores the state it shows after the click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet()));
    QTest::mouseClick(&angle, Qt::LeftButton, {}, QPoint(8, angle.height() / 2));
    EXPECT_EQ(angle.state(), 0);
    EXPECT_FALSE(current().value(brushkeys::wantsAngle).toBool());
    QTest::mouseClick(&angle, Qt::LeftButton, {}, QPoint(8, angle.height() / 2));
    EXPECT_EQ(angle.state(), 1);
    EXPECT_TRUE(current().value(brushkeys::wantsAngle).toBool());
}

TEST_F(BrushEditorTest, ThePreviewPaintsTheFixedPathAtRadiusTwenty)
{
    auto angles = std::make_shared<std::vector<float>>();
    // Must come before prepareNewBrush(), so that the new brush is built on a recording engine.
    // The preview paints with a copy of that engine, which still reports to the same vector.
    editor().setEngineMaker([angles] { return std::make_unique<AngleRecordingEngine>(angles); });
    editor().prepareNewBrush();
    // The tip is there for the angles: it is a brush with a tip that is turned along the path.
    editor().brushBitmapBufferDragged(fullTip(8, 8));
    QVariantMap settings = current();
    settings.insert(brushkeys::radius, 200.0);
    editor().updateInterfaceFromBrushDictionary(settings);
    // The calls above may have painted previews already. Clearing here leaves just the angles of
    // the stroke that the next line sets off.
    angles->clear();
    editor().updateSettings(&slider(Tag::RadiusTag));

    const std::shared_ptr<ZVPaintingSurface> surface = editor().previewView()->image()->surface();
    // The cast relies on the engine maker set above: what it builds, and what copy() makes from
    // that, is a RecordingBrushEngine.
    auto& engine = static_cast<RecordingBrushEngine&>(surface->brush()->engine());
    QStringList strokes = engine.calls.filter("strokeTo");
    // Two strokes at the start and 51 steps along the path make 53.
    ASSERT_EQ(strokes.size(), 53);
    // A separate brush set to radius 20 supplies the expected base value, so the test need not
    // know how a radius is turned into it. The edited brush, at 200, must give another one.
    auto radiusTwenty = ZVPaintingBrush::init(std::make_unique<RecordingBrushEngine>());
    QVariantMap twenty = current();
    twenty.insert(brushkeys::radius, 20.0);
    radiusTwenty->updateSettingsToDictionary(twenty);
    EXPECT_FLOAT_EQ(engine.getBaseValueOfID(3), radiusTwenty->getBaseValueOfID(3));
    EXPECT_NE(engine.getBaseValueOfID(3), editor().currentBrush()->getBaseValueOfID(3));
    // The first point twice, without pressure or time; the stored spacing back after it.
    const float x0 = 23.416667f;
    // The curve is written with y pointing up, and the surface, 63 high, counts down. Each height
    // is therefore taken from 63.
    const float y0 = 63 - 31.5f;
    EXPECT_EQ(strokes[0], QString("strokeTo %1 %2 0 0").arg(double(x0)).arg(double(y0)));
    // The second stroke is half a pixel further in both directions, still with no pressure and no
    // time.
    EXPECT_EQ(strokes[1], QString("strokeTo %1 %2 0 0").arg(double(x0) + 0.5).arg(double(y0) + 0.5));
    EXPECT_TRUE(engine.calls.contains(QString("state 3 %1").arg(0.9999f)));
    EXPECT_FLOAT_EQ(engine.getBaseValueOfID(6), editor().currentBrush()->getBaseValueOfID(6));
    for (int i = 1; i <= 51; ++i) {
        const float t = float(i) / 51.0f;
        // A cubic written out in powers of t. It runs from 23.42 at t = 0 to 257.58 at t = 1,
        // which leaves the same margin at both ends of the 281 pixel wide image.
        const float x = 23.416667f + 351.25f * t - 351.25f * t * t + 234.16667f * t * t * t;
        const float a = 31.5f - 75.6f * t + 226.8f * t * t - 157.5f * t * t * t;
        // Pressure climbs to the middle and falls back to 0 at the end. As 51 is odd, no step lies
        // at t = 0.5: steps 25 and 26 share the peak of 50 / 51, about 0.98.
        const float p = std::min(t < 0.5f ? 2 * t : 2 * (1 - t), 1.0f);
        // Step i is stroke i + 1, after the two at the start. The texts are compared without a
        // tolerance, so the values are worked out in float and widened to double only at the end;
        // doing it all in double could change the last digit shown.
        EXPECT_EQ(strokes[i + 1], QString("strokeTo %1 %2 %3 %4").arg(double(x)).arg(double(63 - a)).arg(p).arg(double(2 * t)))
            << i;
    }
    // A tip brush turns along the path: 90 at the start, then the step's direction.
    ASSERT_EQ(angles->size(), 53u);
    EXPECT_FLOAT_EQ((*angles)[0], 90);
    EXPECT_GT((*angles)[2], 0);
    EXPECT_LT((*angles)[2], 90);   // heading right and down the surface
    EXPECT_GT((*angles)[26], 90);  // heading right and up in the middle
    // The brush itself keeps its size, and only the stroke's copy is a preview.
    EXPECT_FLOAT_EQ(current().value(brushkeys::radius).toFloat(), 200);
    EXPECT_TRUE(surface->isPreview());
    EXPECT_TRUE(surface->brush()->isPreview());
    // The mark survives copying, so a copy made from the stroke's brush does not pass for the real
    // one.
    EXPECT_TRUE(surface->brush()->copy()->isPreview());
    EXPECT_FALSE(editor().currentBrush()->isPreview());
    EXPECT_FALSE(ZVBrushController::brushForPainting()->isPreview());
}

// The stroke's brush is kept from preview to preview: it must paint the
// same again and still follow every change of the brush.
TEST_F(BrushEditorTest, ThePreviewPaintsTheSameAgainAndFollowsEveryChange)
{
    editor().prepareNewBrush();
    const auto preview = [&] {
        editor().updatePreviewWithCurrentBrush();
        // The deep copy gives the result its own pixels, so painting the next preview cannot
        // change an image that is kept for comparison.
        return editor().previewView()->image()->image().copy();
    };
    const auto strokeBrush = [&] { return editor().previewView()->image()->surface()->brush(); };
    const QImage first = preview();
    EXPECT_EQ(preview(), first);

    QVariantMap settings = current();
    settings.insert(brushkeys::hardness, 10);
    // The brush is changed directly, past the sliders. The preview has to find out for itself that
    // the brush it kept is behind.
    editor().currentBrush()->updateSettingsToDictionary(settings);
    const QImage softer = preview();
    EXPECT_NE(softer, first);
    // The setting is a percentage and the base value a fraction: hardness 10 becomes 0.1.
    EXPECT_FLOAT_EQ(strokeBrush()->getBaseValueOfID(4), 0.1f);

    // A value no key drives.
    editor().currentBrush()->setBaseValueOfID(35, 7);
    preview();
    EXPECT_FLOAT_EQ(strokeBrush()->getBaseValueOfID(35), 7);

    // The brush's own tip, resampled for its size of 60, is not the stroke's.
    settings.insert(brushkeys::radius, 60);
    editor().currentBrush()->updateSettingsToDictionary(settings);
    const auto tip = fullTip(8, 8);
    editor().currentBrush()->setBitmapBuffer(tip);
    // Makes the edited brush resample and keep its tip for a size of 60. The stroke must start
    // from the original tip all the same and resample it for its own radius of 20, which gives the
    // width of 21 checked below.
    ASSERT_TRUE(editor().currentBrush()->bitmapBufferForSurface());
    preview();
    EXPECT_EQ(strokeBrush()->bitmapBuffer(), tip);
    ASSERT_TRUE(strokeBrush()->cacheDictionary().cachedBuffer);
    EXPECT_EQ(strokeBrush()->cacheDictionary().cachedBuffer->width(), 21u);

    // Another setting keeps the resampled tip; another tip of the same size
    // is resampled and painted anew.
    const auto resampled = strokeBrush()->cacheDictionary().cachedBuffer;
    const QImage full = preview();
    settings.insert(brushkeys::hardness, 50);
    editor().currentBrush()->updateSettingsToDictionary(settings);
    // With a tip in place, hardness does not change the painted image, and the resampled buffer is
    // kept as the very same object rather than made again.
    EXPECT_EQ(preview(), full);
    EXPECT_EQ(strokeBrush()->cacheDictionary().cachedBuffer, resampled);
    auto half = fullTip(8, 8);
    // Clears the first four bytes of each row. It goes row by row with rowBytes(), since a row may
    // be longer than its eight pixels. Size and radius stay equal, so just the tip itself can tell
    // the preview to resample.
    for (std::size_t y = 0; y < 8; ++y)
        std::fill_n(half->data() + y * half->rowBytes(), 4, std::uint8_t(0));
    editor().currentBrush()->setBitmapBuffer(half);
    EXPECT_NE(preview(), full);
    EXPECT_NE(strokeBrush()->cacheDictionary().cachedBuffer, resampled);
}

TEST_F(BrushEditorTest, TheRealEnginePaintsAStrokeOfRadiusTwenty)
{
    editor().prepareNewBrush();
    QVariantMap settings = current();
    settings.insert(brushkeys::radius, 200.0);
    editor().updateInterfaceFromBrushDictionary(settings);
    editor().updateSettings(&slider(Tag::RadiusTag));
    const QImage image = editor().previewView()->image()->image().copy();
    ASSERT_EQ(image.size(), QSize(281, 63));
    int paintedColumns = 0;
    int widest = 0;
    // Takes for each column the distance from its first to its last painted row. Pixels with an
    // alpha of 8 or less count as empty, so a faint rim does not widen the stroke.
    for (int x = 0; x < image.width(); ++x) {
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(x, y)) > 8) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        }
        if (top >= 0) {
            ++paintedColumns;
            widest = std::max(widest, bottom - top + 1);
        }
    }
    // The path is about 234 columns long and starts and ends at zero pressure, so 200 leaves room
    // for ends too thin or faint to count. A radius of 20 means at most 40 rows, with 4 to spare
    // for soft edges; the brush's own 200 would fill the full height of 63.
    EXPECT_GT(paintedColumns, 200);
    EXPECT_LE(widest, 44);
    EXPECT_GT(widest, 10);
    // White where it is opaque.
    const QColor middle = image.pixelColor(140, 31);
    if (middle.alpha() == 255)
        EXPECT_EQ(middle.red(), 255);
}

TEST_F(BrushEditorTest, OKAddsOrUpdatesAndCancelLeavesTheStoredBrush)
{
    // A new brush goes after the selected one and becomes selected.
    openNewSheet();
    slider(Tag::HardnessTag).setDoubleValue(40);
    editor().updateSettings(&slider(Tag::HardnessTag));
    QTest::mouseClick(editor().okButton(), Qt::LeftButton);
    EXPECT_FALSE(editor().isEditingInProgress());
    EXPECT_FALSE(sheet().isVisible());
    ASSERT_EQ(controller().brushes().size(), 3u);
    EXPECT_EQ(controller().selectedBrushIndex(), 1);
    // The new brush came with its default radius of 20 and went in behind the selected 10, not at
    // the end of the list.
    EXPECT_EQ(radii(), (std::vector<double>{10, 20, 30}));

    // An edit updates the stored brush.
    const ZVBrushHolder::Pointer edited = controller().brushes()[2];
    controller().setSelectedBrush(edited);
    controller().editSelectedBrush();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet()));
    EXPECT_TRUE(editor().isEditing());
    EXPECT_EQ(text(Tag::RadiusTag), "30px");
    slider(Tag::RadiusTag).setDoubleValue(750);
    editor().updateSettings(&slider(Tag::RadiusTag));
    // Position 750 already means 100 in the edited brush, but the stored one keeps 30 until OK.
    // The editor works on a copy of its own.
    EXPECT_EQ(radiusOf(*edited), 30);
    editor().brushSheetOK();
    EXPECT_EQ(radiusOf(*edited), 100);
    EXPECT_EQ(controller().brushes().size(), 3u);

    // Cancel after changes: untouched, announced, painting back on the selected brush.
    controller().editSelectedBrush();
    slider(Tag::RadiusTag).setDoubleValue(0);
    editor().updateSettings(&slider(Tag::RadiusTag));
    // While the sheet is open, painting uses the edited brush, so position 0 shows up there at
    // once as radius 1. The stored brush stays at 100.
    EXPECT_FLOAT_EQ(settingsOf(*ZVBrushController::brushForPainting()).value(brushkeys::radius).toFloat(), 1);
    // Counting starts after the slider change, so the single notification expected below belongs
    // to closing the editor.
    painttest::NotificationCounter changes(ZVBrushController::BrushChangedNotification);
    controller().closeBrushEditorIfOpened();
    EXPECT_EQ(changes.count, 1);
    EXPECT_FALSE(editor().isEditingInProgress());
    EXPECT_EQ(editor().currentBrush(), nullptr);
    EXPECT_EQ(radiusOf(*edited), 100);
    EXPECT_FLOAT_EQ(settingsOf(*ZVBrushController::brushForPainting()).value(brushkeys::radius).toFloat(), 100);
}

TEST_F(BrushEditorTest, AFieldClickOpensItsPopUpOnceAndNeverEdits)
{
    openNewSheet();
    auto* field = qobject_cast<ZVBrushEditorTextField*>(editor().fieldWithTag(Tag::RadiusTag));
    ASSERT_NE(field, nullptr);
    ZVContextualWindow& popUp = *editor().sizeByPressureWindow();
    QWidget other;
    other.setGeometry(100, 700, 100, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    int pressesOnOther = 0;
    struct PressCounter : QObject {
        int* count;
        explicit PressCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonPress)
                ++*count;
            // Returning false lets the press travel on; the filter counts without taking anything
            // away from the window.
            return false;
        }
    } counter(&pressesOnOther);
    other.installEventFilter(&counter);

    bool wasHighlighted = false;
    bool stayedUp = false;
    // The click on the field does not return until its pop-up has closed. What happens in between
    // must be queued beforehand and runs from the timer while the click is still waiting. The
    // flags carry the state out, because after the click the pop-up and the highlight are gone.
    QTimer::singleShot(50, [&] {
        wasHighlighted = field->isHighlighted();
        // Left of the field and below it, kept to the screen.
        const QPoint wanted = field->mapToGlobal(QPoint(0, field->height())) + QPoint(-30, 15);
        EXPECT_EQ(popUp.pos(), ZVContextualMenuView::positionForScreenPoint(
                                   wanted, popUp.screen()->availableGeometry(), popUp.width()));
        // Typing and clicks inside leave it up; its pressure slider works.
        QTest::keyClick(&sheet(), Qt::Key_A);
        QTest::mouseClick(popUp.windowHandle(), Qt::LeftButton, {}, QPoint(4, 4));
        UmbraSlider& pressure = slider(Tag::RadiusByPressureTag);
        QTest::mouseClick(&pressure, Qt::LeftButton, {}, QPoint(pressure.width() / 4, pressure.height() / 2));
        stayedUp = popUp.isVisible();
        // A click on another window closes it and still reaches that window.
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
    });
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_TRUE(wasHighlighted);
    EXPECT_TRUE(stayedUp);
    EXPECT_FALSE(popUp.isVisible());
    EXPECT_FALSE(field->isHighlighted());
    EXPECT_EQ(pressesOnOther, 1);
    // The view may take note of the closing a little after the window has gone, so this is polled
    // and not read once.
    EXPECT_TRUE(zvtest::waitFor([&] { return !popUp.contentView()->isMenuVisible(); }));
    EXPECT_LT(current().value(brushkeys::radiusByPressure).toDouble(), 100);
    EXPECT_EQ(text(Tag::RadiusByPressureTag), QString("%1%").arg(int(slider(Tag::RadiusByPressureTag).doubleValue())));

    // A click on the field while its pop-up is up closes it and does not open it again.
    int opened = 0;
    // The counter proves that the inner click was really made. The wait after the outer click
    // gives a pop-up that was opened again by mistake the time to appear.
    QTimer::singleShot(50, [&] {
        ++opened;
        QTest::mouseClick(field, Qt::LeftButton);
    });
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::qWait(100);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(popUp.isVisible());
    EXPECT_FALSE(popUp.contentView()->isMenuVisible());

    // No text editing ever started.
    EXPECT_EQ(text(Tag::RadiusTag), "20px");
    EXPECT_NE(QApplication::focusWidget(), field);
    EXPECT_FALSE(field->hasSelectedText());
}

TEST_F(BrushEditorTest, ListeningModeIgnoresTheOpeningPressAndClosesOnALaterOne)
{
    ZVContextualWindow window(QSize(200, 60));
    QWidget other;
    other.setGeometry(900, 700, 100, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // Opened while a press on the other window is dispatched: that press
    // and one with the same time stamp leave it up.
    struct Opener : QObject {
        ZVContextualWindow* window;
        explicit Opener(ZVContextualWindow* w) : window(w) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonPress && !window->isVisible())
                window->contentView()->startTrackingWithEvent(nullptr, QPoint(200, 200), false);
            return false;
        }
    } opener(&window);
    other.installEventFilter(&opener);
    QTest::mousePress(&other, Qt::LeftButton, {}, QPoint(10, 10), 100);
    // Without this, the last press of the test would open the window again right after it had
    // closed.
    other.removeEventFilter(&opener);
    ASSERT_TRUE(window.isVisible());
    QMouseEvent sameTime(QEvent::MouseButtonPress, QPointF(20, 20), other.mapToGlobal(QPointF(20, 20)), Qt::LeftButton,
                         Qt::LeftButton, {});
    // The application's event keeps its time in seconds and QMouseEvent in milliseconds, hence the
    // factor of 1000. The made-up press then carries the stamp of the one that opened the pop-up
    // and counts as the same press.
    sameTime.setTimestamp(ulong(zvtest::app().currentEvent().timestamp * 1000));
    window.contentView()->_hideWindowListenThreadCallbackWithEvent(&sameTime);
    EXPECT_TRUE(window.contentView()->isMenuVisible());
    QTest::mouseRelease(&other, Qt::LeftButton, {}, QPoint(10, 10));
    // A later press elsewhere closes it.
    QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(30, 30), 50);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.contentView()->isMenuVisible());
}

TEST_F(BrushEditorTest, APopUpKeepsToTheVisibleFrame)
{
    ZVContextualWindow window(QSize(200, 60));
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    // The window is 200 wide and asked for 50 from the right edge, so it is pushed left until its
    // last column meets the edge. On the other side, 40 too far left becomes the edge itself, and
    // the height asked for is kept.
    window.contentView()->startTrackingWithEvent(nullptr, QPoint(visible.right() - 50, 100), false);
    EXPECT_EQ(window.geometry().right(), visible.right());
    window.contentView()->_hideMenu();
    window.contentView()->startTrackingWithEvent(nullptr, QPoint(visible.left() - 40, 100), false);
    EXPECT_EQ(window.x(), visible.left());
    EXPECT_EQ(window.y(), 100);
    window.contentView()->_hideMenu();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(BrushEditorTest, AMenuThatOpensClosesAPopUp)
{
    ZVContextualWindow window(QSize(200, 60));
    window.contentView()->startTrackingWithEvent(nullptr, QPoint(300, 300), false);
    ASSERT_TRUE(window.isVisible());
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    // popup() returns at once, whereas exec() would hold the test here until the menu was closed.
    menu.popup(QPoint(600, 600));
    EXPECT_TRUE(zvtest::waitFor([&] { return !window.isVisible(); }));
    EXPECT_FALSE(window.contentView()->isMenuVisible());
    menu.hide();
}

TEST_F(BrushEditorTest, ScreenshotsOfBothLayouts)
{
    openNewSheet();
    sheet().raise();
    QTest::qWait(50);
    const QString folder = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    // The pictures are written only when a folder is named. The checks on the grabs run either
    // way, so the test is of use without one.
    if (!folder.isEmpty())
        sheet().grab().save(folder + "/brush-editor-round.png");
    EXPECT_FALSE(sheet().grab().isNull());
    editor().brushBitmapBufferDragged(fullTip(30, 30));
    QTest::qWait(50);
    if (!folder.isEmpty())
        sheet().grab().save(folder + "/brush-editor-tip.png");
    // A grab is measured in device pixels and the sheet's height in logical ones. On a screen with
    // a ratio of 2 the picture is twice as high as the constant.
    EXPECT_EQ(sheet().grab().height(), ZVBrushEditor::sheetHeightWithTip * sheet().grab().devicePixelRatio());
}

}  // namespace ZVBrushEditorTest
