// Photoshop files that GIMP made (tests/data/psd-gimp, remade by the script
// there), opened as a person opens them: each opens with the tree, fields
// and resolution it was made with, and each layer's pixels equal GIMP's own
// export of that layer as PNG within one level.

#include "LayeredDocumentFixture.h"

#include "ci/ColorSpace.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>

using namespace layeredtest;

namespace {

QString fixture(const QString& name) { return zvtest::sourceDir() + "/tests/data/psd-gimp/" + name; }

// An sRGB level as Generic RGB (gamma 1.8, the same white): what a grey file
// converted through GIMP's grey profile, which has sRGB's curve, holds.
int sRGBToGenericRGB(int level)
{
    const double encoded = level / 255.0;
    const double linear = encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
    return int(std::lround(255 * std::pow(linear, 1 / 1.8)));
}

class PSDFromGIMPTest : public testing::Test {
protected:
    void SetUp() override
    {
        textTool();
        IMMagickWandOpenSave::setFileManagerCallsForTesting({});
    }

    bool open(const QString& name)
    {
        platform::Error error;
        const bool opened = m_document->readFromURL(QUrl::fromLocalFile(fixture(name)), QStringLiteral("PSD"), &error);
        EXPECT_TRUE(opened) << error.localizedDescription().toStdString();
        return opened;
    }

    // Each layer of the tree, top first, as "name@depth".
    QStringList tree() const
    {
        QStringList names;
        for (const IMBaseLayer::Pointer& layer : m_document->magickWand().orderedLayersList())
            names.append(layer->name() + "@" + QString::number(layer->childLevel()));
        return names;
    }

    IMBaseLayer::Pointer named(const QString& name) const
    {
        for (const IMBaseLayer::Pointer& layer : m_document->magickWand().orderedLayersList())
            if (layer->name() == name)
                return layer;
        return nullptr;
    }

    // Every bitmap layer's premultiplied pixels against GIMP's PNG of it,
    // premultiplied the same way, within one level. The PNGs are sRGB;
    // toDocument gives a value in the document's space.
    void expectPixelsOfGIMPsExport(const QString& prefix, int (*toDocument)(int) = nullptr) const
    {
        for (const IMBaseLayer::Pointer& layer : m_document->magickWand().orderedLayersList()) {
            const auto* bitmap = dynamic_cast<const IMBitmapLayer*>(layer.get());
            if (!bitmap || layer->isGroupLayer())
                continue;
            SCOPED_TRACE(layer->name().toStdString());
            const QImage reference =
                QImage(fixture(prefix + "-" + layer->name() + ".png")).convertToFormat(QImage::Format_RGBA8888);
            ASSERT_FALSE(reference.isNull());
            ASSERT_EQ(layer->layerSize(), (platform::Size{double(reference.width()), double(reference.height())}));
            const ZVImageBuffer& buffer = *bitmap->layerPixelsHolder()->_imageBuffer();
            int worst = 0;
            for (int y = 0; y < reference.height(); ++y) {
                const auto* row = static_cast<const std::uint8_t*>(buffer.bytes()) + std::size_t(y) * buffer.rowBytes();
                const std::uint8_t* expected = reference.constScanLine(y);
                for (int x = 0; x < reference.width(); ++x) {
                    const int alpha = expected[4 * x + 3];
                    // Blue, green, red, alpha against red, green, blue, alpha.
                    for (int channel = 0; channel < 3; ++channel) {
                        const int value = expected[4 * x + 2 - channel];
                        const int straight = toDocument ? toDocument(value) : value;
                        const int premultiplied = (straight * alpha + 127) / 255;
                        worst = std::max(worst, std::abs(row[4 * x + channel] - premultiplied));
                    }
                    worst = std::max(worst, std::abs(row[4 * x + 3] - alpha));
                }
            }
            EXPECT_LE(worst, 1);
        }
    }

