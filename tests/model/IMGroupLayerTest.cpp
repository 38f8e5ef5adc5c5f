/*
 * Checks the layer tree through its public calls: groups that hold sublayers top first, the root
 * layer, masks and linked-layer groups. The helpers build small trees of named layers, and the
 * tests then edit them and compare name lists, parent pointers and dirty flags. A change to a
 * sublayer list has to keep both ends in step, the group's list and the child's parent. Dirty
 * flags travel upwards, so a test that checks them first cleans its layers from the leaves to the
 * root. The last two tests turn to links between layers, which are independent of the tree and are
 * kept alive by their members.
 */
#include "LayerTestSupport.h"

#include "model/IMBitmapLayerMask.h"
#include "model/IMEditableLayer.h"
#include "model/IMGroupLayer.h"
#include "model/IMRootLayer.h"
#include "model/ZVLinkedLayersGroup.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace IMGroupLayerTest {

using layertest::AssertionCounter;
using platform::Rect;

namespace {

std::shared_ptr<IMEditableLayer> namedLayer(const char* name)
{
    auto layer = IMEditableLayer::create();
    layer->setName(name);
    return layer;
}

// Keeps the order of the list, so comparing the result with a literal checks the stacking order as
// well as the membership.
QStringList namesOf(const IMGroupLayer::LayerList& layers)
{
    QStringList names;
    for (const auto& layer : layers)
        names << layer->name();
    return names;
}

// A group holding layers named "a", "b", "c"... top first.
IMGroupLayer::Pointer groupOf(const QStringList& names)
{
    auto group = IMGroupLayer::create();
    // addSublayer appends at the bottom, so walking the names forwards leaves the first one on
    // top.
    for (const auto& name : names)
        group->addSublayer(namedLayer(name.toUtf8().constData()));
    return group;
}

void cleanAll(std::initializer_list<IMBaseLayer::Pointer> layers)
{
    // Children first: clearing a child marks its parent again.
    for (const auto& layer : layers)
        layer->setDirty(false);
}

} // namespace

TEST(IMGroupLayer, NewGroupDefaults)
{
    const auto group = IMGroupLayer::create();
    EXPECT_EQ(group->name(), "Untitled Layer");
    EXPECT_EQ(group->compositeOperator(), 63);
    EXPECT_TRUE(group->isDirty());
    EXPECT_TRUE(group->isGroupLayer());
    EXPECT_FALSE(group->isEditableLayer());
    EXPECT_TRUE(group->sublayers().empty());
    EXPECT_EQ(group->layerRect(), platform::zeroRect);
    EXPECT_FALSE(group->hasLayerMask());
    // A new group's last change already counts as later than its last thumbnail.
    EXPECT_GT(group->_lastDirtyOp(), group->_lastThumbnailUpdate());
    EXPECT_TRUE(IMGroupLayer::newLayer()->isGroupLayer());
    EXPECT_TRUE(group->description().endsWith(", Name:Untitled Layer"));
}

TEST(IMGroupLayer, AddAndInsertKeepTheStackTopFirst)
{
    const auto group = IMGroupLayer::create();
    const auto bottom = namedLayer("bottom");
    const auto top = namedLayer("top");
    const auto middle = namedLayer("middle");
    group->addSublayer(bottom);
    group->insertSublayer(top, 0);
    group->insertSublayer(middle, 1);
    // A null layer is dropped by both calls. Had one been stored, namesOf would dereference it
    // below.
    group->addSublayer(nullptr);
    group->insertSublayer(nullptr, 0);

    EXPECT_EQ(namesOf(group->sublayers()), QStringList({"top", "middle", "bottom"}));
    for (const auto& child : group->sublayers())
        EXPECT_EQ(child->parentLayer(), group);

    // Adding a child again moves it to the bottom.
    group->addSublayer(top);
    EXPECT_EQ(namesOf(group->sublayers()), QStringList({"middle", "bottom", "top"}));
    // The index of an own child counts after it has been taken out.
    group->insertSublayer(top, 2);
    // With "top" taken out, two layers remain, so index 2 is the end of the list and the order
    // stays the same.
    EXPECT_EQ(namesOf(group->sublayers()), QStringList({"middle", "bottom", "top"}));
    group->insertSublayer(top, 0);
    EXPECT_EQ(namesOf(group->sublayers()), QStringList({"top", "middle", "bottom"}));
}

