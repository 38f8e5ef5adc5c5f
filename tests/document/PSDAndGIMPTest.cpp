// Photoshop files and GIMP. Files GIMP made (tests/data/psd-gimp, remade by
// the script there) open with the tree, fields and resolution they were made
// with, each layer's pixels equal to GIMP's own export of it as PNG within
// one level. Files we write open in GIMP (where it is installed) as the
// document they came from.

#include "LayeredDocumentFixture.h"

#include "ci/ColorSpace.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>

namespace PSDAndGIMPTest {

using namespace layeredtest;

namespace {

// The result need not be a whole file name: expectPixelsOfGIMPsExport passes a prefix such as
// "layered-", and the layer's name and ".png" are added to the path later.
QString fixture(const QString &name) {
  return zvtest::sourceDir() + "/tests/data/psd-gimp/" + name;
}

// An sRGB level as Generic RGB (gamma 1.8, the same white): what a grey file
// converted through GIMP's grey profile, which has sRGB's curve, holds.
int sRGBToGenericRGB(int level) {
  // Level 128 is 0.502 encoded and about 0.216 linear, which gamma 1.8 encodes as 0.427, so the
  // result is 109. The ends stay put: 0 gives 0 and 255 gives 255.
  const double encoded = level / 255.0;
  const double linear = encoded <= 0.04045
                            ? encoded / 12.92
                            : std::pow((encoded + 0.055) / 1.055, 2.4);
  // Rounds to nearest; cutting off the fraction could use up the one level of tolerance the pixel
  // comparison allows.
  return int(std::lround(255 * std::pow(linear, 1 / 1.8)));
}

// A linear level in sRGB's curve: how GIMP's export shows a mask's coverage.
int linearToSRGB(int level) {
  // The inverse of the sRGB decoding above, with the matching threshold on the linear side. Level
  // 30 is 0.118 linear and comes out as 96.
  const double linear = level / 255.0;
  const double encoded = linear <= 0.0031308
                             ? linear * 12.92
                             : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return int(std::lround(255 * encoded));
}

// Every bitmap layer's premultiplied pixels against the PNG at prefix + its
// name, premultiplied the same way, within one level. The PNGs are sRGB;
// toDocument gives a value in the document's space.
void expectLayersEqualPNGs(const ZVDocument &document, const QString &prefix,
                           int (*toDocument)(int) = nullptr) {
  // Groups are passed over even where the cast succeeds, since no PNG is compared for them.
  for (const IMBaseLayer::Pointer &layer :
       document.magickWand().orderedLayersList()) {
    const auto *bitmap = dynamic_cast<const IMBitmapLayer *>(layer.get());
    if (!bitmap || layer->isGroupLayer())
      continue;
    SCOPED_TRACE(layer->name().toStdString());
    // The conversion fixes the byte order and gives straight alpha whatever the PNG stores, which
    // the index arithmetic below relies on. A file that fails to load stays a null image through
    // the conversion and is caught by the next check.
    const QImage reference = QImage(prefix + layer->name() + ".png")
                                 .convertToFormat(QImage::Format_RGBA8888);
    ASSERT_FALSE(reference.isNull());
    // The loops below take their bounds from the PNG but read the layer's buffer, so the sizes
    // must agree first. A failed ASSERT leaves this function only: later layers are not compared,
    // and the calling test carries on.
    ASSERT_EQ(layer->layerSize(), (platform::Size{double(reference.width()),
                                                  double(reference.height())}));
    const ZVImageBuffer &buffer = *bitmap->layerPixelsHolder()->_imageBuffer();
    // Collects the largest difference, so that a wrong layer gives one failure with its name
    // instead of one for each pixel.
    int worst = 0;
    for (int y = 0; y < reference.height(); ++y) {
      // Rows are found through rowBytes because a row may be longer than four bytes times the
      // width.
      const auto *row = static_cast<const std::uint8_t *>(buffer.bytes()) +
                        std::size_t(y) * buffer.rowBytes();
      const std::uint8_t *expected = reference.constScanLine(y);
      for (int x = 0; x < reference.width(); ++x) {
        const int alpha = expected[4 * x + 3];
        // Blue, green, red, alpha against red, green, blue, alpha.
        for (int channel = 0; channel < 3; ++channel) {
          // Channel 0 reads offset 2 (blue) and channel 2 reads offset 0 (red), which turns the
          // PNG's order into the buffer's.
          const int value = expected[4 * x + 2 - channel];
          // The conversion has to come before the multiplication by alpha: the curve is not
          // linear, so converting a premultiplied value would give another colour.
          const int straight = toDocument ? toDocument(value) : value;
          // Adding 127 rounds to nearest: 201 at alpha 128 is 25728, or 25855 with the 127, and
          // gives 101 where plain division gives 100. At alpha 0 the colour becomes 0, so whatever
          // colour the PNG keeps under full transparency does not count.
          const int premultiplied = (straight * alpha + 127) / 255;
          worst =
              std::max(worst, std::abs(row[4 * x + channel] - premultiplied));
        }
        worst = std::max(worst, std::abs(row[4 * x + 3] - alpha));
      }
    }
    EXPECT_LE(worst, 1);
  }
}

// Holds one document for each test: open() fills it, and tree(), named() and the pixel comparison
// then read from it. GoogleTest builds a new fixture object for each test, so layers from one test
// never reach the next.
class PSDFromGIMPTest : public testing::Test {
protected:
  void SetUp() override {
    textTool();
    IMMagickWandOpenSave::setFileManagerCallsForTesting({});
  }

