#pragma once

// What the Fill and Stroke panel tests share: a layer's bytes read back in
// canvas pixels, an opaque rectangle to paint on, QTest clicks and slides on
// the kit's controls, a modal run driven from inside, and screenshots.

#include "app/ZVApplication.h"
#include "controls/UmbraSlider.h"
#include "model/IMBitmapLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>
#include <vector>

namespace painttest {

using Pixel = std::array<int, 4>; // B, G, R, A as the layer stores them

inline const Pixel kRed{0, 0, 255, 255};
inline const Pixel kBlue{255, 0, 0, 255};

// A layer's place and bytes, row by row without padding.
struct LayerState {
    platform::Rect rect;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const LayerState&, const LayerState&) = default;
};

// An opaque red rectangle on a transparent layer of the rectangle's size.
inline void fillLayerRect(IMBitmapLayer& target, const platform::Rect& rect, const Pixel& colour = kRed)
{
    auto buffer = ZVImageBuffer::initWithSize(rect.size);
    auto* bytes = static_cast<std::uint8_t*>(buffer->bytes());
    for (int y = 0; y < int(rect.size.height); ++y)
        for (int x = 0; x < int(rect.size.width); ++x)
            std::copy(colour.begin(), colour.end(), bytes + std::size_t(y) * buffer->rowBytes() + 4 * x);
    target.setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(buffer));
    target.setLayerOrigin(rect.origin);
    target.setDirty(true);
}

// Canvas pixel (y down); transparent outside the layer.
inline Pixel layerPixel(const IMBitmapLayer& layer, int x, int y)
{
    const platform::Rect rect = layer.layerRect();
    const int lx = x - int(rect.origin.x), ly = y - int(rect.origin.y);
    if (lx < 0 || ly < 0 || lx >= int(rect.size.width) || ly >= int(rect.size.height))
        return {0, 0, 0, 0};
    const auto& holder = layer.layerPixelsHolder();
    const auto* p = static_cast<const std::uint8_t*>(holder->bytes()) + std::size_t(ly) * holder->rowBytes() + 4 * lx;
    return {p[0], p[1], p[2], p[3]};
}

inline LayerState layerState(const IMBitmapLayer& layer)
{
    LayerState s{layer.layerRect(), {}};
    for (int y = 0; y < int(s.rect.size.height); ++y)
        for (int x = 0; x < int(s.rect.size.width); ++x)
            for (int c : layerPixel(layer, int(s.rect.origin.x) + x, int(s.rect.origin.y) + y))
                s.bytes.push_back(std::uint8_t(c));
    return s;
}

inline void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, 8)); }

inline void slide(UmbraSlider* slider, double value)
{
    slider->setDoubleValue(value);
    slider->sendAction();
}

// The screen as it is, when ZV_SCREENSHOT_DIR names a folder for it.
inline void screenshot(const QString& name)
{
    const QString folder = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(folder + "/" + name + ".png");
}

// Runs a panel from `open`; `whileUp` acts on it during its run and must end
// it. A run still up after a while is ended by `cancelIfUp`.
inline void runModalPanel(const std::function<void()>& open, const std::function<void()>& whileUp,
                          const std::function<void()>& cancelIfUp)
{
    QObject scope;
    bool ran = false;
    QTimer::singleShot(0, &scope, [&] {
        ran = true;
        whileUp();
    });
    QTimer::singleShot(10000, &scope, cancelIfUp);
    open();
    EXPECT_TRUE(ran);
    EXPECT_EQ(ZVApplication::sharedApplication()->modalWindow(), nullptr);
}

// The same for a panel controller made on first use (sharedInstance, exists,
// window, cancel).
template <class Controller>
void runSharedPanel(const std::function<void()>& open, const std::function<void(Controller&)>& whileUp)
{
    runModalPanel(open, [&] { whileUp(Controller::sharedInstance()); },
                  [] {
                      if (Controller::exists() && Controller::sharedInstance().window()->isVisible())
                          Controller::sharedInstance().cancel();
                  });
}

} // namespace painttest
