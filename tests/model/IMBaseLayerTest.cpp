/*
 * Pins down what a layer stores and what a change sets off, from defaults, rounding and dirty
 * marking to ancestry, paging, notifications, editors and copying. Tables of cases drive the
 * setters, the origin and the thumbnail size. The dirty flag needs care throughout: a new layer
 * starts out dirty, so a test clears the flag before the change it watches, and even clearing it
 * reaches up to the parents. The tests build their own layers, but the notification centre is
 * shared, so an observer has to be removed again.
 */
#include "LayerTestSupport.h"

#include "model/IMBaseLayer.h"
#include "model/IMEditableLayer.h"
#include "model/IMGroupLayer.h"
#include "model/IMRootLayer.h"
#include "model/ZVLinkedLayersGroup.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace IMBaseLayerTest {

using platform::Point;
using platform::Rect;
using platform::Size;

TEST(IMBaseLayer, NewLayerHasTheDefaults)
{
    const auto layer = IMEditableLayer::create();
    EXPECT_EQ(layer->name(), "Untitled Layer");
    EXPECT_EQ(layer->opacity(), 100);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->compositeOperator(), 39);
    EXPECT_TRUE(layer->isDirty());
    EXPECT_FALSE(layer->uniqueID().isEmpty());
    EXPECT_EQ(layer->layerOrigin(), (Point{0, 0}));
    EXPECT_EQ(layer->layerSize(), (Size{0, 0}));
    EXPECT_FALSE(layer->parentLayer());
    EXPECT_FALSE(layer->linkedLayersGroup());
    EXPECT_EQ(layer->getLinkGroupID(), 0);
    EXPECT_TRUE(layer->infoDictionary().isEmpty());
    EXPECT_FALSE(layer->isClippingMaskLayer());
    EXPECT_TRUE(layer->isEditableLayer());

    const auto base = IMBaseLayer::create();
    EXPECT_FALSE(base->isEditableLayer());
    for (bool answer : {base->isGroupLayer(), base->isTextLayer(), base->isBitmapLayer(), base->isSelectionMoveLayer(),
                        base->isMaskLayer(), base->isQuickMask(), base->isCIImageHolderLayer(),
                        base->isSelectionLayer(), base->isRegionOpaque({0, 0, 10, 10})})
        EXPECT_FALSE(answer);
    EXPECT_FALSE(base->thumbnailWithImageSize({100, 100}, nullptr));
    // Unlike create(), newLayer() gives null on the base class, while a class such as
    // IMBitmapLayer gives a layer of its own.
    EXPECT_FALSE(IMBaseLayer::newLayer());
}

