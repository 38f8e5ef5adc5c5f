/*
 * Lets a test press and release a painting tool on a shown view and then compare the layer's bytes
 * or the logged dabs. SetUp installs the collaborators the document window needs, and openDocument
 * fills undo, layer and view, on which the pixel and pointer helpers work. Canvas points pass
 * through viewPoint, which turns y over, before they reach the tool. The brush side is a chain:
 * loggingBrush puts a DabLoggingEngine around the libmypaint engine, and the log is shared between
 * the test, the engine and its copies. TearDown takes the installed hooks out again, since several
 * of them capture the fixture.
 */
#pragma once

// A painting tool's canvas for tests: a 64 × 48 document on a real window,
// the layer's pixels read and written directly, pointer events at canvas
// points (y down), and a libmypaint brush whose dabs are logged so that a
// stroke can be replayed.

#include "../tools/ToolsTestSupport.h"
#include "../window/WindowTestSupport.h"
#include "PaintTestSupport.h"
#include "RecordingBrushEngine.h"

#include "model/IMBitmapLayer.h"
#include "model/ZVLayerEditor.h"
#include "paint/MyPaintBridge.h"
#include "paint/ZVBrushController.h"
#include "paint/ZVColorsController.h"
#include "paint/ZVPaintTool.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVToolsController.h"

#include <functional>
#include <memory>
#include <vector>

namespace paintcanvastest {

// An engine that hands every dab to the surface and logs it, so a stroke can
// be replayed into a fresh surface.
class DabLoggingEngine : public ZVBrushEngine {
public:
    // Takes over the wrapped engine but only shares the log, so the test can read the dabs while
    // the brush still lives or after it is gone.
    DabLoggingEngine(std::unique_ptr<ZVBrushEngine> engine, std::shared_ptr<std::vector<RecordedDab>> log)
        : m_engine(std::move(engine)), m_log(std::move(log))
    {
    }
    void setBaseValueOfID(int setting, float value) override { m_engine->setBaseValueOfID(setting, value); }
    float getBaseValueOfID(int setting) const override { return m_engine->getBaseValueOfID(setting); }
    void setMappingNumberOfID(int setting, int input, int number) override
    {
        m_engine->setMappingNumberOfID(setting, input, number);
    }
    void setMappingPointOfID(int setting, int input, int index, MappingPoint xy) override
    {
        m_engine->setMappingPointOfID(setting, input, index, xy);
    }
    int statesCount() const override { return m_engine->statesCount(); }
    void setStateOfID(int state, float value) override { m_engine->setStateOfID(state, value); }
    float getStateOfID(int state) const override { return m_engine->getStateOfID(state); }
    void newStroke() override { m_engine->newStroke(); }
    // The wrapped engine draws into a Tee instead of the caller's surface, which is how its dabs
    // reach the log in drawing order. The Tee lives on the stack for this one call, so the wrapped
    // engine must not keep the reference.
    void strokeTo(double x, double y, float pressure, double dTime, ZVBrushEngineSurface& surface) override
    {
        Tee tee(surface, *m_log);
        m_engine->strokeTo(x, y, pressure, dTime, tee);
    }
    double getActualRadius() const override { return m_engine->getActualRadius(); }
    // The settings and states are duplicated by the wrapped engine's own copy, but the log is the
    // same object. Dabs of the original and of the copy therefore end up in one list, in the order
    // they were drawn.
    std::unique_ptr<ZVBrushEngine> copy() const override
    {
        return std::make_unique<DabLoggingEngine>(m_engine->copy(), m_log);
    }

private:
    // Stands between engine and surface for one strokeTo. It holds plain references, so both the
    // surface and the log must outlive it.
    class Tee : public ZVBrushEngineSurface {
    public:
        Tee(ZVBrushEngineSurface& surface, std::vector<RecordedDab>& log) : m_surface(surface), m_log(log) {}
        bool drawAtPoint(double x, double y, double radius, float red, float green, float blue, float opaque,
                         float hardness, float alphaEraser) override
        {
            // The dab is logged before the surface sees it and whatever the surface answers, and
            // that answer goes back to the engine unchanged. A replay thus gets the same calls as
            // the first surface did.
            m_log.push_back({x, y, radius, red, green, blue, opaque, hardness, alphaEraser});
            return m_surface.drawAtPoint(x, y, radius, red, green, blue, opaque, hardness, alphaEraser);
        }
        // Colour reads come from the real surface and leave no entry, so the log holds dabs alone.
        void getColorForPoint(double x, double y, double radius, float& red, float& green, float& blue,
                              float& alpha) override
        {
            m_surface.getColorForPoint(x, y, radius, red, green, blue, alpha);
        }

    private:
        ZVBrushEngineSurface& m_surface;
        std::vector<RecordedDab>& m_log;
    };