  // Records a failure with the error's text and also returns it, so that callers can wrap the call
  // in ASSERT_TRUE and stop before they read a document that did not open.
  bool open(const QString &name) {
    platform::Error error;
    const bool opened = m_document->readFromURL(
        QUrl::fromLocalFile(fixture(name)), QStringLiteral("PSD"), &error);
    EXPECT_TRUE(opened) << error.localizedDescription().toStdString();
    return opened;
  }

  // Each layer of the tree, top first, as "name@depth".
  QStringList tree() const {
    // Depth counts from 1 at the top of the tree: "red" inside "Inner" inside "Outer" is listed as
    // "red@3".
    QStringList names;
    for (const IMBaseLayer::Pointer &layer :
         m_document->magickWand().orderedLayersList())
      names.append(layer->name() + "@" + QString::number(layer->childLevel()));
    return names;
  }

  // Returns the first match in the list's order, and null when no layer has the name.
  IMBaseLayer::Pointer named(const QString &name) const {
    for (const IMBaseLayer::Pointer &layer :
         m_document->magickWand().orderedLayersList())
      if (layer->name() == name)
        return layer;
    return nullptr;
  }

  void expectPixelsOfGIMPsExport(const QString &prefix,
                                 int (*toDocument)(int) = nullptr) const {
    // The hyphen joins the file's prefix to the layer's name: "layered" and "red" lead to
    // "layered-red.png".
    expectLayersEqualPNGs(*m_document, fixture(prefix + "-"), toDocument);
  }

