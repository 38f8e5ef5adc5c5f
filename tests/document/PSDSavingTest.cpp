// Saving Photoshop files from a document: the callbacks' list, keys and
// link numbers, and whole documents written by the framework's writer and
// opened again by its reader, as a person saves and reopens them.

#include "LayeredDocumentFixture.h"

#include "opensave/ZVOS_Errors.h"
#include "platform/AtomicFile.h"
#include "support/PSDTestFile.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <thread>

namespace PSDSavingTest {

using namespace layeredtest;

namespace {

// Saves m_document and opens the result in m_reopened, a separate document, so whatever the tests
// find there came through the file. Both directions use the framework's own writer and reader.
class PSDSavingTest : public testing::Test {
protected:
    void SetUp() override
    {
        textTool();
        IMMagickWandOpenSave::setFileManagerCallsForTesting({});
        m_folder = zvtest::isolatedRoot() + QStringLiteral("/psd-save-")
            + QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(m_folder);
    }

    QString path(const QString& name) const { return m_folder + "/" + name; }

    // The callbacks work on the document they have been given, so it is set before the save and
    // cleared after it, whether or not the save succeeded. A caller that does not want the error
    // leaves the pointer null and a local one receives it.
    bool save(ZVDocument& document, const QString& file, platform::Error* error = nullptr)
    {
        document.magickWandOpenSave().setZVDocumentToUse(&document);
        platform::Error ignored;
        const bool saved = document.magickWandOpenSave().ZVOSF_SaveFileAtURL(
            QUrl::fromLocalFile(file), QStringLiteral("com.adobe.photoshop-image"), "PSD", error ? error : &ignored);
        document.magickWandOpenSave().setZVDocumentToUse(nullptr);
        return saved;
    }

    // Reports the reader's message on failure and also returns the result, so a test can stop with
    // ASSERT_TRUE before it looks into a document that did not open.
    bool reopen(const QString& file)
    {
        platform::Error error;
        const bool opened = m_reopened.readFromURL(QUrl::fromLocalFile(file), QStringLiteral("PSD"), &error);
        EXPECT_TRUE(opened) << error.localizedDescription().toStdString();
        return opened;
    }

    // The first match from the top, or null. Saved and reopened layers are paired by name, so
    // names must be unique within a test's document.
    static IMBaseLayer::Pointer named(const ZVDocument& document, const QString& name)
    {
        for (const IMBaseLayer::Pointer& layer : document.magickWand().orderedLayersList())
            if (layer->name() == name)
                return layer;
        return nullptr;
    }

    // Level 1 is a child of the root. Two documents with equal lists have the same names, order
    // and nesting.
    static QStringList tree(const ZVDocument& document)
    {
        QStringList names;
        for (const IMBaseLayer::Pointer& layer : document.magickWand().orderedLayersList())
            names.append(layer->name() + "@" + QString::number(layer->childLevel()));
        return names;
    }

    // Every layer's and mask's bytes, hashed.
    static QByteArray pixelsHash(const ZVDocument& document)
    {
        // The bytes are fed in list order, so two hashes are comparable only while the tree keeps
        // its order. The tests take one before and one after a save to show that saving left the
        // pixels alone.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const IMBaseLayer::Pointer& layer : document.magickWand().orderedLayersList()) {
            // Layers without pixels of their own, such as groups, fail the cast or have no holder
            // and add nothing here.
            if (const auto* bitmap = dynamic_cast<const IMBitmapLayer*>(layer.get()); bitmap && bitmap->layerPixelsHolder())
                hash.addData(packedPixels(*bitmap));
            // Masks are looked up through their own interface, apart from the bitmap check above,
            // because a group can have a mask too.
            if (const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(layer.get());
                maskable && maskable->layerMask())
                hash.addData(packedPixels(*maskable->layerMask()));
        }
        return hash.result();
    }