TEST(IMGroupLayer, AChildMovesBetweenGroupsMarkingBothAndTheirAncestors)
{
    const auto root = IMRootLayer::create();
    const auto a = groupOf({"x"});
    const auto b = IMGroupLayer::create();
    root->addSublayer(a);
    root->addSublayer(b);
    const auto child = a->sublayers().front();
    // The flags must all be down before the move, since building the tree raised them. Otherwise
    // the checks below would pass even if addSublayer marked nothing.
    cleanAll({child, a, b, root});

    // One call does the whole move: the child leaves a's list without a prior removeSublayer.
    b->addSublayer(child);
    EXPECT_TRUE(a->sublayers().empty());
    EXPECT_EQ(child->parentLayer(), b);
    EXPECT_TRUE(a->isDirty());
    EXPECT_TRUE(b->isDirty());
    EXPECT_TRUE(root->isDirty());
    // Only the lists that changed and their ancestors are marked. The moved layer keeps its clean
    // flag.
    EXPECT_FALSE(child->isDirty());
}

TEST(IMGroupLayer, BadIndicesAndCyclesChangeNothing)
{
    const auto group = groupOf({"a", "b"});
    const auto outer = IMGroupLayer::create();
    outer->addSublayer(group);
    const auto stray = IMGroupLayer::create();
    const auto strayChild = namedLayer("s");
    stray->addSublayer(strayChild);
    cleanAll({group, outer});

    AssertionCounter assertions;
    // The group has two children, so an insertion index may be 0 to 2 and 3 is refused. The
    // refusal must come before the child is detached, because strayChild still has to belong to
    // stray afterwards.
    group->insertSublayer(strayChild, 3);
    // Both indices of an exchange must name existing children, so 2 is already out of range here.
    group->exchangeSublayerAtIndex(0, 2);
    group->moveSublayerAtIndex(2, 0);
    // The target of a move may equal the count, meaning the bottom, so 2 would be accepted and 3
    // is not.
    group->moveSublayerAtIndex(0, 3);
    // A group can hold neither itself nor one of its ancestors: outer is the parent of group, and
    // adding it would close a loop that any walk down the tree would follow forever.
    group->addSublayer(group);
    group->addSublayer(outer);
    group->insertSublayer(outer, 0);
    // Seven refused calls, seven assertions. The count is checked again below to show that removal
    // past the end raises none.
    EXPECT_EQ(assertions.count, 7);

    EXPECT_EQ(namesOf(group->sublayers()), QStringList({"a", "b"}));
    EXPECT_EQ(strayChild->parentLayer(), stray);
    EXPECT_EQ(group->parentLayer(), outer);
    EXPECT_FALSE(group->isDirty());

    // Indices at or beyond the count do nothing, without complaint.
    group->removeSublayerAtIndex(2);
    EXPECT_EQ(group->sublayers().size(), 2u);
    EXPECT_EQ(assertions.count, 7);
}

