// The Trim sheet on a document window and its side picker, with QTest: the
// starting settings, Cancel, Reset, OK and its stored values, the picker's
// cells and clicks, and a screenshot of the sheet.

#include "WindowTestSupport.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraSheet.h"
#include "controls/ZVPlatformMatrix.h"
#include "document/ZVDocument.h"
#include "platform/UserDefaults.h"
#include "platform/UndoManager.h"
#include "support/TestEnvironment.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVTrimPreviewView.h"

#include <QTest>

namespace TrimSheetTest {

namespace {

using windowtest::WindowFixture;
using Outlets = ZVDrawWindowController::TrimSheetOutlets;

// Index 0 holds the mode and 1 to 4 the sides in the order top, right, bottom, left. The state
// strings and the expected stored values use the same side order, so reordering the keys would
// break the index-by-index checks.
const char* const kKeys[] = {"SavedValue_Menu_Image_Trim_Mode", "SavedValue_Menu_Image_Trim_TrimTop",
                             "SavedValue_Menu_Image_Trim_TrimRight", "SavedValue_Menu_Image_Trim_TrimBottom",
                             "SavedValue_Menu_Image_Trim_TrimLeft"};

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// The four check boxes' states, top, right, bottom, left, as "1010".
QString states(const Outlets& o)
{
    // Each box adds its state as a number, so a value other than 0 or 1 would show up in the text
    // and fail the comparison.
    QString text;
    for (const UmbraButton* box : {o.topCheckbox, o.rightCheckbox, o.bottomCheckbox, o.leftCheckbox})
        text += QString::number(box->state());
    return text;
}

void setStates(const Outlets& o, const QString& text)
{
    // The text must have at least four characters; any character but '1' switches its box off. The
    // cast only removes the const that this array's element type adds.
    const UmbraButton* boxes[] = {o.topCheckbox, o.rightCheckbox, o.bottomCheckbox, o.leftCheckbox};
    for (int i = 0; i < 4; ++i)
        const_cast<UmbraButton*>(boxes[i])->setState(text[i] == QLatin1Char('1') ? 1 : 0);
}

// A y-up point of the picker as a Qt position.
QPoint at(double x, double y) { return QPoint(int(x), ZVTrimPreviewView::viewSide - int(y)); }

// The centre keeps clear of cell borders, where the truncation to whole pixels in at() could
// select a neighbour.
QPoint middleOf(int cell)
{
    const platform::Rect r = ZVTrimPreviewView::rectOfCell(cell);
    return at(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
}

// Gives each test a shown 120 by 90 document and none of the Trim keys stored, so the sheet opens
// with its defaults.
class TrimSheetTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked again
        // here before a document is made.
        if (IsSkipped())
            return;
        for (const char* key : kKeys)
            defaults().removeObjectForKey(QString::fromLatin1(key));
        controller = &makeDocument({120, 90});
        controller->documentWindow()->resize(600, 500);
        controller->documentWindow()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(controller->documentWindow()));
    }
    void TearDown() override
    {
        // Runs after a skipped test too, and keeps values stored by OK from reaching the next
        // test.
        for (const char* key : kKeys)
            defaults().removeObjectForKey(QString::fromLatin1(key));
        WindowFixture::TearDown();
    }
    // The tests keep the returned reference while the sheet is closed and opened again, so later
    // calls can ignore the result.
    const Outlets& open()
    {
        controller->image_trim();
        const Outlets& o = controller->trimSheetOutlets();
        EXPECT_TRUE(o.sheet->isVisible());
        return o;
    }
    ZVDrawWindowController* controller = nullptr;
};

TEST_F(TrimSheetTest, OpensWithTheStoredSettingsOrTheDefaults)
{
    const Outlets& o = open();
    EXPECT_EQ(o.modeMatrix->selectedTag(), 0);
    EXPECT_EQ(states(o), "1111");
    controller->image_trim_cancel();
    EXPECT_FALSE(o.sheet->isVisible());
    // Only modes that the sheet offers are taken from the defaults: 3 and -1 fall back to 0, while
    // 2 is selected as stored.
    for (qint64 mode : {3, -1, 2}) {
        defaults().setInteger(mode, QString::fromLatin1(kKeys[0]));
        open();
        EXPECT_EQ(o.modeMatrix->selectedTag(), mode == 2 ? 2 : 0) << mode;
        controller->image_trim_cancel();
    }
}

