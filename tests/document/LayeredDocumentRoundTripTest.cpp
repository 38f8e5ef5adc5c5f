// Saving a layered document and opening it again: the layer tree, every
// property, masks, links, text-layer values, saved masks, rulers and guides,
// the metadata the document keeps, and the pixels the renderer draws.

#include "LayeredDocumentFixture.h"
#include "support/SlicesControllerInstalled.h"

#include "model/ZVSharedInfoManager.h"
#include "opensave/ZVOS_Errors.h"
#include "platform/AtomicFile.h"
#include "platform/UndoManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace LayeredDocumentRoundTripTest {

using namespace layeredtest;

namespace {

// Gives the tests a save and reopen in one call, together with the palettes whose contents they
// inspect after the open.
class LayeredDocumentRoundTripTest : public ::testing::Test {
protected:
    // Saves `saved` and opens the file in a new document.
    std::unique_ptr<ZVDocument> roundTrip(ZVDocument& saved, const QString& name = QStringLiteral("doc.zvm"))
    {
        // The checks here are EXPECT and not ASSERT because ASSERT can only be used in a function
        // returning void. After a failed save or open the caller therefore still gets a document,
        // never null, and its own checks fail as well.
        const QString path = layeredFilePath(name);
        platform::Error error;
        EXPECT_TRUE(saveLayered(saved, path, &error)) << error.localizedDescription().toStdString();
        // What the open hands the masks palette comes from the file.
        m_masks.selection.clear();
        m_masks.visibleRect = {};
        auto opened = std::make_unique<ZVDocument>();
        // Prints the "_reason" entry of the user info, which tells more about a refused file than
        // the alert's code.
        EXPECT_TRUE(openLayered(*opened, path, &error)) << error.userInfo().value("_reason").toString().toStdString();
        return opened;
    }

    // Returns the first match in list order, or null when no layer has the name. Names need not be
    // unique in a document, so a test that uses this should give the layers it looks for different
    // names.
    IMBaseLayer::Pointer layerNamed(const ZVDocument& document, const QString& name) const
    {
        for (const IMBaseLayer::Pointer& layer : document.magickWand().orderedLayersList()) {
            if (layer->name() == name)
                return layer;
        }
        return nullptr;
    }