TEST(IMGroupLayer, MovesInsertBeforeTheTargetCountedBeforeTheMove)
{
    struct Case {
        std::size_t from;
        // Index of the layer to insert before, in the list as it was before the move. The count
        // itself means the bottom.
        std::size_t to;
        QStringList order;
    };
    // In {1, 3}, b goes before d, which is at index 3. Once b is taken out d sits at 2, so the
    // target has to be lowered by one when it lies after the source, giving a, c, b, d. The
    // targets 2 and 3 for source 2 both name the slot c already has.
    const Case cases[] = {
        {1, 0, {"b", "a", "c", "d"}}, // bring forward
        {1, 3, {"a", "c", "b", "d"}}, // send backward: i to i + 2
        {0, 4, {"b", "c", "d", "a"}}, // to the bottom
        {3, 0, {"d", "a", "b", "c"}}, // to the top
        {2, 2, {"a", "b", "c", "d"}},
        {2, 3, {"a", "b", "c", "d"}},
    };
    for (const auto& c : cases) {
        const auto group = groupOf({"a", "b", "c", "d"});
        group->setDirty(false);
        group->moveSublayerAtIndex(c.from, c.to);
        EXPECT_EQ(namesOf(group->sublayers()), c.order) << c.from << " -> " << c.to;
        // Holds for the last two cases as well: a move that changes no order still marks the
        // group.
        EXPECT_TRUE(group->isDirty());
        for (const auto& child : group->sublayers())
            EXPECT_EQ(child->parentLayer(), group);
    }

    const auto group = groupOf({"a", "b", "c"});
    group->exchangeSublayerAtIndex(0, 2);
    EXPECT_EQ(namesOf(group->sublayers()), QStringList({"c", "b", "a"}));
}

TEST(IMGroupLayer, RemovingTakesOnlyOwnChildren)
{
    const auto group = groupOf({"a", "b", "c"});
    const auto other = groupOf({"z"});
    const auto foreign = other->sublayers().front();
    // Keeps the layer alive after its removal, so that its parent can still be asked for.
    const auto a = group->sublayers()[0];

    // A layer of another group stays where it is, with its parent.
    group->removeSublayer(foreign);
    EXPECT_EQ(foreign->parentLayer(), other);
    EXPECT_EQ(other->sublayers().size(), 1u);
    EXPECT_EQ(group->sublayers().size(), 3u);

    group->setDirty(false);
    group->removeSublayer(a);
    EXPECT_FALSE(a->parentLayer());
    EXPECT_TRUE(group->isDirty());
    // The list is now b, c, so index 1 takes c.
    group->removeSublayerAtIndex(1);
    EXPECT_EQ(namesOf(group->sublayers()), QStringList({"b"}));

    const auto b = group->sublayers()[0];
    group->removeAllSublayers();
    EXPECT_TRUE(group->sublayers().empty());
    EXPECT_FALSE(b->parentLayer());
}

TEST(IMGroupLayer, FlatListIsPreOrderTopFirst)
{
    const auto root = IMRootLayer::create();
    const auto group = groupOf({"g1", "g2"});
    group->setName("group");
    const auto inner = groupOf({"i1"});
    inner->setName("inner");
    // Index 1 puts inner between g1 and g2, so the flat list has to go down into it and come back
    // up to g2.
    group->insertSublayer(inner, 1);
    root->addSublayer(namedLayer("top"));
    root->addSublayer(group);
    root->addSublayer(namedLayer("bottom"));

    const auto flat = root->flatListOfSublayers();
    // Each group comes just before its own sublayers, and the root is not part of its own list.
    EXPECT_EQ(namesOf(flat), QStringList({"top", "group", "g1", "inner", "i1", "g2", "bottom"}));
    EXPECT_EQ(namesOf(root->flatOrderedListOfSublayers()), namesOf(flat));
    EXPECT_TRUE(root->containsChildLayer(inner->sublayers().front()));
    EXPECT_FALSE(inner->containsChildLayer(root->sublayers().front()));
    EXPECT_FALSE(root->containsChildLayer(root.get()));

    const auto info = group->ZVOSF_LayerCustomInfoDictionary();
    EXPECT_EQ(info.value("_IS_GROUP_LAYER_").toString(), "YES");
    EXPECT_EQ(info.value("_PARENT_LAYER_ID_").toString(), root->uniqueID());
    QStringList ids;
    for (const auto& layer : group->flatListOfSublayers())
        ids << layer->uniqueID();
    // The ids cover all descendants, not just direct children: here g1, inner, i1 and g2.
    EXPECT_EQ(info.value("_SUBLAYERS_IDS_").toStringList(), ids);
}

