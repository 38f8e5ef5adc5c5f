#pragma once

// What the compositions tests share: a helper of their own, the folders of
// the test effects (tests/plugins/TestFrei0rEffect.c), pictures in and out.

#include "ci/Context.h"
#include "ci/Image.h"
#include "platform/Document.h"
#include "plugins/compositions/QCCompositionRepository.h"
#include "plugins/compositions/ZVFrei0rHostConnection.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace zvtest {

inline QString frei0rTestFolder(const char* folder = "frei0r")
{
    return QStringLiteral(ZV_TEST_PLUGINS_DIR "/") + QLatin1String(folder);
}

inline std::shared_ptr<ZVFrei0rHostConnection> frei0rTestHost()
{
    return std::make_shared<ZVFrei0rHostConnection>(QStringLiteral(ZV_FREI0R_HOST));
}

// The composition of one effect file, described by `host`.
inline std::shared_ptr<const QCComposition> frei0rComposition(const std::shared_ptr<ZVFrei0rHostConnection>& host,
                                                             const QString& path)
{
    std::optional<frei0r::EffectInfo> effect = host->describeEffect(path);
    return effect ? QCComposition::compositionWithEffect(*effect) : nullptr;
}

using Pixel = std::array<std::uint8_t, 4>; // premultiplied blue, green, red, alpha

// A picture of premultiplied pixels, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;

    Pixel& at(int x, int y) { return pixels[std::size_t(y * width + x)]; }
    const Pixel& at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }

    ci::Image image() const
    {
        return ci::Image::imageWithBitmapCopy(pixels.data(), width * 4, width, height, ci::PixelFormat::BGRA8);
    }

    // The pixels of (0, 0, width, height) of an image.
    static Picture of(const ci::Image& image, int width, int height)
    {
        Picture picture{width, height, std::vector<Pixel>(std::size_t(width * height))};
        const ci::Context context;
        context.render(image, picture.pixels.data(), width * 4, ci::Rect(0, 0, width, height),
                       ci::PixelFormat::BGRA8);
        return picture;
    }
};

// Premultiplied in and out, the colour inverted on the straight values.
inline Pixel inverted(const Pixel& pixel, bool clearRed = false)
{
    const int alpha = pixel[3];
    if (alpha == 0)
        return {0, 0, 0, 0};
    Pixel result{0, 0, 0, std::uint8_t(alpha)};
    for (int channel = 0; channel < 3; ++channel) {
        const long straight = std::min(255L, std::lround(pixel[channel] * 255.0 / alpha));
        const long inverse = channel == 2 && clearRed ? 0 : 255 - straight;
        result[channel] = std::uint8_t(std::lround(inverse * alpha / 255.0));
    }
    return result;
}

// Columns of their own colour, a half-transparent row and a transparent pixel.
inline Picture testPicture(int width, int height)
{
    Picture picture{width, height, std::vector<Pixel>(std::size_t(width * height))};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.at(x, y) = {std::uint8_t(10 + x), std::uint8_t(200 - y), std::uint8_t(3 * x % 250), 255};
    }
    for (int x = 0; x < width; ++x)
        picture.at(x, 1) = {40, 81, 120, 160};
    picture.at(2, 2) = {0, 0, 0, 0};
    return picture;
}

// The alerts shown while it lives, answered at once.
class AlertRecorder {
public:
    AlertRecorder()
    {
        m_previous = platform::setDocumentAlertRunner([this](const platform::DocumentAlert& alert) {
            messages << alert.messageText;
            return 0;
        });
    }
    ~AlertRecorder() { platform::setDocumentAlertRunner(m_previous); }
    QStringList messages;

private:
    platform::DocumentAlertRunner m_previous;
};

} // namespace zvtest