    QString m_folder;
    RendererInstalled m_renderer;
    FileStateLayersPalette m_layers;
    ZVDocument m_document;
    ZVDocument m_reopened;
};

// Text layers are written from a rasterized copy, which needs the text
// system's drawing; these documents keep to pixel layers.
void withoutTextLayers(ZVDocument& document)
{
    // Each text layer is removed through its own parent, so one nested in a group goes as well as
    // one at the root.
    for (const IMBaseLayer::Pointer& layer : document.magickWand().orderedLayersList())
        if (layer->isTextLayer())
            layer->parentLayer()->removeSublayer(layer);
}

IMBitmapLayer::Pointer solid(const QString& name, int width = 2, int height = 2)
{
    return bitmapLayer(name, width, height, {0, 0}, 1);
}

// Premultiplied pixels turned straight, then premultiplied again by the
// reader: exact where alpha is 0 or 255, within one level elsewhere.
void expectSamePixels(const IMBitmapLayer& saved, const IMBitmapLayer& opened)
{
    const QByteArray before = packedPixels(saved);
    const QByteArray after = packedPixels(opened);
    // The loop below indexes both arrays by the size of the first, so unequal sizes must end the
    // comparison here. ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(before.size(), after.size()) << saved.name().toStdString();
    int worst = 0;
    for (qsizetype index = 0; index < before.size(); index += 4) {
        const int alpha = std::uint8_t(before[index + 3]);
        for (int byte = 0; byte < 4; ++byte) {
            const int difference = std::abs(int(std::uint8_t(before[index + byte])) - int(std::uint8_t(after[index + byte])));
            // At alpha 255 the conversion changes nothing and at alpha 0 the colour is 0 both
            // ways, so no difference is allowed. In between, rounding happens twice: 64 at alpha
            // 128 becomes 127.5, stored as 128, and returns as 64.25, stored as 64.
            if (alpha == 0 || alpha == 255)
                ASSERT_EQ(difference, 0) << saved.name().toStdString() << " at " << index / 4;
            // Only the largest difference is kept, so a bad layer gives one message and not one
            // for each byte.
            worst = std::max(worst, difference);
        }
    }
    EXPECT_LE(worst, 1) << saved.name().toStdString();
}


// Painted-looking pixels: soft gradients with a little noise, opaque but
// for a clear corner and a band of half cover.
IMBitmapLayer::Pointer painted(const QString& name, int width, int height, int seed)
{
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize({double(width), double(height)});
    // The noise depends on the seed alone and uses unsigned arithmetic, which wraps in a defined
    // way. The same picture therefore appears in every run, which the test of the file's exact
    // bytes relies on.
    std::uint32_t noise = std::uint32_t(seed) * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        // Rows are found by the buffer's own row length, which need not be four times the width.
        auto* row = static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes();
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            // The clear corner is tested first and wins over the band. With seed 1 it holds the
            // pixels where x + y is below 40. The band takes eight rows out of every 56, rows 24
            // to 31 first and then 80 to 87.
            const int alpha = x + y < 40 * seed ? 0 : (y / 8) % 7 == 3 ? 128 : 255;
            // The top three bits of the noise give a value from 0 to 7. It is added to the first
            // two colour bytes, while the third stays a smooth gradient.
            const int jitter = int(noise >> 29);
            const int straight[3] = {(x / 16 + seed * 9 + jitter) % 256, (y / 12 + seed * 5 + jitter) % 256,
                                     ((x + y) / 24 + seed * 3) % 256};
            // Colours are stored multiplied by alpha, rounded to the nearest. 200 at alpha 128
            // gives 25727 / 255, stored as 100; alpha 255 leaves the value as it was and alpha 0
            // gives 0.
            for (int c = 0; c < 3; ++c)
                row[4 * x + c] = std::uint8_t((straight[c] * alpha + 127) / 255);
            row[4 * x + 3] = std::uint8_t(alpha);
        }
    }
    return IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer), name);
}
} // namespace