    RendererInstalled m_renderer;
    SlicesControllerInstalled m_slices;
    FileStateLayersPalette m_layers;
    // The layers palette is asked by document ID, while this one holds a single selection and
    // rectangle with no document attached. Values left from before the open could pass for the
    // file's, so roundTrip clears them.
    FileStateMasksPalette m_masks;
};

TEST_F(LayeredDocumentRoundTripTest, theTreeAndEveryLayerPropertyComeBackAsSaved)
{
    ZVDocument saved;
    buildRichDocument(saved);
    const std::unique_ptr<ZVDocument> opened = roundTrip(saved);

    const IMMagickWand::LayerList before = saved.magickWand().orderedLayersList();
    const IMMagickWand::LayerList after = opened->magickWand().orderedLayersList();
    // Has to be an ASSERT: the loop indexes both lists with the same i and would run past the end
    // of a shorter one.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i]->name().toStdString());
        EXPECT_EQ(after[i]->name(), before[i]->name());
        EXPECT_EQ(after[i]->uniqueID(), before[i]->uniqueID());
        EXPECT_EQ(after[i]->opacity(), before[i]->opacity());
        EXPECT_EQ(after[i]->compositeOperator(), before[i]->compositeOperator());
        EXPECT_EQ(after[i]->isVisible(), before[i]->isVisible());
        EXPECT_EQ(after[i]->isGroupLayer(), before[i]->isGroupLayer());
        EXPECT_EQ(after[i]->isTextLayer(), before[i]->isTextLayer());
        // The two documents have different root objects, so the parents can't be compared
        // directly. The test first checks that both layers are top level or both are not, and
        // compares the parents' IDs only for nested layers.
        const bool topLevel = before[i]->parentLayer() == saved.magickWand().rootLayer();
        EXPECT_EQ(after[i]->parentLayer() == opened->magickWand().rootLayer(), topLevel);
        if (!topLevel) {
            EXPECT_EQ(after[i]->parentLayer()->uniqueID(), before[i]->parentLayer()->uniqueID());
        }
        // Groups and text layers are left out, which is what the casts to IMBitmapLayer below rely
        // on. The text layer's own values are checked in
        // linksSavedMasksTextValuesAndExpansionComeBack.
        if (!before[i]->isGroupLayer() && !before[i]->isTextLayer()) {
            EXPECT_EQ(after[i]->layerOrigin(), before[i]->layerOrigin());
            EXPECT_EQ(packedPixels(static_cast<IMBitmapLayer&>(*after[i])),
                      packedPixels(static_cast<IMBitmapLayer&>(*before[i])));
            EXPECT_EQ(static_cast<IMBitmapLayer&>(*after[i]).preserveTransparency(),
                      static_cast<IMBitmapLayer&>(*before[i]).preserveTransparency());
            EXPECT_EQ(static_cast<IMBitmapLayer&>(*after[i]).isClippingMaskLayer(),
                      static_cast<IMBitmapLayer&>(*before[i]).isClippingMaskLayer());
        }
        const auto* maskableBefore = dynamic_cast<IMMaskableLayerProtocol*>(before[i].get());
        const auto* maskableAfter = dynamic_cast<IMMaskableLayerProtocol*>(after[i].get());
        ASSERT_EQ(maskableAfter->hasLayerMask(), maskableBefore->hasLayerMask());
        EXPECT_EQ(maskableAfter->isLinkedWithMask(), maskableBefore->isLinkedWithMask());
        if (maskableBefore->hasLayerMask()) {
            const auto maskBefore = maskableBefore->layerMask();
            const auto maskAfter = maskableAfter->layerMask();
            EXPECT_EQ(maskAfter->edgeType(), maskBefore->edgeType());
            EXPECT_EQ(maskAfter->isVisible(), maskBefore->isVisible());
            EXPECT_EQ(maskAfter->uniqueID(), maskBefore->uniqueID());
            EXPECT_EQ(maskAfter->layerOrigin(), maskBefore->layerOrigin());
            EXPECT_EQ(packedPixels(*maskAfter), packedPixels(*maskBefore));
            // The mask must point back at the reopened layer that holds it. This compares the
            // objects themselves, so a matching ID would not be enough.
            EXPECT_EQ(maskAfter->maskParentLayer(), after[i]);
        }
    }
    EXPECT_EQ(opened->magickWand().imageSize(), saved.magickWand().imageSize());
    EXPECT_EQ(opened->magickWand().imageResolution(), saved.magickWand().imageResolution());
    EXPECT_EQ(opened->magickWand().imageUnits(), 2);
}

TEST_F(LayeredDocumentRoundTripTest, theReopenedDocumentRendersTheSamePixels)
{
    ZVDocument saved;
    buildRichDocument(saved);
    const std::unique_ptr<ZVDocument> opened = roundTrip(saved);
    const std::vector<std::uint8_t> before = renderedCanvas(saved.magickWand());
    // Makes sure the saved document draws something: with a canvas of nothing but zeros on both
    // sides the comparison below would prove nothing.
    EXPECT_NE(std::count(before.begin(), before.end(), 0), std::ptrdiff_t(before.size()));
    EXPECT_EQ(renderedCanvas(opened->magickWand()), before);
}

TEST_F(LayeredDocumentRoundTripTest, everyBlendCodeSurvivesAndRendersTheSame)
{
    ZVDocument saved;
    saved.magickWand().newImageWithSize({8, 8}, 72, 1, nullptr, true);
    const std::shared_ptr<IMRootLayer> root = saved.magickWand().rootLayer();
    // The seed goes up with each layer, so the layers are built from different patterns and the
    // blend modes have different pixels to work on.
    int seed = 0;
    for (const ZVSharedInfoManager::BlendMode& mode : ZVSharedInfoManager::sharedInstance()->compositeModes()) {
        // The list of modes also holds separators, which are entries without a blend mode to test.
        if (mode.isSeparator())
            continue;
        const IMBitmapLayer::Pointer layer = bitmapLayer(QStringLiteral("mode %1").arg(mode.code), 8, 8, {0, 0}, ++seed);
        layer->setCompositeOperator(mode.code);
        root->addSublayer(layer);
    }
    const std::unique_ptr<ZVDocument> opened = roundTrip(saved, QStringLiteral("blends.zvm"));
    const IMMagickWand::LayerList before = saved.magickWand().orderedLayersList();
    const IMMagickWand::LayerList after = opened->magickWand().orderedLayersList();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i]->compositeOperator(), before[i]->compositeOperator());
    // The layers all cover the same 8 by 8 canvas, so one rendering runs through the whole stack.
    // A changed code is reported by the loop above with the two values; this line checks what the
    // codes do together.
    EXPECT_EQ(renderedCanvas(opened->magickWand()), renderedCanvas(saved.magickWand()));
}