TEST(IMBaseLayer, SettersMarkDirtyOnlyWhenTheValueChanges)
{
    struct Case {
        const char* what;
        std::function<void(IMBaseLayer&)> change;
    };
    // Each change runs twice on one layer: the first call must mark it and the second, with the
    // same value, must not. For {2.6, 3.5} that works only if the rounded value (3, 4) is compared
    // with the stored one, because comparing the raw 2.6 with 3 would mark the layer again.
    const Case cases[] = {
        {"opacity", [](IMBaseLayer& l) { l.setOpacity(40); }},
        {"visibility", [](IMBaseLayer& l) { l.setVisible(false); }},
        {"blend code", [](IMBaseLayer& l) { l.setCompositeOperator(37); }},
        {"origin", [](IMBaseLayer& l) { l.setLayerOrigin({3.2, 4.4}); }},
        {"origin rounding to the same pixel", [](IMBaseLayer& l) { l.setLayerOrigin({2.6, 3.5}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto layer = IMEditableLayer::create();
        // Without this the first expectation would pass whatever the setter did.
        layer->setDirty(false);
        c.change(*layer);
        EXPECT_TRUE(layer->isDirty());
        layer->setDirty(false);
        c.change(*layer);
        EXPECT_FALSE(layer->isDirty());
    }

    // Both values differ from the defaults and the flag still stays clear: these two setters do
    // not mark the layer.
    const auto layer = IMEditableLayer::create();
    layer->setDirty(false);
    layer->setName("Sky");
    layer->setIsClippingMaskLayer(true);
    EXPECT_FALSE(layer->isDirty());
}

TEST(IMBaseLayer, PassThroughBecomesNormalOutsideGroups)
{
    const auto layer = IMEditableLayer::create();
    // 44 goes in first, so the check can tell a setter that writes 39 from one that ignores 63 and
    // leaves the old value.
    layer->setCompositeOperator(44);
    layer->setCompositeOperator(63);
    EXPECT_EQ(layer->compositeOperator(), 39);

    const auto group = IMGroupLayer::create();
    group->setCompositeOperator(44);
    group->setCompositeOperator(63);
    EXPECT_EQ(group->compositeOperator(), 63);
}

TEST(IMBaseLayer, OriginIsRoundedToWholePixelsInSinglePrecision)
{
    struct Case {
        Point given;
        Point stored;
    };
    // Halves go away from zero: 10.5 becomes 11, -2.5 becomes -3 and -0.5 becomes -1, while 0.49
    // and -0.49 both become 0.
    const Case cases[] = {
        {{10.5, -2.5}, {11, -3}},
        {{0.49, -0.49}, {0, 0}},
        {{-0.5, 7}, {-1, 7}},
        // Closer to 2 than to 3 as a double, but 2.5 as a float.
        {{2.49999999, 0}, {3, 0}},
    };
    for (const auto& c : cases) {
        const auto layer = IMEditableLayer::create();
        layer->setLayerOrigin(c.given);
        EXPECT_EQ(layer->layerOrigin(), c.stored) << c.given.x << ", " << c.given.y;
        EXPECT_EQ(layer->layerRect().origin, c.stored);
    }
}

TEST(IMBaseLayer, ClearingAChildsDirtyFlagStillMarksItsAncestors)
{
    const auto root = IMRootLayer::create();
    const auto group = IMGroupLayer::create();
    const auto layer = IMEditableLayer::create();
    root->addSublayer(group);
    group->addSublayer(layer);
    // The order matters: clearing the group marks the root again, so the root is cleared last.
    // Otherwise it would be dirty before the layer is touched.
    group->setDirty(false);
    root->setDirty(false);

    layer->setDirty(false);
    EXPECT_FALSE(layer->isDirty());
    EXPECT_TRUE(group->isDirty());
    EXPECT_TRUE(root->isDirty());
}

TEST(IMBaseLayer, NameAndUniqueIDRefuseEmptyValues)
{
    const auto layer = IMEditableLayer::create();
    layer->setName("Clouds");
    // A null QString is refused and the old name stays.
    layer->setName(QString());
    EXPECT_EQ(layer->name(), "Clouds");
    layer->setName(QStringLiteral(""));
    EXPECT_EQ(layer->name(), "");

    const QString id = layer->uniqueID();
    layer->setUniqueID(QString());
    EXPECT_EQ(layer->uniqueID(), id);
    layer->setUniqueID("A-B");
    EXPECT_EQ(layer->uniqueID(), "A-B");
}

TEST(IMBaseLayer, ThumbnailSizeFitsFortyWithEvenSides)
{
    struct Case {
        Size image;
        Size thumbnail;
    };
    // The longer side becomes 40 and the other is scaled and cut down to an even number: 300 x 200
    // gives 26.67, then 26, and 41 x 40 gives 39.02, then 38. A side that would come out as 0 is
    // raised to 1, as for 1 x 200, and an empty image still gets 1 x 40.
    const Case cases[] = {
        {{300, 200}, {40, 26}}, {{200, 300}, {26, 40}}, {{1, 200}, {1, 40}}, {{200, 1}, {40, 1}},
        {{64, 64}, {40, 40}},   {{41, 40}, {40, 38}},   {{0, 0}, {1, 40}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IMBaseLayer::_thumbnailSizeFromImageSize(c.image), c.thumbnail)
            << c.image.width << " x " << c.image.height;
    }
}

TEST(IMBaseLayer, DisplayRectanglesComeBackAsStored)
{
    const auto layer = IMEditableLayer::create();
    EXPECT_EQ(layer->displayRectValueForKey("thumbnailFrame"), platform::zeroRect);
    EXPECT_TRUE(layer->_displayRects().isEmpty());

    // Negative, fractional and very small numbers are used so that a loss in the stored form would
    // show. The call with a null key stores nothing, which keeps the count at 1.
    const Rect frame{-3.25, 12, 40.5, 1e-3};
    layer->setDisplayRectValue(frame, "thumbnailFrame");
    layer->setDisplayRectValue({1, 2, 3, 4}, QString());
    EXPECT_EQ(layer->displayRectValueForKey("thumbnailFrame"), frame);
    EXPECT_EQ(layer->_displayRects().size(), 1);
    EXPECT_EQ(layer->displayRectValueForKey("maskFrame"), platform::zeroRect);

    EXPECT_EQ(stringFromRect({1, 2, 3, 4}), "{{1, 2}, {3, 4}}");
    EXPECT_EQ(rectFromString("not a rectangle"), platform::zeroRect);
}

TEST(IMBaseLayer, AncestryAndLayeredFormatInformation)
{
    const auto root = IMRootLayer::create();
    const auto group = IMGroupLayer::create();
    const auto layer = IMEditableLayer::create();
    // Without a parent there is no parent ID to report, so the dictionary is empty.
    EXPECT_TRUE(layer->ZVOSF_LayerCustomInfoDictionary().isEmpty());
    root->addSublayer(group);
    group->addSublayer(layer);

    EXPECT_EQ(layer->childLevel(), 2);
    EXPECT_EQ(root->childLevel(), 0);
    const std::vector<IMGroupLayer::Pointer> expected{group, root};
    EXPECT_EQ(layer->allSuperlayers(), expected);
    EXPECT_EQ(layer->ZVOSF_LayerCustomInfoDictionary().value("_PARENT_LAYER_ID_").toString(), group->uniqueID());
    EXPECT_EQ(group->ZVOSF_LayerCustomInfoDictionary().value("_PARENT_LAYER_ID_").toString(), root->uniqueID());
}

TEST(IMBaseLayer, PagingFlagsAndTheRenderersCache)
{
    const auto layer = IMEditableLayer::create();
    // The cached zoom, area and image are filled so that dropping them can be seen. While auto
    // faulting is disabled the layer must stay loaded and keep its cached image.
    layer->_setCachedZoom(0.5f);
    layer->_setCachedArea({0, 0, 10, 10});
    layer->_setCachedCIImage(ci::Image::imageWithColor(ci::Color::white()));

    layer->setAutoFaultingDisabled(true);
    layer->turnLayerIntoFaultIfNeeded();
    EXPECT_FALSE(layer->_isLayerFault());
    EXPECT_TRUE(layer->_cachedCIImage());

    layer->setAutoFaultingDisabled(false);
    layer->turnLayerIntoFaultIfNeeded();
    EXPECT_TRUE(layer->_isLayerFault());
    EXPECT_FALSE(layer->_cachedCIImage());
    EXPECT_EQ(layer->_cachedInfo().zoom, 0.0f);
    EXPECT_EQ(layer->_cachedInfo().cachedArea, platform::zeroRect);

    layer->restoreLayerFromFaultIfNeeded();
    EXPECT_FALSE(layer->_isLayerFault());
}

TEST(IMBaseLayer, DestructionPostsBothNotificationsWithTheLayer)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    std::vector<std::pair<QString, const void*>> posted;
    // An empty name and a null object let the observer hear whatever is posted, so the prefix test
    // keeps other notifications out.
    const auto token = center.addObserver({}, nullptr, [&](const platform::Notification& n) {
        if (n.name.startsWith("_ZVPrivateLayerWillDealloc"))
            posted.emplace_back(n.name, n.object);
    });
    auto layer = IMEditableLayer::create();
    const void* address = layer.get();
    layer.reset();
    // Removed before the first assertion, because ASSERT_EQ may leave the test early and the
    // lambda refers to the local vector.
    center.removeObserver(token);

    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].first, "_ZVPrivateLayerWillDeallocNotificationName");
    EXPECT_EQ(posted[1].first, "_ZVPrivateLayerWillDeallocForAutoFaultNotificationName");
    EXPECT_EQ(posted[0].second, address);
    EXPECT_EQ(posted[1].second, address);
}