  std::unique_ptr<ZVDocument> m_document = std::make_unique<ZVDocument>();
};

TEST_F(PSDFromGIMPTest,
       nestedGroupsMasksModesAndMillimetresOpenAsGIMPMadeThem) {
  ASSERT_TRUE(open("layered.psd"));
  // A group comes before its children, so this one list checks both stacking order and nesting:
  // "blue" and "red" follow "Inner", their parent.
  EXPECT_EQ(tree(), (QStringList{"Outer@1", "half@2", "Inner@2", "blue@3",
                                 "red@3", "Background@1"}));
  // The mode is the document's own code, as in the table further down: 63 is pass-through, 39
  // normal, 40 overlay, 44 screen and 37 multiply. Opacity is in per cent.
  struct Expected {
    const char *name;
    int mode;
    int opacity;
    bool visible;
  };
  for (const Expected &e :
       {Expected{"Outer", 63, 100, true}, Expected{"Inner", 39, 90, true},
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
  for (const auto &[name, visible, corner, next] :
       {std::tuple{"red", true, 0, 255}, std::tuple{"blue", false, 0, 0}}) {
    SCOPED_TRACE(name);
    // Masks are reached through a separate interface, so the cast can give null; the assertion
    // below checks the cast and the mask before either is used.
    const auto *maskable =
        dynamic_cast<const IMMaskableLayerProtocol *>(named(name).get());
    ASSERT_TRUE(maskable && maskable->layerMask());
    EXPECT_TRUE(maskable->isLinkedWithMask());
    EXPECT_EQ(maskable->layerMask()->isVisible(), visible);
    const ZVImageBuffer &mask =
        *maskable->layerMask()->layerPixelsHolder()->_imageBuffer();
    const auto *row = static_cast<const std::uint8_t *>(mask.bytes());
    EXPECT_EQ(row[0], corner);
    // At four bytes a pixel this is the first byte of the third pixel in the top row. The red
    // layer's mask goes from 0 at the corner to 255 here, which a shifted or inverted mask would
    // not.
    EXPECT_EQ(row[2 * 4], next);
  }
  // A layer without a mask must report null, not a mask that happens to hide nothing.
  EXPECT_FALSE(
      dynamic_cast<const IMMaskableLayerProtocol *>(named("half").get())
          ->layerMask());

  // 300 pixels per inch, shown per centimetre.
  EXPECT_EQ(m_document->magickWand().imageUnits(), 2);
  // 300 / 2.54 is about 118.11 and has no exact binary form, hence the tolerance.
  EXPECT_NEAR(m_document->magickWand().imageResolution().width, 300 / 2.54,
              0.01);
  EXPECT_EQ(m_document->magickWand().imageSize(), (platform::Size{8, 6}));
  EXPECT_EQ(m_document->guides().size(), 2);
  expectPixelsOfGIMPsExport("layered");
}

TEST_F(PSDFromGIMPTest, greyscaleOpensThroughItsProfileInGenericRGB) {
  // GIMP's own export is the same colours in sRGB: mid-greys differ by up to
  // 19 levels as numbers, and agree once both are in one space.
  ASSERT_TRUE(open("greyscale.psd"));
  EXPECT_EQ(tree(), (QStringList{"ramp@1"}));
  // The pixel comparison below converts GIMP's levels to this space, so its numbers mean something
  // only if the document really works in it.
  EXPECT_EQ(m_document->magickWand().workingColorSpace(),
            ci::ColorSpace::genericRGB());
  EXPECT_EQ(m_document->magickWand().imageSize(), (platform::Size{16, 2}));
  expectPixelsOfGIMPsExport("greyscale", sRGBToGenericRGB);
}

TEST_F(PSDFromGIMPTest, inchesAndALayerPastTheCanvasOpenAsGIMPMadeThem) {
  ASSERT_TRUE(open("inches.psd"));
  EXPECT_EQ(tree(), (QStringList{"corner@1", "Background@1"}));
  // The layer starts one pixel left of the canvas and two above it. The pixel comparison at the
  // end also checks the layer's full size against the PNG, so cropping it to the canvas would fail
  // there.
  EXPECT_EQ(named("corner")->layerOrigin(), (platform::Point{-1, -2}));
  EXPECT_EQ(named("corner")->opacity(), 60);
  // Unit 1 goes with a resolution per inch, so 150 is compared as it stands, without the division
  // by 2.54 that the centimetre file needs.
  EXPECT_EQ(m_document->magickWand().imageUnits(), 1);
  EXPECT_EQ(m_document->magickWand().imageResolution(),
            (platform::Size{150, 150}));
  EXPECT_EQ(m_document->magickWand().imageSize(), (platform::Size{5, 4}));
  EXPECT_TRUE(m_document->guides().isEmpty());
  expectPixelsOfGIMPsExport("inches");
}

// ---- Our files opened by GIMP ----

// Our blend codes with the name of the mode GIMP keeps for the same key (its
// hue, saturation, colour and luminosity are its LCH modes); GIMP opens a key
// it lacks as normal.
const std::map<int, const char *> kGIMPModesOfCodes{
    {20, "darken-only"},
    {33, "lighten-only"},
    {31, "lch-hue"},
    {43, "lch-chroma"},
    {10, "lch-color"},
    {34, "lch-lightness"},
    {37, "multiply"},
    {44, "screen"},
    {62, "dissolve"},
    {40, "overlay"},
    {30, "hardlight"},
    {45, "softlight"},
    {26, "difference"},
    {29, "exclusion"},
    {9, "dodge"},
    {8, "burn"},
    {54, "linear-burn"},
    {56, "addition"},
    {58, "vivid-light"},
    {59, "linear-light"},
    {60, "pin-light"},
    {61, "hard-mix"},
    {64, "divide"},
    {51, "subtract"},
    {55, "luma-darken-only"},
    {57, "luma-lighten-only"},
    {39, "normal"},
    {63, "pass-through"},
};

// Opaque greys (g, g, g, 255), so that a mask's stored plane is g itself.
ZVLayerPixelsHolder::Pointer greyHolder(int width, int height) {
  ZVImageBuffer::Pointer buffer =
      ZVImageBuffer::initWithSize({double(width), double(height)});
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t *p = static_cast<std::uint8_t *>(buffer->bytes()) +
                        std::size_t(y) * buffer->rowBytes() + 4 * x;
      // A 3 by 2 mask holds 30, 100, 170 and then 70, 140, 210: the values differ, so a shifted or
      // flipped mask shows. The test at the end repeats this formula, and the two must change
      // together. Larger masks can pass 255 and wrap: x = 3, y = 1 would be 280, stored as 24.
      p[0] = p[1] = p[2] = std::uint8_t(30 + 70 * x + 40 * y);
      // With full alpha the premultiplied and straight values are the same.
      p[3] = 255;
    }
  return ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer);
}

// The origin is in the document's coordinates, not relative to the layer that gets the mask. Edge
// type 1 stands for black outside the mask's rectangle, 0 for white.
IMBitmapLayerMask::Pointer greyMask(int width, int height,
                                    platform::Point origin, int edgeType) {
  IMBitmapLayerMask::Pointer mask =
      IMBitmapLayerMask::initWithWandContainer(greyHolder(width, height), "");
  mask->setLayerOrigin(origin);
  mask->setEdgeType(edgeType);
  return mask;
}

// One line of the listing the GIMP script leaves.
struct GIMPLayer {
  int depth = 0;
  QString name;
  platform::Point origin;
  platform::Size size;
  // On GIMP's scale of 0 to 255, where the document counts in per cent.
  int opacity = 0;
  QString mode;
  bool visible = false;
  // One of "none", "on" or "off"; "off" is a mask that is present but disabled.
  QString mask;
};

// Takes a document on a round trip: buildDocument() makes it, save() writes it as PSD, runGIMP()
// has a script open it and leave a listing and PNGs in m_folder, and listing() reads the text
// back. The steps depend on one another in that order.
class PSDToGIMPTest : public testing::Test {
protected:
  void SetUp() override {
    textTool();
    IMMagickWandOpenSave::setFileManagerCallsForTesting({});
    // Empty when the program is not found, which the test takes as its sign to skip.
    m_gimp = QStandardPaths::findExecutable(QStringLiteral("gimp-console"));
    m_folder =
        zvtest::isolatedRoot() + QStringLiteral("/psd-to-gimp-") +
        QString::fromLatin1(
            testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run left, so that an old listing or PNG cannot pass for this run's
    // result if GIMP writes nothing.
    QDir(m_folder).removeRecursively();
    QDir().mkpath(m_folder + "/gimp");
  }

  // Nested groups, masks of both default colours (one disabled), hidden
  // layers, opacities and one layer for each blend mode with a key.
  void buildDocument() {
    IMMagickWand &model = m_document.magickWand();
    model.newImageWithSize({12, 10}, 72, 1, nullptr, true);
    const std::shared_ptr<IMRootLayer> root = model.rootLayer();
    // The comparison with GIMP goes layer by layer, so the tree must hold just the layers added
    // below, whatever a new image starts with.
    root->removeAllSublayers();

    const IMGroupLayer::Pointer outer = IMGroupLayer::create();
    outer->setName("Outer");
    outer->setCompositeOperator(63);
    outer->setOpacity(80);
    const IMGroupLayer::Pointer inner = IMGroupLayer::create();
    inner->setName("Inner");
    inner->setOpacity(50);
    inner->setVisible(false);
    const IMBitmapLayer::Pointer deep = bitmapLayer("deep", 4, 3, {1, 1}, 1);
    // The mask is smaller than its layer and lies inside it, so the layer has pixels both under
    // the mask and outside it, where the edge type decides. The veiled layer's mask is laid out
    // the same way with the other edge type.
    deep->setLayerMask(greyMask(2, 2, {2, 2}, 0));
    const IMBitmapLayer::Pointer veiled =
        bitmapLayer("veiled", 5, 4, {6, 5}, 2);
    veiled->setOpacity(90);
    veiled->setCompositeOperator(37);
    veiled->setLayerMask(greyMask(3, 2, {7, 6}, 1));
    veiled->layerMask()->setVisible(false);
    root->addSublayer(outer);
    outer->addSublayer(inner);
    inner->addSublayer(deep);
    outer->addSublayer(veiled);

    int index = 0;
    for (const auto &[code, name] : kGIMPModesOfCodes) {
      // Pass-through is already on the group above. Skipping happens before the index advances, so
      // the grid of layers has no gaps.
      if (code == 39 || code == 63)
        continue;
      // The 26 layers fill a grid of six columns in 2 pixel steps, which fits the 12 by 10 canvas.
      // Index 7 lands at (2, 2) with opacity 79 and is hidden. The names must be unique, because
      // GIMP's exports are looked up by them.
      const IMBitmapLayer::Pointer layer = bitmapLayer(
          QStringLiteral("mode%1").arg(code), 2, 2,
          {double(index % 6 * 2), double(index / 6 * 2)}, index + 3);
      layer->setCompositeOperator(code);
      // The last index, 25, gives 25 per cent. The formula falls below zero from index 34, so a
      // much longer table would need another step.
      layer->setOpacity(100 - 3 * index);
      layer->setVisible(index % 4 != 3);
      root->addSublayer(layer);
      ++index;
    }
    root->addSublayer(bitmapLayer("background", 12, 10, {0, 0}, 40));
  }

  bool save(const QString &file) {
    m_document.magickWandOpenSave().setZVDocumentToUse(&m_document);
    platform::Error error;
    // The result is kept in a variable so that the document is detached again on the next line
    // whether or not the save worked.
    const bool saved = m_document.magickWandOpenSave().ZVOSF_SaveFileAtURL(
        QUrl::fromLocalFile(file), QStringLiteral("com.adobe.photoshop-image"),
        "PSD", &error);
    m_document.magickWandOpenSave().setZVDocumentToUse(nullptr);
    EXPECT_TRUE(saved) << error.localizedDescription().toStdString();
    return saved;
  }

  // GIMP's console run in a configuration of its own, with its output
  // when it fails.
  QByteArray runGIMP(const QStringList &arguments) {
    QProcess gimp;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps the user's own GIMP settings from influencing the result, and keeps the test from
    // writing to them.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder + "/config");
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_folder + "/cache");
    gimp.setProcessEnvironment(environment);
    // Joins error output to standard output, so that readAll below returns both for the failure
    // messages.
    gimp.setProcessChannelMode(QProcess::MergedChannels);
    gimp.start(m_gimp, arguments);
    // Against a GIMP that hangs, not a measure of speed.
    EXPECT_TRUE(gimp.waitForFinished(300000));
    const QByteArray output = gimp.readAll();
    EXPECT_EQ(gimp.exitStatus(), QProcess::NormalExit) << output.toStdString();
    // The exit code is meaningful only after a normal exit, so the exit status is checked as well.
    EXPECT_EQ(gimp.exitCode(), 0) << output.toStdString();
    return output;
  }