TEST_F(LayeredDocumentRoundTripTest, linksSavedMasksTextValuesAndExpansionComeBack)
{
    ZVDocument saved;
    buildRichDocument(saved);
    const std::unique_ptr<ZVDocument> opened = roundTrip(saved);

    const IMBaseLayer::Pointer top = layerNamed(*opened, "top");
    ASSERT_TRUE(top);
    const IMBaseLayer::Pointer background = layerNamed(*opened, "background");
    ASSERT_TRUE(top->linkedLayersGroup());
    EXPECT_EQ(top->linkedLayersGroup()->linkedLayers().size(), 2u);
    // Linked layers share one group object, so equal pointers show that the two layers are linked
    // to each other and not each to a group of its own.
    EXPECT_EQ(background->linkedLayersGroup(), top->linkedLayersGroup());
    EXPECT_FALSE(layerNamed(*opened, "inner")->linkedLayersGroup());

    ASSERT_EQ(opened->magickWand().masks().size(), 1u);
    // The cast gives null if the open made some other kind of mask, so it checks the type as well
    // as giving access to the name.
    const auto saveMask = std::dynamic_pointer_cast<IMMask>(opened->magickWand().masks().front());
    ASSERT_TRUE(saveMask) << "a saved mask comes back as a saved mask";
    EXPECT_EQ(saveMask->name(), "Saved selection");
    EXPECT_EQ(saveMask->uniqueID(), saved.magickWand().masks().front()->uniqueID());
    EXPECT_EQ(saveMask->layerOrigin(), (platform::Point{4, 4}));
    EXPECT_EQ(packedPixels(*saveMask), packedPixels(*saved.magickWand().masks().front()));

    const auto caption = std::dynamic_pointer_cast<IMTextLayer_Cadra>(layerNamed(*opened, "Caption"));
    ASSERT_TRUE(caption);
    EXPECT_TRUE(caption->isTextLayer());
    EXPECT_EQ(textOf(caption)->toPlainText(), "Hello layers");
    EXPECT_FALSE(caption->TT_hasBox());
    EXPECT_FALSE(caption->TT_acceptsDynamicName());
    EXPECT_EQ(caption->TT_getOriginalMouseDownPoint(), (platform::Point{7, 9}));
    EXPECT_EQ(caption->TT_getDrawOffsetPoint(), (platform::Point{50, 50}));
    ASSERT_TRUE(caption->TT_getTextView()->typesetter());
    // The loader test below shows the centre arriving as a whole number of hundredths, 12345 for
    // 123.45, so two decimals are what this check can expect back.
    EXPECT_FLOAT_EQ(caption->TT_getTextView()->typesetter()->TT_getContainerCenter(), 123.45f);
    EXPECT_EQ(caption->layerSize(), (platform::Size{30, 12}));
    EXPECT_EQ(caption->TT_getTextView()->frame(), (platform::Rect{1, 1, 30, 12}));

    // The layers palette gets the file's values for the opened document.
    EXPECT_TRUE(m_layers.isItemExpandedInDocument(opened->uniqueID(), *layerNamed(*opened, "Group")));
    // Checked next to the expanded group so that an open which simply expands every group would
    // fail.
    EXPECT_FALSE(m_layers.isItemExpandedInDocument(opened->uniqueID(), *layerNamed(*opened, "Nested")));
    EXPECT_EQ(m_layers.selectionIndexesForDocument(opened->uniqueID()), (QList<qint64>{1, 3}));
    EXPECT_EQ(m_layers.tableVisibleRectForDocument(opened->uniqueID()), (platform::Rect{0, 10, 200, 300}));
    EXPECT_EQ(m_masks.selection, (QList<qint64>{0}));
    EXPECT_EQ(m_masks.visibleRect, (platform::Rect{0, 0, 200, 40}));
    ASSERT_TRUE(opened->documentInfoPanelController());
    EXPECT_EQ(opened->documentInfoPanelController()->getDocumentKeywordList(), (QStringList{"sky", "sea"}));
}