TEST(IMGroupLayer, RectangleIsTheUnionOfVisibleChildren)
{
    auto layerAt = [](Rect rect) {
        auto layer = IMBitmapLayer::initWithWandContainer(
            layertest::holderOfSize(int(rect.size.width), int(rect.size.height)), "");
        layer->setLayerOrigin(rect.origin);
        return layer;
    };
    const auto group = IMGroupLayer::create();
    const auto first = layerAt({10, 10, 5, 5});
    const auto inner = IMGroupLayer::create();
    const auto second = layerAt({-4, 20, 2, 2});
    inner->addSublayer(second);
    group->addSublayer(first);
    group->addSublayer(inner);
    // first covers x 10 to 15 and y 10 to 15, second x -4 to -2 and y 20 to 22. The union runs
    // from -4 to 15 and from 10 to 22, so it is 19 by 12.
    EXPECT_EQ(group->layerRect(), (Rect{-4, 10, 19, 12}));
    EXPECT_EQ(group->layerOrigin(), (platform::Point{-4, 10}));
    EXPECT_EQ(group->layerSize(), (platform::Size{19, 12}));

    // Moving a group does nothing; hidden children do not count.
    group->setLayerOrigin({100, 100});
    EXPECT_EQ(group->layerOrigin(), (platform::Point{-4, 10}));
    second->setVisible(false);
    // The inner group is still visible but now has an empty rectangle. It must be left out of the
    // union, or its zero origin would stretch the result to {0, 0, 15, 15}.
    EXPECT_EQ(group->layerRect(), (Rect{10, 10, 5, 5}));
    first->setVisible(false);
    EXPECT_EQ(group->layerRect(), platform::zeroRect);
}

TEST(IMGroupLayer, AnyVisibleLayer)
{
    const auto group = groupOf({"a"});
    const auto child = group->sublayers().front();
    child->setVisible(false);
    // The group's own visibility is enough, even with its single child hidden.
    EXPECT_TRUE(group->hasAnyVisibleLayer());

    group->setVisible(false);
    EXPECT_FALSE(group->hasAnyVisibleLayer());
    child->setVisible(true);
    // The reverse holds too: a visible child counts although its group is hidden.
    EXPECT_TRUE(group->hasAnyVisibleLayer());

    // A hidden child group is asked the same question.
    const auto outer = IMGroupLayer::create();
    outer->setVisible(false);
    outer->addSublayer(group);
    EXPECT_TRUE(outer->hasAnyVisibleLayer());
    child->setVisible(false);
    EXPECT_FALSE(outer->hasAnyVisibleLayer());
}

TEST(IMGroupLayer, BlendSetterKeepsPassThroughAndMarksOnlyTheGroup)
{
    const auto root = IMRootLayer::create();
    const auto group = IMGroupLayer::create();
    root->addSublayer(group);
    cleanAll({group, root});

    group->setCompositeOperator(63);
    // Setting the value already held is not a change and leaves the flag down.
    EXPECT_FALSE(group->isDirty());
    group->setCompositeOperator(37);
    EXPECT_EQ(group->compositeOperator(), 37);
    EXPECT_TRUE(group->isDirty());
    // Unlike the opacity change below, a new blend code stops at the group and does not mark the
    // parent.
    EXPECT_FALSE(root->isDirty());
    group->setCompositeOperator(63);
    EXPECT_EQ(group->compositeOperator(), 63);

    // Other changes reach the root.
    cleanAll({group, root});
    group->setOpacity(50);
    EXPECT_TRUE(root->isDirty());
}