  static QString schemeString(const QString &text) {
    QString quoted = text;
    // Backslashes must be doubled first. For a"b this order gives a\"b; the other way round, the
    // backslash added for the quote would itself be doubled and the quote would end the Scheme
    // string early.
    quoted.replace("\\", "\\\\").replace("\"", "\\\"");
    return "\"" + quoted + "\"";
  }

  // A malformed line is reported and left out, so the layer count in the test then fails too,
  // before any layers are compared out of step.
  std::vector<GIMPLayer> listing() const {
    std::vector<GIMPLayer> layers;
    QFile file(m_folder + "/gimp/tree.txt");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QString &line :
         QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
      const QStringList f = line.split('\t');
      EXPECT_EQ(f.size(), 10) << line.toStdString();
      if (f.size() != 10)
        continue;
      // The values follow the order of GIMPLayer's fields, with x and y, then width and height,
      // paired. Text that is not a number becomes 0 here without an error and shows up only in the
      // comparison.
      layers.push_back({f[0].toInt(),
                        f[1],
                        {f[2].toDouble(), f[3].toDouble()},
                        {f[4].toDouble(), f[5].toDouble()},
                        f[6].toInt(),
                        f[7],
                        f[8] == "visible",
                        f[9]});
    }
    return layers;
  }

