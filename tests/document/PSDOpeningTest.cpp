// Opening Photoshop files into a document: the tree, masks, links and
// document state that the Photoshop callbacks build, through a fake reader
// behind the file manager; then real files, written by the test helper and
// read by the framework's reader, as a person opens them.

#include "DocumentTestSupport.h"
#include "LayeredDocumentFixture.h"

#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMRootLayer.h"
#include "model/ZVLinkedLayersGroup.h"
#include "opensave/ZVOS_Errors.h"
#include "support/PSDTestFile.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <cstring>

namespace PSDOpeningTest {

using namespace documenttest;

namespace {

// A record of w × h pixels, each (blue, green, red, alpha) = (seed, seed, seed, 255).
ZVOS_PSDLayerRecord record(const QString& name, int width = 1, int height = 1, std::uint8_t seed = 7)
{
    ZVOS_PSDLayerRecord made;
    made.name = name;
    made.size = {double(width), double(height)};
    // Rows are packed with no padding, four bytes to a pixel, which is what lets the loop below
    // treat the block as one run and reach pixel n at byte n × 4.
    made.rowBytes = std::uint64_t(width) * 4;
    auto* bytes = static_cast<std::uint8_t*>(std::malloc(made.rowBytes * std::size_t(height)));
    // The three colour bytes take the seed and the fourth is full alpha, so a test can tell one
    // record's pixels from another's by its first byte. A 2 × 1 record with seed 99 holds 99, 99,
    // 99, 255 twice.
    for (int index = 0; index < width * height; ++index) {
        std::memset(bytes + index * 4, seed, 3);
        bytes[index * 4 + 3] = 255;
    }
    // The record takes over the block here, so nothing in this function frees it.
    made.nativePixelsBuffer.reset(bytes);
    return made;
}

// Gives the record a 2 × 1 mask at (3, 4) with every byte 200. The origin differs from the layer's
// own, so a test can see that the mask's place is taken from the mask fields. The caller's default
// colour is what decides the mask's edge type once the file is open.
void addMask(ZVOS_PSDLayerRecord& layer, std::uint8_t defaultColor, bool visible = true)
{
    layer.hasLayerMask = true;
    layer.maskIsVisible = visible;
    layer.isLinkedWithLayer = true;
    layer.maskSize = {2, 1};
    layer.maskOrigin = {3, 4};
    layer.maskRowBytes = 8;
    layer.maskDefaultColor = defaultColor;
    auto* bytes = static_cast<std::uint8_t*>(std::malloc(8));
    std::memset(bytes, 200, 8);
    layer.maskNativePixelsBuffer.reset(bytes);
}

using LoadAnswer = ZVOS_OpenSaveDelegate::LoadAnswer;

// Takes the record by value, so a test can hand over a temporary or a moved record and the
// delegate still gets a named object that lives through the call. An empty answer means the record
// was accepted; otherwise it carries the error.
LoadAnswer layer(ZVOS_OpenSaveDelegate& delegate, ZVOS_PSDLayerRecord made)
{
    return delegate.ZVOS_PSD_AddLayerWithSize(made);
}

// Delivers the record that ends the innermost open group and gives it its name, mask and
// expansion. It has to follow a matching ZVOSF_Open_PSD_StartNewGroup; with no group open the
// record becomes an ordinary pixel layer.
LoadAnswer group(ZVOS_OpenSaveDelegate& delegate, ZVOS_PSDLayerRecord made, bool expanded = true)
{
    return delegate.ZVOS_PSD_AddLayerGroupWithSize(made, expanded);
}

// A masks palette that counts what it was asked.
class CountingMasksPalette : public ZVDocumentMasksPalette {
public:
    // Stands in as the shared palette for exactly as long as it lives. The destructor clears the
    // shared pointer, so document code that runs later cannot reach a destroyed palette.
    CountingMasksPalette() { setShared(this); }
    ~CountingMasksPalette() override { setShared(nullptr); }
    // The three recorded calls go into one list, so a test can check their order and number
    // together. The other overrides record nothing and so cannot disturb that list.
    void setMainWindow(QWidget*) override { calls.append("window"); }
    void loadMasks() override { calls.append("load"); }
    void selectionChanged() override { calls.append("selection"); }
    void setOpenSelectionIndexes(const QList<qint64>&) override {}
    void setVisibleTableRect(const platform::Rect&) override {}
    QList<qint64> selectionIndexesWithoutQuickMask() const override { return {}; }
    platform::Rect tableVisibleRect() const override { return {}; }
    QStringList calls;
};

// Holds one document with its fake surroundings. A test delivers records through open, then
// inspects the result with tree and named; the derived fixture replaces the fake delivery with
// files on disk.
class PSDOpeningTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The running test's name is part of the folder, so tests that use the same file name do
        // not overwrite each other's files.
        m_folder = zvtest::isolatedRoot() + QStringLiteral("/psd-")
            + QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(m_folder);
    }

