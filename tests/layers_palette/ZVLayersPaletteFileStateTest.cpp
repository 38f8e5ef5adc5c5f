// The palette's values in a layered file: rows, open groups and scroll come
// back with the file, each opened document keeps its own, and what names no
// layer of the document is ignored.

#include "LayersPaletteTestSupport.h"

#include "../document/LayeredDocumentFixture.h"

#include <QScrollBar>

namespace ZVLayersPaletteFileStateTest {

namespace {

using layerspalettetest::LayersPaletteFixture;

class ZVLayersPaletteFileStateTest : public LayersPaletteFixture {
protected:
    std::vector<IMBaseLayer::Pointer> layersWithGroup(const QString& groupName, int count)
    {
        std::vector<IMBaseLayer::Pointer> layers{group(groupName, {bitmap("inside")})};
        for (int i = 0; i < count; ++i)
            layers.push_back(bitmap(QString("layer %1").arg(i)));
        return layers;
    }
    // Opens the file in a new document with its window.
    Document open(const QString& path)
    {
        auto document = std::make_shared<ZVDocument>();
        platform::Error error;
        EXPECT_TRUE(layeredtest::openLayered(*document, path, &error));
        document->makeWindowControllers();
        documents.push_back(document);
        return {static_cast<ZVDrawWindowController*>(document->mainWindowController()), document.get(), nullptr};
    }
    IMBaseLayer::Pointer topLayer(const Document& document) { return document.root().sublayers().front(); }
};

TEST_F(ZVLayersPaletteFileStateTest, TwoSavedFilesReopenWithTheirOwnRowsGroupsAndScroll)
{
    auto first = makeLayeredDocument(layersWithGroup("first group", 30));
    auto second = makeLayeredDocument(layersWithGroup("second group", 30));
    palette->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette->window()));
    show(first);
    outline().expandItem(*first.root().sublayers().front());
    palette->setSelectedIndexes({3, 4});
    outline().verticalScrollBar()->setValue(40);
    show(second);
    palette->setSelectedIndexes({6});
    const QString firstPath = layeredtest::layeredFilePath("first-palette.zvm");
    const QString secondPath = layeredtest::layeredFilePath("second-palette.zvm");
    platform::Error error;
    // The first is saved from what the palette kept, the second live.
    ASSERT_TRUE(layeredtest::saveLayered(*first.document, firstPath, &error));
    ASSERT_TRUE(layeredtest::saveLayered(*second.document, secondPath, &error));

    // Both open before either is shown.
    const Document firstAgain = open(firstPath);
    const Document secondAgain = open(secondPath);
    show(secondAgain);
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{6});
    EXPECT_FALSE(outline().isItemExpanded(*topLayer(secondAgain)));
    show(firstAgain);
    EXPECT_EQ(palette->selectionIndexes(), (QList<qint64>{3, 4}));
    EXPECT_TRUE(outline().isItemExpanded(*topLayer(firstAgain)));
    EXPECT_EQ(outline().verticalScrollBar()->value(), 40);
    // Shown once, the file's values are spent: the palette's own follow.
    palette->setSelectedIndexes({1});
    show(secondAgain);
    show(firstAgain);
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{1});
}

TEST_F(ZVLayersPaletteFileStateTest, FileValuesNamingNothingOfTheDocumentAreIgnored)
{
    auto doc = makeLayeredDocument(layersWithGroup("group", 2));
    auto foreign = group("elsewhere", {bitmap("x")});
    palette->setOpenSelectionIndexes(doc.document->uniqueID(), {7, 9});
    palette->setOpenExpansionStates(doc.document->uniqueID(), {{foreign, true}, {topLayer(doc), true}});
    show(doc);
    // Rows past the end are ignored; none left selects row 0.
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{0});
    EXPECT_TRUE(outline().isItemExpanded(*topLayer(doc)));
    EXPECT_FALSE(outline().isItemExpanded(*foreign));
    // A document the palette never showed has nothing to save.
    auto unseen = makeLayeredDocument({bitmap("unseen")});
    EXPECT_FALSE(palette->selectionIndexesForDocument(unseen.document->uniqueID()));
    EXPECT_FALSE(palette->tableVisibleRectForDocument(unseen.document->uniqueID()));
}

} // namespace

}  // namespace ZVLayersPaletteFileStateTest
