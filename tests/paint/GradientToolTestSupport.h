#pragma once

// The gradient tool on a real 64 × 48 canvas with the tools controller and a
// two-gradient library (black to white, red to blue); the pointer is moved to
// canvas points (image pixels, y down) before each event.

#include "PaintCanvasTestSupport.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVMainMenu.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "document/ZVDocument.h"
#include "model/IMCIImageHolderLayer.h"
#include "paint/ZVBlendOpacityControls.h"
#include "paint/ZVGradientContextWindow.h"
#include "paint/ZVGradientFilter.h"
#include "paint/ZVGradientTool.h"
#include "paint/ZVGradientsController.h"
#include "paint/ZVPaintFilters.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "support/X11Windows.h"
#include "window/ZVCustomWindow.h"

#include <QAction>
#include <QMouseEvent>

#include <cmath>

namespace gradienttooltest {

using paintcanvastest::canvasHeight;
using paintcanvastest::canvasWidth;
using paintcanvastest::Pixel;

class GradientToolTest : public paintcanvastest::PaintCanvasFixture {
protected:
    void SetUp() override
    {
        PaintCanvasFixture::SetUp();
        if (IsSkipped())
            return;
        registerPaintFilters();
        painttest::defaults().removeObjectForKey(ZVGradientsController::SelectedGradientKey);
        painttest::defaults().removeObjectForKey(ZVGradientTool::LiveKey);
        ZVGradientsController::releaseSharedInstance();
        ZVGradientsController::_loadGradientsIfNeeded();
        // Black to white, then red to blue.
        auto first = std::make_shared<TinctGradient>();
        first->addColor(ZVColor::colorWithRed(0, 0, 0, 1), 0);
        first->addColor(ZVColor::colorWithRed(1, 1, 1, 1), 1);
        auto second = std::make_shared<TinctGradient>();
        second->addColor(ZVColor::colorWithRed(1, 0, 0, 1), 0);
        second->addColor(ZVColor::colorWithRed(0, 0, 1, 1), 1);
        first->generateUniqueID();
        second->generateUniqueID();
        ZVGradientsController::library() = {first, second};
        ZVToolsController::resetSharedInstance();
        ZVGradientTool::installInToolsController();
        ZVToolsController::sharedInstance().changeToolTo(ZVGradientTool::staticClassName);
        tool = ZVGradientTool::selectedGradientTool();
        ASSERT_TRUE(tool);
        fillPixels([](int, int) { return Pixel{0, 0, 0, 0}; });
        undo->removeAllActions();
        original = canvasBytes();
        view->setFocus();
    }
    void TearDown() override
    {
        if (canShowOpenGL()) {
            ZVGradientContextWindow::releaseShared();
            ZVGradientsController::releaseSharedInstance(true);
            painttest::defaults().removeObjectForKey(ZVGradientTool::LiveKey);
        }
        PaintCanvasFixture::TearDown();
    }

    // The pointer over a canvas point (image pixels, y down).
    QPoint pointAt(double x, double y)
    {
        zvtest::movePointerTo(view->mapToGlobal(widgetPoint(x, y)));
        return widgetPoint(x, y);
    }
    void press(double x, double y, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(view, Qt::LeftButton, modifiers, pointAt(x, y));
        endTurn();
    }
    // Each event is a turn of the event loop, which closes its undo group.
    static void endTurn() { platform::RunLoop::runPendingActionsForTesting(); }
    void release(double x, double y, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseRelease(view, Qt::LeftButton, modifiers, pointAt(x, y));
        endTurn();
    }
    void dragTo(double x, double y, Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint at = pointAt(x, y);
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view, &move);
    }
    // The gradient in progress moved to a point by the pointer alone.
    void pointerMovedTo(double x, double y)
    {
        const QPoint at = pointAt(x, y);
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        platform::NotificationCenter::defaultCenter().postNotification(ZVApplication::MouseMovedNotification, &move);
    }
    void drag(double x0, double y0, double x1, double y1, Qt::KeyboardModifiers modifiers = {})
    {
        press(x0, y0, modifiers);
        dragTo((x0 + x1) / 2, (y0 + y1) / 2, modifiers);
        dragTo(x1, y1, modifiers);
    }
    std::shared_ptr<IMCIImageHolderLayer> previewHolder() const
    {
        const ZVLayerEditor::Pointer editor = layer->layerEditor();
        return editor ? std::dynamic_pointer_cast<IMCIImageHolderLayer>(editor->layer()) : nullptr;
    }

    // Keys reach the canvas through its window's content view.
    QWidget* keysView() const { return static_cast<ZVCustomWindow*>(view->window())->blackContentView(); }
    // The canvas's pixels of the layer, wherever its pixels lie after a trim.
    QByteArray canvasBytes() const
    {
        QByteArray bytes;
        for (int y = 0; y < canvasHeight; ++y)
            for (int x = 0; x < canvasWidth; ++x) {
                const Pixel p = pixelAt(x, y);
                bytes.append(char(p.blue)).append(char(p.green)).append(char(p.red)).append(char(p.alpha));
            }
        return bytes;
    }

    ZVGradientTool* tool = nullptr;
    QByteArray original;
};

} // namespace gradienttooltest