    // Opens a file whose records the reader delivers, bottom first.
    std::optional<platform::Error> open(const std::function<std::optional<platform::Error>(ZVOS_OpenSaveDelegate&)>& deliver,
                                        const QVariantList& guides = {})
    {
        // The reader plays both halves of a load: first the records, then the closing call with
        // the image's size, resolution, unit, keywords and guides. It holds references to the
        // arguments of open, so it may run only during the read below; the next open replaces it.
        m_files.reader = [&](ZVOS_OpenSaveDelegate& delegate, const QUrl&) -> std::optional<platform::Error> {
            // An error from a record ends the load before the closing call, as the error itself is
            // the reader's answer.
            if (auto failed = deliver(delegate))
                return failed;
            // A 10 × 8 image at 150 per unit, with unit 1. The document is expected to report 150
            // for both axes.
            return delegate.ZVOSF_Open_PSD_LoadImage_Size({10, 8}, 150, 1, {}, {}, {"k"}, guides, false, false);
        };
        // Nothing is written at this path: the fake reader ignores the URL it is given and answers
        // from the records alone.
        return read(QUrl::fromLocalFile(m_folder + "/file.psd"));
    }

    // Turns the success flag and error parameter of readFromURL into one value. Empty means the
    // file opened, which is why the tests expect success with ASSERT_FALSE.
    std::optional<platform::Error> read(const QUrl& url)
    {
        platform::Error error;
        if (m_document.readFromURL(url, QStringLiteral("PSD"), &error))
            return std::nullopt;
        return error;
    }

    // Each layer of the tree, top first, as "name@depth".
    QStringList tree() const
    {
        // A layer directly under the root has level 1, and each enclosing group adds one. A layer
        // in a group within a group therefore reads "A@3".
        QStringList names;
        for (const IMBaseLayer::Pointer& layer : m_document.magickWand().orderedLayersList())
            names.append(layer->name() + "@" + QString::number(layer->childLevel()));
        return names;
    }

    // Returns the topmost layer of that name, or null when there is none. The tests give their
    // layers distinct names and dereference the result directly, so a misspelt name would crash
    // rather than fail politely.
    IMBaseLayer::Pointer named(const QString& name) const
    {
        for (const IMBaseLayer::Pointer& layer : m_document.magickWand().orderedLayersList())
            if (layer->name() == name)
                return layer;
        return nullptr;
    }

    QString m_folder;
    FakeFileManager m_files;
    layeredtest::FileStateLayersPalette m_layers;
    CountingMasksPalette m_masks;
    // Declared last so that it is destroyed first, while the palettes and the fake file manager
    // above still exist.
    ZVDocument m_document;
};

