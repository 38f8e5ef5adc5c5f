// Slices saved in the layered document and opened again, and what the open
// makes of slices it cannot trust.

#include "../document/LayeredDocumentFixture.h"
#include "support/SlicesControllerInstalled.h"

#include "platform/ColorArchive.h"
#include "platform/UndoManager.h"


#include <gtest/gtest.h>

namespace SlicesLayeredFileTest {

using namespace layeredtest;

namespace {

using SliceList = ZVDocumentSlices::SliceList;

// Saves the document with parts of its custom metadata replaced, as another
// writer (or a damaged file) would have them.
class ReplacedMetadataSave : public IMMagickWandOpenSave {
public:
    ReplacedMetadataSave(IMMagickWand& model, QVariantMap replaced)
        : IMMagickWandOpenSave(model), m_replaced(std::move(replaced))
    {
    }
    // Runs the ordinary save's own answer first and lays the replacements over it, so a key that
    // is not replaced keeps the value a normal save writes, and a key the normal save lacks is
    // added.
    std::optional<QVariantMap> ZVOSF_Save_ZVM_CustomMetaDataDict() override
    {
        // When the base has no metadata to give, an empty map stands in, so the replacements are
        // still written.
        QVariantMap metadata = IMMagickWandOpenSave::ZVOSF_Save_ZVM_CustomMetaDataDict().value_or(QVariantMap());
        for (auto entry = m_replaced.cbegin(); entry != m_replaced.cend(); ++entry)
            metadata.insert(entry.key(), entry.value());
        return metadata;
    }

private:
    QVariantMap m_replaced;
};

// Tests either save a document and reopen it, or go through openWithMetadata to store entries of
// their own. Both ways end in reopen, so the same open is under test.
class SlicesLayeredFileTest : public testing::Test {
protected:
    std::unique_ptr<ZVDocument> newDocument()
    {
        auto document = std::make_unique<ZVDocument>();
        document->magickWand().newImageWithSize({64, 48}, 72, 1, nullptr, false);
        return document;
    }
    // A failed open is recorded with its reason but does not stop here: the function returns a
    // value, which gtest's ASSERT macros do not allow. Callers therefore get a document either way
    // and check the slice count before indexing.
    std::unique_ptr<ZVDocument> reopen(const QString& path)
    {
        auto opened = std::make_unique<ZVDocument>();
        platform::Error error;
        EXPECT_TRUE(openLayered(*opened, path, &error)) << error.userInfo().value("_reason").toString().toStdString();
        return opened;
    }
    // The document saved here is given no slices, so those found after the reopen come from the
    // replaced entries. Only the save is special; the reading is the ordinary one.
    std::unique_ptr<ZVDocument> openWithMetadata(const QVariantMap& replaced)
    {
        std::unique_ptr<ZVDocument> document = newDocument();
        ReplacedMetadataSave save(document->magickWand(), replaced);
        // The saver is constructed from the model alone, so the document has to be handed over
        // before the save starts.
        save.setZVDocumentToUse(document.get());
        const QString path = layeredFilePath("replaced.zvm");
        platform::Error error;
        EXPECT_TRUE(save.ZVOSF_SaveFileAtURL(QUrl::fromLocalFile(path), ZVDocument::layeredFormatUTI, "ZVM", &error));
        return reopen(path);
    }

