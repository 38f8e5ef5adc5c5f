// Layers dropped on the palette's buttons, the drag and drop events
// delivered to the real buttons: which drops run their command on exactly
// the dropped layers, the half-opaque drag-over state, and the drops that
// are refused.

#include "LayersPaletteTestSupport.h"

#include "layers_palette/ZVLayersButton.h"
#include "platform/PropertyList.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace ZVLayersButtonDropTest {

namespace {

using layerspalettetest::LayersCommandsFixture;
using LayerList = ZVLayersController::LayerList;

// Builds drags and delivers them to a button directly, without a real mouse drag. The tests pass
// the result of dragOf as a temporary; it lives until the whole drop call has finished, which
// covers each event that points to it.
class ZVLayersButtonDropTest : public LayersCommandsFixture {
protected:
    // What a drag out of the list carries: the layers' IDs as a binary property list.
    static std::unique_ptr<QMimeData> dragOf(const QStringList& uniqueIDs)
    {
        auto data = std::make_unique<QMimeData>();
        QVariantList list;
        for (const QString& id : uniqueIDs)
            list.append(id);
        // The type name is the button's own constant and the content is a list of ID strings, so a
        // drag carries no layer pointers; the receiver has to look the layers up.
        data->setData(ZVLayersButton::layerPboardType,
                      platform::PropertyList::toData(list, platform::PropertyListFormat::Binary));
        return data;
    }
    static std::unique_ptr<QMimeData> dragOf(const LayerList& layers)
    {
        QStringList ids;
        for (const auto& layer : layers)
            ids.append(layer->uniqueID());
        // Goes through the ID version, which the tests also call directly to drag IDs that belong
        // to no layer.
        return dragOf(ids);
    }
    // What one drag showed at each stage. Acceptance is kept apart for entering and dropping,
    // because a button may refuse a drop after a drag of the right type has entered.
    struct Drop {
        bool enterAccepted;
        double opacityDuringDrag;
        bool dropAccepted;
        double opacityAfter;
    };
    // Enters the button, moves over it and drops.
    static Drop drop(ZVLayersButton* button, const QMimeData& data)
    {
        // The same point serves the three events, so the position plays no part in the outcome.
        const QPoint centre = button->rect().center();
        QDragEnterEvent enter(centre, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(button, &enter);
        QDragMoveEvent move(centre, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(button, &move);
        // Must be read between the move and the drop, since the drop sets the opacity back.
        const double during = button->dragOpacity();
        QDropEvent dropped(centre, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, {});
        // Sent even when the enter event was refused, so dropAccepted tells what the button's drop
        // handling itself decides.
        QApplication::sendEvent(button, &dropped);
        return {enter.isAccepted(), during, dropped.isAccepted(), button->dragOpacity()};
    }
    static QStringList names(const LayerList& layers)
    {
        // Names in the palette's order, so comparing lists checks the stacking as well as which
        // layers exist.
        QStringList list;
        for (const auto& layer : layers)
            list.append(layer->name());
        return list;
    }
};

TEST_F(ZVLayersButtonDropTest, TheDeleteButtonKeepsALayerAndDeletesTheOthersInOneStep)
{
    auto a = bitmap("a"), b = bitmap("b"), c = bitmap("c");
    Document doc = showOnPalette({a, b, c});
    ZVLayersButton* remove = palette->removeLayerButton();
    // Dropping all three would leave no layer, so the drop is refused as a whole: nothing is
    // deleted and no undo step appears.
    const Drop all = drop(remove, *dragOf(LayerList{a, b, c}));
    EXPECT_FALSE(all.dropAccepted);
    EXPECT_EQ(names(palette->layers()), (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(undo->canUndo());

    // The two dropped layers are not neighbours, so undoing must put each back in its own place
    // around b.
    const Drop allButOne = drop(remove, *dragOf(LayerList{a, c}));
    EXPECT_TRUE(allButOne.enterAccepted);
    EXPECT_TRUE(allButOne.dropAccepted);
    endTurn();
    EXPECT_EQ(names(palette->layers()), QStringList{"b"});
    EXPECT_EQ(undo->undoActionName(), "Delete Layers");
    undo->undo();
    EXPECT_EQ(names(palette->layers()), (QStringList{"a", "b", "c"}));
    // One undo brought both layers back and emptied the stack, which shows that the deletions were
    // a single step.
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(ZVLayersButtonDropTest, TheLinkButtonNeedsTwoLayers)
{
    auto a = bitmap("a"), b = bitmap("b"), c = bitmap("c");
    showOnPalette({a, b, c});
    ZVLayersButton* link = palette->linkLayersButton();
    EXPECT_FALSE(drop(link, *dragOf(LayerList{b})).dropAccepted);
    // Accepts either no group or a group without linked layers, so the check does not depend on
    // whether an empty group object is present.
    EXPECT_FALSE(b->linkedLayersGroup() && !b->linkedLayersGroup()->linkedLayers().empty());
    EXPECT_FALSE(undo->canUndo());

    EXPECT_TRUE(drop(link, *dragOf(LayerList{b, c})).dropAccepted);
    endTurn();
    ASSERT_TRUE(b->linkedLayersGroup());
    // Compares the group objects: linked layers share one group instead of holding equal ones.
    EXPECT_EQ(b->linkedLayersGroup(), c->linkedLayersGroup());
    EXPECT_FALSE(a->linkedLayersGroup() && !a->linkedLayersGroup()->linkedLayers().empty());
    EXPECT_EQ(undo->undoActionName(), "Link Layers");
}

TEST_F(ZVLayersButtonDropTest, DuplicateAndLockActOnExactlyTheDroppedLayers)
{
    auto a = bitmap("a"), b = bitmap("b"), c = bitmap("c");
    showOnPalette({a, b, c});
    // Selects a layer that is not in the drag. If the command used the selection, the list would
    // gain an "a copy" instead.
    select({a});
    EXPECT_TRUE(drop(palette->addLayerButton(), *dragOf(LayerList{b, c})).dropAccepted);
    endTurn();
    // The copies go in together above the topmost dropped layer and keep their order, instead of
    // each one sitting above its original.
    EXPECT_EQ(names(palette->layers()), (QStringList{"a", "b copy", "c copy", "b", "c"}));
    EXPECT_EQ(undo->undoActionName(), "Duplicate Layers");

    EXPECT_TRUE(drop(palette->preserveTransparencyButton(), *dragOf(LayerList{c})).dropAccepted);
    endTurn();
    // Checked on all three, since a lock that followed the selection or the earlier drop would
    // show up on another layer.
    EXPECT_TRUE(c->preserveTransparency());
    EXPECT_FALSE(a->preserveTransparency());
    EXPECT_FALSE(b->preserveTransparency());
}

TEST_F(ZVLayersButtonDropTest, ADragOverAnEnabledButtonHalvesItsOpacityAndADisabledOneStillTakesTheDrop)
{
    auto a = bitmap("a"), b = bitmap("b");
    showOnPalette({a, b});
    select({a});
    ZVLayersButton* link = palette->linkLayersButton();
    // The link button is enabled by the selection, here one layer, while a drop is judged by the
    // dropped layers, here two. That is how a disabled button can still accept.
    ASSERT_FALSE(link->isEnabled()) << "one selected layer cannot be linked";
    const Drop disabled = drop(link, *dragOf(LayerList{a, b}));
    // No dimming on a disabled button, although it is about to take the drop.
    EXPECT_EQ(disabled.opacityDuringDrag, 1.0);
    EXPECT_TRUE(disabled.dropAccepted);
    EXPECT_EQ(a->linkedLayersGroup(), b->linkedLayersGroup());
    // Needed beside the comparison above, which two layers without any group would also pass.
    ASSERT_TRUE(a->linkedLayersGroup());

    ZVLayersButton* lock = palette->preserveTransparencyButton();
    ASSERT_TRUE(lock->isEnabled());
    const Drop enabled = drop(lock, *dragOf(LayerList{b}));
    EXPECT_EQ(enabled.opacityDuringDrag, 0.5);
    EXPECT_EQ(enabled.opacityAfter, 1.0);
    // A drag that leaves without dropping restores it too.
    const auto data = dragOf(LayerList{b});
    QDragEnterEvent enter(lock->rect().center(), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(lock, &enter);
    EXPECT_EQ(lock->dragOpacity(), 0.5);
    // Sent without a drop, so this covers the other way a drag ends. Both ways must bring the
    // opacity back to 1.0.
    QDragLeaveEvent leave;
    QApplication::sendEvent(lock, &leave);
    EXPECT_EQ(lock->dragOpacity(), 1.0);
}

TEST_F(ZVLayersButtonDropTest, IDsOfNoLayerHereAreSkippedAndOtherDataIsRefused)
{
    // This layer exists, but in a document made before the one shown next, so its ID is genuine
    // and still has to be skipped.
    auto other = bitmap("elsewhere");
    makeLayeredDocument({other, bitmap("x")});
    auto a = bitmap("a"), b = bitmap("b"), c = bitmap("c");
    showOnPalette({a, b, c});
    ZVLayersButton* link = palette->linkLayersButton();
    // Only one of these names a layer of the current document: nothing to link.
    EXPECT_FALSE(drop(link, *dragOf(QStringList{"no such layer", other->uniqueID(), b->uniqueID()})).dropAccepted);
    EXPECT_FALSE(undo->canUndo());
    // Four IDs of which two are found. The link button's minimum of two is applied to the layers
    // found, not to the IDs received.
    EXPECT_TRUE(drop(link, *dragOf(QStringList{"no such layer", b->uniqueID(), other->uniqueID(), c->uniqueID()}))
                    .dropAccepted);
    endTurn();
    ASSERT_TRUE(b->linkedLayersGroup());
    // Exactly b and c: the skipped IDs add no members to the group.
    EXPECT_EQ(b->linkedLayersGroup()->linkedLayers().size(), 2u);

    // Data without the layers' type, or a damaged list, is answered no.
    QMimeData text;
    // The text is a valid layer ID, so the refusal comes from the data's type and not from its
    // content.
    text.setText(b->uniqueID());
    const Drop refused = drop(palette->addLayerButton(), text);
    EXPECT_FALSE(refused.enterAccepted);
    EXPECT_FALSE(refused.dropAccepted);
    QMimeData damaged;
    // Has the right type and the opening bytes of a binary property list, but no readable list
    // follows. The drop is refused when the data fails to parse.
    damaged.setData(ZVLayersButton::layerPboardType, "bplist00 not really");
    EXPECT_FALSE(drop(palette->addLayerButton(), damaged).dropAccepted);
    // Neither refused drop may have duplicated anything.
    EXPECT_EQ(names(palette->layers()), (QStringList{"a", "b", "c"}));
}

} // namespace

}  // namespace ZVLayersButtonDropTest