// Records come bottom first while the tree is read top first, so each expected list runs opposite
// to its delivery. In the first case T stays at the root, the start opens a group, A and B fall
// into it, G closes and names it, and Z lands at the root again: Z@1, G@1, B@2, A@2, T@1.
TEST_F(PSDOpeningTest, groupsGatherTheRecordsBetweenTheirStartAndTheirOwnRecord)
{
    struct Case {
        const char* what;
        std::function<LoadAnswer(ZVOS_OpenSaveDelegate&)> deliver;
        QStringList tree;
    };
    const std::vector<Case> cases = {
        {"T, start, A, B, G, Z",
         [](ZVOS_OpenSaveDelegate& d) {
             layer(d, record("T"));
             d.ZVOSF_Open_PSD_StartNewGroup();
             layer(d, record("A"));
             layer(d, record("B"));
             group(d, record("G"));
             return layer(d, record("Z"));
         },
         {"Z@1", "G@1", "B@2", "A@2", "T@1"}},
        {"nested: start, start, A, inner, B, outer",
         [](ZVOS_OpenSaveDelegate& d) {
             // Two starts in a row open the outer group and then the inner one. The record "inner"
             // closes the latest of them, so B, delivered next, belongs to the outer group at
             // level 2 while A stays at level 3.
             d.ZVOSF_Open_PSD_StartNewGroup();
             d.ZVOSF_Open_PSD_StartNewGroup();
             layer(d, record("A"));
             group(d, record("inner"));
             layer(d, record("B"));
             return group(d, record("outer"));
         },
         {"outer@1", "B@2", "inner@2", "A@3"}},
        {"a group record with no group open is a pixel layer",
         [](ZVOS_OpenSaveDelegate& d) {
             layer(d, record("A"));
             // The size and seed differ from the defaults, so the check after the loop can
             // recognise this record's own pixels.
             return group(d, record("G", 2, 1, 99));
         },
         {"G@1", "A@1"}},
    };
    // One document serves all the cases, so each expected tree also shows that opening a file
    // replaces the layers of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(open(c.deliver));
        EXPECT_EQ(tree(), c.tree);
    }
    // The document still holds the last case's tree, where G arrived with no group open. It must
    // be a pixel layer before the cast to IMBitmapLayer below, which is not checked at run time.
    const IMBaseLayer::Pointer pixelGroup = named("G");
    ASSERT_FALSE(pixelGroup->isGroupLayer());
    const auto* bytes = static_cast<const std::uint8_t*>(
        std::static_pointer_cast<IMBitmapLayer>(pixelGroup)->layerPixelsHolder()->_imageBuffer()->bytes());
    EXPECT_EQ(bytes[0], 99);
}

TEST_F(PSDOpeningTest, opacityBlendKeysFlagsAndLinksAreTranslated)
{
    // The stored byte is scaled from 0–255 to 0–100 and rounded to the nearest whole number. 127 ×
    // 100 / 255 is 49.8 and gives 50, where cutting off the fraction would give 49; 1 gives 0.39
    // and so 0.
    const std::vector<std::pair<int, int>> opacities = {{255, 100}, {128, 50}, {127, 50}, {1, 0}, {0, 0}};
    for (const auto& [stored, percent] : opacities)
        EXPECT_EQ(IMMagickWandOpenSave::percentOfPSDOpacity(std::uint8_t(stored)), percent) << stored;

    IMMagickWandOpenSave& callbacks = m_document.magickWandOpenSave();
    // Keys are matched whole, with their padding space and their case. "hue " is 31, but "hue"
    // without the space and "MUL " in capitals are unknown keys and fall back to 39, the code of
    // "norm".
    const std::vector<std::pair<const char*, int>> keys = {
        {"norm", 39}, {"pass", 63}, {"dark", 20}, {"lite", 33}, {"hue ", 31}, {"sat ", 43}, {"colr", 10},
        {"lum ", 34}, {"mul ", 37}, {"scrn", 44}, {"diss", 62}, {"over", 40}, {"hLit", 30}, {"sLit", 45},
        {"diff", 26}, {"smud", 29}, {"div ", 9},  {"idiv", 8},  {"lbrn", 54}, {"lddg", 56}, {"vLit", 58},
        {"lLit", 59}, {"pLit", 60}, {"hMix", 61}, {"fdiv", 64}, {"fsub", 51}, {"dkCl", 55}, {"lgCl", 57},
        {"hue", 39},  {"MUL ", 39}, {"", 39},
    };
    for (const auto& [key, code] : keys)
        EXPECT_EQ(callbacks.ZVOSF_Open_PSD_Layer_CompositeOperatorFromPSDstring(key), code) << key;

    ASSERT_FALSE(open([](ZVOS_OpenSaveDelegate& d) {
        // Link number 5 is shared by three layers and makes one set. Number 0 stands for no link,
        // and 7 has a single member, so neither "d" nor "lone" may end up in a set.
        for (const auto& [name, id] : std::vector<std::pair<const char*, int>>{
                 {"a", 5}, {"b", 5}, {"c", 5}, {"d", 0}, {"lone", 7}}) {
            ZVOS_PSDLayerRecord made = record(name);
            made.linkedGroupID = id;
            made.layerOpacity = 128;
            made.compositeOP = 37;
            // Each of the three flags is set on a different layer, so the checks at the end look
            // for each one on the layer that carried it.
            made.isVisible = std::string(name) != "d";
            made.isCLippingLayer = std::string(name) == "b";
            made.preserveTransparency = std::string(name) == "c";
            made.layerOrigin = {2, 3};
            if (auto failed = layer(d, std::move(made)))
                return failed;
        }
        return LoadAnswer();
    }));
    const auto a = named("a");
    ASSERT_TRUE(a->linkedLayersGroup());
    EXPECT_EQ(a->linkedLayersGroup()->linkedLayers().size(), 3u);
    EXPECT_EQ(named("c")->linkedLayersGroup()->linkedLayers().size(), 3u);
    EXPECT_FALSE(named("d")->linkedLayersGroup());
    EXPECT_FALSE(named("lone")->linkedLayersGroup());
    EXPECT_EQ(a->opacity(), 50);
    EXPECT_EQ(a->compositeOperator(), 37);
    EXPECT_EQ(a->layerOrigin(), (platform::Point{2, 3}));
    EXPECT_FALSE(named("d")->isVisible());
    EXPECT_TRUE(std::static_pointer_cast<IMBitmapLayer>(named("b"))->isClippingMaskLayer());
    EXPECT_TRUE(std::static_pointer_cast<IMBitmapLayer>(named("c"))->preserveTransparency());
}