TEST_F(TrimSheetTest, CancelStoresNothingResetPutsBackAndOkStoresIntegers)
{
    const Outlets& o = open();
    o.modeMatrix->selectCellWithTag(1);
    QTest::mouseClick(o.topCheckbox, Qt::LeftButton, Qt::NoModifier, QPoint(6, 9));
    EXPECT_EQ(states(o), "0111");
    QTest::mouseClick(o.cancelButton, Qt::LeftButton, Qt::NoModifier, o.cancelButton->rect().center());
    EXPECT_FALSE(o.sheet->isVisible());
    // Asks whether a value exists at all, because reading a number could not tell a missing key
    // from a stored 0.
    for (const char* key : kKeys)
        EXPECT_FALSE(defaults().hasValueForKey(QString::fromLatin1(key))) << key;

    // Opening again reads the settings afresh, so the top side switched off before Cancel is back
    // on.
    open();
    EXPECT_EQ(states(o), "1111");
    // Everything is moved away from its default first, so that Reset has a visible effect. It
    // leaves the sheet open for the steps below.
    setStates(o, "0000");
    o.modeMatrix->selectCellWithTag(2);
    QTest::mouseClick(o.resetButton, Qt::LeftButton, Qt::NoModifier, o.resetButton->rect().center());
    EXPECT_EQ(states(o), "1111");
    EXPECT_EQ(o.modeMatrix->selectedTag(), 0);

    // All sides off still trims, keeping the whole canvas as one step.
    setStates(o, "0000");
    o.modeMatrix->selectCellWithTag(1);
    platform::UndoManager& undo = *controller->zvDocument()->undoManager();
    // With grouping by event off, the undo work of the OK click lands in the group opened here.
    // The group is closed before the action name is read.
    undo.setGroupsByEvent(false);
    undo.beginUndoGrouping();
    QTest::mouseClick(o.okButton, Qt::LeftButton, Qt::NoModifier, o.okButton->rect().center());
    undo.endUndoGrouping();
    EXPECT_FALSE(o.sheet->isVisible());
    EXPECT_EQ(controller->zvDocument()->undoManager()->undoActionName(), "Trim");
    EXPECT_EQ(controller->zvDocument()->magickWand().imageSize(), platform::Size(120, 90));
    const qint64 expected[] = {1, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        const QVariant stored = defaults().objectForKey(QString::fromLatin1(kKeys[i]));
        // The type is checked separately because toLongLong() would also convert a bool or a
        // numeric string.
        EXPECT_EQ(stored.typeId(), QMetaType::LongLong) << kKeys[i];
        EXPECT_EQ(stored.toLongLong(), expected[i]) << kKeys[i];
    }
    // Mode 1 with all sides off differs from the defaults, so this shows that the stored values
    // are read back.
    open();
    EXPECT_EQ(o.modeMatrix->selectedTag(), 1);
    EXPECT_EQ(states(o), "0000");
    controller->image_trim_cancel();
}

TEST_F(TrimSheetTest, ThePickerSwitchesTheCheckBoxes)
{
    const Outlets& o = open();
    ZVTrimPreviewView& preview = *o.preview;
    int told = 0;
    preview.setSideDelegate([&] { ++told; });

    // Only left on: cells 1, 7 and 8 are shaded.
    setStates(o, "0001");
    // The comparison covers the order of the cells as well as their numbers; the opacity is left
    // out.
    std::vector<std::int32_t> shaded;
    for (const auto& [cell, opacity] : preview.shadedCells())
        shaded.push_back(cell);
    EXPECT_EQ(shaded, (std::vector<std::int32_t>{1, 7, 8}));

    struct Case {
        const char* before;
        QPoint press;
        QPoint release;
        bool drag;
        const char* after;
    };
    // Corner cell 1 stands for top and left, 2 for the top, 4 for the right and 9 for all four
    // sides. For "1111" pressed on 2 and released on 4, the release cell decides: right goes from
    // 1 to 0, giving "1011", and top stays on.
    const Case cases[] = {
        {"1000", middleOf(1), middleOf(1), false, "0000"}, // a corner with one side on: both off
        {"0000", middleOf(1), middleOf(1), false, "1001"}, // and again: both on
        {"1110", middleOf(9), middleOf(9), false, "0000"}, // three on: all off
        {"1010", middleOf(9), middleOf(9), false, "1111"}, // two on: all on
        {"1111", middleOf(2), at(112, 112), true, "1111"}, // dragged out: nothing
        {"1111", middleOf(2), middleOf(4), true, "1011"},  // pressed on 2, released on 4: right toggles
        {"0000", at(21, 100), at(21, 100), false, "1000"}, // (21, 100) is the top edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        setStates(o, QString::fromLatin1(c.before));
        const int before = told;
        QTest::mousePress(&preview, Qt::LeftButton, Qt::NoModifier, c.press);
        if (c.drag) {
            // A move changes no button, so the first button argument is NoButton, while the second
            // reports the left one as held, which makes this a drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(c.release), preview.mapToGlobal(QPointF(c.release)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&preview, &move);
        }
        QTest::mouseRelease(&preview, Qt::LeftButton, Qt::NoModifier, c.release);
        EXPECT_EQ(states(o), QString::fromLatin1(c.after));
        // The pressed cell returns to 0 even when the release falls outside the picker.
        EXPECT_EQ(preview.pressedRect(), 0);
        EXPECT_EQ(told, before + 1) << "the delegate is told after every release";
    }
    // The border between cells 1 and 2 belongs to the right-hand cell: x = 21 gives 2 and 20.9
    // gives 1. A point outside the cells gives 0.
    EXPECT_EQ(ZVTrimPreviewView::cellAtPoint({21, 100}), 2);
    EXPECT_EQ(ZVTrimPreviewView::cellAtPoint({20.9, 100}), 1);
    EXPECT_EQ(ZVTrimPreviewView::cellAtPoint({110, 50}), 0);

    // Pressing corner 1 covers cells 1, 2, 3, 7 and 8.
    setStates(o, "0000");
    // No release follows yet and all sides are off, so the shading comes from the press alone.
    QTest::mousePress(&preview, Qt::LeftButton, Qt::NoModifier, middleOf(1));
    shaded.clear();
    for (const auto& [cell, opacity] : preview.shadedCells())
        shaded.push_back(cell);
    EXPECT_EQ(shaded, (std::vector<std::int32_t>{1, 2, 3, 7, 8}));
    // The button is still held, so the screenshot has a pressed corner together with right and
    // bottom switched on.
    setStates(o, "0110");
    QTest::qWait(20);
    EXPECT_TRUE(zvtest::saveScreenshot(o.sheet->grab().toImage(), QStringLiteral("trim-sheet.png")));
    // Releasing outside ends the press without toggling a side, before the sheet is closed.
    QTest::mouseRelease(&preview, Qt::LeftButton, Qt::NoModifier, at(112, 112));
    controller->image_trim_cancel();
}

} // namespace

}  // namespace TrimSheetTest