TEST_F(LayeredDocumentRoundTripTest, rulersGuidesSlicesAndPrintSettingsComeBackWithoutAnUndoStep)
{
    ZVDocument saved;
    buildRichDocument(saved);
    const std::unique_ptr<ZVDocument> opened = roundTrip(saved);
    const QVariantMap& rulers = opened->rulersDictionary();
    EXPECT_EQ(rulers.value("ZVGuidesArrayKey"), saved.rulersDictionary().value("ZVGuidesArrayKey"));
    EXPECT_EQ(rulers.value("ZVRulersVisibleKey"), QVariant(true));
    EXPECT_EQ(rulers.value("ZVRulersMeasurementUnitKey").toLongLong(), 2);
    // The offset is kept as text in the rulers dictionary; the negative and fractional part shows
    // that neither the sign nor the decimals are lost.
    EXPECT_EQ(rulers.value("ZVRulersOffsetKey").toString(), "{4, -2.5}");
    for (const char* key : {"ZVGridVisibleKey", "ZVSnapToGuides", "ZVSnapToLayers", "ZVSnapToDocumentBounds",
                            "ZVGuidesHiddenKey", "ZVGuidesLockedKey"})
        EXPECT_EQ(rulers.value(key), QVariant(true)) << key;
    EXPECT_EQ(rulers.value("ZVSnapToGrid"), QVariant(false));
    EXPECT_EQ(rulers.value("ZVSlicesVisibleKey"), QVariant(false));

    const ZVDocumentSlices& slices = *opened->slicesController();
    ASSERT_EQ(slices.slices().size(), 2u);
    EXPECT_EQ(slices.slices()[0]->name, "header");
    EXPECT_EQ(slices.slices()[0]->uniqueID, 41);
    EXPECT_EQ(slices.slices()[0]->rect, (platform::Rect{0, 0, 12, 10}));
    EXPECT_EQ(slices.slices()[0]->settings.value("quality").toInt(), 80);
    EXPECT_TRUE(slices.slices()[0]->cache.optimizedData.isEmpty());
    EXPECT_EQ(slices.slices()[1]->name, "side");
    EXPECT_EQ(slices.slices()[1]->uniqueID, 42);
    // The selection must hold the very slice object from the list, not an equal copy, because the
    // lists are compared by pointer.
    EXPECT_EQ(slices.selectedSlices(), ZVDocumentSlices::SliceList{slices.slices()[1]});
    EXPECT_EQ(opened->slicesController()->_documentLastSliceInfo(), (QVariantMap{{"format", "PNG"}}));

    ASSERT_TRUE(opened->hasPrintInfo());
    EXPECT_EQ(opened->printInfo().value("scale").toDouble(), 0.5);
    // The undo manager has to exist before the next check means anything. Putting the file's
    // values into the new document must not count as an edit, or the user could undo the opening
    // itself.
    ASSERT_TRUE(opened->undoManager());
    EXPECT_FALSE(opened->undoManager()->canUndo());
}

TEST_F(LayeredDocumentRoundTripTest, guidesAreReadFromTheMetadataOnlyAndAbsentGuidesLeaveAnEmptyArray)
{
    ZVDocument saved;
    saved.magickWand().newImageWithSize({4, 4}, 72, 1, nullptr, true);
    const QVariantMap metadata = saved.ZVOSF_CustomClearedMetadata();
    // A document without guides writes no rulers key into the metadata, so the open below has
    // nothing to read the guides from.
    EXPECT_FALSE(metadata.contains("ZVRulersMetadataKey"));
    const std::unique_ptr<ZVDocument> opened = roundTrip(saved, QStringLiteral("noguides.zvm"));
    // The key is still set, to an empty list. A plain missing value would be an invalid QVariant
    // and fail this comparison.
    EXPECT_EQ(opened->rulersDictionary().value("ZVGuidesArrayKey"), QVariant(QVariantList()));

    // Only position and orientation of each guide are taken from the key.
    ZVDocument reader;
    // Calls the reader directly with a map made by hand, so no file is involved. The grid flag
    // sits beside the guides array and the "extra" entry inside a guide, to show that both are
    // passed over.
    reader.readGuidesFromMetadataIfNeeded(QVariantMap{
        {"ZVRulersMetadataKey",
         QVariantMap{{"ZVGuidesArrayKey",
                      QVariantList{QVariantMap{{"ZVGuidePositionKey", 5}, {"ZVGuideOrientationKey", 1}, {"extra", 1}}}},
                     {"ZVGridVisibleKey", true}}}});
    EXPECT_EQ(reader.rulersDictionary().value("ZVGuidesArrayKey"),
              QVariant(QVariantList{QVariantMap{{"ZVGuidePositionKey", 5}, {"ZVGuideOrientationKey", 1}}}));
    EXPECT_FALSE(reader.rulersDictionary().contains("ZVGridVisibleKey"));
}