TEST_F(PSDSavingTest, theListOpensEachGroupWithItsRecordAndClosesItWithAnEndMarker)
{
    IMMagickWand& model = m_document.magickWand();
    model.newImageWithSize({8, 8}, 72, 1, nullptr, true);
    // Clears whatever a new image starts with, so the counts and indexes below cover the test's
    // own layers alone.
    model.rootLayer()->removeAllSublayers();
    const IMGroupLayer::Pointer group = IMGroupLayer::create();
    group->setName("G");
    // Layers are added top first: the first one added to a parent is the uppermost in the ordered
    // list.
    model.rootLayer()->addSublayer(solid("top"));
    model.rootLayer()->addSublayer(group);
    group->addSublayer(solid("a"));
    group->addSublayer(solid("b"));
    model.rootLayer()->addSublayer(solid("background"));

    IMMagickWandOpenSave& callbacks = m_document.magickWandOpenSave();
    // Five layers and one end marker. The marker is an extra entry after the group's last child,
    // so each group takes two entries in the list and later indexes shift by one.
    ASSERT_EQ(callbacks.ZVOSF_Save_PSD_LayersCount(), 6);
    QStringList names;
    for (std::int32_t index = 0; index < 6; ++index)
        names.append(*callbacks.ZVOSF_Save_PSD_Layer_name_atIndex(index));
    EXPECT_EQ(names, (QStringList{"top", "G", "a", "b", "End of layer group", "background"}));
    // The marker at index 4 stands for no layer in the tree, so its answers are fixed: normal
    // blending, opacity 0 and group end.
    EXPECT_EQ(callbacks.ZVOSF_Save_PSD_Layer_CompositeString_atIndex(4), "norm");
    EXPECT_EQ(callbacks.ZVOSF_Save_PSD_Layer_Opacity_atIndex(4), 0);
    EXPECT_EQ(callbacks.ZVOSF_Save_PSD_LayerIsGroupEnd_AtIndex(4), true);
    EXPECT_EQ(callbacks.ZVOSF_Save_PSD_LayerIsGroup_AtIndex(1), true);
    EXPECT_EQ(callbacks.ZVOSF_Save_PSD_LayerIsGroupEnd_AtIndex(1), false);
    EXPECT_EQ(callbacks.ZVOSF_Save_PSD_LayerIsGroup_AtIndex(2), false);
    // The buffer is filled with 9 beforehand to show what is written. The end marker has no
    // pixels, so its request succeeds and leaves the buffer untouched, whereas a real layer with
    // no buffer to fill is refused.
    std::uint8_t plane[4] = {9, 9, 9, 9};
    EXPECT_EQ(callbacks.ZVOSF_Save_PSD_Layer_GetBytesOfLayerAtIndex(4, 0, plane), true);
    EXPECT_EQ(callbacks.ZVOSF_Save_PSD_Layer_GetBytesOfLayerAtIndex(0, 0, nullptr), false);
    EXPECT_EQ(plane[0], 9);
}

TEST_F(PSDSavingTest, blendCodesHaveTheFormatsKeysAndOthersAreNormal)
{
    // The reverse of the table used on opening. A code outside the table, such as 12345, is
    // written as "norm", so the file gets a key that readers know.
    const std::vector<std::pair<int, QString>> cases{{55, "dkCl"}, {57, "lgCl"}, {64, "fdiv"}, {63, "pass"},
                                                     {37, "mul "}, {39, "norm"}, {12345, "norm"}};
    for (const auto& [code, key] : cases)
        EXPECT_EQ(IMMagickWandOpenSave::psdKeyOfCompositeOperator(code), key) << code;
}

TEST_F(PSDSavingTest, linkedSetsAreNumberedInListOrderAndALoneMemberGetsZero)
{
    IMMagickWand& model = m_document.magickWand();
    model.newImageWithSize({8, 8}, 72, 1, nullptr, true);
    model.rootLayer()->removeAllSublayers();
    std::vector<IMBitmapLayer::Pointer> layers;
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        layers.push_back(solid(name));
        model.rootLayer()->addSublayer(layers.back());
    }
    const auto caption = textLayer("alone", QStringLiteral("<p>Hi</p>"), {0, 0}, {20, 10}, {0, 0});
    model.rootLayer()->addSublayer(caption);
    // Two sets of two, and a third with the text layer as its only member. B belongs to none.
    ZVLinkedLayersGroup::newGroup()->addLayers({layers[0], layers[2]});
    ZVLinkedLayersGroup::newGroup()->addLayers({layers[3], layers[4]});
    ZVLinkedLayersGroup::newGroup()->addLayers({caption});

    const auto ids = m_document.magickWandOpenSave().ZVOSF_Save_PSD_LinkedLayersGroupsIDs();
    // Sets are numbered from 1 as the list first meets them: A opens set 1, B has none and gets 0,
    // C repeats 1, and D and E share 2. The text layer's set has no second member and counts as no
    // link.
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{1, 0, 1, 2, 2, 0}));
    // A save on the main thread keeps them in the layers.
    EXPECT_EQ(layers[4]->getLinkGroupID(), 2);
}