TEST(IMRootLayer, PropertiesAreFixed)
{
    const auto root = IMRootLayer::create();
    // The root starts clean, whereas a plain new group starts dirty.
    EXPECT_FALSE(root->isDirty());
    for (int code : {63, 17, 39}) {
        root->setCompositeOperator(code);
        EXPECT_EQ(root->compositeOperator(), 63);
        EXPECT_FALSE(root->isDirty());
    }
    root->setVisible(false);
    root->setOpacity(20);
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(root->opacity(), 100);
    EXPECT_FALSE(root->thumbnailWithImageSize({100, 100}, nullptr));
    EXPECT_TRUE(root->isGroupLayer());
    // The cast gives null unless the copy is itself a root layer, so this checks that copying
    // keeps the concrete type.
    EXPECT_TRUE(std::dynamic_pointer_cast<IMRootLayer>(root->copy()));
}

TEST(IMGroupLayer, CopyHasTheDefaultNameAndCopiesOfTheChildren)
{
    const auto group = groupOf({"a", "b"});
    group->setName("Trees");
    group->setOpacity(60);
    group->setCompositeOperator(44);
    // The temporary pointer to the new link group goes at the end of this statement, and the
    // member layer keeps the link group alive.
    ZVLinkedLayersGroup::newGroup()->addLayer(group);
    const auto inner = groupOf({"c"});
    group->addSublayer(inner);

    const auto copy = std::dynamic_pointer_cast<IMGroupLayer>(group->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "Untitled Layer");
    EXPECT_EQ(copy->opacity(), 60);
    EXPECT_EQ(copy->compositeOperator(), 44);
    EXPECT_FALSE(copy->linkedLayersGroup());
    ASSERT_EQ(copy->sublayers().size(), 3u);
    const auto sourceFlat = group->flatListOfSublayers();
    const auto copyFlat = copy->flatListOfSublayers();
    ASSERT_EQ(copyFlat.size(), sourceFlat.size());
    // Pre-order makes index i the same position in both trees, so each layer is compared with its
    // own copy: another object, another id, the same kind.
    for (std::size_t i = 0; i < copyFlat.size(); ++i) {
        EXPECT_NE(copyFlat[i], sourceFlat[i]);
        EXPECT_NE(copyFlat[i]->uniqueID(), sourceFlat[i]->uniqueID());
        EXPECT_EQ(copyFlat[i]->isGroupLayer(), sourceFlat[i]->isGroupLayer());
    }
    for (const auto& child : copy->sublayers())
        EXPECT_EQ(child->parentLayer(), copy);
    // The flat order is a, b, inner, c, so this checks that the copied c hangs under the copied
    // inner group and not under the source.
    EXPECT_EQ(copyFlat[3]->parentLayer(), copyFlat[2]);
}

TEST(IMGroupLayer, MaskOnOffAndReplaced)
{
    const auto group = IMGroupLayer::create();
    // Cleared first so that the check below shows that turning the mask on links it again.
    group->setIsLinkedWithMask(false);
    group->setHasLayerMask(true);
    const auto mask = group->layerMask();
    ASSERT_TRUE(mask);
    EXPECT_TRUE(group->hasLayerMask());
    EXPECT_EQ(mask->edgeType(), 0);
    EXPECT_EQ(mask->layerSize(), (platform::Size{1, 1}));
    EXPECT_EQ(mask->maskParentLayer(), group);
    EXPECT_TRUE(group->isLinkedWithMask());

    // A replaced mask no longer names the group.
    const auto replacement = IMBitmapLayerMask::layerMaskWithEdgeType(1, false);
    group->setLayerMask(replacement);
    EXPECT_FALSE(mask->maskParentLayer());
    EXPECT_EQ(replacement->maskParentLayer(), group);

    group->setIsEditingMask(true);
    group->setHasLayerMask(false);
    EXPECT_FALSE(group->hasLayerMask());
    EXPECT_FALSE(replacement->maskParentLayer());
    // Removing the mask does not end mask editing: the flag stays as the caller set it.
    EXPECT_TRUE(group->isEditingMask());

    // A mask from an empty selection falls back to the plain one.
    layertest::TestSelectionController selection;
    selection.selected = true;
    layertest::TestMagickWand wand;
    // The wand refers to the local selection, so the selection is declared first and outlives it.
    wand.selection = &selection;
    group->setHasLayerMask(true, &wand);
    ASSERT_TRUE(group->layerMask());
    EXPECT_EQ(group->layerMask()->edgeType(), 0);
}