TEST_F(LayeredDocumentRoundTripTest, damagedRulersValuesOpenAsPixelsTheZeroOriginAndWithoutTheBadGuides)
{
    ZVDocument saved;
    saved.magickWand().newImageWithSize({4, 4}, 72, 1, nullptr, true);
    // This is a reference into the document, so the inserts below change what is saved without
    // passing through any setter that might correct them.
    QVariantMap& rulers = saved.ZVOSF_DocumentRulersInfo();
    rulers.insert("ZVRulersMeasurementUnitKey", qint64(9));
    // Only the first coordinate is out of range, yet the whole point falls back: the result is {0,
    // 0} and not {0, 3}.
    rulers.insert("ZVRulersOffsetKey", "{1e+30, 3}");
    const QVariantMap good{{"ZVGuidePositionKey", 12.5}, {"ZVGuideOrientationKey", qint64(1)}};
    // Of five guides only the second survives. The others fail on a position that is not a number,
    // a position of 2e6, a position given as text, and an orientation of 0.5. The bad ones are
    // dropped one by one, so a good guide between them stays.
    rulers.insert("ZVGuidesArrayKey",
                  QVariantList{QVariantMap{{"ZVGuidePositionKey", std::nan("")}, {"ZVGuideOrientationKey", qint64(0)}},
                               good,
                               QVariantMap{{"ZVGuidePositionKey", 2e6}, {"ZVGuideOrientationKey", qint64(0)}},
                               QVariantMap{{"ZVGuidePositionKey", "7"}, {"ZVGuideOrientationKey", qint64(0)}},
                               QVariantMap{{"ZVGuidePositionKey", 7}, {"ZVGuideOrientationKey", 0.5}}});
    const std::unique_ptr<ZVDocument> opened = roundTrip(saved, QStringLiteral("damagedrulers.zvm"));
    EXPECT_EQ(opened->rulersDictionary().value("ZVRulersMeasurementUnitKey").toLongLong(), 0);
    EXPECT_EQ(opened->rulersMeasurementUnit(), 0);
    EXPECT_EQ(opened->rulersOffset(), (platform::Point{0, 0}));
    // The stored text is replaced too, so a later save would not carry the damaged offset on.
    EXPECT_EQ(opened->rulersDictionary().value("ZVRulersOffsetKey").toString(), "{0, 0}");
    EXPECT_EQ(opened->guides(), QVariantList{good});
}

TEST_F(LayeredDocumentRoundTripTest, aFileOfAVersionBeforeOnePointSixOpensTextWithoutTheBaselineFix)
{
    struct Case {
        QVariant version;
        bool ignoresFix;
    };
    // 1.5 and 1.5.2 count as before 1.6, while 1.6 itself does not. The invalid QVariant stands
    // for metadata without a version key, which is not treated as an old file.
    for (const Case& c : {Case{"1.5.2", true}, Case{"1.5", true}, Case{"1.6", false}, Case{"2.0", false},
                          Case{QVariant(), false}, Case{"", false}}) {
        IMMagickWand model;
        IMMagickWandOpenSave openSave(model);
        QVariantMap metadata;
        if (c.version.isValid())
            metadata.insert("_ZV_VERSION_", c.version);
        // Sets the flag to the opposite of what is expected, so the load has to write it in both
        // directions. The flag belongs to the text tool and outlives each case; otherwise a value
        // left from the case before could pass the check.
        textTool().setG_ignoreBaselineFixOnOpen(!c.ignoresFix);
        // The callback returns an error or nothing, so false here means that the load succeeded.
        EXPECT_FALSE(openSave.ZVOS_ZVM_LoadImage_ofImageSize({4, 4}, 72, 1, 1, {}, {}, {}, {}, {}, {}, {}, metadata, {}));
        EXPECT_EQ(textTool().g_ignoreBaselineFixOnOpen(), c.ignoresFix) << c.version.toString().toStdString();
    }
}

