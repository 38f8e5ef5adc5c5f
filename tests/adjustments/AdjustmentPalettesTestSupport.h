#pragma once

// What the adjustment palette tests share: the effect palettes' document
// window, here over a two-layer document whose top layer, selected for
// editing, holds a ramp of colours and half-transparent pixels; a
// selection controller; the document's slices recorded; and the recording
// adjustments manager registered with the identifiers it opens.

#include "../effects/EffectPalettesTestSupport.h"

#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVHSControlView.h"
#include "adjustments/ZVSmartFooWindow.h"
#include "adjustments/ZVImageGroupFiltersManager.h"
#include "document/ZVDocumentServices.h"
#include "model/IMRootLayer.h"
#include "support/SlicesDouble.h"
#include "tools/ZVSelectionController.h"
#include "app/ZVShellServices.h"
#include "controls/UmbraSliderCell.h"

#include <QTest>

#include <cmath>

namespace adjustmentstest {

using namespace effectstest;
using Manager = Recording<ZVImageGroupFiltersManager>;
using Block = ZVImageGroupFiltersManager::Block;

// A press at one view angle and radius of a wheel, dragged to another angle and released.
inline void dragOnWheel(ZVHSControlView* wheel, double fromAngle, double toAngle, double radius)
{
    const auto at = [&](double angle) {
        const QPointF p = wheel->centerPoint() + UmbraSliderCell::pointForAngle(std::fmod(angle + 360, 360), radius);
        return QPoint(int(std::lround(p.x())), int(std::lround(wheel->height() - p.y())));
    };
    QTest::mousePress(wheel, Qt::LeftButton, {}, at(fromAngle));
    QTest::mouseMove(wheel, at((fromAngle + toAngle) / 2));
    QTest::mouseMove(wheel, at(toAngle));
    QTest::mouseRelease(wheel, Qt::LeftButton, {}, at(toAngle));
}

// The slices' side of a palette's run: each pause and resume, with whether
// a palette was modal at that moment.
class RecordingSlices : public SlicesDouble {
public:
    QStringList calls;

    void previewWillBeginRealTimeOperation() override { calls << QStringLiteral("begin") + modalSuffix(); }
    void previewDidEndRealTimeOperation() override { calls << QStringLiteral("end") + modalSuffix(); }

private:
    static QString modalSuffix()
    {
        return ZVApplication::sharedApplication()->modalWindow() ? QStringLiteral(" while modal") : QString();
    }
};

class AdjustmentPaletteFixture : public EffectPaletteFixture {
protected:
    static constexpr int kSide = 16;

    void SetUp() override
    {
        EffectPaletteFixture::SetUp();
        if (IsSkipped())
            return;
        registerAdjustmentsFilters();
        IMMagickWand::Collaborators model = IMMagickWand::setCollaborators({});
        model.makeSelectionController = [] { return ZVSelectionController::create(); };
        IMMagickWand::setCollaborators(std::move(model));
        ZVDocumentCollaborators collaborators = ZVDocument::setCollaborators({});
        // Not owned: the fixture outlives its document.
        collaborators.makeSlicesController = [this](ZVDocument&) {
            return std::shared_ptr<ZVDocumentSlices>(std::shared_ptr<void>(), &slices);
        };
        ZVDocument::setCollaborators(std::move(collaborators));
        // A document made now has the selection controller.
        openDocument({kSide, kSide});
        ASSERT_FALSE(HasFatalFailure());
        fillTopLayer();
        addBottomLayer();
        ZVFilterManager::registerClass(
            QStringLiteral("ZVImageGroupFiltersManager"), [] { return std::make_unique<Manager>(); },
            ZVImageGroupFiltersManager::filterIDs());
        registered << QStringLiteral("ZVImageGroupFiltersManager");
    }

    Manager* manager() const { return managerOf<ZVImageGroupFiltersManager>("ZVImageGroupFiltersManager"); }
    const ZVEffectFilterManager::Palette& palette(Block block) const { return manager()->palette(block); }

    // Colour x, y: a ramp of reds across, greens down, blue from both; the
    // last column half transparent.
    static std::array<int, 4> colourAt(int x, int y)
    {
        const int alpha = x == kSide - 1 ? 128 : 255;
        return {x * 255 / (kSide - 1), y * 255 / (kSide - 1), (x * 7 + y * 11) % 256, alpha};
    }

