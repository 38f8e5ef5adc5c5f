// Export for Web mode on a real document window with the real tools: what
// entering does (the optimise panel in document mode, the slices, the
// palettes, the blocker), what the canvas does with the person's events
// while it lasts, the menus it turns off, the panel window's place, and
// leaving it by closing the document.

#include "MarqueeTestSupport.h"

#include "document/ZVDocument.h"
#include "support/SlicesDouble.h"
#include "window/ZVViewInterfaceController.h"

#include <QScreen>
#include <QWheelEvent>

namespace WebExportModeTest {

namespace {

using marqueetest::MarqueeFixture;

// The optimise panel of one session in the mode, recording what it is asked.
class PanelStandIn : public ZVDocumentOptimizePanel {
public:
    // The log is held by reference, so the panel, the slices and the palette hooks all append to
    // one list and the order between them can be checked.
    explicit PanelStandIn(QStringList& calls) : m_calls(calls) { window.resize(300, 200); }
    void setMainWindow(QWidget* w) override { m_calls << (w ? "setMainWindow" : "setMainWindow(none)"); }
    void _setLockedDocument(ZVDocument*) override { m_calls << "_setLockedDocument"; }
    void setInterfaceToDocumentMode() override { m_calls << "setInterfaceToDocumentMode"; }
    void updateSettings() override { m_calls << "updateSettings"; }
    QWidget* optimizeWindow() override { return &window; }
    void _deactivateColorWells() override { m_calls << "_deactivateColorWells"; }
    // Answering true claims the key. The characters go into the log, so pressing A shows up as
    // "key a".
    bool performKeyEquivalent(const ZVViewEvent& event) override
    {
        m_calls << "key " + event.characters;
        return true;
    }
    QWidget window;

private:
    QStringList& m_calls;
};

// Logs the mode's own calls. The rest, such as addSliceWithRect, comes from the double, so a test
// can give the document real slices to find.
class SlicesStandIn : public SlicesDouble {
public:
    explicit SlicesStandIn(QStringList& calls) : m_calls(calls) {}
    void switchToDocumentSlice() override { m_calls << "switchToDocumentSlice"; }
    void switchBackFromDocumentSlice() override { m_calls << "switchBackFromDocumentSlice"; }
    void updateSlicesOptionsForDocument(ZVDocument&) override { m_calls << "updateSlicesOptionsForDocument"; }
    void exportForWeb(ZVDocument&) override { m_calls << "exportForWeb"; }

private:
    QStringList& m_calls;
};

class WebExportModeTest : public MarqueeFixture {
protected:
    void SetUp() override
    {
        // An origin left by another run would decide where the panel opens, so it is cleared
        // before the base set-up runs.
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZVDocument::exportForWebWindowOriginKey);
        MarqueeFixture::SetUp();
    }
    void beforeOpeningDocument() override
    {
        // Takes the current set out, changes four entries and puts it back, so whatever the
        // fixture installed in the other entries is kept.
        ZVDocumentCollaborators collaborators = ZVDocument::setCollaborators({});
        collaborators.makeOptimizePanel = [this](ZVDocument&) {
            // The document gets the only strong reference and the test keeps a weak one. That is
            // why an empty panel.lock() proves the document has let the panel go.
            auto made = std::make_shared<PanelStandIn>(calls);
            panel = made;
            return made;
        };
        collaborators.makeSlicesController = [this](ZVDocument&) { return slices; };
        collaborators.webExportHidePalettes = [this] { calls << "hidePalettes"; };
        collaborators.webExportShowPalettes = [this] { calls << "showPalettes"; };
        ZVDocument::setCollaborators(std::move(collaborators));
    }

