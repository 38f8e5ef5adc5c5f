#pragma once

// The move tool on a real document window: the real selection model, the
// layers palette answering which layers are selected, the tools controller
// with the move tool selected, opaque layers placed by hand, and presses,
// drags and keys sent to the canvas as the person makes them (the pointer
// itself goes where the drag goes, so that what the tool reads of it agrees).

#include "../layers_palette/LayersPaletteTestSupport.h"

#include "layers_palette/ZVLayersController.h"
#include "model/IMBitmapLayer.h"
#include "model/IMGroupLayer.h"
#include "model/IMRootLayer.h"
#include "model/ZVLinkedLayersGroup.h"
#include "platform/KeyCodes.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVToolsController.h"
#include "transform/ZVMoveTool.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>

#include <cstring>
#include <memory>
#include <vector>

// Failures print text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
namespace platform {
inline void PrintTo(const Point& point, std::ostream* os) { *os << '(' << point.x << ", " << point.y << ')'; }
} // namespace platform

namespace movetooltest {

class MoveToolFixture : public layerspalettetest::LayersPaletteFixture {
protected:
    void SetUp() override
    {
        LayersPaletteFixture::SetUp();
        if (IsSkipped())
            return;
        // The real selection model: content floats and the mask moves.
        IMMagickWand::setCollaborators({.makeRenderer = [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); },
                                        .makeSelectionController = [] { return ZVSelectionController::create(); }});
        ZVViewCollaborators viewCollaborators;
        addDocumentWindowCollaborators(viewCollaborators);
        addToolsCollaborators(viewCollaborators);
        ZVView::setCollaborators(std::move(viewCollaborators));
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        defaults.setBool(false, QStringLiteral("ZVSnapToDocumentBounds"));
        defaults.setBool(false, QStringLiteral("ZVSnapToLayers"));
        defaults.setBool(false, QStringLiteral("ZVSnapToGuides"));
        defaults.removeObjectForKey(ZVMoveTool::autoSelectLayersKey);
        ZVToolsController::Services& services = ZVToolsController::services();
        ZVMoveTool::installInToolsController(services);
        services.imageChangedInRect = [this](ZVViewWindowController&, const platform::Rect& rect) {
            if (view)
                view->markAsNeedsDisplayInImageRect(rect);
        };
        ZVToolsController::resetSharedInstance();
        ZVToolsController::sharedInstance().changeToolTo(ZVMoveTool::staticClassName);
        tool = ZVMoveTool::paletteMoveTool();
        ASSERT_NE(tool, nullptr);
    }
    void TearDown() override
    {
        if (!canShowOpenGL())
            return;
        ZVToolsController::resetSharedInstance();
        ZVToolsController::services() = {};
        ZVToolsController::removeAllToolMakers();
        LayersPaletteFixture::TearDown();
    }

    // A document of the size whose only layers are the given ones, top
    // first, in its window in front and on the palette.
    void showDocument(platform::Size size, const std::vector<IMBaseLayer::Pointer>& layers)
    {
        ZVDrawWindowController& made = makeDocument(size);
        controller = &made;
        document = dynamic_cast<ZVDocument*>(made.document());
        IMRootLayer& root = *document->magickWand().rootLayer();
        root.removeAllSublayers();
        for (const auto& layer : layers)
            root.addSublayer(layer);
        QWidget* window = made.window();
        window->move(40, 40);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        view = window->findChild<ZVView*>();
        ASSERT_NE(view, nullptr);
        ZVToolsController::sharedInstance().setMainView(view);
        palette->setMainWindow(window);
        endTurn();
    }

    // An opaque layer of one colour over the rectangle (canvas pixels, y down).
    static IMBitmapLayer::Pointer solid(const QString& name, const platform::Rect& rect, QRgb colour = qRgb(200, 40, 40))
    {
        ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize(rect.size);
        auto* bytes = static_cast<std::uint8_t*>(buffer->bytes());
        for (std::size_t y = 0; y < buffer->bufferHeight(); ++y)
            for (std::size_t x = 0; x < buffer->bufferWidth(); ++x) {
                std::uint8_t* p = bytes + y * buffer->rowBytes() + x * 4;
                p[0] = std::uint8_t(qBlue(colour)), p[1] = std::uint8_t(qGreen(colour)), p[2] = std::uint8_t(qRed(colour)), p[3] = 255;
            }
        auto layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer), name);
        layer->setLayerOrigin(rect.origin);
        return layer;
    }
    // A canvas pixel (y down) in the canvas widget's coordinates.
    QPoint at(double x, double y) const
    {
        const double zoom = view->zoom();
        return view->widgetPointFromViewPoint({(x + 0.5) * zoom, (view->baseSize().height - y - 0.5) * zoom}).toPoint();
    }

    void sendMouse(QEvent::Type type, QPoint widgetPoint, Qt::MouseButton button, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers)
    {
        const QPoint global = view->mapToGlobal(widgetPoint);
        QCursor::setPos(global);
        QMouseEvent event(type, QPointF(widgetPoint), QPointF(global), button, buttons, modifiers);
        QApplication::sendEvent(view, &event);
    }
    void press(QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        sendMouse(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, modifiers);
        endTurn();
    }
    void moveTo(QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        sendMouse(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton, modifiers);
        endTurn();
    }
    void release(QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        sendMouse(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, modifiers);
        endTurn();
    }
    // A press, one drag by the canvas offset (y down) in steps, the release.
    void drag(QPoint from, double dx, double dy, Qt::KeyboardModifiers modifiers = {})
    {
        const double zoom = view->zoom();
        const QPoint to = from + QPoint(int(std::lround(dx * zoom)), int(std::lround(dy * zoom)));
        press(from, modifiers);
        moveTo((from + to) / 2, modifiers);
        moveTo(to, modifiers);
        release(to, modifiers);
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(view, key, modifiers);
        endTurn();
    }

    // A change of the modifier keys as the canvas hands it on, with the
    // modifiers as they are after it.
    void flagsChanged(Qt::KeyboardModifiers modifiers)
    {
        ZVViewEvent event;
        event.type = ZVViewEvent::Type::FlagsChanged;
        event.screenLocation = QCursor::pos();
        event.locationInView = view->viewPointFromWidgetPoint(view->mapFromGlobal(event.screenLocation));
        event.modifierFlags = platform::KeyCodes::modifierFlagsFromQt(modifiers);
        view->viewInterfaceController()->flagsChanged(event);
    }

    static void endTurn() { platform::RunLoop::runPendingActionsForTesting(); }
    platform::UndoManager& undo() const { return *document->undoManager(); }
    IMMagickWand& model() const { return document->magickWand(); }
    ZVSelectionController& selection() const
    {
        return *dynamic_cast<ZVSelectionController*>(model().selectionController());
    }
    void select(const ZVLayersController::LayerList& layers) { palette->selectLayers(layers); }
    static platform::Point origin(const IMBaseLayer::Pointer& layer) { return layer->layerOrigin(); }
    std::vector<QString> selectedNames() const
    {
        std::vector<QString> names;
        for (const auto& layer : palette->selectedLayersForEditing())
            names.push_back(layer->name());
        return names;
    }
    void setAutoSelect(bool on)
    {
        platform::UserDefaults::standardUserDefaults().setInteger(on ? 1 : 0, ZVMoveTool::autoSelectLayersKey);
        tool->loadSettingsFromPreferences();
    }

    ZVMoveTool* tool = nullptr;
    ZVDrawWindowController* controller = nullptr;
    ZVDocument* document = nullptr;
    ZVView* view = nullptr;
};

} // namespace movetooltest