    std::unique_ptr<ZVDocument> m_document = std::make_unique<ZVDocument>();
};

TEST_F(PSDFromGIMPTest, nestedGroupsMasksModesAndMillimetresOpenAsGIMPMadeThem)
{
    ASSERT_TRUE(open("layered.psd"));
    EXPECT_EQ(tree(), (QStringList{"Outer@1", "half@2", "Inner@2", "blue@3", "red@3", "Background@1"}));
    struct Expected {
        const char* name;
        int mode;
        int opacity;
        bool visible;
    };
    for (const Expected& e : {Expected{"Outer", 63, 100, true}, Expected{"Inner", 39, 90, true},
                              Expected{"half", 40, 100, true}, Expected{"blue", 44, 75, false},
                              Expected{"red", 37, 50, true}, Expected{"Background", 39, 100, true}}) {
        SCOPED_TRACE(e.name);
        const IMBaseLayer::Pointer layer = named(e.name);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->compositeOperator(), e.mode);
        EXPECT_EQ(layer->opacity(), e.opacity);
        EXPECT_EQ(layer->isVisible(), e.visible);
    }
    EXPECT_EQ(named("red")->layerOrigin(), (platform::Point{1, 1}));
    EXPECT_EQ(named("blue")->layerOrigin(), (platform::Point{4, 3}));

    // Masks move with their layers; the blue one is all black and disabled.
    for (const auto& [name, visible, corner, next] :
         {std::tuple{"red", true, 0, 255}, std::tuple{"blue", false, 0, 0}}) {
        SCOPED_TRACE(name);
        const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(named(name).get());
        ASSERT_TRUE(maskable && maskable->layerMask());
        EXPECT_TRUE(maskable->isLinkedWithMask());
        EXPECT_EQ(maskable->layerMask()->isVisible(), visible);
        const ZVImageBuffer& mask = *maskable->layerMask()->layerPixelsHolder()->_imageBuffer();
        const auto* row = static_cast<const std::uint8_t*>(mask.bytes());
        EXPECT_EQ(row[0], corner);
        EXPECT_EQ(row[2 * 4], next);
    }
    EXPECT_FALSE(dynamic_cast<const IMMaskableLayerProtocol*>(named("half").get())->layerMask());

    // 300 pixels per inch, shown per centimetre.
    EXPECT_EQ(m_document->magickWand().imageUnits(), 2);
    EXPECT_NEAR(m_document->magickWand().imageResolution().width, 300 / 2.54, 0.01);
    EXPECT_EQ(m_document->magickWand().imageSize(), (platform::Size{8, 6}));
    EXPECT_EQ(m_document->guides().size(), 2);
    expectPixelsOfGIMPsExport("layered");
}

TEST_F(PSDFromGIMPTest, greyscaleOpensThroughItsProfileInGenericRGB)
{
    // GIMP's own export is the same colours in sRGB: mid-greys differ by up to
    // 19 levels as numbers, and agree once both are in one space.
    ASSERT_TRUE(open("greyscale.psd"));
    EXPECT_EQ(tree(), (QStringList{"ramp@1"}));
    EXPECT_EQ(m_document->magickWand().workingColorSpace(), ci::ColorSpace::genericRGB());
    EXPECT_EQ(m_document->magickWand().imageSize(), (platform::Size{16, 2}));
    expectPixelsOfGIMPsExport("greyscale", sRGBToGenericRGB);
}

TEST_F(PSDFromGIMPTest, inchesAndALayerPastTheCanvasOpenAsGIMPMadeThem)
{
    ASSERT_TRUE(open("inches.psd"));
    EXPECT_EQ(tree(), (QStringList{"corner@1", "Background@1"}));
    EXPECT_EQ(named("corner")->layerOrigin(), (platform::Point{-1, -2}));
    EXPECT_EQ(named("corner")->opacity(), 60);
    EXPECT_EQ(m_document->magickWand().imageUnits(), 1);
    EXPECT_EQ(m_document->magickWand().imageResolution(), (platform::Size{150, 150}));
    EXPECT_EQ(m_document->magickWand().imageSize(), (platform::Size{5, 4}));
    EXPECT_TRUE(m_document->guides().isEmpty());
    expectPixelsOfGIMPsExport("inches");
}

} // namespace