    ZVViewInterfaceController& chain() const
    {
        // The cast is to a reference, so a controller of another class throws std::bad_cast
        // instead of giving a null pointer to trip over later.
        return dynamic_cast<ZVViewInterfaceController&>(*view->viewInterfaceController());
    }
    QPoint widgetPoint(platform::Point p) const { return view->widgetPointFromViewPoint(p).toPoint(); }
    void wheel(QPoint at, Qt::KeyboardModifiers modifiers)
    {
        // An angle delta of 120 is one notch of an ordinary wheel in Qt's units. The pixel delta
        // stays empty and there is no scroll phase, so this is a mouse wheel and not a trackpad
        // gesture.
        QWheelEvent event(at, view->mapToGlobal(QPointF(at)), {}, {0, 120}, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        // sendEvent returns after the view has handled the event; processEvents then runs what
        // that handling posted.
        QApplication::sendEvent(view, &event);
        QApplication::processEvents();
    }

    // Declared before slices, whose initialiser passes it on by reference.
    QStringList calls;
    // Shared: the document may outlive the test's own members.
    std::shared_ptr<SlicesStandIn> slices = std::make_shared<SlicesStandIn>(calls);
    std::weak_ptr<PanelStandIn> panel;
};

TEST_F(WebExportModeTest, ADocumentWithSlicesExportsThemAndStaysOutOfTheMode)
{
    // One slice is enough to make the menu item export directly instead of opening the panel.
    slices->addSliceWithRect({0, 0, 10, 10}, {}, false);
    document->menu_ExportForWeb();
    // The whole log is compared, so a panel being set up or palettes being hidden would fail here
    // too.
    EXPECT_EQ(calls, QStringList{"exportForWeb"});
    EXPECT_FALSE(document->_privateSlicesPanelController());
    EXPECT_FALSE(view->isSaveForWebInProgress());
    EXPECT_FALSE(chain().hasDelegateWithName(ZVDocument::webBlockerDelegateName));
}

TEST_F(WebExportModeTest, InTheModeTheCanvasPansZoomsAndHandsKeysToThePanel)
{
    // Enlarged, the canvas has room to pan and scroll; otherwise the origin might have nowhere to
    // go.
    setZoom(4);
    endTurn();
    document->menu_ExportForWeb();
    ASSERT_TRUE(document->_privateSlicesPanelController());
    // An exact list, so an extra, missing or reordered call fails. The slices switch to the
    // document slice before the panel takes document mode, updateSettings is expected twice, and
    // the palettes go last.
    EXPECT_EQ(calls, (QStringList{"setMainWindow", "_setLockedDocument", "switchToDocumentSlice",
                                  "setInterfaceToDocumentMode", "updateSlicesOptionsForDocument", "updateSettings",
                                  "updateSettings", "hidePalettes"}));
    calls.clear();
    EXPECT_TRUE(view->isSaveForWebInProgress());
    EXPECT_TRUE(chain().hasDelegateWithName(ZVDocument::webBlockerDelegateName));
    EXPECT_EQ(document->rulersDictionaryValueForKey(QStringLiteral("ZVSlicesVisibleKey")), QVariant(false));
    EXPECT_TRUE(selection->isSelectionDrawingDisabled());
    ASSERT_TRUE(panel.lock());
    EXPECT_TRUE(panel.lock()->window.isVisible());

    // A drag pans and makes no selection.
    const platform::Rect before = view->visibleRect();
    // Measured from the visible corner, so the press lands on shown canvas wherever it is
    // scrolled.
    const platform::Point start{before.origin.x + 200, before.origin.y + 200};
    QTest::mousePress(view, Qt::LeftButton, {}, widgetPoint(start));
    QTest::mouseMove(view, widgetPoint({start.x + 60, start.y - 40}));
    QTest::mouseMove(view, widgetPoint({start.x + 120, start.y - 80}));
    QTest::mouseRelease(view, Qt::LeftButton, {}, widgetPoint({start.x + 120, start.y - 80}));
    endTurn();
    const platform::Rect panned = view->visibleRect();
    EXPECT_NE(panned.origin, before.origin) << "the drag pans";
    EXPECT_FALSE(selection->hasSelection()) << "the marquee gets nothing";

    // Option alone on the wheel zooms; the wheel alone and with Shift scrolls.
    const QPoint middle = view->visibleRegion().boundingRect().center();
    wheel(middle, Qt::AltModifier);
    EXPECT_GT(view->zoom(), 4.0f) << "Option and the wheel zoom";
    // The zoom reached by Option is the baseline: the next two turns must leave it exactly equal,
    // which shows that adding Shift to Option takes the zooming away again.
    const float zoomed = view->zoom();
    const platform::Rect beforeScroll = view->visibleRect();
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::AltModifier | Qt::ShiftModifier}) {
        wheel(middle, modifiers);
        EXPECT_EQ(view->zoom(), zoomed);
    }
    EXPECT_NE(view->visibleRect().origin, beforeScroll.origin) << "the plain wheel scrolls";

    // Keys go to the panel's window; the cursor is the hand's.
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_TRUE(calls.contains("key a")) << calls.join(", ").toStdString();
    ZVViewCursor cursor;
    // Asked of the chain and not of a tool, so this shows which delegate's answer wins. Images are
    // compared because the two cursors may be separate objects.
    chain().getCurrentCursor(&cursor);
    ASSERT_TRUE(cursor);
    const ZVViewCursor hand = tools().handToolCursorForView(*view);
    ASSERT_TRUE(hand);
    EXPECT_EQ(cursor->pixmap().toImage(), hand->pixmap().toImage());

    // Every item the document validates is off.
    document->zanvoraUpdateChangeCount(ZVDocumentUndo::kChangeDone);
    for (const int tag : {int(ZVDocument::UndoMenuTag), int(ZVDocument::RedoMenuTag), int(ZVDocument::FillMenuTag),
                          int(ZVDocument::StrokeMenuTag), int(ZVDocument::SaveMenuTag),
                          int(ZVDocument::SelectionMenuTag)})
        EXPECT_FALSE(document->validateMenuItem(tag)) << tag;