    std::unique_ptr<ZVBrushEngine> m_engine;
    std::shared_ptr<std::vector<RecordedDab>> m_log;
};

// A palette tool that paints with the test's brush.
template <class Tool>
class Testing : public Tool {
public:
    // Null until the test sets it. The same brush is handed out for stroke after stroke, so engine
    // state can carry over unless the test puts in another one.
    ZVPaintingBrush::Pointer nextBrush;
    ZVPaintingBrush::Pointer brushForStroke() override { return nextBrush; }
};

// A libmypaint brush of the dictionary's settings that logs its dabs.
inline ZVPaintingBrush::Pointer loggingBrush(const QVariantMap& settings, std::shared_ptr<std::vector<RecordedDab>> log)
{
    // The brush owns the logging engine, which owns the libmypaint engine. The settings are
    // applied only once this chain is complete.
    auto brush = ZVPaintingBrush::init(
        std::make_unique<DabLoggingEngine>(std::make_unique<mypaintbridge::Engine>(), std::move(log)));
    brush->updateSettingsToDictionary(settings);
    return brush;
}

// The diameter goes in under the radius key without being halved: roundSettings(10, 50) stores
// radius 10 and hardness 50. Spacing and flow are the same for all brushes made here, and pressure
// has a share in the radius only when byPressure is given.
inline QVariantMap roundSettings(double diameter, double hardnessPercent, double byPressure = 0)
{
    using namespace brushkeys;
    return {{radius, diameter}, {radiusByPressure, byPressure}, {radiusBySpeed, 0},
            {hardness, hardnessPercent}, {spacing, 15}, {flow, 1}};
}

// Fill callbacks see x from 0 to 63 and y from 0 to 47, with y = 0 in the buffer's first row.
constexpr int canvasWidth = 64;
constexpr int canvasHeight = 48;

// The members stand in the order of the layer's bytes, so {0, 0, 255, 255} is opaque red. They are
// ints, which lets a test subtract two channels without wrapping; values to be written must lie in
// 0 to 255.
struct Pixel {
    int blue, green, red, alpha;
};

class PaintCanvasFixture : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A skip in the base SetUp returns from that method alone, so it has to be asked about
        // here before a window is needed.
        if (IsSkipped())
            return;
        // The installed set is taken out by putting an empty one in, changed in one member and put
        // back. Building a new set instead would lose the other members.
        IMMagickWand::Collaborators collaborators = IMMagickWand::setCollaborators({});
        collaborators.makeSelectionController = [] { return ZVSelectionController::create(); };
        IMMagickWand::setCollaborators(std::move(collaborators));
        ZVViewCollaborators viewCollaborators;
        addDocumentWindowCollaborators(viewCollaborators);
        addToolsCollaborators(viewCollaborators);
        ZVView::setCollaborators(std::move(viewCollaborators));
        painttest::removeSwatchesFile();
        // Releasing the shared colours before the defaults are written keeps an instance from an
        // earlier test from living on with its own colours. Tests here start with red on white,
        // not the black on white of ColorsFixture.
        ZVColorsController::releaseSharedInstance();
        painttest::defaults().setObject(painttest::archivedRGB(1, 0, 0), ZVColorsController::ForegroundColorKey);
        painttest::defaults().setObject(painttest::archivedRGB(1, 1, 1), ZVColorsController::BackgroundColorKey);
        // The lambda looks up view when it is called, so it may be installed before openDocument,
        // but a tool must not report a change until a view exists.
        ZVToolsController::services().imageChangedInRect = [this](ZVViewWindowController&, const platform::Rect& r) {
            view->markAsNeedsDisplayInImageRect(r);
        };