    // Both are built in this order before the test body runs and torn down in reverse after it, so
    // they outlast the documents a test holds in local variables.
    RendererInstalled m_renderer;
    SlicesControllerInstalled m_slices;
};

// The parameters are QVariants so that a test can store a value of the wrong type. A name or
// settings left invalid leaves its key out altogether, which is how an entry without them is made;
// the rectangle and the ID are always written.
QVariantMap savedSlice(const QVariant& rect, const QVariant& id, const QVariant& name = QVariant(),
                       const QVariant& settings = QVariant())
{
    QVariantMap slice{{"ZVSliceRectKey", rect}, {"ZVSliceUniqueIDKey", id}};
    if (name.isValid())
        slice.insert("ZVSliceNameKey", name);
    if (settings.isValid())
        slice.insert("ZVSliceOptimizationInfoKey", settings);
    return slice;
}

} // namespace

TEST_F(SlicesLayeredFileTest, SlicesLastSettingsAndFlagsComeBackWithoutUndoAndTheLastSelected)
{
    std::unique_ptr<ZVDocument> saved = newDocument();
    ZVDocumentSlices& slices = *saved->slicesController();
    const QVariantMap matte = platform::archiveColor({platform::CalibratedRGBColorSpace, 0.1, 0.2, 0.3, 1});
    // The settings are compared as a whole map after the reopen, so a key such as "panelOwnKey"
    // must survive along with the others.
    const QVariantMap settings{{"ZVSliceFormatKey", "ZVSliceFormatGIF"}, {"quality", 40}, {"transparent", true},
                               {"targetNumOfColors", 16}, {"ZVSliceMatteColorKey", matte},
                               {"panelOwnKey", "kept along"}};
    // The rectangle starts five pixels left of the image and must come back with its origin at -5,
    // not clipped to 0.
    slices.addSliceWithRect({-5, 3, 20, 10}, {1234, "Header 1", settings});
    const auto second = slices.addSliceWithRect({30, 30, 10, 8});
    second->cache.filesize = 99;
    // The first slice is selected before the save, so finding the second one selected afterwards
    // shows the open's own choice and not the saved selection.
    slices.selectSlice(slices.slices().front(), true);
    // PNG24 differs from the first slice's GIF, so the last settings cannot be mistaken for those
    // of a slice.
    slices._setDocumentLastSliceInfo({{"ZVSliceFormatKey", "ZVSliceFormatPNG24"}});
    // The two flags get opposite values, so one read in place of the other would show.
    saved->setRulersValue(false, "ZVSlicesVisibleKey");
    saved->setRulersValue(true, "ZVSlicesPreviewEnabledKey");
    const QString path = layeredFilePath("slices.zvm");
    platform::Error error;
    ASSERT_TRUE(saveLayered(*saved, path, &error));

    const std::unique_ptr<ZVDocument> opened = reopen(path);
    const ZVDocumentSlices& back = *opened->slicesController();
    ASSERT_EQ(back.slices().size(), 2u);
    EXPECT_EQ(back.slices()[0]->uniqueID, 1234);
    EXPECT_EQ(back.slices()[0]->name, "Header 1");
    EXPECT_EQ(back.slices()[0]->rect, (platform::Rect{-5, 3, 20, 10}));
    EXPECT_EQ(back.slices()[0]->settings, settings);
    EXPECT_EQ(back.slices()[1]->uniqueID, second->uniqueID);
    EXPECT_EQ(back.slices()[1]->name, "Slice 2");
    // Opening encodes the slice afresh; what the cache held is not saved.
    EXPECT_NE(back.slices()[1]->cache.filesize, 99u) << "the cache is not saved";
    EXPECT_EQ(back.selectedSlices(), SliceList{back.slices()[1]});
    EXPECT_EQ(opened->slicesController()->_documentLastSliceInfo(),
              (QVariantMap{{"ZVSliceFormatKey", "ZVSliceFormatPNG24"}}));
    EXPECT_EQ(opened->rulersDictionaryValueForKey("ZVSlicesVisibleKey"), QVariant(false));
    EXPECT_EQ(opened->rulersDictionaryValueForKey("ZVSlicesPreviewEnabledKey"), QVariant(true));
    // If loading registered its additions, the first undo after an open would take slices out of
    // the file's own content.
    EXPECT_FALSE(opened->undoManager()->canUndo());
}

// The form the editor has written so far: the rectangle a string, the ID an
// integer, the matte an archived colour dictionary.
TEST_F(SlicesLayeredFileTest, AFileInTheEarlierFormOpensWithItsSlices)
{
    const QVariantMap matte = platform::archiveColor({platform::CalibratedRGBColorSpace, 1, 0, 0, 1});
    const QVariantList stored{
        savedSlice("{{0, 0}, {32, 24}}", qint64(77), "top",
                   QVariantMap{{"ZVSliceFormatKey", "ZVSliceFormatJPEG"}, {"quality", qint64(80)},
                               {"ZVSliceMatteColorKey", matte}}),
        savedSlice("{{32, 24}, {32, 24}}", qint64(78), "bottom")};
    const std::unique_ptr<ZVDocument> opened = openWithMetadata(
        {{"_DOCUMENT_SLICES_", stored}, {"_DOCUMENT_SLICES_INFO_", QVariantMap{{"ZVSlicesVisibleKey", true}}}});
    const ZVDocumentSlices& back = *opened->slicesController();
    ASSERT_EQ(back.slices().size(), 2u);
    EXPECT_EQ(back.slices()[0]->name, "top");
    EXPECT_EQ(back.slices()[0]->uniqueID, 77);
    EXPECT_EQ(back.slices()[0]->settings.value("ZVSliceMatteColorKey").toMap(), matte);
    EXPECT_EQ(back.slices()[1]->rect, (platform::Rect{32, 24, 32, 24}));
    EXPECT_EQ(back.slices()[1]->settings.value("quality").toInt(), 100) << "no settings stored: the defaults";
    // Written out again, the first slice must equal its stored entry, down to the spacing of the
    // rectangle string. The second is not compared: it was stored without settings and has gained
    // the defaults.
    EXPECT_EQ(opened->cleanSlicesArrayRepresentation().front().toMap(),
              savedSlice("{{0, 0}, {32, 24}}", qint64(77), "top", stored[0].toMap().value("ZVSliceOptimizationInfoKey")));
}

TEST_F(SlicesLayeredFileTest, UntrustedSlicesAreCheckedOneByOne)
{
    struct Case {
        const char* what;
        QVariant stored;
        // The slice kept, or none.
        std::optional<platform::Rect> rect;
        // The ID kept; -1 for a fresh one.
        qint64 id = -1;
    };
    // A value of the wrong type or an unreadable rectangle drops the slice, while a number merely
    // out of range may be mended. A size of 0.25 by -8 becomes 1 by 1 with the origin kept, and an
    // ID of -3 or 2^40 is exchanged for a fresh one, but 2.5 or "S1" costs the whole slice.
    // Coordinates have a limit too: -1048576 is kept, whereas a width of 2000000 is refused. 1e400
    // lies beyond what a double can hold.
    const std::vector<Case> cases{
        {"a good slice", savedSlice("{{1, 2}, {3, 4}}", qint64(5)), platform::Rect{1, 2, 3, 4}, 5},
        {"not a dictionary", QStringLiteral("slice"), std::nullopt},
        {"no rectangle", QVariantMap{{"ZVSliceUniqueIDKey", qint64(5)}}, std::nullopt},
        {"a rectangle of three numbers", savedSlice("{{1, 2}, {3}}", qint64(5)), std::nullopt},
        {"a rectangle that is a number", savedSlice(qint64(4), qint64(5)), std::nullopt},
        {"an overflowing rectangle", savedSlice("{{1e400, 2}, {3, 4}}", qint64(5)), std::nullopt},
        {"a rectangle past the largest coordinate", savedSlice("{{0, 0}, {2000000, 4}}", qint64(5)), std::nullopt},
        {"a slice far off to the left", savedSlice("{{-1048576, 0}, {10, 4}}", qint64(5)),
         platform::Rect{-1048576, 0, 10, 4}, 5},
        {"a size below one", savedSlice("{{1, 2}, {0.25, -8}}", qint64(5)), platform::Rect{1, 2, 1, 1}, 5},
        {"an ID that is text", savedSlice("{{1, 2}, {3, 4}}", QStringLiteral("S1")), std::nullopt},
        {"an ID that is a fraction", savedSlice("{{1, 2}, {3, 4}}", 2.5), std::nullopt},
        {"a negative ID", savedSlice("{{1, 2}, {3, 4}}", qint64(-3)), platform::Rect{1, 2, 3, 4}},
        {"an ID past 31 bits", savedSlice("{{1, 2}, {3, 4}}", qint64(1) << 40), platform::Rect{1, 2, 3, 4}},
        {"a name that is a number", savedSlice("{{1, 2}, {3, 4}}", qint64(5), qint64(12)), std::nullopt},
        {"settings that are a list", savedSlice("{{1, 2}, {3, 4}}", qint64(5), "n", QVariantList{1}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good slice after each, to see the open go on.
        const QVariantList stored{c.stored, savedSlice("{{9, 9}, {9, 9}}", qint64(900))};
        const std::unique_ptr<ZVDocument> opened = openWithMetadata({{"_DOCUMENT_SLICES_", stored}});
        const SliceList& slices = opened->slicesController()->slices();
        // Two slices when the case is kept, otherwise only the good one after it. The assertion
        // also guards the index 0 used below.
        ASSERT_EQ(slices.size(), c.rect ? 2u : 1u);
        EXPECT_EQ(slices.back()->uniqueID, 900);
        if (!c.rect)
            continue;
        EXPECT_EQ(slices[0]->rect, *c.rect);
        // Which fresh ID is handed out is not fixed, so only its sign is checked.
        if (c.id >= 0)
            EXPECT_EQ(slices[0]->uniqueID, c.id);
        else
            EXPECT_GE(slices[0]->uniqueID, 0);
    }
}

TEST_F(SlicesLayeredFileTest, RepeatedIDsAreRenewedAndTheSlicesInfoSetsOnlyItsTwoFlags)
{
    // Three equal IDs, not two: the first slice keeps 8, and the two renewed ones must differ from
    // each other as well as from 8.
    const QVariantList stored{savedSlice("{{0, 0}, {5, 5}}", qint64(8)), savedSlice("{{5, 0}, {5, 5}}", qint64(8)),
                              savedSlice("{{10, 0}, {5, 5}}", qint64(8))};
    // One flag has the wrong type and one is valid. The last two keys belong to the same rulers
    // dictionary but must not be set from the slices info.
    const QVariantMap info{{"ZVSlicesVisibleKey", QStringLiteral("yes")},
                           {"ZVSlicesPreviewEnabledKey", false},
                           {"ZVRulersMeasurementUnitKey", qint64(99)},
                           {"ZVGuidesArrayKey", QStringLiteral("not guides")}};
    const std::unique_ptr<ZVDocument> opened
        = openWithMetadata({{"_DOCUMENT_SLICES_", stored}, {"_DOCUMENT_SLICES_INFO_", info}});
    const SliceList& slices = opened->slicesController()->slices();
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0]->uniqueID, 8);
    EXPECT_NE(slices[1]->uniqueID, 8);
    EXPECT_NE(slices[2]->uniqueID, 8);
    EXPECT_NE(slices[1]->uniqueID, slices[2]->uniqueID);
    // Were an ID still shared, the lookup would return one slice for both and fail for the other.
    for (const auto& slice : slices)
        EXPECT_EQ(opened->slicesController()->sliceWithUniqueID(slice->uniqueID), slice);

    EXPECT_EQ(opened->rulersDictionaryValueForKey("ZVSlicesVisibleKey"), QVariant(true)) << "the default stays";
    EXPECT_EQ(opened->rulersDictionaryValueForKey("ZVSlicesPreviewEnabledKey"), QVariant(false));
    EXPECT_NE(opened->rulersDictionaryValueForKey("ZVRulersMeasurementUnitKey"), QVariant(qint64(99)));
    // A missing value reads as an empty string, so this holds whether the key is absent or has its
    // own contents.
    EXPECT_FALSE(opened->rulersDictionaryValueForKey("ZVGuidesArrayKey").toString() == "not guides");
}

TEST_F(SlicesLayeredFileTest, SlicesPastTheBudgetAreLeftOut)
{
    QVariantList stored;
    // The ID is negative, so each copy gets a fresh one on opening and none is lost for repeating
    // another's.
    const QVariantMap one = savedSlice("{{0, 0}, {1, 1}}", qint64(-1));
    // Five more than the limit are stored. The open must still succeed, as reopen expects, and
    // keep exactly the limit.
    for (qsizetype i = 0; i < ZVDocument::maximumLoadedSlices + 5; ++i)
        stored.append(one);
    const std::unique_ptr<ZVDocument> opened = openWithMetadata({{"_DOCUMENT_SLICES_", stored}});
    // The vector's size is unsigned and is cast so that both sides of the comparison are signed.
    EXPECT_EQ(qsizetype(opened->slicesController()->slices().size()), ZVDocument::maximumLoadedSlices);
}

}  // namespace SlicesLayeredFileTest