    // Leaving: the panel goes, the canvas is the tools' again, the slices overlay stays off.
    calls.clear();
    document->cleanupAfterWebExport();
    EXPECT_EQ(calls, (QStringList{"_deactivateColorWells", "showPalettes", "switchBackFromDocumentSlice",
                                  "_setLockedDocument"}));
    EXPECT_TRUE(panel.lock()) << "kept to the end of the turn, for its own buttons' sake";
    endTurn();
    EXPECT_FALSE(panel.lock()) << "the panel is released";
    EXPECT_FALSE(view->isSaveForWebInProgress());
    EXPECT_FALSE(chain().hasDelegateWithName(ZVDocument::webBlockerDelegateName));
    EXPECT_FALSE(selection->isSelectionDrawingDisabled());
    EXPECT_EQ(document->rulersDictionaryValueForKey(QStringLiteral("ZVSlicesVisibleKey")), QVariant(false));
    EXPECT_TRUE(document->validateMenuItem(ZVDocument::SaveMenuTag));
    calls.clear();
    // The log was cleared just before, so any repeated step, such as showing the palettes again,
    // would appear in it.
    document->cleanupAfterWebExport();
    EXPECT_TRUE(calls.isEmpty()) << "leaving twice does nothing more";
}

TEST_F(WebExportModeTest, OptionWithTheWheelScrollsWhileAToolHoldsTheMouse)
{
    setZoom(4);
    endTurn();
    const QPoint middle = view->visibleRegion().boundingRect().center();
    // The marquee has the press when the mode begins.
    QTest::mousePress(view, Qt::LeftButton, {}, middle);
    ASSERT_TRUE(view->mouseDownSentToTool());
    // Enters the mode directly, without the menu item's choice between slices and panel.
    document->prepareForWebExport();
    const platform::Rect before = view->visibleRect();
    // The button is still down here. The same wheel turn zooms in the test above; with a tool
    // holding the mouse it must scroll.
    wheel(middle, Qt::AltModifier);
    EXPECT_EQ(view->zoom(), 4.0f);
    EXPECT_NE(view->visibleRect().origin, before.origin);
    QTest::mouseRelease(view, Qt::LeftButton, {}, middle);
    document->cleanupAfterWebExport();
}

TEST_F(WebExportModeTest, ClosingTheDocumentInTheModeLeavesIt)
{
    document->prepareForWebExport();
    ASSERT_TRUE(panel.lock());
    calls.clear();
    EXPECT_TRUE(chain().hasDelegateWithName(ZVDocument::webBlockerDelegateName));
    // There is no call to cleanupAfterWebExport in this test: close() has to do the leaving
    // itself, and the log shows that it did.
    document->close();
    EXPECT_TRUE(calls.contains("showPalettes"));
    EXPECT_TRUE(calls.contains("switchBackFromDocumentSlice"));
    // As when leaving by hand, the release is checked only after the turn has ended.
    endTurn();
    EXPECT_FALSE(panel.lock()) << "the panel is released";
    EXPECT_FALSE(selection->isSelectionDrawingDisabled());
    EXPECT_FALSE(document->_privateSlicesPanelController());
}

TEST_F(WebExportModeTest, TheSavedPanelOriginIsMovedOntoTheScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    // The available area leaves out what the system reserves, such as a task bar, so it need not
    // start at (0, 0).
    const QRect available = screen->availableGeometry();
    struct Case {
        const char* name;
        QString origin; // none: centred
        QPoint expected;
    };
    // Never shown; it only supplies the size that the document's own panel will have, since both
    // are built by the same constructor.
    PanelStandIn probe(calls);
    const QSize size = probe.window.frameGeometry().size();
    // QRect::right() is the last pixel inside, hence the + 1. On a 1920 × 1080 area at (0, 0) with
    // a 300 × 200 window, the second case saves {1869, 1059} and expects (1620, 880), flush with
    // both edges. With nothing saved the window goes to (959, 539) − (150, 100) = (809, 439).
    const Case cases[] = {
        {"on the screen", QStringLiteral("{100, 80}"), {100, 80}},
        {"partly off at the bottom right",
         QStringLiteral("{%1, %2}").arg(available.right() - 50).arg(available.bottom() - 20),
         {available.right() + 1 - size.width(), available.bottom() + 1 - size.height()}},
        {"partly off at the top left", QStringLiteral("{-40, -30}"), available.topLeft()},
        {"none saved", QString(), available.center() - QPoint(size.width() / 2, size.height() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        // A null string stands for no saved value, so the key is removed and not set to empty
        // text. Either way each case starts from its own setting, whatever the one before left
        // behind.
        if (c.origin.isEmpty())
            defaults.removeObjectForKey(ZVDocument::exportForWebWindowOriginKey);
        else
            defaults.setObject(c.origin, ZVDocument::exportForWebWindowOriginKey);
        // The mode is entered afresh for each case, because the origin takes effect when the panel
        // is placed on entering.
        document->prepareForWebExport();
        ASSERT_TRUE(panel.lock());
        const QPoint placed = panel.lock()->window.pos();
        // One pixel of slack allows for rounding, for instance when the centre of an area of even
        // size is halved.
        EXPECT_LE(std::abs(placed.x() - c.expected.x()), 1) << placed.x();
        EXPECT_LE(std::abs(placed.y() - c.expected.y()), 1) << placed.y();
        // Each case must leave the mode again, so that the next one gets a new placement.
        document->cleanupAfterWebExport();
    }
    // Keeps this test's origins out of the defaults that later tests read.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZVDocument::exportForWebWindowOriginKey);
}

} // namespace

}  // namespace WebExportModeTest
