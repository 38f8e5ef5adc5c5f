#pragma once

// Document windows (as the window tests make them) whose canvases the real
// tools controller drives, with the eyedropper installed as the editor
// installs it, fresh shared colours, a grab that counts and an application
// whose activity the test sets. Each test runs on an X server of its own, so
// the screen shows only its windows.

#include "../document/ColorProfileTestSupport.h"
#include "../tools/ToolsTestSupport.h"
#include "../window/WindowTestSupport.h"
#include "PaintTestSupport.h"

#include "controls/UmbraApplicationServices.h"
#include "controls/ZVScreenGrab.h"
#include "controls/ZVInfoLabelsController.h"
#include "model/IMMagickWandServices.h"
#include "paint/ZVEyeDropperTool.h"
#include "paint/ZVEyeDropperView.h"
#include "tools/ZVKeyboardState.h"
#include "tools/ZVToolsController.h"

#include <QCursor>
#include <QStackedWidget>

#include <cmath>

namespace eyedroppertest {

class ActivityServices : public UmbraApplicationServices {
public:
    bool isActive() const override { return active; }
    bool active = true;
};

class EmbeddedProfile : public IMMagickWandColorSyncController {
public:
    explicit EmbeddedProfile(ci::ColorSpace space) : space(std::move(space)) {}
    ci::ColorSpace embeddedProfileColorSpace() const override { return space; }
    ci::ColorSpace space;
};

inline ci::ColorSpace wideGamutSpace() { return ci::ColorSpace::fromICCProfile(colortest::wideGamutProfile()); }

// One premultiplied B, G, R, A pixel.
struct Pixel {
    std::uint8_t red, green, blue, alpha = 255;
};

class EyeDropperFixture : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped())
            return;
        ZVViewCollaborators view;
        addDocumentWindowCollaborators(view);
        addToolsCollaborators(view);
        ZVView::setCollaborators(std::move(view));

        zvtest::resetPaletteState();
        ZVColorsController::releaseSharedInstance();
        painttest::removeSwatchesFile();
        painttest::defaults().setObject(painttest::archivedRGB(0, 0, 0), ZVColorsController::ForegroundColorKey);
        painttest::defaults().setObject(painttest::archivedRGB(1, 1, 1), ZVColorsController::BackgroundColorKey);
        painttest::defaults().setBool(true, QStringLiteral("preferences_general_infoLabelsEnabled"));
        painttest::defaults().removeObjectForKey(ZVToolsController::selectedToolClassKey);
        // A test that picks another sample size keeps it in the defaults.
        painttest::defaults().removeObjectForKey(ZVEyeDropperTool::modeKey);

        previousServices = &UmbraApplicationServices::shared();
        UmbraApplicationServices::setShared(&activity);
        ZVScreenGrab::setGrab([this](const QRect& rect) {
            grabs.push_back(rect);
            const QImage image = realGrab ? ZVScreenGrab::screenImage(rect) : QImage();
            return image;
        });
        freshController();
    }
    void TearDown() override
    {
        if (!canShowOpenGL())
            return;
        ZVInfoLabelsController::sharedInstance()->hideLabelAnimated(false);
        ZVToolsController::resetSharedInstance();
        ZVToolsController::services() = {};
        ZVToolsController::removeAllToolMakers();
        ZVKeyboardState::forgetAllKeys();
        ZVScreenGrab::setGrab({});
        UmbraApplicationServices::setShared(previousServices);
        ZVColorsController::releaseSharedInstance();
        ZVPalettesController::releaseSharedPalettesController();
        painttest::removeSwatchesFile();
        WindowFixture::TearDown();
    }

    // A new shared controller over what the user defaults hold now.
    void freshController()
    {
        ZVToolsController::resetSharedInstance();
        ZVToolsController::services() = {};
        ZVToolsController::removeAllToolMakers();
        ZVKeyboardState::forgetAllKeys();
        ZVEyeDropperTool::installInToolsController(ZVToolsController::services());
    }
    static ZVToolsController& tools() { return ZVToolsController::sharedInstance(); }
    static ZVEyeDropperTool& tool() { return *dynamic_cast<ZVEyeDropperTool*>(tools().toolFromClass("ZVEyeDropperTool")); }
    static ZVColorsController& colors() { return ZVColorsController::sharedInstance(); }

    // The eyedropper selected with its options shown, as a palette click does.
    ZVEyeDropperView& selectEyeDropper()
    {
        QStackedWidget* options = tools().toolOptionsTabView();
        options->move(1500, 900);
        options->show();
        tools().changeTool(15);
        return *tool().eyeView();
    }

    // A shown document window whose one layer holds the pixels (rows from the top).
    ZVView& showDocument(int width, int height, const std::vector<Pixel>& pixels, ci::ColorSpace embedded = {})
    {
        ZVDrawWindowController& controller = makeDocument({double(width), double(height)});
        IMMagickWand& model = dynamic_cast<ZVDocument*>(controller.document())->magickWand();
        auto buffer = ZVImageBuffer::initWithSize({double(width), double(height)});
        for (int y = 0; y < height; ++y) {
            auto* row = static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes();
            for (int x = 0; x < width; ++x) {
                const Pixel& p = pixels[std::size_t(y * width + x) % pixels.size()];
                row[4 * x] = p.blue;
                row[4 * x + 1] = p.green;
                row[4 * x + 2] = p.red;
                row[4 * x + 3] = p.alpha;
            }
        }
        if (!embedded.isNull())
            model.setColorSyncController(std::make_shared<EmbeddedProfile>(embedded));
        model._newLoadCommonWithBuffer(buffer);
        QWidget* window = controller.window();
        window->move(60, 60);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        ZVView* view = window->findChild<ZVView*>();
        tools().setMainView(view);
        EXPECT_EQ(view->zoom(), 1.0f);
        return *view;
    }

    // The global point over an image pixel (x from the left, y from the top).
    static QPoint pointOverPixel(ZVView& view, int x, int y)
    {
        const double height = view.baseSize().height;
        const QPointF local = view.widgetPointFromViewPoint({x + 0.5, height - y - 0.5});
        return view.mapToGlobal(QPoint(int(std::floor(local.x())), int(std::floor(local.y()))));
    }
    static platform::Point viewPointOverPixel(ZVView& view, int x, int y)
    {
        return {x + 0.5, view.baseSize().height - y - 0.5};
    }
    static ZVViewEvent mouseEvent(ZVViewEvent::Type type, ZVView& view, int x, int y, quint32 flags = 0)
    {
        ZVViewEvent event = toolstest::mouseEvent(type, viewPointOverPixel(view, x, y), flags);
        event.screenLocation = pointOverPixel(view, x, y);
        return event;
    }
    // The pointer onto the pixel, as the person moves it.
    static void movePointer(QPoint global)
    {
        QCursor::setPos(global);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == global; }));
    }

    static std::array<int, 3> eightBit(const ZVColor::Components& c)
    {
        return {int(std::lround(c[0] * 255)), int(std::lround(c[1] * 255)), int(std::lround(c[2] * 255))};
    }
    static std::array<int, 3> eightBit(const ZVColor& color)
    {
        return eightBit(ZVColor::Components{color.red(), color.green(), color.blue()});
    }

    ActivityServices activity;
    UmbraApplicationServices* previousServices = nullptr;
    std::vector<QRect> grabs;
    bool realGrab = true;
};

} // namespace eyedroppertest