TEST(IMEditableLayer, LayerEditorIsAttachedAndDetached)
{
    auto layer = IMEditableLayer::create();
    const auto first = std::make_shared<ZVLayerEditor>();
    const auto second = std::make_shared<ZVLayerEditor>();

    layer->setLayerEditor(first);
    EXPECT_EQ(first->attachedLayer(), layer);
    // Given the same editor again, the layer must not detach it as if it were being replaced.
    layer->setLayerEditor(first);
    EXPECT_EQ(first->attachedLayer(), layer);
    layer->setLayerEditor(second);
    EXPECT_FALSE(first->attachedLayer());
    EXPECT_EQ(second->attachedLayer(), layer);

    // A destroyed layer leaves its editor detached.
    layer.reset();
    EXPECT_FALSE(second->attachedLayer());
}

TEST(IMBaseLayer, CopyIsANewLayerWithWhatTheBaseCopies)
{
    const auto source = IMEditableLayer::create();
    source->setName("Stars");
    source->setOpacity(35);
    source->setVisible(false);
    source->setCompositeOperator(44);
    source->setAutoFaultingDisabled(true);
    source->setLayerOrigin({7, -9});
    source->setIsClippingMaskLayer(true);
    source->setLinkGroupID(4);
    source->setDisplayRectValue({1, 1, 1, 1}, "titleRect");
    source->infoDictionary().insert("note", 1);
    ZVLinkedLayersGroup::newGroup()->addLayer(source);

    // The set starts with the source's ID and insert() answers false for a duplicate, so the
    // copies must differ from the source and from one another.
    std::set<QString> identifiers{source->uniqueID()};
    for (int i = 0; i < 3; ++i) {
        const auto copy = std::dynamic_pointer_cast<IMEditableLayer>(source->copy());
        ASSERT_TRUE(copy);
        EXPECT_TRUE(identifiers.insert(copy->uniqueID()).second);
        EXPECT_EQ(copy->opacity(), 35);
        EXPECT_FALSE(copy->isVisible());
        EXPECT_EQ(copy->compositeOperator(), 44);
        EXPECT_TRUE(copy->isAutoFaultingDisabled());
        EXPECT_EQ(copy->layerOrigin(), (Point{7, -9}));
        EXPECT_TRUE(copy->isClippingMaskLayer());
        // Not copied.
        EXPECT_EQ(copy->name(), "Untitled Layer");
        // These values are as in a new layer. A subclass that wants more copied has to add it, as
        // IMBitmapLayer does with the name.
        EXPECT_FALSE(copy->linkedLayersGroup());
        EXPECT_EQ(copy->getLinkGroupID(), 0);
        EXPECT_TRUE(copy->_displayRects().isEmpty());
        EXPECT_TRUE(copy->infoDictionary().isEmpty());
        EXPECT_TRUE(copy->isDirty());
    }
}

}  // namespace IMBaseLayerTest