TEST_F(PSDSavingTest, aTextLayersPlanesComeFromItsRasterizedCopyOnly)
{
    IMMagickWand& model = m_document.magickWand();
    model.newImageWithSize({40, 20}, 72, 1, nullptr, true);
    model.rootLayer()->removeAllSublayers();
    const auto caption = textLayer("Caption", QStringLiteral("<p>Hello</p>"), {0, 0}, {30, 12}, {0, 0});
    model.rootLayer()->addSublayer(caption);
    IMMagickWandOpenSave& callbacks = m_document.magickWandOpenSave();
    ASSERT_EQ(callbacks.ZVOSF_Save_PSD_LayersCount(), 1);
    const platform::Size size = *callbacks.ZVOSF_Save_PSD_Layer_Size_atIndex(0);
    std::vector<std::uint8_t> plane(std::size_t(size.width * size.height) + 64);
    // Before the copy is prepared, the text layer has no pixels to give and the request is
    // refused.
    EXPECT_EQ(callbacks.ZVOSF_Save_PSD_Layer_GetBytesOfLayerAtIndex(0, 3, plane.data()), false);
    // The answer says whether the copy was made; the planes follow it.
    const bool made = *callbacks.ZVOSF_Save_PSD_PrepareRasterizedVersionIfNeededAtIndex(0);
    // Whether the copy can be made depends on the text system, so the test does not demand it. It
    // demands that the answer, the layer's temporary holder and the planes agree with one another.
    EXPECT_EQ(made, caption->TT_getTempRasterizedPixelsHolder() != nullptr);
    EXPECT_EQ(callbacks.ZVOSF_Save_PSD_Layer_GetBytesOfLayerAtIndex(0, 3, plane.data()), made);
    // Releasing succeeds even when no copy was made, and afterwards the planes are refused again,
    // so a caller must read them between the two calls.
    EXPECT_EQ(callbacks.ZVOSF_Save_PSD_RelaseRasterizedVersionIfNeededAtIndex(0), true);
    EXPECT_EQ(callbacks.ZVOSF_Save_PSD_Layer_GetBytesOfLayerAtIndex(0, 3, plane.data()), false);
}

// The whole tree with masks, links, expansion, guides and resolution comes
// back as it was saved, and saving changes none of the document's pixels.
TEST_F(PSDSavingTest, aRichDocumentReopensAsItWasSaved)
{
    buildRichDocument(m_document);
    withoutTextLayers(m_document);
    // Looked up before it is renamed, since the old name finds nothing afterwards. The new name
    // has characters outside ASCII and the new origin lies above and to the left of the canvas,
    // two things a file could easily lose.
    const auto inner = std::static_pointer_cast<IMBitmapLayer>(named(m_document, "inner"));
    inner->setName(QStringLiteral("inner \u00e9t\u00e9 \u2713"));
    inner->setLayerOrigin({-3, -2});
    // Taken after the edits above, so the comparison following the save measures the save alone.
    const QByteArray before = pixelsHash(m_document);
    const QString file = path("rich.psd");
    ASSERT_TRUE(save(m_document, file));
    EXPECT_EQ(pixelsHash(m_document), before);
    ASSERT_TRUE(reopen(file));

    EXPECT_EQ(tree(m_reopened), tree(m_document));
    for (const IMBaseLayer::Pointer& saved : m_document.magickWand().orderedLayersList()) {
        const IMBaseLayer::Pointer opened = named(m_reopened, saved->name());
        ASSERT_TRUE(opened) << saved->name().toStdString();
        SCOPED_TRACE(saved->name().toStdString());
        EXPECT_EQ(opened->compositeOperator(), saved->compositeOperator());
        EXPECT_EQ(opened->opacity(), saved->opacity());
        EXPECT_EQ(opened->isVisible(), saved->isVisible());
        EXPECT_EQ(opened->isGroupLayer(), saved->isGroupLayer());
        // Groups have no pixels, size or clipping to compare, and the unchecked casts to
        // IMBitmapLayer below would be wrong for them.
        if (saved->isGroupLayer())
            continue;
        EXPECT_EQ(opened->layerOrigin(), saved->layerOrigin());
        EXPECT_EQ(opened->layerSize(), saved->layerSize());
        const auto savedBitmap = std::static_pointer_cast<IMBitmapLayer>(saved);
        const auto openedBitmap = std::static_pointer_cast<IMBitmapLayer>(opened);
        EXPECT_EQ(openedBitmap->preserveTransparency(), savedBitmap->preserveTransparency());
        EXPECT_EQ(openedBitmap->isClippingMaskLayer(), savedBitmap->isClippingMaskLayer());
        if (!saved->isTextLayer())
            expectSamePixels(*savedBitmap, *openedBitmap);
    }
    // Masks of both edge types, one hidden and unlinked.
    for (const QString& name : {QStringLiteral("Group"), inner->name()}) {
        SCOPED_TRACE(name.toStdString());
        // The raw pointer outlives the shared pointer that named returns because the document's
        // tree still owns the layer.
        const auto* saved = dynamic_cast<IMMaskableLayerProtocol*>(named(m_document, name).get());
        const auto* opened = dynamic_cast<IMMaskableLayerProtocol*>(named(m_reopened, name).get());
        ASSERT_TRUE(saved && opened && opened->layerMask());
        EXPECT_EQ(opened->layerMask()->edgeType(), saved->layerMask()->edgeType());
        EXPECT_EQ(opened->layerMask()->isVisible(), saved->layerMask()->isVisible());
        EXPECT_EQ(opened->layerMask()->layerOrigin(), saved->layerMask()->layerOrigin());
        EXPECT_EQ(opened->layerMask()->layerSize(), saved->layerMask()->layerSize());
        EXPECT_EQ(opened->isLinkedWithMask(), saved->isLinkedWithMask());
    }
    const IMBaseLayer::Pointer top = named(m_reopened, "top");
    ASSERT_TRUE(top->linkedLayersGroup());
    EXPECT_EQ(top->linkedLayersGroup()->linkedLayers().size(), 2u);
    // Expansion is looked up under the reopened document's identifier, so the answers come from
    // opening the file and not from what was set for the saved document. One group is open and one
    // closed, so a fixed default could not satisfy both checks.
    EXPECT_TRUE(m_layers.isItemExpandedInDocument(m_reopened.uniqueID(), *named(m_reopened, "Group")));
    EXPECT_FALSE(m_layers.isItemExpandedInDocument(m_reopened.uniqueID(), *named(m_reopened, "Nested")));
    EXPECT_EQ(m_reopened.guides().size(), 2);
    EXPECT_EQ(m_reopened.magickWand().imageResolution(), m_document.magickWand().imageResolution());
    EXPECT_EQ(m_reopened.magickWand().imageUnits(), m_document.magickWand().imageUnits());
    EXPECT_EQ(m_reopened.magickWand().imageSize(), m_document.magickWand().imageSize());
    ASSERT_TRUE(m_reopened.documentInfoPanelController());
    EXPECT_EQ(m_reopened.documentInfoPanelController()->getDocumentKeywordList(), (QStringList{"sky", "sea"}));
}