    void fillTopLayer()
    {
        auto buffer = ZVImageBuffer::initWithSize({kSide, kSide});
        auto* out = static_cast<std::uint8_t*>(buffer->bytes());
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const auto c = colourAt(x, y);
                std::uint8_t* p = out + std::size_t(y) * buffer->rowBytes() + 4 * x;
                // B, G, R, A premultiplied.
                p[0] = std::uint8_t(std::lround(c[2] * c[3] / 255.0));
                p[1] = std::uint8_t(std::lround(c[1] * c[3] / 255.0));
                p[2] = std::uint8_t(std::lround(c[0] * c[3] / 255.0));
                p[3] = std::uint8_t(c[3]);
            }
        layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(buffer));
        layer->setDirty(true);
    }

    // A grey layer under the one the palettes change.
    void addBottomLayer()
    {
        auto buffer = ZVImageBuffer::initWithSize({kSide, kSide});
        std::memset(buffer->bytes(), 90, std::size_t(buffer->rowBytes()) * kSide);
        bottom = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(buffer),
                                                      QStringLiteral("Bottom"));
        document->magickWand().rootLayer()->addSublayer(bottom);
        bottom->setDirty(true);
        ASSERT_EQ(document->magickWand().layersList().size(), 2u);
    }

    static std::vector<std::uint8_t> bytesOf(const IMBitmapLayer& of)
    {
        std::vector<std::uint8_t> out;
        const auto& holder = of.layerPixelsHolder();
        const platform::Rect rect = of.layerRect();
        for (int y = 0; y < int(rect.size.height); ++y) {
            const auto* row = static_cast<const std::uint8_t*>(holder->bytes()) + std::size_t(y) * holder->rowBytes();
            out.insert(out.end(), row, row + 4 * int(rect.size.width));
        }
        return out;
    }

    // A press at a fractional canvas point, through the application's dispatch.
    void pressAtCanvasPoint(platform::Point viewPoint)
    {
        QWidget* picker = manager()->pickerWindow();
        ASSERT_TRUE(picker);
        const QPointF global = view->mapToGlobal(view->widgetPointFromViewPoint(viewPoint));
        QMouseEvent press(QEvent::MouseButtonPress, picker->mapFromGlobal(global), global, Qt::LeftButton,
                          Qt::LeftButton, {});
        QApplication::sendEvent(picker, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, picker->mapFromGlobal(global), global, Qt::LeftButton,
                            Qt::NoButton, {});
        QApplication::sendEvent(picker, &release);
        drain();
    }

    // A rectangle of the canvas, y up as the selection controller takes it.
    void select(const platform::Rect& rect)
    {
        auto* selection = dynamic_cast<ZVSelectionController*>(document->magickWand().selectionController());
        ASSERT_TRUE(selection);
        selection->selectRect(rect, IMSelectionServices::kModeNew);
    }

    // After OK: the committed pixels (B, G, R, A) are the preview shown
    // before it to one level, each also checked by `pixel`; one undo step of
    // the name, the layer under untouched, and undo gives `before` back.
    void expectCommitOfPreview(const QImage& shown, const char* undoName, const std::vector<std::uint8_t>& before,
                               const std::vector<std::uint8_t>& under,
                               const std::function<void(int x, int y, const std::uint8_t* p)>& pixel)
    {
        const std::vector<std::uint8_t> out = bytes();
        ASSERT_EQ(shown.width(), kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const std::uint8_t* p = out.data() + std::size_t(y * 4 * kSide + 4 * x);
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(p[k], shown.constScanLine(y)[4 * x + k], 1) << x << "," << y << ": the preview's pixels";
                pixel(x, y, p);
            }
        EXPECT_EQ(layer->layerEditor(), nullptr);
        EXPECT_EQ(manager()->lastOperationLayer(), nullptr);
        ASSERT_TRUE(undo().canUndo());
        EXPECT_EQ(undo().undoActionName(), undoName);
        EXPECT_FALSE(delegate.isFilterInAction());
        EXPECT_EQ(bytesOf(*bottom), under);
        undo().undo();
        EXPECT_EQ(bytes(), before);
        EXPECT_FALSE(undo().canUndo()) << "one step";
    }

    RecordingSlices slices;
    std::shared_ptr<IMBitmapLayer> bottom;
};

// The fixture with the foreground colour installed.
class ForegroundPaletteFixture : public AdjustmentPaletteFixture {
protected:
    void SetUp() override
    {
        AdjustmentPaletteFixture::SetUp();
        if (IsSkipped())
            return;
        ZVShellService<ZVShellColors>::install(&colors);
    }
    void TearDown() override
    {
        ZVShellService<ZVShellColors>::install(nullptr);
        AdjustmentPaletteFixture::TearDown();
    }

    Foreground colors;
};

} // namespace adjustmentstest