        // The layer is read at each request, so after another openDocument the editor gets the new
        // one without a new source.
        ZVLayerEditor::setLayerForEditingSource([this] { return layer; });
        openDocument();
    }
    void TearDown() override
    {
        if (!canShowOpenGL())
            return;
        // The source and the image-changed service capture this fixture, so they are cleared
        // before it is destroyed. The shared tools and colours are dropped too, so that the next
        // test builds its own.
        ZVLayerEditor::setLayerForEditingSource({});
        ZVToolsController::resetSharedInstance();
        ZVToolsController::services() = {};
        ZVToolsController::removeAllToolMakers();
        ZVShellService<ZVShellTools>::install(nullptr);
        ZVColorsController::releaseSharedInstance();
        painttest::removeSwatchesFile();
        WindowFixture::TearDown();
    }

    // A document of the canvas's size on a shown window; its canvas, layer
    // and undo manager become the ones the test paints on.
    void openDocument()
    {
        ZVDrawWindowController& controller = makeDocument({canvasWidth, canvasHeight});
        undo = controller.document()->undoManager();
        // The test paints on the first layer of the list. The pointer becomes null if that layer
        // is not a bitmap layer, and the pixel helpers use it unchecked.
        layer = std::dynamic_pointer_cast<IMBitmapLayer>(
            dynamic_cast<ZVDocument*>(controller.document())->magickWand().layersList().front());
        QWidget* window = controller.window();
        window->move(60, 60);
        window->show();
        // On failure the assertion leaves openDocument alone and view is not updated. Called from
        // SetUp, this keeps the test body from running; a test that calls openDocument itself goes
        // on with the old view.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        view = window->findChild<ZVView*>();
    }

    // With a base height of 48, the canvas point (10, 8) becomes the view point (10, 40).
    platform::Point viewPoint(double x, double y) const { return {x, view->baseSize().height - y}; }
    QPoint widgetPoint(double x, double y) const { return view->widgetPointFromViewPoint(viewPoint(x, y)).toPoint(); }
    ZVViewEvent event(ZVViewEvent::Type type, double x, double y) const
    {
        // The location in the view and the one on the screen are derived from the same point, so a
        // tool may use either and land on the same pixel.
        ZVViewEvent e = toolstest::mouseEvent(type, viewPoint(x, y));
        e.screenLocation = view->mapToGlobal(view->widgetPointFromViewPoint(e.locationInView));
        return e;
    }
    void down(ZVPaintTool& tool, double x, double y)
    {
        tool.mouseDownAt(viewPoint(x, y), 0, event(ZVViewEvent::Type::LeftMouseDown, x, y), *view);
    }
    void up(ZVPaintTool& tool, double x, double y)
    {
        tool.mouseUpAt(viewPoint(x, y), 0, event(ZVViewEvent::Type::LeftMouseUp, x, y), *view);
    }
    // The canvas as drawn, once the pending redraws are done.
    QColor shownAt(double x, double y)
    {
        // The whole canvas is marked, so the result doesn't depend on which parts the tool
        // reported. The wait runs the event loop, which lets the repaint happen before the
        // framebuffer is read.
        view->markAsNeedsDisplayInImageRect({0, 0, double(canvasWidth), double(canvasHeight)});
        QTest::qWait(40);
        return view->grabFramebuffer().pixelColor(widgetPoint(x, y));
    }

    // Takes canvas coordinates and subtracts the layer's origin, as the layer may be moved or
    // smaller than the canvas. With an origin of (10, 5), the point (12, 9) is column 2 of row 4,
    // at byte 4 × rowBytes + 8. Points outside the layer read as transparent. Rows are stepped by
    // rowBytes, which may be more than 4 × width.
    Pixel pixelAt(int x, int y) const
    {
        const auto& holder = layer->layerPixelsHolder();
        const platform::Rect rect = layer->layerRect();
        const int lx = x - int(rect.origin.x);
        const int ly = y - int(rect.origin.y);
        if (lx < 0 || ly < 0 || lx >= int(rect.size.width) || ly >= int(rect.size.height))
            return {0, 0, 0, 0};
        const auto* p =
            static_cast<const std::uint8_t*>(holder->bytes()) + std::size_t(ly) * holder->rowBytes() + 4 * lx;
        return {p[0], p[1], p[2], p[3]};
    }
    // Fills the layer's pixels with premultiplied colours.
    void fillPixels(const std::function<Pixel(int x, int y)>& colour)
    {
        // No origin is subtracted here, unlike in pixelAt, so the layer's buffer must cover at
        // least 64 × 48 pixels. The two use the same coordinates only while the layer lies at the
        // canvas's origin.
        const auto& holder = layer->layerPixelsHolder();
        auto* bytes = static_cast<std::uint8_t*>(holder->bytes());
        for (int y = 0; y < canvasHeight; ++y)
            for (int x = 0; x < canvasWidth; ++x) {
                const Pixel p = colour(x, y);
                std::uint8_t* at = bytes + std::size_t(y) * holder->rowBytes() + 4 * x;
                at[0] = std::uint8_t(p.blue);
                at[1] = std::uint8_t(p.green);
                at[2] = std::uint8_t(p.red);
                at[3] = std::uint8_t(p.alpha);
            }
        // The bytes were written directly, which neither object can notice, so the buffer and the
        // layer are both marked as changed.
        holder->setImageBufferDirty(true);
        layer->setDirty(true);
    }
    void fillColumns(const std::function<Pixel(int x)>& colour)
    {
        fillPixels([&colour](int x, int) { return colour(x); });
    }
    // A tool whose samples are drained when asked, on the test's clock.
    void prepareTool(ZVPaintTool& tool)
    {
        // Without the stroke thread nothing is painted behind the test's back, and results don't
        // depend on timing. The clock lambda reads this fixture's member, so the tool must not use
        // it after the fixture is gone.
        tool.setRunsStrokeThread(false);
        tool.setClock([this] { return clock; });
    }
    void click(ZVPaintTool& tool, double x, double y)
    {
        down(tool, x, y);
        up(tool, x, y);
    }

    // Borrowed from the open document, as view is from its window; only layer is shared ownership.
    platform::UndoManager* undo = nullptr;
    std::shared_ptr<IMBitmapLayer> layer;
    ZVView* view = nullptr;
    // Stands still until a test changes it, so samples taken without a change have the same time.
    double clock = 100;
    // Exists before SetUp runs. A test passes it to loggingBrush and clears it when it wants the
    // dabs of one stroke alone.
    std::shared_ptr<std::vector<RecordedDab>> dabs = std::make_shared<std::vector<RecordedDab>>();
};

} // namespace paintcanvastest