TEST_F(PSDSavingTest, everyBlendCodeAndOpacityComesBackExactly)
{
    IMMagickWand& model = m_document.magickWand();
    model.newImageWithSize({4, 4}, 72, 1, nullptr, true);
    model.rootLayer()->removeAllSublayers();
    // These are the 27 codes used on ordinary layers; 63, "pass", is left to the tests with
    // groups. With 101 opacities, taking the codes in turn uses each of them at least three times.
    const std::vector<int> codes{39, 20, 33, 31, 43, 10, 34, 37, 44, 62, 40, 30, 45,
                                 26, 29, 9, 8, 54, 56, 58, 59, 60, 61, 64, 51, 55, 57};
    for (int opacity = 0; opacity <= 100; ++opacity) {
        // The layer's name is its opacity, which lets the checks below recover the expected value
        // from the file or the tree without relying on order.
        const IMBitmapLayer::Pointer layer = solid(QString::number(opacity), 1, 1);
        layer->setOpacity(opacity);
        layer->setCompositeOperator(codes[std::size_t(opacity) % codes.size()]);
        model.rootLayer()->addSublayer(layer);
    }
    const QString file = path("modes.psd");
    ASSERT_TRUE(save(m_document, file));
    // Each percentage stored as round(percent × 2.55), in integers.
    for (const psdtest::Layer& layer : psdtest::read(fileBytes(file)).layers) {
        const int percent = std::stoi(layer.name);
        // For 50 this is 12800 / 100 = 128, which opens as 50 again. Neighbouring percentages lie
        // about 2.55 stored steps apart, so rounding on the way back finds each of them without a
        // clash.
        EXPECT_EQ(layer.opacity, (percent * 255 + 50) / 100) << percent;
    }
    ASSERT_TRUE(reopen(file));
    for (int opacity = 0; opacity <= 100; ++opacity) {
        const IMBaseLayer::Pointer opened = named(m_reopened, QString::number(opacity));
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->opacity(), opacity);
        EXPECT_EQ(opened->compositeOperator(), codes[std::size_t(opacity) % codes.size()]) << opacity;
    }
}

