// The rulers of a document window: their marks and labels for the unit and
// zoom, the pointer's highlight, guides and the origin dragged out of them,
// their context menu, the New Guide sheet and the scroll view around them.

#include "WindowTestSupport.h"

#include "app/ZVShellServices.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVInfoLabelsController.h"
#include "controls/ZVPlatformMatrix.h"
#include "platform/DocumentController.h"
#include "platform/KeyCodes.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "window/ZVCenteringClipView.h"
#include "window/ZVDocumentScrollView.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVGuidesCursors.h"
#include "window/ZVRulerView.h"

#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <set>

namespace {

using windowtest::WindowFixture;

const QString kUnitKey = QStringLiteral("ZVRulersMeasurementUnitKey");
const QString kHiddenKey = QStringLiteral("ZVGuidesHiddenKey");
const QString kLockedKey = QStringLiteral("ZVGuidesLockedKey");

class RulerViewTest : public WindowFixture {
protected:
    void TearDown() override
    {
        if (auto* documents = platform::DocumentController::sharedDocumentController()) {
            for (const auto& document : registered)
                documents->removeDocument(document.get());
        }
        WindowFixture::TearDown();
    }

    // A shown window of the size, its rulers visible, its undo grouped by hand.
    ZVDrawWindowController& showDocument(platform::Size size)
    {
        ZVDrawWindowController& controller = makeDocument(size);
        controller.documentWindow()->resize(600, 500);
        controller.documentWindow()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(controller.documentWindow()));
        controller.makeWindowKeyAndOrderFront();
        EXPECT_TRUE(QTest::qWaitForWindowActive(controller.documentWindow()));
        controller.setRulersVisible(true);
        controller.undoManager()->setGroupsByEvent(false);
        QCoreApplication::processEvents();
        return controller;
    }
    // Known to the document controller, as open documents are.
    void registerDocument(ZVDrawWindowController& controller)
    {
        for (const auto& document : documents) {
            if (document.get() == controller.zvDocument()) {
                platform::DocumentController::sharedDocumentController()->addDocument(document);
                registered.push_back(document);
            }
        }
    }
    static ZVRulerView* horizontal(ZVDrawWindowController& c) { return c.scrollView()->horizontalRulerView(); }
    static ZVRulerView* vertical(ZVDrawWindowController& c) { return c.scrollView()->verticalRulerView(); }
    static void setZoom(ZVDrawWindowController& c, float zoom)
    {
        c.view()->setZoom(zoom);
        c.view()->updateFrameWithNewZoomValue();
        QCoreApplication::processEvents();
    }
    // The canvas's top-left corner on the screen (the canvas shows whole).
    static QPoint canvasTopLeft(ZVDrawWindowController& c) { return c.view()->mapToGlobal(QPoint(0, 0)); }

