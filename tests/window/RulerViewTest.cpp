// The rulers of a document window: their marks and labels for the unit and
// zoom, the pointer's highlight, guides and the origin dragged out of them,
// their context menu, the New Guide sheet and the scroll view around them.

#include "WindowTestSupport.h"

#include "window/ZVCenteringClipView.h"
#include "window/ZVDocumentScrollView.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVRulerView.h"

#include <QScrollBar>

namespace {

using windowtest::WindowFixture;

class RulerViewTest : public WindowFixture {
protected:
    // A shown window of the size with its rulers visible.
    ZVDrawWindowController& showDocument(platform::Size size)
    {
        ZVDrawWindowController& controller = makeDocument(size);
        controller.documentWindow()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(controller.documentWindow()));
        controller.setRulersVisible(true);
        QCoreApplication::processEvents();
        return controller;
    }
    static ZVRulerView* horizontal(ZVDrawWindowController& c) { return c.scrollView()->horizontalRulerView(); }
    static ZVRulerView* vertical(ZVDrawWindowController& c) { return c.scrollView()->verticalRulerView(); }
    static void save(QWidget* window, const char* name)
    {
        window->grab().save(QStringLiteral("/tmp/i33/shots/%1.png").arg(QLatin1String(name)));
    }
};

TEST_F(RulerViewTest, RulersShowBesideTheClipView)
{
    ZVDrawWindowController& controller = showDocument({400, 300});
    ZVRulerView* h = horizontal(controller);
    ZVRulerView* v = vertical(controller);
    ASSERT_TRUE(h && v);
    EXPECT_TRUE(h->isVisible());
    EXPECT_TRUE(v->isVisible());
    qDebug() << h->geometry() << v->geometry() << controller.clipView()->geometry();
    save(controller.documentWindow(), "basic");
}

} // namespace