// The loader's own rules, through its callbacks.
class LayeredLoaderTest : public ::testing::Test {
protected:
    // Makes a layer record the loader accepts, which tests then alter in one respect. With the
    // default 2 by 2 size a row takes 8 bytes and the zeroed buffer 16. The ID also serves as the
    // name, and the parent ID goes into the custom info.
    ZVOS_ZVMLayerInfo bitmapInfo(const QString& id, const QString& parent, int width = 2, int height = 2)
    {
        ZVOS_ZVMLayerInfo info;
        info.name = id;
        info.uniqueID = id;
        info.layerSize = {double(width), double(height)};
        info.layerRowBytes = width * 4;
        info.architectureBytes.reset(static_cast<std::uint8_t*>(std::calloc(std::size_t(width * height), 4)));
        info.layerCustomInfoDict = {{"_PARENT_LAYER_ID_", parent}};
        return info;
    }

    void SetUp() override { textTool(); }

    // Must stay above m_openSave: members are built in the order they are declared, and m_openSave
    // is constructed from this model.
    IMMagickWand m_model;
    IMMagickWandOpenSave m_openSave{m_model};
};

TEST_F(LayeredLoaderTest, aGroupReceivesItsLayersInDeliveryOrderFirstOnTopAndTheRootIDMeansTopLevel)
{
    ZVOS_ZVMLayerInfo group = bitmapInfo("G", "ROOT");
    // Code 63 is used for the group here, while malformedLayerValuesAreRefusedAndNotAdopted shows
    // the same code refused on a bitmap layer.
    group.compositeOp = 63;
    ASSERT_FALSE(m_openSave.ZVOS_ZVM_AddGroupLayer_Name(group));
    for (const char* id : {"a", "b", "c"}) {
        ZVOS_ZVMLayerInfo layer = bitmapInfo(id, "G");
        ASSERT_FALSE(m_openSave.ZVOS_ZVM_AddImageLayer_Name(layer));
    }
    ZVOS_ZVMLayerInfo top = bitmapInfo("t", "ROOT");
    ASSERT_FALSE(m_openSave.ZVOS_ZVM_AddImageLayer_Name(top));
    QStringList order;
    // Joins ID and depth, so one comparison checks both order and nesting: "a@2" is layer a one
    // level inside a top-level group.
    for (const IMBaseLayer::Pointer& layer : m_model.orderedLayersList())
        order.append(layer->uniqueID() + "@" + QString::number(layer->childLevel()));
    EXPECT_EQ(order, (QStringList{"G@1", "a@2", "b@2", "c@2", "t@1"}));
}

TEST_F(LayeredLoaderTest, anotherArchitectureExchangesRedAndBlueAndEdgeTypeMinusOneLoadsAsOne)
{
    ZVOS_ZVMLayerInfo layer = bitmapInfo("a", "");
    // Red, green and blue all differ, so an exchange is visible: bytes 10, 20, 30 must arrive as
    // 30, 20, 10. Only the first of the four pixels is filled; the rest stay zero.
    const std::uint8_t rgba[4] = {10, 20, 30, 255};
    std::memcpy(layer.architectureBytes.get(), rgba, 4);
    layer.fileArchitecture = 1;
    layer.hasLayerMask = true;
    layer.maskSize = {1, 1};
    layer.maskRowBytes = 4;
    layer.maskArchitectureBytes.reset(static_cast<std::uint8_t*>(std::calloc(1, 4)));
    // This is 2^32 - 1, the value -1 takes when its 32 bits are read as unsigned.
    layer.layerMaskEdgeType = 4294967295LL;
    ASSERT_FALSE(m_openSave.ZVOS_ZVM_AddImageLayer_Name(layer));
    const auto loaded = std::dynamic_pointer_cast<IMBitmapLayer>(m_model.orderedLayersList().front());
    const auto* bytes = static_cast<const std::uint8_t*>(loaded->layerPixelsHolder()->_imageBuffer()->bytes());
    EXPECT_EQ(bytes[0], 30);
    EXPECT_EQ(bytes[2], 10);
    EXPECT_EQ(loaded->layerMask()->edgeType(), 1);
}