TEST(IMGroupLayer, DestroyedGroupLetsItsChildrenGo)
{
    auto group = groupOf({"a"});
    group->setHasLayerMask(true);
    const auto child = group->sublayers().front();
    const auto mask = group->layerMask();
    // Drops the last reference to the group, while child and mask live on through their own
    // pointers. Both must then report no parent instead of pointing at a destroyed group.
    group.reset();
    EXPECT_FALSE(child->parentLayer());
    EXPECT_FALSE(mask->maskParentLayer());
}

TEST(ZVLinkedLayersGroup, LinkingMergesTheGroups)
{
    const auto x = namedLayer("x");
    const auto y = namedLayer("y");
    const auto w = namedLayer("w");
    const auto first = ZVLinkedLayersGroup::newGroup();
    first->addLayer(y);
    first->addLayer(x);
    const auto z = ZVLinkedLayersGroup::newGroup();
    z->addLayer(w);

    // x brings its whole old group along, so y joins z without being named.
    z->addLayer(x);
    // Sorted because the order of linked members is not what is being tested.
    auto members = namesOf(z->linkedLayers());
    members.sort();
    EXPECT_EQ(members, QStringList({"w", "x", "y"}));
    for (const auto& layer : {x, y, w})
        EXPECT_EQ(layer->linkedLayersGroup(), z);

    const auto v = namedLayer("v");
    const auto u = namedLayer("u");
    ZVLinkedLayersGroup::newGroup()->addLayer(u);
    // v is listed twice but counts once, and u leaves its earlier group: w, x and y plus v and u
    // make five.
    z->addLayers({v, u, v});
    EXPECT_EQ(z->linkedLayers().size(), 5u);
    EXPECT_EQ(u->linkedLayersGroup(), z);
}

TEST(ZVLinkedLayersGroup, CopySharesMembersAndTheLastMemberReleasesTheGroup)
{
    const auto a = namedLayer("a");
    const auto b = namedLayer("b");
    std::weak_ptr<ZVLinkedLayersGroup> released;
    {
        auto group = ZVLinkedLayersGroup::newGroup();
        // Watches the group without keeping it alive, so the check after the block can tell
        // whether it was destroyed.
        released = group;
        group->addLayer(a);
        const auto copy = group->copy();
        copy->addLayer(b);
        // b was added through the copy, yet both see it: the two objects share one member list.
        EXPECT_EQ(group->linkedLayers().size(), 2u);
        EXPECT_EQ(copy->linkedLayers().size(), 2u);

        // A layer that is not a member keeps its own link.
        const auto c = namedLayer("c");
        const auto other = ZVLinkedLayersGroup::newGroup();
        other->addLayer(c);
        group->removeLayer(c);
        EXPECT_EQ(c->linkedLayersGroup(), other);

        // Removing through the copy also empties the original and clears the layers' links. No
        // member then holds the group, so it goes when the local pointers do.
        copy->removeLayers({a, b});
        EXPECT_TRUE(group->linkedLayers().empty());
        EXPECT_FALSE(a->linkedLayersGroup());
    }
    EXPECT_TRUE(released.expired());

    // Members that have gone drop out of the list.
    const auto group = ZVLinkedLayersGroup::newGroup();
    {
        const auto temporary = namedLayer("t");
        // The link group does not own its layers, so this one is destroyed at the end of the
        // block.
        group->addLayer(temporary);
    }
    group->addLayer(a);
    EXPECT_EQ(group->linkedLayers().size(), 1u);
}

}  // namespace IMGroupLayerTest