// A mask's default colour says what lies beyond its rectangle: 0 becomes edge type 1 and 255
// becomes edge type 0. The test covers this on layers and on a group, along with the groups'
// expansion, the guides and the calls made to the palettes.
TEST_F(PSDOpeningTest, masksTakeTheirEdgeFromTheDefaultColourAndGroupsTheirExpansion)
{
    ASSERT_FALSE(open([](ZVOS_OpenSaveDelegate& d) {
        ZVOS_PSDLayerRecord hides = record("hides");
        addMask(hides, 0, false);
        layer(d, std::move(hides));
        d.ZVOSF_Open_PSD_StartNewGroup();
        ZVOS_PSDLayerRecord shows = record("shows");
        addMask(shows, 255);
        layer(d, std::move(shows));
        ZVOS_PSDLayerRecord closed = record("closed");
        // 63 is the code of the key "pass", set here to see that a group keeps it on opening.
        closed.compositeOP = 63;
        addMask(closed, 0);
        group(d, std::move(closed), false);
        // A start followed at once by its group record makes an empty group, which must open as a
        // group all the same.
        d.ZVOSF_Open_PSD_StartNewGroup();
        return group(d, record("open"), true);
    }, {QVariantMap{{"_position", 120}, {"_horizontal", true}}, QVariantMap{{"_position", 7.5}, {"_horizontal", false}}}));

    const auto hides = std::static_pointer_cast<IMBitmapLayer>(named("hides"));
    ASSERT_TRUE(hides->layerMask());
    EXPECT_EQ(hides->layerMask()->edgeType(), 1);
    EXPECT_FALSE(hides->layerMask()->isVisible());
    EXPECT_EQ(hides->layerMask()->layerOrigin(), (platform::Point{3, 4}));
    // The mask has to point back at the layer that owns it, and opening must leave the layer
    // itself, not its mask, as the thing being edited.
    EXPECT_EQ(hides->layerMask()->maskParentLayer(), hides);
    EXPECT_TRUE(hides->isLinkedWithMask());
    EXPECT_FALSE(hides->isEditingMask());
    const auto shows = std::static_pointer_cast<IMBitmapLayer>(named("shows"));
    EXPECT_EQ(shows->layerMask()->edgeType(), 0);
    EXPECT_TRUE(shows->layerMask()->isVisible());
    const auto closed = std::static_pointer_cast<IMGroupLayer>(named("closed"));
    ASSERT_TRUE(closed->layerMask());
    EXPECT_EQ(closed->layerMask()->edgeType(), 1);
    EXPECT_EQ(closed->compositeOperator(), 63);

    const QString id = m_document.uniqueID();
    // The palette keeps expansion per document and per layer. Lookup with at throws for a layer it
    // was not told about, so a missing call fails here instead of passing as "collapsed".
    EXPECT_EQ(m_layers.expanded[id].at(closed.get()), false);
    EXPECT_EQ(m_layers.expanded[id].at(named("open").get()), true);
    EXPECT_TRUE(m_document.fitOnStartup());
    // The whole list is compared, so a repeated call or a different order fails as well as a
    // missing one.
    EXPECT_EQ(m_masks.calls, (QStringList{"window", "load", "selection"}));

    const QVariantList guides = m_document.guides();
    ASSERT_EQ(guides.size(), 2);
    // A horizontal guide becomes orientation 0 and a vertical one orientation 1; the position
    // passes through unscaled.
    EXPECT_EQ(guides[0].toMap().value("ZVGuideOrientationKey").toInt(), 0);
    EXPECT_EQ(guides[0].toMap().value("ZVGuidePositionKey").toDouble(), 120);
    EXPECT_EQ(guides[1].toMap().value("ZVGuideOrientationKey").toInt(), 1);
    EXPECT_EQ(m_document.magickWand().imageSize(), (platform::Size{10, 8}));
    EXPECT_EQ(m_document.magickWand().imageResolution(), (platform::Size{150, 150}));
}