TEST_F(LayeredLoaderTest, malformedLayerValuesAreRefusedAndNotAdopted)
{
    struct Case {
        const char* what;
        std::function<void(ZVOS_ZVMLayerInfo&)> damage;
        // The expected error code: 0 for a property value that is not allowed,
        // ZVOSDamagedImageError when the pixel storage is missing or does not fit the size.
        int code;
    };
    // Each entry spoils one thing in an otherwise valid record, so the error can only come from
    // that. In "rows too short", for instance, a row of 2 pixels needs 8 bytes and gets 4.
    const std::vector<Case> cases{
        {"opacity above 100", [](ZVOS_ZVMLayerInfo& l) { l.layerOpacity = 101; }, 0},
        {"negative opacity", [](ZVOS_ZVMLayerInfo& l) { l.layerOpacity = -1; }, 0},
        {"unknown blend code", [](ZVOS_ZVMLayerInfo& l) { l.compositeOp = 5000; }, 0},
        {"pass through on a bitmap", [](ZVOS_ZVMLayerInfo& l) { l.compositeOp = 63; }, 0},
        {"no pixels", [](ZVOS_ZVMLayerInfo& l) { l.architectureBytes.reset(); }, ZVOSDamagedImageError},
        {"rows too short", [](ZVOS_ZVMLayerInfo& l) { l.layerRowBytes = 4; }, ZVOSDamagedImageError},
        {"mask without pixels", [](ZVOS_ZVMLayerInfo& l) { l.hasLayerMask = true; l.maskSize = {1, 1}; },
         ZVOSDamagedImageError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case has its own model, so the emptiness check at the end speaks for this case
        // alone and not for a layer left by another.
        IMMagickWand model;
        IMMagickWandOpenSave openSave(model);
        ZVOS_ZVMLayerInfo layer = bitmapInfo("a", "");
        c.damage(layer);
        const std::optional<platform::Error> error = openSave.ZVOS_ZVM_AddImageLayer_Name(layer);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), ZVOpenSaveErrorDomain);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_TRUE(model.orderedLayersList().empty());
    }
    ZVOS_ZVMLayerInfo first = bitmapInfo("same", "");
    ZVOS_ZVMLayerInfo second = bitmapInfo("same", "");
    EXPECT_FALSE(m_openSave.ZVOS_ZVM_AddImageLayer_Name(first));
    // The first layer with this ID is accepted just above, so the refusal comes from the
    // repetition and not from the record itself.
    EXPECT_TRUE(m_openSave.ZVOS_ZVM_AddImageLayer_Name(second)) << "a repeated unique ID";
}

TEST_F(LayeredLoaderTest, textLayersGetDefaultMarginsAndTheirCentreAndRefuseNoSize)
{
    ZVOS_ZVMLayerInfo layer = bitmapInfo("t", "");
    // The custom info names no margins, so 50 is used on each side: 300 by 40 becomes 400 by 140,
    // and the origin moves from (100, 200) to (50, 150). The 2 by 2 pixel buffer from bitmapInfo
    // does not fit this size, and the layer is accepted all the same.
    layer.layerSize = {300, 40};
    layer.layerOrigin = {100, 200};
    layer.layerCustomInfoDict.insert("TEXT_TOOL__KEY__TEXT_LAYER__KEY",
                                     QVariantMap{{"TEXT_TOOL__KEY__TEXT_LAYER__IS_BOX", false}});
    ZVOS_ZVMTextLayerInfo text;
    text.layerAttributedString = std::make_shared<QTextDocument>("left");
    // The centre arrives multiplied by 100, so 12345 has to come out as 123.45.
    text.layerDrawCenter100 = 12345;
    ASSERT_FALSE(m_openSave.ZVOS_ZVM_AddTextLayer_Name(layer, text));
    const auto loaded = std::dynamic_pointer_cast<IMTextLayer_Cadra>(m_model.orderedLayersList().front());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->TT_getDrawOffsetPoint(), (platform::Point{50, 50}));
    EXPECT_EQ(loaded->layerSize(), (platform::Size{400, 140}));
    EXPECT_EQ(loaded->layerOrigin(), (platform::Point{50, 150}));
    EXPECT_FLOAT_EQ(loaded->TT_getTextView()->typesetter()->TT_getContainerCenter(), 123.45f);
    // The mouse-down point is the origin as given in the record, before the margins move it to
    // (50, 150).
    EXPECT_EQ(loaded->TT_getOriginalMouseDownPoint(), (platform::Point{100, 200}));
    EXPECT_EQ(loaded->name(), "t");
    EXPECT_TRUE(loaded->TT_acceptsDynamicName()) << "naming it while loading is not the person renaming it";

    ZVOS_ZVMLayerInfo empty = bitmapInfo("e", "");
    // Unlike a bitmap layer with bad pixels, a text layer without a usable size is refused with
    // code 0.
    empty.layerSize = {0, -1};
    const std::optional<platform::Error> error = m_openSave.ZVOS_ZVM_AddTextLayer_Name(empty, text);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 0);
}