// The file stores pixels per inch; its unit only says how they are shown.
// Per centimetre the document holds the value / 2.54, and saves it back.
TEST_F(PSDSavingTest, aResolutionShownPerCentimetreIsStoredPerInch)
{
    // Returns the raw bytes of the resolution resource, or an empty array when the file has none,
    // which then differs from the expected data and fails the comparison.
    const auto resolutionResource = [&](const QString& file) {
        for (const psdtest::Resource& resource : psdtest::read(fileBytes(file)).resources)
            if (resource.id == 1005)
                return resource.data;
        return QByteArray();
    };
    psdtest::File file = psdtest::rgbFile(2, 2);
    file.layers.push_back(psdtest::solidLayer("only", {0, 0, 2, 2}, 1, 2, 3));
    file.resources = {psdtest::resolutionResource(300, 2)};
    const QString stored = path("per-cm.psd");
    ASSERT_TRUE(writeBytes(stored, psdtest::write(file)));
    ASSERT_TRUE(reopen(stored));
    EXPECT_EQ(m_reopened.magickWand().imageUnits(), 2);
    // 300 per inch divided by 2.54 is 118.11 per centimetre.
    EXPECT_NEAR(m_reopened.magickWand().imageResolution().width, 118.11, 0.005);
    EXPECT_NEAR(m_reopened.magickWand().imageResolution().height, 118.11, 0.005);
    const QString resaved = path("per-cm-again.psd");
    ASSERT_TRUE(save(m_reopened, resaved));
    // Multiplying back by 2.54 must land on the same stored bytes, so opening and saving again
    // does not let the resolution drift.
    EXPECT_EQ(resolutionResource(resaved), psdtest::resolutionResource(300, 2).data);

    // 100 per centimetre is stored as 254 per inch, while 150 with unit 1 is per inch already and
    // is stored unchanged.
    for (const auto& [perUnit, unit, perInch] : {std::tuple{100.0f, 2, 254.0}, std::tuple{150.0f, 1, 150.0}}) {
        SCOPED_TRACE(unit);
        IMMagickWand& model = m_document.magickWand();
        model.newImageWithSize({2, 2}, perUnit, unit, nullptr, true);
        const QString saved = path("made.psd");
        ASSERT_TRUE(save(m_document, saved));
        EXPECT_EQ(resolutionResource(saved), psdtest::resolutionResource(perInch, std::uint16_t(unit)).data);
    }
}

// Other editors write flags 0 for masks, which move with their layers; bit
// 0 marks a mask positioned on its own. Both open as stored and save back
// with the same flags.
TEST_F(PSDSavingTest, maskFlagsOfOtherEditorsOpenLinkedAndSaveAsTheyWere)
{
    // All four combinations of the two bits. Bit 0 set means the mask is not linked with its layer
    // and bit 1 set means it is hidden, so flags 2 must open linked but hidden.
    for (const std::uint8_t flags : {std::uint8_t(0), std::uint8_t(1), std::uint8_t(2), std::uint8_t(3)}) {
        SCOPED_TRACE(int(flags));
        psdtest::File file = psdtest::rgbFile(2, 2);
        psdtest::Layer layer = psdtest::solidLayer("masked", {0, 0, 2, 2}, 1, 2, 3);
        // One row of two columns, which is why the mask channel below holds two samples.
        layer.mask = psdtest::Mask{{0, 0, 1, 2}, 255, flags};
        layer.channels.push_back({-2, {0, 128}});
        file.layers = {layer};
        const QString stored = path("mask.psd");
        ASSERT_TRUE(writeBytes(stored, psdtest::write(file)));
        ZVDocument opened;
        platform::Error error;
        ASSERT_TRUE(opened.readFromURL(QUrl::fromLocalFile(stored), QStringLiteral("PSD"), &error));
        const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(named(opened, "masked").get());
        ASSERT_TRUE(maskable && maskable->layerMask());
        EXPECT_EQ(maskable->isLinkedWithMask(), (flags & 1) == 0);
        EXPECT_EQ(maskable->layerMask()->isVisible(), (flags & 2) == 0);
        const QString saved = path("mask-again.psd");
        ASSERT_TRUE(save(opened, saved));
        const psdtest::File back = psdtest::read(fileBytes(saved));
        // The counts are asserted before the record and its mask are used, as the next lines index
        // the one and dereference the other.
        ASSERT_EQ(back.layers.size(), 1u);
        ASSERT_TRUE(back.layers[0].mask);
        EXPECT_EQ(back.layers[0].mask->flags, flags);
    }
}