TEST_F(PSDOpeningTest, aRecordWithoutPixelsIsRefusedWithTheDamageCode)
{
    const std::optional<platform::Error> error = open([](ZVOS_OpenSaveDelegate& d) {
        ZVOS_PSDLayerRecord made = record("a");
        // Only the pixels are taken away, so the refusal can have no other cause. The callback's
        // error must travel back through the reader to the caller of readFromURL with its code
        // intact.
        made.nativePixelsBuffer.reset();
        return layer(d, std::move(made));
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ZVOSDamagedImageError);
}

// ---- Real files through the framework's reader ----

class PSDFileOpeningTest : public PSDOpeningTest {
protected:
    std::optional<platform::Error> openFile(const psdtest::File& file, const QString& name = "real.psd")
    {
        // Removes the fixture's fake calls, so that the read below goes to the framework's reader
        // and the file on disk.
        IMMagickWandOpenSave::setFileManagerCallsForTesting({});
        const QString path = m_folder + "/" + name;
        QFile out(path);
        // EXPECT is used because ASSERT returns without a value, which a function with a result
        // does not allow.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(psdtest::write(file));
        // Closing flushes the buffered bytes; the reader opens the same path next and must find
        // the whole file.
        out.close();
        return read(QUrl::fromLocalFile(path));
    }
};

TEST_F(PSDFileOpeningTest, aLayeredFileOpensWithItsTreePixelsAndMasks)
{
    psdtest::File file = psdtest::rgbFile(6, 4);
    // Rectangles are given as top, left, bottom, right, so {0, 0, 4, 6} covers the canvas of width
    // 6 and height 4.
    psdtest::Layer background = psdtest::solidLayer("Background", {0, 0, 4, 6}, 255, 255, 255);
    psdtest::Layer red = psdtest::solidLayer("red", {1, 1, 3, 3}, 255, 0, 0);
    red.opacity = 128;
    red.mask = psdtest::Mask{{0, 0, 4, 6}, 0, 0};
    // Channel -2 carries the mask's samples, sized by the mask's rectangle and not by the layer's.
    // Columns 0 to 2 show the layer and columns 3 to 5 hide it.
    red.channels.push_back({-2, psdtest::plane(6, 4, [](int x, int) { return std::uint8_t(x < 3 ? 255 : 0); })});
    psdtest::Layer hidden = psdtest::solidLayer("hidden", {0, 0, 1, 1}, 0, 0, 255);
    hidden.flags = 2;
    hidden.blendKey = "scrn";
    file.layers = {background, psdtest::groupStart(), red, hidden, psdtest::groupRecord("group", true, "pass")};
    file.resources = {psdtest::resolutionResource(240, 1), psdtest::guidesResource({{2, true}})};

    ASSERT_FALSE(openFile(file));
    EXPECT_EQ(tree(), (QStringList{"group@1", "hidden@2", "red@2", "Background@1"}));
    EXPECT_EQ(named("group")->compositeOperator(), 63);
    EXPECT_EQ(named("hidden")->compositeOperator(), 44);
    EXPECT_FALSE(named("hidden")->isVisible());
    EXPECT_EQ(named("red")->opacity(), 50);
    const auto redLayer = std::static_pointer_cast<IMBitmapLayer>(named("red"));
    EXPECT_EQ(redLayer->layerOrigin(), (platform::Point{1, 1}));
    const auto* pixel = static_cast<const std::uint8_t*>(redLayer->layerPixelsHolder()->_imageBuffer()->bytes());
    // Pixels are held as blue, green, red, alpha, so opaque red reads 0, 0, 255, 255.
    EXPECT_EQ(std::vector<int>(pixel, pixel + 4), (std::vector<int>{0, 0, 255, 255}));
    ASSERT_TRUE(redLayer->layerMask());
    EXPECT_EQ(redLayer->layerMask()->edgeType(), 1);
    const ZVImageBuffer& mask = *redLayer->layerMask()->layerPixelsHolder()->_imageBuffer();
    const auto* maskRow = static_cast<const std::uint8_t*>(mask.bytes());
    // The mask's buffer also has four bytes to a pixel. Columns 2 and 3, at bytes 8 and 12, are
    // the two sides of the step from 255 to 0.
    EXPECT_EQ(maskRow[2 * 4], 255);
    EXPECT_EQ(maskRow[3 * 4], 0);
    EXPECT_EQ(m_document.magickWand().imageSize(), (platform::Size{6, 4}));
    EXPECT_EQ(m_document.magickWand().imageResolution(), (platform::Size{240, 240}));
    EXPECT_EQ(m_document.guides().size(), 1);
}

// A mask made from a selection hides what lies outside its rectangle; one
// that shows its outside leaves the layer whole there.
TEST_F(PSDFileOpeningTest, aMaskHidesOrShowsTheLayerOutsideItsRectangleByItsDefaultColour)
{
    layeredtest::RendererInstalled renderer;
    for (const std::uint8_t defaultColour : {std::uint8_t(0), std::uint8_t(255)}) {
        SCOPED_TRACE(int(defaultColour));
        psdtest::File file = psdtest::rgbFile(4, 1);
        psdtest::Layer red = psdtest::solidLayer("red", {0, 0, 1, 4}, 255, 0, 0);
        // The mask covers columns 0 and 1 of the four and is fully white there, so whatever
        // happens in columns 2 and 3 comes from the default colour alone.
        red.mask = psdtest::Mask{{0, 0, 1, 2}, defaultColour, 0};
        red.channels.push_back({-2, {255, 255}});
        file.layers = {red};
        const QString path = m_folder + "/masked.psd";
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(psdtest::write(file));
        out.close();
        IMMagickWandOpenSave::setFileManagerCallsForTesting({});
        ZVDocument document;
        platform::Error error;
        ASSERT_TRUE(document.readFromURL(QUrl::fromLocalFile(path), QStringLiteral("PSD"), &error));
        const std::vector<std::uint8_t> canvas = layeredtest::renderedCanvas(document.magickWand());
        // Blue, green, red, alpha: inside the mask's rectangle red, outside by the default.
        EXPECT_EQ(canvas[2], 255);
        EXPECT_EQ(canvas[4 + 3], 255);
        // Pixel 2 lies outside the mask. Its alpha, byte 11, is 0 when the default hides and 255
        // when it shows; the red byte of pixel 3, byte 14, follows in the same way.
        EXPECT_EQ(canvas[8 + 3], defaultColour);
        EXPECT_EQ(canvas[12 + 2], defaultColour);
    }
}

TEST_F(PSDFileOpeningTest, aDamagedFileGivesTheOpenAlertsErrorAndKeepsNothing)
{
    QByteArray bytes = psdtest::write(psdtest::rgbFile(4, 4));
    const QString path = m_folder + "/cut.psd";
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The format's header takes 26 bytes, so the cut leaves it intact and the file ends within the
    // sections that follow.
    out.write(bytes.left(40));
    out.close();
    IMMagickWandOpenSave::setFileManagerCallsForTesting({});
    const std::optional<platform::Error> error = read(QUrl::fromLocalFile(path));
    ASSERT_TRUE(error);
    // The error carries the reader's own domain and code, and the path of the file so that an
    // alert can name it.
    EXPECT_EQ(error->domain(), ZVPSDErrorDomain);
    EXPECT_EQ(error->code(), ZVPSDDamagedError);
    EXPECT_EQ(error->userInfo().value(ZVOSFilePathKey).toString(), path);
}

} // namespace

}  // namespace PSDOpeningTest
