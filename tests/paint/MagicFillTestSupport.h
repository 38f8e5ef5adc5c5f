#pragma once

// The paint bucket's and the magic eraser's canvas: drags at canvas points, a
// text layer stand-in, a counted beep, and the tool option keys cleared.

#include "PaintCanvasTestSupport.h"

#include "model/IMBitmapLayer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "tools/ZVToolsController.h"

#include <initializer_list>

namespace magicfilltest {

// A layer that answers as a text layer.
class TextLayerStandIn : public IMBitmapLayer {
public:
    TextLayerStandIn(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name)
        : IMBitmapLayer(key, std::move(holder), name)
    {
    }
    static std::shared_ptr<TextLayerStandIn> create()
    {
        return std::make_shared<TextLayerStandIn>(ConstructionKey{}, ZVLayerPixelsHolder::smallHolder(), "Text");
    }
    bool isTextLayer() const override { return true; }

protected:
    IMBaseLayer::Pointer makeLayerOfSameClass() const override { return create(); }
};

inline void removeKeys(std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(key));
}

class MagicFillFixture : public paintcanvastest::PaintCanvasFixture {
protected:
    void SetUp() override
    {
        PaintCanvasFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ZVToolsController::services().beep = [this] { ++beeps; };
    }

    template <class Tool>
    void press(Tool& tool, double x, double y)
    {
        tool.mouseDownAt(viewPoint(x, y), 0, event(ZVViewEvent::Type::LeftMouseDown, x, y), *view);
    }
    template <class Tool>
    void dragTo(Tool& tool, double x, double y)
    {
        tool.mouseDraggedTo(viewPoint(x, y), 0, event(ZVViewEvent::Type::LeftMouseDragged, x, y), *view);
    }
    template <class Tool>
    void release(Tool& tool, double x, double y)
    {
        tool.mouseUpAt(viewPoint(x, y), 0, event(ZVViewEvent::Type::LeftMouseUp, x, y), *view);
        // The undo group closes at the end of the turn.
        platform::RunLoop::runPendingActionsForTesting();
    }
    // Down at the point, a drag the distance to the right in image pixels, up.
    template <class Tool>
    void fillDragging(Tool& tool, double x, double y, double distance)
    {
        press(tool, x, y);
        if (distance > 0)
            dragTo(tool, x + distance, y);
        release(tool, x + distance, y);
    }
    // The left half white, the right half blue; all opaque.
    void twoHalves()
    {
        fillPixels([](int x, int) {
            return x < paintcanvastest::canvasWidth / 2 ? paintcanvastest::Pixel{255, 255, 255, 255}
                                                        : paintcanvastest::Pixel{200, 0, 0, 255};
        });
    }
    void selectRect(const platform::Rect& rect)
    {
        IMSelectionServices* selection = view->windowController()->magickWand()->selectionController();
        std::vector<std::uint8_t> mask(std::size_t(rect.size.width * rect.size.height), 255);
        selection->selectBitmap(mask, rect, IMSelectionServices::kModeNew, false);
    }

    int beeps = 0;
};

} // namespace magicfilltest
