// The palette on screen, clicked as a person does: each document keeps its
// rows, scroll and open groups; a new document starts on row 0; a released
// document's entries go; crops and web exports make the palette ignore
// clicks; while layer management is disabled nothing can be selected.

#include "LayersPaletteTestSupport.h"

#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "layers_palette/ZVLayersButton.h"
#include "window/ZVViewInterfaceController.h"
#include "window/ZVViewInterfaceProtocol.h"

#include <QScrollBar>

namespace ZVLayersPaletteWindowTest {

namespace {

using layerspalettetest::LayersPaletteFixture;

// Simulated mouse clicks land on the rectangles that the outline reports, and the outcome is read
// back from the palette's selection and the outline's open groups. Calling show() with another
// document switches the palette, so what a document kept becomes visible on the way back to it.
// Two tests put a document into a state that bars clicks, mostly by adding a named delegate to its
// canvas, and end it by removing that name. They then repeat the same click, which shows that the
// state and not the click was the obstacle.
class ZVLayersPaletteWindowTest : public LayersPaletteFixture {
protected:
    void showPalette()
    {
        palette->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(palette->window()));
    }
    // Rows are counted as they are shown, so the number of a layer's row changes when a group
    // above it opens.
    void clickRow(int row)
    {
        QTest::mouseClick(outline().viewport(), Qt::LeftButton, {}, outline().rectOfRow(row).center());
    }
    void clickTriangle(int row)
    {
        QTest::mouseClick(outline().viewport(), Qt::LeftButton, {}, outline().frameOfOutlineCellAtRow(row).center());
    }
    std::vector<IMBaseLayer::Pointer> manyLayers(int count)
    {
        std::vector<IMBaseLayer::Pointer> layers;
        for (int i = 0; i < count; ++i)
            layers.push_back(bitmap(QString("layer %1").arg(i)));
        return layers;
    }
};

TEST_F(ZVLayersPaletteWindowTest, EachDocumentKeepsItsRowsScrollAndOpenGroups)
{
    auto inner = group("inner", {bitmap("deep")});
    auto outer = group("outer", {inner, bitmap("beside")});
    auto layers = manyLayers(30);
    // At the front, the group takes row 0 and pushes the plain layers down by one.
    layers.insert(layers.begin(), outer);
    auto first = makeLayeredDocument(layers);
    auto second = makeLayeredDocument(manyLayers(3));
    show(first);
    showPalette();
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{0});

    clickTriangle(0);
    ASSERT_TRUE(outline().isItemExpanded(*outer));
    // Row 1 is the inner group only once the outer one is open, so the order of these two clicks
    // matters.
    clickTriangle(1);
    ASSERT_TRUE(outline().isItemExpanded(*inner));
    // With both groups open the rows are outer, inner, deep, beside, layer 0, layer 1, so row 5 is
    // "layer 1".
    clickRow(5);
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{5});
    QScrollBar* bar = outline().verticalScrollBar();
    // A scroll bar clamps its value to the maximum; with a shorter range the 60 below would not be
    // kept as given.
    ASSERT_GT(bar->maximum(), 60);
    bar->setValue(60);

    show(second);
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{0});
    EXPECT_EQ(palette->layersCount(), 3);
    clickRow(2);
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{2});

    show(first);
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{5});
    EXPECT_TRUE(outline().isItemExpanded(*outer));
    EXPECT_TRUE(outline().isItemExpanded(*inner));
    EXPECT_EQ(bar->value(), 60);
    EXPECT_EQ(palette->tableVisibleRect().origin.y, 60);

    show(second);
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{2});

    // A released document's entries go.
    const QString id = second.document->uniqueID();
    // The first document is shown so that the second is no longer the current one when it is
    // released.
    show(first);
    // Without an entry to begin with, the last check would hold for no reason.
    ASSERT_TRUE(palette->hasSavedStateForDocument(id));
    // Documents are stored in the order they were made, so the last is the second. Its plain
    // pointer must not be used after the pop, which is why the id was copied earlier.
    ASSERT_EQ(documents.back().get(), second.document);
    documents.pop_back();
    EXPECT_FALSE(palette->hasSavedStateForDocument(id));
}

TEST_F(ZVLayersPaletteWindowTest, DuringAWebExportOrCropThePaletteIgnoresClicks)
{
    auto doc = makeLayeredDocument(manyLayers(3));
    ZVView* view = doc.controller->view();
    ZVViewInterfaceController* canvas = doc.controller->viewInterfaceController();
    struct Mode {
        const char* name;
        std::function<void(bool)> set;
    };
    // The functions hold plain pointers into the document's window, so they are called only while
    // doc lives.
    const Mode modes[] = {
        {"web export", [view](bool on) { view->setIsSaveForWebInProgress(on); }},
        {"crop",
         [canvas](bool on) {
             // A crop is in progress while its operation is the canvas's delegate.
             if (on)
                 canvas->addDelegate(std::make_shared<ZVViewInterfaceProtocol>(), 100, ZVView::cropOperationName);
             else
                 canvas->removeDelegateWithName(ZVView::cropOperationName);
         }},
    };
    show(doc);
    showPalette();
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        // Starts from row 0, so that a click on row 2 that got through would show.
        palette->setSelectedIndexes({0});
        mode.set(true);
        // The document is shown again after either switch, before the next clicks test the
        // palette.
        show(doc);
        clickRow(2);
        clickTriangle(0);
        EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{0});
        mode.set(false);
        show(doc);
        // The same click that had no effect before now selects.
        clickRow(2);
        EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{2});
    }
}

// Overrides a single answer; the rest stays as the base class gives it.
class DisablingLayersManagement : public ZVViewInterfaceProtocol {
public:
    bool shouldDisableLayersManagement() override { return true; }
};

TEST_F(ZVLayersPaletteWindowTest, WhileLayerManagementIsDisabledNoRowCanBeSelected)
{
    auto doc = makeLayeredDocument(manyLayers(3));
    show(doc);
    showPalette();
    // Enabled beforehand, so the disabled state below comes from the delegate.
    ASSERT_TRUE(palette->removeLayerButton()->isEnabled());
    // No show() follows this or the removal: the palette has to take in both changes by itself.
    doc.controller->viewInterfaceController()->addDelegate(std::make_shared<DisablingLayersManagement>(), 100,
                                                           "disabling");
    clickRow(2);
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{0});
    // The controls have different classes, so the list's type is spelled out as their common base.
    for (QWidget* control : std::initializer_list<QWidget*>{
             palette->addLayerButton(), palette->removeLayerButton(), palette->linkLayersButton(),
             palette->preserveTransparencyButton(), palette->blendsPopUp(),
             palette->opacitySlider()})
        EXPECT_FALSE(control->isEnabled());
    EXPECT_EQ(palette->opacityTextField()->text(), "--%");
    doc.controller->viewInterfaceController()->removeDelegateWithName("disabling");
    clickRow(2);
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{2});
    EXPECT_TRUE(palette->addLayerButton()->isEnabled());
}

} // namespace

}  // namespace ZVLayersPaletteWindowTest