TEST_F(PSDSavingTest, aFailedWriteKeepsThePreviousFileAndSaysWhy)
{
    buildRichDocument(m_document);
    const QString file = path("kept.psd");
    ASSERT_TRUE(writeBytes(file, "previous"));
    // Every step is allowed except the write itself, which fails as if the disk were full.
    platform::AtomicFile::setFailureInjectionForTesting(
        [](platform::AtomicFile::Step step) { return step != platform::AtomicFile::Step::Write; });
    platform::Error error;
    const bool saved = save(m_document, file, &error);
    // The injection is shared by the whole process, so it is cleared right after the save. The
    // checks that follow, and later tests, write and read files as usual again.
    platform::AtomicFile::setFailureInjectionForTesting({});
    EXPECT_FALSE(saved);
    EXPECT_EQ(error.code(), ENOSPC);
    EXPECT_FALSE(error.localizedFailureReason().isEmpty());
    EXPECT_EQ(fileBytes(file), "previous");
    // The folder holds the old file and nothing else, so a failed save must also remove any
    // temporary file it made.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files), QStringList{"kept.psd"});
}

TEST_F(PSDSavingTest, aLayerWiderThanTheFormatHoldsIsRefusedAndNothingIsWritten)
{
    IMMagickWand& model = m_document.magickWand();
    model.newImageWithSize({4, 4}, 72, 1, nullptr, true);
    model.rootLayer()->removeAllSublayers();
    // One pixel past the format's limit of 30000. The canvas is only 4 × 4, so the refusal has to
    // come from the layer's own width.
    model.rootLayer()->addSublayer(solid("wide", 30001, 1));
    const QString file = path("wide.psd");
    ASSERT_TRUE(writeBytes(file, "previous"));
    platform::Error error;
    EXPECT_FALSE(save(m_document, file, &error));
    EXPECT_EQ(error.code(), ZVSaveUnknownError);
    // The reason names the limit, so the user can tell what to change.
    EXPECT_TRUE(error.localizedFailureReason().contains("30000")) << error.localizedFailureReason().toStdString();
    EXPECT_EQ(fileBytes(file), "previous");
}

TEST_F(PSDSavingTest, aSaveFromAnotherThreadChangesNoPixelsNorLinkFields)
{
    buildRichDocument(m_document);
    withoutTextLayers(m_document);
    // A save on the main thread would store its own link numbers in the layers. 77 is a value the
    // numbering would not give here, so any such write from the worker shows.
    named(m_document, "top")->setLinkGroupID(77);
    const QByteArray before = pixelsHash(m_document);
    const QString file = path("thread.psd");
    bool saved = false;
    // The result is written by the worker and read only after join, so the flag needs no lock. The
    // main thread does not touch the document while the save runs.
    std::thread worker([&] { saved = save(m_document, file); });
    worker.join();
    EXPECT_TRUE(saved);
    EXPECT_EQ(pixelsHash(m_document), before);
    EXPECT_EQ(named(m_document, "top")->getLinkGroupID(), 77);
    ASSERT_TRUE(reopen(file));
    EXPECT_EQ(tree(m_reopened), tree(m_document));
}