  ZVDocument m_document;
  QString m_gimp;
  // Holds the saved PSD, GIMP's private configuration and cache, and, under "gimp", what the
  // script writes. It is named after the running test, so tests do not share files.
  QString m_folder;
};

TEST_F(PSDToGIMPTest, GIMPOpensOurFileAsTheDocument) {
  if (m_gimp.isEmpty())
    GTEST_SKIP() << "GIMP is not installed (no gimp-console on the path): our "
                    "files were not opened in GIMP";
  const QByteArray version = runGIMP({QStringLiteral("--version")}).trimmed();
  std::cout << "[ GIMP     ] " << version.toStdString() << std::endl;
  RecordProperty("gimp_version", version.toStdString());

  buildDocument();
  const QString file = m_folder + "/ours.psd";
  ASSERT_TRUE(save(file));
  const QString script =
      zvtest::sourceDir() + "/tests/data/psd-gimp/list-tree.scm";
  // Runs without interface, data or fonts. The second batch command makes GIMP quit; without it
  // the console could stay open until the wait in runGIMP() ends.
  runGIMP({"-i", "-d", "-f", "-b",
           "(begin (load " + schemeString(script) + ") (list-tree " +
               schemeString(file) + " " + schemeString(m_folder + "/gimp") +
               "))",
           "-b", "(gimp-quit 0)"});

  const std::vector<GIMPLayer> opened = listing();
  const IMMagickWand::LayerList layers =
      m_document.magickWand().orderedLayersList();
  // The loop indexes both lists by the document's count, so unequal lengths must stop the test
  // here.
  ASSERT_EQ(opened.size(), layers.size());
  QStringList lacking;
  for (std::size_t index = 0; index < layers.size(); ++index) {
    const IMBaseLayer &layer = *layers[index];
    const GIMPLayer &gimp = opened[index];
    SCOPED_TRACE(layer.name().toStdString());
    EXPECT_EQ(gimp.name.toStdString(), layer.name().toStdString());
    EXPECT_EQ(gimp.depth, layer.childLevel());
    // Turns per cent into 0 to 255, rounding halves up: 50 gives 12800 / 100 = 128, and 25 gives
    // 6425 / 100 = 64.
    EXPECT_EQ(gimp.opacity, (layer.opacity() * 255 + 50) / 100);
    EXPECT_EQ(gimp.visible, layer.isVisible());
    // at() throws for a code the table lacks, so a mode used in buildDocument() needs an entry
    // there.
    const QString mode =
        QString::fromLatin1(kGIMPModesOfCodes.at(layer.compositeOperator()));
    // Normal in place of another mode is noted rather than failed, as GIMP's set of modes decides
    // it; any other difference is a failure.
    if (gimp.mode == "normal" && mode != "normal")
      lacking.append(mode + " (" + QString::number(layer.compositeOperator()) +
                     ")");
    else
      EXPECT_EQ(gimp.mode.toStdString(), mode.toStdString());
    // A group's bounds are GIMP's own, from its children.
    if (!layer.isGroupLayer()) {
      EXPECT_EQ(gimp.origin, layer.layerOrigin());
      EXPECT_EQ(gimp.size, layer.layerSize());
    }
    const auto *maskable =
        dynamic_cast<const IMMaskableLayerProtocol *>(&layer);
    const auto mask = maskable ? maskable->layerMask() : nullptr;
    EXPECT_EQ(gimp.mask.toStdString(), !mask               ? "none"
                                       : mask->isVisible() ? "on"
                                                           : "off");
    if (!mask)
      continue;
    // GIMP's mask covers its layer: ours where it lies, its default colour
    // elsewhere; our stored levels are its coverage.
    const QImage plane =
        QImage(m_folder + "/gimp/" + layer.name() + "-mask.png")
            .convertToFormat(QImage::Format_Grayscale8);
    // The exported plane has the layer's size, not the mask's. A PNG that did not load has size 0
    // by 0 and fails here as well.
    ASSERT_EQ(plane.size(), QSize(int(layer.layerSize().width),
                                  int(layer.layerSize().height)));
    const platform::Point at = mask->layerOrigin();
    const platform::Size size = mask->layerSize();
    const int outside =
        dynamic_cast<const IMBitmapLayerMask &>(*mask).edgeType() == 1 ? 0
                                                                       : 255;
    for (int y = 0; y < plane.height(); ++y)
      for (int x = 0; x < plane.width(); ++x) {
        // Moves a pixel of the layer into the mask's coordinates. For "deep" at (1, 1) with its
        // mask at (2, 2), x = 0 gives -1, outside; x = 1 and 2 give 0 and 1, inside; x = 3 gives
        // 2, past the mask's width.
        const int mx = int(layer.layerOrigin().x - at.x) + x;
        const int my = int(layer.layerOrigin().y - at.y) + y;
        const bool inside =
            mx >= 0 && my >= 0 && mx < size.width && my < size.height;
        // For "deep" at x = 2, y = 1 the mask position is (1, 0), so the stored level is 100 and
        // the export should show 168.
        EXPECT_NEAR(plane.constScanLine(y)[x],
                    linearToSRGB(inside ? 30 + 70 * mx + 40 * my : outside), 1)
            << "at " << x << ", " << y;
      }
  }
  std::cout << "[ GIMP     ] modes GIMP lacks, opened as normal: "
            << (lacking.isEmpty() ? QStringLiteral("none") : lacking.join(", "))
                   .toStdString()
            << std::endl;
  RecordProperty("gimp_lacks", lacking.join(", ").toStdString());
  // Compares each bitmap layer's own pixels, not the composite, so hidden layers count too. No
  // conversion is passed: the exports are expected to hold the document's own numbers.
  expectLayersEqualPNGs(m_document, m_folder + "/gimp/");
}

} // namespace

}  // namespace PSDAndGIMPTest