    // A press on the ruler, moves to screen points and a release, as the
    // pointer does them; modifiers go with each event.
    static void press(ZVRulerView* ruler, QPoint local, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(ruler, Qt::LeftButton, modifiers, local);
    }
    static void moveTo(ZVRulerView* ruler, QPoint screen, Qt::KeyboardModifiers modifiers = {})
    {
        QCursor::setPos(screen);
        QMouseEvent move(QEvent::MouseMove, ruler->mapFromGlobal(QPointF(screen)), QPointF(screen), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QApplication::sendEvent(ruler, &move);
    }
    static void release(ZVRulerView* ruler, QPoint screen, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseRelease(ruler, Qt::LeftButton, modifiers, ruler->mapFromGlobal(screen));
    }
    static void drag(ZVRulerView* ruler, QPoint screen, Qt::KeyboardModifiers modifiers = {})
    {
        press(ruler, {60, 8});
        moveTo(ruler, screen + QPoint(-5, -5), modifiers);
        moveTo(ruler, screen, modifiers);
        release(ruler, screen, modifiers);
    }
    static QVariantMap lastGuide(ZVDrawWindowController& c)
    {
        const QVariantList guides = c.zvDocument()->guides();
        return guides.isEmpty() ? QVariantMap() : guides.last().toMap();
    }
    static void save(QWidget* window, const QString& name)
    {
        window->grab().save(QStringLiteral("/tmp/i33/shots/%1.png").arg(name));
    }

    std::vector<std::shared_ptr<ZVDocument>> registered;
};

std::vector<float> labelValues(const ZVRulerView::Drawing& drawing)
{
    std::vector<float> values;
    for (const auto& label : drawing.labels)
        values.push_back(label.value);
    return values;
}

// Marks and labels.

TEST_F(RulerViewTest, MarkSpacingFollowsTheUnitAndTheZoom)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    ZVRulerView* ruler = horizontal(controller);
    const struct {
        const char* name;
        int unit;
        float zoom;
        float markSpace;
        int labelSpacing;
        int toMiddle;
        float labelStep;
    } cases[] = {
        {"pixels at zoom 1", 0, 1, 5, 10, 5, 50},
        {"pixels at zoom 32", 0, 32, 32, 1, ZVRulerView::kNoMiddleMark, 1},
        {"pixels at zoom 0.25", 0, 0.25f, 5, 10, 5, 200},
        {"pixels at zoom 8: an odd spacing", 0, 8, 8, 5, ZVRulerView::kNoMiddleMark, 5},
        {"inches at 72 ppi", 1, 1, 4.5f, 16, 8, 1},
        {"points at 72 ppi", 4, 1, 6, 6, 3, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller.zvDocument()->setRulersValue(c.unit, kUnitKey);
        setZoom(controller, c.zoom);
        const ZVRulerView::Drawing drawing = ruler->layoutMarksAndLabels();
        EXPECT_FLOAT_EQ(ruler->markSpace(), c.markSpace);
        EXPECT_EQ(ruler->labelSpacingBetweenMarks(), c.labelSpacing);
        EXPECT_EQ(ruler->numOfMarksToMiddle(), c.toMiddle);
        const std::vector<float> values = labelValues(drawing);
        ASSERT_GE(values.size(), 3u);
        // The origin lies at the canvas's left edge: the labels count up from it.
        const auto zero = std::find(values.begin(), values.end(), 0.0f);
        ASSERT_NE(zero, values.end());
        ASSERT_LT(zero + 2, values.end());
        EXPECT_FLOAT_EQ(zero[1], c.labelStep);
        EXPECT_FLOAT_EQ(zero[2], 2 * c.labelStep);
        EXPECT_EQ(drawing.labels[zero - values.begin()].text, QStringLiteral("0"));
        std::set<ZVRulerView::MarkLength> lengths;
        for (const auto& mark : drawing.marks)
            lengths.insert(mark.length);
        if (c.toMiddle == ZVRulerView::kNoMiddleMark)
            EXPECT_FALSE(lengths.count(ZVRulerView::MarkLength::Middle) || lengths.count(ZVRulerView::MarkLength::MidLong));
        else
            EXPECT_TRUE(lengths.count(ZVRulerView::MarkLength::Middle));
        save(controller.documentWindow(), QStringLiteral("marks-unit%1-zoom%2").arg(c.unit).arg(c.zoom));
    }
}

TEST_F(RulerViewTest, StepsEndWhereThirtyTwoBitsDoAndNoScaleDrawsNoMarks)
{
    EXPECT_EQ(ZVRulerView::stepValueForUnitAndIndex(0, -3), 1);
    EXPECT_EQ(ZVRulerView::stepValueForUnitAndIndex(5, 8), 580);
    EXPECT_EQ(ZVRulerView::stepValueForUnitAndIndex(0, 10), 2000);
    EXPECT_EQ(ZVRulerView::stepValueForUnitAndIndex(0, 30), 1000 << 21);
    EXPECT_EQ(ZVRulerView::stepValueForUnitAndIndex(0, 31), std::nullopt);
    EXPECT_EQ(ZVRulerView::stepValueForUnitAndIndex(4, 30), std::nullopt);
    EXPECT_FLOAT_EQ(ZVRulerView::normalizedValue(4.01f), 4.1f);

    ZVDrawWindowController& controller = showDocument({400, 300});
    ZVRulerView* ruler = vertical(controller);
    // Without a document the unit scale is 0: the search finds nothing.
    ruler->setCurrentDocument(static_cast<ZVDocument*>(nullptr));
    const ZVRulerView::Drawing drawing = ruler->layoutMarksAndLabels();
    EXPECT_FALSE(ruler->hasMarks());
    EXPECT_TRUE(drawing.marks.empty() && drawing.labels.empty());
    EXPECT_EQ(ruler->markSpace(), 1.0f);
    ruler->repaint(); // paints the background only
}

TEST_F(RulerViewTest, LabelsBeforeTheOriginArePositiveAndVerticalOnesAreOneCharacterALine)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    controller.setRulerOffset({100, -100});
    for (ZVRulerView* ruler : {horizontal(controller), vertical(controller)}) {
        const ZVRulerView::Drawing drawing = ruler->layoutMarksAndLabels();
        const double zero = ruler->zeroPosition();
        int before = 0;
        for (const auto& label : drawing.labels) {
            EXPECT_GE(label.value, 0);
            if (label.position < zero - 1) {
                ++before;
                EXPECT_FLOAT_EQ(label.value, float(zero - label.position));
            }
        }
        EXPECT_GE(before, 1);
    }
    // The origin 100 pixels below the canvas's top lies 100 points lower on the vertical ruler.
    EXPECT_NEAR(vertical(controller)->zeroPosition() - vertical(controller)->mapFromGlobal(canvasTopLeft(controller)).y(),
                100, 0.5);
    EXPECT_NEAR(horizontal(controller)->zeroPosition() - horizontal(controller)->mapFromGlobal(canvasTopLeft(controller)).x(),
                100, 0.5);
    save(controller.documentWindow(), QStringLiteral("origin-100"));
}