// What other readers look at: records bottom first with the group's
// dividers, Unicode names, mask rectangles, default colours and flags, and
// a merged image matted over white with its transparency.
TEST_F(PSDSavingTest, theFileHoldsTheLayoutOtherReadersExpect)
{
    IMMagickWand& model = m_document.magickWand();
    // The canvas is two pixels wide and the layer covers only the first, which leaves the second
    // transparent for the checks on the merged image.
    model.newImageWithSize({2, 1}, 72, 1, nullptr, true);
    model.rootLayer()->removeAllSublayers();
    const IMGroupLayer::Pointer group = IMGroupLayer::create();
    group->setName("G");
    group->setCompositeOperator(63);
    const IMBitmapLayer::Pointer half = IMBitmapLayer::initWithWandContainer(patternHolder(1, 1, 0), "\u00e9t\u00e9");
    auto* pixel = static_cast<std::uint8_t*>(half->layerPixelsHolder()->_imageBuffer()->bytes());
    // Premultiplied blue 0, green 64, red 128 at alpha 128.
    pixel[0] = 0, pixel[1] = 64, pixel[2] = 128, pixel[3] = 128;
    // Edge type 1 hides everything outside the mask and is expected in the file as default colour
    // 0, the reverse of what opening does.
    half->setLayerMask(layerMask(1, 1, {0, 0}, 1, 2));
    half->layerMask()->setVisible(false);
    half->setIsLinkedWithMask(false);
    model.rootLayer()->addSublayer(group);
    group->addSublayer(half);
    const QString file = path("layout.psd");
    ASSERT_TRUE(save(m_document, file));

    // Read by the test helper, which shows the stored fields themselves and not the document the
    // framework would build from them.
    const psdtest::File read = psdtest::read(fileBytes(file));
    EXPECT_EQ(read.channels, 4);
    // A negative layer count tells readers that the fourth merged channel is the image's
    // transparency and not a spare alpha channel.
    EXPECT_TRUE(read.negativeLayerCount);
    // One end marker, one pixel layer and one group record. Bottom first, the marker with divider
    // type 3 comes ahead of the group's content and the group's own record closes it.
    ASSERT_EQ(read.layers.size(), 3u);
    EXPECT_EQ(read.layers[0].dividerType, 3u);
    EXPECT_EQ(read.layers[0].name, "End of layer group");
    EXPECT_EQ(read.layers[1].unicodeName, std::u16string(u"\u00e9t\u00e9"));
    ASSERT_TRUE(read.layers[1].mask);
    EXPECT_EQ(read.layers[1].mask->defaultColor, 0);
    EXPECT_EQ(read.layers[1].mask->flags, 1 | 2); // not moving with the layer, disabled
    EXPECT_EQ(read.layers[2].dividerType, 2u); // closed: the palette shows it collapsed
    EXPECT_EQ(read.layers[2].dividerKey, "pass");
    // Straight red 255, green 128 on the layer.
    for (const psdtest::Channel& channel : read.layers[1].channels) {
        // Channel 0 is red and channel 1 green. Dividing by alpha gives 128 × 255 / 128 = 255 and
        // 64 × 255 / 128 = 127.5, rounded up to 128.
        if (channel.id == 0)
            EXPECT_EQ(channel.samples, psdtest::Plane{255});
        if (channel.id == 1)
            EXPECT_EQ(channel.samples, psdtest::Plane{128});
    }
    // The merged image: the transparent pixel is white, its alpha 0.
    ASSERT_EQ(read.merged.size(), 4u);
    // The first index is the channel and the second the pixel, so these are the red and the alpha
    // of the right-hand pixel.
    EXPECT_EQ(read.merged[0][1], 255);
    EXPECT_EQ(read.merged[3][1], 0);
}

// The file's exact bytes for layers large enough to be encoded in parallel,
// opaque, clear and partly covered, with masks, a group and a layer past
// the canvas: a faster writer must not move one of them.
TEST_F(PSDSavingTest, theFileKeepsItsExactBytes)
{
    IMMagickWand& model = m_document.magickWand();
    model.newImageWithSize({600, 400}, 72, 1, nullptr, true);
    const std::shared_ptr<IMRootLayer> root = model.rootLayer();
    root->removeAllSublayers();
    // The negative x puts seven columns of the layer left of the canvas; its records must keep
    // them.
    const IMBitmapLayer::Pointer pattern = bitmapLayer("pattern", 333, 257, {-7, 5}, 3);
    pattern->setOpacity(60);
    pattern->setLayerMask(layerMask(300, 200, {10, 20}, 1, 4));
    const IMGroupLayer::Pointer group = IMGroupLayer::create();
    group->setName("Group");
    // Edge type 0, while the pattern's mask above has type 1, so both default colours are among
    // the exact bytes.
    group->setLayerMask(layerMask(120, 90, {0, 0}, 0, 5));
    root->addSublayer(pattern);
    root->addSublayer(group);
    group->addSublayer(painted("inner", 450, 300, 2));
    root->addSublayer(painted("background", 600, 400, 1));
    const QString file = path("exact.psd");
    ASSERT_TRUE(save(m_document, file));
    QByteArray bytes = fileBytes(file);
    // But for the time the embedded profile was made, in its header.
    const qsizetype signature = bytes.indexOf("acsp");
    // In a colour profile the signature stands at byte 36 of the header, so 36 is subtracted to
    // find where the profile begins. The check keeps that start from falling before the file's
    // first byte.
    ASSERT_GE(signature, 36);
    // The creation time fills the twelve bytes from offset 24 of the profile. It changes with the
    // time of the run, so it is set to zero before hashing.
    bytes.replace(signature - 36 + 24, 12, QByteArray(12, '\0'));
    // The size is checked apart from the hash: when both fail the length of the output changed,
    // and when only the hash fails the same number of bytes holds different values. Changing the
    // helpers that paint the layers changes these figures too.
    EXPECT_EQ(bytes.size(), 1770044);
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString(),
              "c94328b5523737f45203c014f0eb24b3fabeff6586ebb5c9a73fd476c87c45a1");
}
}  // namespace PSDSavingTest