TEST_F(LayeredLoaderTest, linkingInfoJoinsListedLayersAndSkipsIndexesOutsideTheList)
{
    for (const char* id : {"a", "b", "c"}) {
        ZVOS_ZVMLayerInfo layer = bitmapInfo(id, "");
        ASSERT_FALSE(m_openSave.ZVOS_ZVM_AddImageLayer_Name(layer));
    }
    // The keys and the list entries are positions in the list of layers, so the layers have to be
    // delivered before this call. Layers 0 and 2 name each other and themselves, yet the group
    // ends up with two members. There are three layers, so 7 matches none and is skipped without
    // failing the load.
    const QVariantMap linking{{"0", QVariantList{0, 2}}, {"2", QVariantList{0, 2, 7}}};
    ASSERT_FALSE(m_openSave.ZVOS_ZVM_LoadImage_ofImageSize({4, 4}, 72, 1, 1, {}, {}, {}, {}, {}, {}, {}, {}, linking));
    const IMMagickWand::LayerList layers = m_model.orderedLayersList();
    ASSERT_TRUE(layers[0]->linkedLayersGroup());
    EXPECT_EQ(layers[0]->linkedLayersGroup(), layers[2]->linkedLayersGroup());
    EXPECT_EQ(layers[0]->linkedLayersGroup()->linkedLayers().size(), 2u);
    EXPECT_FALSE(layers[1]->linkedLayersGroup());
}

TEST_F(LayeredDocumentRoundTripTest, aDamagedFileGivesTheOpenAlertsErrorAndTheReasonInTheUserInfo)
{
    ZVDocument saved;
    buildRichDocument(saved);
    const QString path = layeredFilePath("damaged.zvm");
    platform::Error error;
    ASSERT_TRUE(saveLayered(saved, path, &error));
    QByteArray bytes = fileBytes(path);
    // Flips a single bit of the middle byte, which is enough for the open to refuse the file.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x40);
    ASSERT_TRUE(writeBytes(path, bytes));
    ZVDocument opened;
    EXPECT_FALSE(openLayered(opened, path, &error));
    EXPECT_EQ(error.domain(), ZVOpenSaveErrorDomain);
    // Expects this one code, where the fuzz tests accept any of three, because the damage is
    // always at the same relative place.
    EXPECT_EQ(error.code(), ZVOSDamagedImageError);
    EXPECT_EQ(error.userInfo().value(ZVOSFilePathKey).toString(), path);
    EXPECT_FALSE(error.userInfo().value("_reason").toString().isEmpty());
}

TEST_F(LayeredDocumentRoundTripTest, aFailedSaveLeavesThePreviousFileAsItWas)
{
    ZVDocument saved;
    buildRichDocument(saved);
    const QString path = layeredFilePath("kept.zvm");
    platform::Error error;
    ASSERT_TRUE(saveLayered(saved, path, &error));
    const QByteArray before = fileBytes(path);
    // Changes the document, so a save that went through would write different bytes. Without this
    // the comparison with the old file could pass even if it had been overwritten.
    saved.magickWand().rootLayer()->removeSublayerAtIndex(0);
    for (const platform::AtomicFile::Step failing :
         {platform::AtomicFile::Step::Write, platform::AtomicFile::Step::Sync, platform::AtomicFile::Step::Rename}) {
        // The hook is asked at each step and fails the save by returning false, here only for the
        // step under test, so the steps before it really run.
        platform::AtomicFile::setFailureInjectionForTesting([failing](platform::AtomicFile::Step step) {
            return step != failing;
        });
        // An EXPECT, so that the hook is taken out on the next line even if the save unexpectedly
        // succeeds; left in place, it would go on failing saves in later tests.
        EXPECT_FALSE(saveLayered(saved, path, &error));
        platform::AtomicFile::setFailureInjectionForTesting({});
        EXPECT_EQ(fileBytes(path), before);
    }
    // Only the saved file itself may match the pattern, so a partly written file with "kept" in
    // its name, left behind by one of the three failures, would raise the count.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList({"*kept*"}, QDir::Files).size(), 1);
}

} // namespace

}  // namespace LayeredDocumentRoundTripTest