// The pointer's highlight.

TEST_F(RulerViewTest, TheHighlightFollowsThePointerRepaintingOnlyItsRectangles)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    ZVRulerView* ruler = horizontal(controller);
    QCursor::setPos(ruler->mapToGlobal(QPoint(120, 8)));
    ruler->handleMouseEvent({});
    EXPECT_EQ(ruler->highlightOpacity(), 1.0);
    EXPECT_EQ(ruler->highlightRect().center().x(), 120);
    QTest::qWait(50);
    const QRect before = ruler->highlightRect();
    QCursor::setPos(ruler->mapToGlobal(QPoint(160, 8)));
    ruler->handleMouseEvent({});
    const QRect after = ruler->highlightRect();
    QTest::qWait(50);
    EXPECT_TRUE((before | after).contains(ruler->lastPaintedRegion().boundingRect()))
        << ruler->lastPaintedRegion().boundingRect().x() << " " << ruler->lastPaintedRegion().boundingRect().width();
    save(controller.documentWindow(), QStringLiteral("highlight"));

    // At x = 0 it hides.
    QCursor::setPos(ruler->mapToGlobal(QPoint(0, 8)));
    ruler->handleMouseEvent({});
    EXPECT_EQ(ruler->highlightOpacity(), 0.01);
    EXPECT_EQ(ruler->labelsOpacity(), 1.0);
}

TEST_F(RulerViewTest, ABackgroundWindowDimsTheLabelsAndAnInactiveApplicationKeepsThem)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    ZVRulerView* ruler = vertical(controller);
    QCursor::setPos(ruler->mapToGlobal(QPoint(8, 60)));
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    ruler->handleMouseEvent({});
    ASSERT_EQ(ruler->highlightOpacity(), 1.0);
    ASSERT_TRUE(controller.documentWindow()->isMainWindow());

    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    ruler->handleMouseEvent({});
    EXPECT_EQ(ruler->highlightOpacity(), 0.01);
    EXPECT_EQ(ruler->labelsOpacity(), 1.0);

    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("NSWindowDidResignMainNotification"),
                                                                   controller.documentWindow());
    ASSERT_FALSE(controller.documentWindow()->isMainWindow());
    ruler->handleMouseEvent({});
    EXPECT_EQ(ruler->highlightOpacity(), 0.01);
    EXPECT_EQ(ruler->labelsOpacity(), 0.5);
}

TEST_F(RulerViewTest, ASheetDimsBothRulersAndItsEndRestoresThem)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_EQ(ZVApplication::sharedApplication()->lastActiveDocumentWindow(), controller.documentWindow());
    controller.showNewGuideSheet();
    for (ZVRulerView* ruler : {horizontal(controller), vertical(controller)}) {
        EXPECT_EQ(ruler->labelsOpacity(), 0.5);
        EXPECT_EQ(ruler->highlightOpacity(), 0.01);
    }
    save(controller.documentWindow(), QStringLiteral("sheet"));
    controller.newGuideSheetCancel();
    for (ZVRulerView* ruler : {horizontal(controller), vertical(controller)})
        EXPECT_EQ(ruler->labelsOpacity(), 1.0);
}

} // namespace
