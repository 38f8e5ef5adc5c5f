// The document's info keeper and its Get Info sheet: what it takes from a
// file's properties (keywords, orientation, the resolution rules), the texts
// of General Info, the More Info tree, and keyword editing with its undo.
#include "controls/UmbraOutlineView.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraTableView.h"
#include "controls/ZVTabView.h"
#include "controls/ZVTabbedView.h"
#include "document/ZVColorSyncPanelsController.h"
#include "document/ZVDocument.h"
#include "document/ZVDocInfoButtons.h"
#include "document/ZVDocumentInfoPanelController.h"
#include "model/IMMagickWand.h"
#include "model/ZVColor.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QItemSelectionModel>

namespace ZVDocumentInfoPanelControllerTest {

namespace {

namespace key = ZVOS_ImageProperty;

// Builds a property map from pairs. The result can be a value in turn, which is how the nested
// dictionaries below are written. The map sorts its keys, and of two equal keys the later one
// wins.
QVariantMap dictionary(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    QVariantMap map;
    for (const auto& [name, value] : entries)
        map.insert(name, value);
    return map;
}

// Gives each test its own document with a white image of 31 by 20 pixels at 72 with unit 1, the
// figures that the General Info texts are checked against.
class DocumentInfoTest : public testing::Test {
protected:
    DocumentInfoTest()
    {
        m_document = std::make_shared<ZVDocument>();
        m_document->magickWand().newImageWithSize({31, 20}, 72, 1, ZVColor::colorWithRed(1, 1, 1, 1).get(), false);
    }

    ZVDocumentInfoPanelController& info() const { return *m_document->documentInfoPanelController(); }
    platform::UndoManager& undoManager() const { return *m_document->undoManager(); }
    void showSheet() { info().getInfoFor(nullptr, m_document.get()); }
    // Runs what is waiting for the end of the run loop's turn. The keyword test calls it after OK,
    // before it asks the undo manager about the step.
    void endTurn() const { platform::RunLoop::runPendingActionsForTesting(); }
    // Row of the first selected keyword, or -1 when nothing is selected. Read from the table
    // itself, so it shows what a person would see.
    int selectedRow() const
    {
        const QModelIndexList rows = info().keywords_tableview()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    std::shared_ptr<ZVDocument> m_document;
};

} // namespace

// A source counts only if it has both a usable value and a real unit; otherwise the next one is
// asked. The cases with two sources give them different numbers, so the result shows which one was
// taken.
TEST_F(DocumentInfoTest, theResolutionComesFromTIFFThenJFIFThenTheDPIEntryElse72PerInch)
{
    struct Case {
        const char* name;
        QVariantMap properties;
        // The number is taken over without conversion: 118.5 per centimetre stays 118.5, and the
        // unit tells how to read it.
        double value;
        // 1 is per inch and 2 per centimetre. TIFF's own codes 2 and 3 thus come out one lower,
        // JFIF's 1 and 2 as they are, and the plain DPI entry counts as per inch.
        int unit;
    };
    const Case cases[] = {
        {"TIFF per inch",
         dictionary({{key::TIFFDictionary, dictionary({{key::TIFFXResolution, 300}, {key::TIFFResolutionUnit, 2}})},
                     {key::JFIFDictionary, dictionary({{key::JFIFXDensity, 96}, {key::JFIFDensityUnit, 1}})}}),
         300, 1},
        {"TIFF per centimetre",
         dictionary({{key::TIFFDictionary, dictionary({{key::TIFFXResolution, 118.5}, {key::TIFFResolutionUnit, 3}})}}),
         118.5, 2},
        {"JFIF without TIFF", dictionary({{key::JFIFDictionary, dictionary({{key::JFIFXDensity, 300}, {key::JFIFDensityUnit, 1}})}}),
         300, 1},
        {"a TIFF resolution of 0 falls to JFIF",
         dictionary({{key::TIFFDictionary, dictionary({{key::TIFFXResolution, 0}, {key::TIFFResolutionUnit, 2}})},
                     {key::JFIFDictionary, dictionary({{key::JFIFXDensity, 72}, {key::JFIFDensityUnit, 1}})}}),
         72, 1},
        {"a TIFF unit of 1 falls to JFIF",
         dictionary({{key::TIFFDictionary, dictionary({{key::TIFFXResolution, 200}, {key::TIFFResolutionUnit, 1}})},
                     {key::JFIFDictionary, dictionary({{key::JFIFXDensity, 50}, {key::JFIFDensityUnit, 2}})}}),
         50, 2},
        {"a JFIF aspect ratio falls to the DPI entry",
         dictionary({{key::JFIFDictionary, dictionary({{key::JFIFXDensity, 1}, {key::JFIFDensityUnit, 0}})},
                     {key::DPIWidth, 150}}),
         150, 1},
        {"nothing", QVariantMap(), 72, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases go through the same controller, so each call must replace the values of the
        // one before. The last case follows one that gave 150 and still has to end at 72.
        info().setDocumentPropertiesDict(c.properties);
        EXPECT_DOUBLE_EQ(info().loadedDPIvalue(), c.value);
        EXPECT_EQ(info().loadedDPItype(), c.unit);
        // The properties are kept exactly as handed in, including the entries that lost to another
        // source.
        EXPECT_EQ(info().getOriginalFileProperties(), c.properties);
    }
}

// The order for the orientation is the top level, then TIFF, then IPTC. The three hold 6, 3 and 8,
// so each result names its source.
TEST_F(DocumentInfoTest, orientationAndKeywordsComeFromTheFirstPlaceThatHasThem)
{
    const auto fresh = ZVDocumentInfoPanelController::create();
    // Before any properties are set, -1 stands for unknown, which is different from the defaults
    // that an empty dictionary leads to.
    EXPECT_EQ(fresh->getFileOrientation(), -1);
    EXPECT_EQ(fresh->loadedDPItype(), -1);
    EXPECT_TRUE(fresh->getOriginalFileProperties().isEmpty());

    const QVariantMap iptc = dictionary({{QStringLiteral("ImageOrientation"), 8},
                                         {key::IPTCKeywords, QStringList({QStringLiteral("sea"), QStringLiteral("sky")})}});
    // All three places are filled, and the top level wins the orientation. The keywords still come
    // from IPTC, as the two are looked up separately.
    info().setDocumentPropertiesDict(dictionary({{key::Orientation, 6},
                                                 {key::TIFFDictionary, dictionary({{key::TIFFOrientation, 3}})},
                                                 {key::IPTCDictionary, iptc}}));
    EXPECT_EQ(info().getFileOrientation(), 6);
    EXPECT_EQ(info().getDocumentKeywordList(), QStringList({QStringLiteral("sea"), QStringLiteral("sky")}));
    info().setDocumentPropertiesDict(dictionary({{key::TIFFDictionary, dictionary({{key::TIFFOrientation, 3}})}}));
    EXPECT_EQ(info().getFileOrientation(), 3);
    // These properties have no IPTC part, so the keywords of the call before must be gone.
    EXPECT_TRUE(info().getDocumentKeywordList().isEmpty());
    info().setDocumentPropertiesDict(dictionary({{key::IPTCDictionary, iptc}}));
    EXPECT_EQ(info().getFileOrientation(), 8);
    // None found: the last one stays.
    info().setDocumentPropertiesDict(QVariantMap());
    EXPECT_EQ(info().getFileOrientation(), 8);
    // Unlike the orientation, the keywords do not outlive their file: the two from the previous
    // call are replaced by an empty list.
    EXPECT_TRUE(info().getDocumentKeywordList().isEmpty());
}

// 1024 / 1024 is exactly 1 and not above it, so 1024 stays in bytes, while 1025 is divided once
// and shows as 1.00 KB.
TEST(ZVDocumentInfoPanelController, fileSizesAreDividedWhileTheNextQuotientIsAboveOne)
{
    // 2345678 is divided twice, to 2290.70 and then 2.24; a third quotient would be about 0.002.
    // The last case could be divided once more, 5120 / 1024 = 5, but TB is the largest unit and
    // the number stays at 5120.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0.00 B (0 bytes)"},
        {1024, "1024.00 B (1024 bytes)"},
        {1025, "1.00 KB (1025 bytes)"},
        {2345678, "2.24 MB (2345678 bytes)"},
        {qint64(5) << 50, "5120.00 TB (5629499534213120 bytes)"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(ZVDocumentInfoPanelController::fileSizeText(bytes), QString::fromLatin1(text)) << bytes;
}

TEST(ZVDocumentInfoPanelController, thePropertyTreeSortsKeysJoinsListsAndBranchesDictionaries)
{
    // One value of each kind: a list, a dictionary and a plain number, given out of order and with
    // one capital key.
    const QVariantMap properties = dictionary({{QStringLiteral("b"), QVariantList({1, 2.5, 3})},
                                               {QStringLiteral("a"), dictionary({{QStringLiteral("z"), QStringLiteral("deep")}})},
                                               {QStringLiteral("C"), 7}});
    const QVariantList tree = ZVDocumentInfoPanelController::propTree(properties);
    // Stops the test if the count is wrong, because the entries are then read by index.
    ASSERT_EQ(tree.size(), 3);
    const QVariantMap upper = tree[0].toMap();
    const QVariantMap branch = tree[1].toMap();
    const QVariantMap list = tree[2].toMap();
    // The sort goes by character code, so the capital C comes before a and b.
    EXPECT_EQ(upper.value(QStringLiteral("key")), QStringLiteral("C"));
    EXPECT_EQ(upper.value(QStringLiteral("val")).toInt(), 7);
    // A dictionary has no text of its own. Its entries go one level down under "children", built
    // in the same form as the top level.
    EXPECT_EQ(branch.value(QStringLiteral("val")), QString());
    const QVariantList children = branch.value(QStringLiteral("children")).toList();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0].toMap().value(QStringLiteral("val")), QStringLiteral("deep"));
    // A list becomes a single line, joined with a comma and a space, each number in its shortest
    // form.
    EXPECT_EQ(list.value(QStringLiteral("val")), QStringLiteral("1, 2.5, 3"));
    // Without the "children" key a list is a leaf of the tree, even though it holds several
    // values.
    EXPECT_FALSE(list.contains(QStringLiteral("children")));
}

TEST_F(DocumentInfoTest, generalInfoOfADocumentWithoutAFileAndItsColourProfile)
{
    showSheet();
    // Built with the dark kit, on the first page.
    ASSERT_NE(info().fileinfo_window(), nullptr);
    EXPECT_NE(info().keywords_tableview(), nullptr);
    EXPECT_NE(info().fileinfo_outline(), nullptr);
    // The tab strip and the tab view each keep a selection of their own, so both are checked for
    // the first page.
    EXPECT_EQ(info().tabbedView()->selectedTag(), ZVDocumentInfoPanelController::kGeneralInfoTag);
    EXPECT_EQ(info().fileinfo_tabview()->identifierOfTabViewItem(info().fileinfo_tabview()->currentIndex()),
              QStringLiteral("summary"));

    const ZVDocumentInfoPanelController::Summary& summary = info().summary();
    // With no file behind the document, name, type and size show a placeholder, while the entries
    // about the image are filled in.
    EXPECT_EQ(summary.filename, QStringLiteral("---"));
    EXPECT_EQ(summary.type, QStringLiteral("---"));
    EXPECT_EQ(summary.size, QStringLiteral("---"));
    EXPECT_EQ(summary.imagesize, QStringLiteral("31 x 20"));
    // The number has two decimals, and the unit's name follows the model's unit, here 1 for
    // inches.
    EXPECT_EQ(summary.dpi, QStringLiteral("72.00 pixels/inch"));
    EXPECT_EQ(summary.model, QStringLiteral("RGB"));
    EXPECT_EQ(summary.profile, QStringLiteral("Generic RGB Profile"));
    // Closes the sheet, so that the next showSheet builds the summary anew from the changed
    // document.
    info().fileinfo_cancelAction();

    // Assign mode 3: no profile.
    m_document->colorSyncPanelsController()->setProfileData(QByteArray());
    // Changes the unit and not the number. The text below therefore goes from 72.00 pixels/inch to
    // 72.00 pixels/cm without a conversion.
    m_document->magickWand().setImageUnits(2);
    showSheet();
    // The colour model comes from the image, not from the profile, so it is still known after the
    // profile is gone.
    EXPECT_EQ(info().summary().model, QStringLiteral("RGB"));
    EXPECT_EQ(info().summary().profile, QStringLiteral("---"));
    EXPECT_EQ(info().summary().dpi, QStringLiteral("72.00 pixels/cm"));
    info().fileinfo_cancelAction();
}

TEST_F(DocumentInfoTest, generalInfoOfADocumentWithAFileAndTheMoreInfoTree)
{
    const QString path = zvtest::isolatedRoot() + QStringLiteral("/picture.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte more than 1024, so that the size is shown in KB. The contents are no picture; the
    // summary's name and size do not need them to be.
    file.write(QByteArray(1025, 'x'));
    // Closing writes out what is still buffered; before that the size on disk might not yet be
    // 1025.
    file.close();
    m_document->setFileURL(QUrl::fromLocalFile(path));
    info().setDocumentPropertiesDict(dictionary({{key::PixelWidth, 31}}));
    showSheet();
    EXPECT_EQ(info().summary().filename, QStringLiteral("picture.png"));
    EXPECT_EQ(info().summary().size, QStringLiteral("1.00 KB (1025 bytes)"));
    // Checks just that a type was found for the file, and leaves its wording open.
    EXPECT_NE(info().summary().type, QStringLiteral("---"));

    info().fileinfo_getFileProperties();
    // One property was set, so the tree has one entry at the top, and the outline must show the
    // same count.
    ASSERT_EQ(info().fileInfoTree().size(), 1);
    EXPECT_EQ(info().fileinfo_outline()->model()->rowCount(), 1);
    // The tab strip's choice selects its page.
    info().tabbedView()->setSelectedTag(ZVDocumentInfoPanelController::kMoreInfoTag);
    // Setting the tag marks the choice, and this call acts on it as a click would, so it has to
    // come second.
    info().tabbedView_action();
    EXPECT_EQ(info().fileinfo_tabview()->identifierOfTabViewItem(info().fileinfo_tabview()->currentIndex()),
              QStringLiteral("details"));

    // A file that cannot be read shows no bytes.
    QFile::remove(path);
    info().fileinfo_cancelAction();
    showSheet();
    // The document still has its file URL, so the size is given as zero bytes and not as the
    // placeholder for a document without a file.
    EXPECT_EQ(info().summary().size, QStringLiteral("0.00 B (0 bytes)"));
    info().fileinfo_cancelAction();
}

TEST_F(DocumentInfoTest, keywordsAreEditedInTheSheetAndOKRegistersEditKeywords)
{
    info().setDocumentKeywordList({QStringLiteral("one"), QStringLiteral("two")});
    showSheet();
    // OK without a change registers nothing.
    info().fileinfo_okAction();
    // Without this, a step still waiting for the end of the turn would be missed and the check
    // below would pass too early.
    endTurn();
    EXPECT_FALSE(undoManager().canUndo());

    showSheet();
    // Three edits that must be ignored: an empty text, a column other than the keywords, and row 5
    // of a list with two rows.
    info().setObjectValue(QString(), QStringLiteral("keyword"), 0);
    info().setObjectValue(QStringLiteral("other column"), QStringLiteral("name"), 0);
    info().setObjectValue(QStringLiteral("beyond"), QStringLiteral("keyword"), 5);
    EXPECT_EQ(info().workingKeywords(), QStringList({QStringLiteral("one"), QStringLiteral("two")}));
    info().setObjectValue(QStringLiteral("uno"), QStringLiteral("keyword"), 0);
    info().fileinfo_addKeyword();
    EXPECT_EQ(info().workingKeywords().last(), QStringLiteral("New Keyword"));
    // The added keyword goes to the end, so its row is 2 after the two existing ones, and it is
    // selected right away.
    EXPECT_EQ(selectedRow(), 2);
    // Cancel leaves the document's list alone.
    info().fileinfo_cancelAction();
    // The edits went to the working list of the sheet. The document's own list changes on OK, so
    // cancelling has nothing to undo.
    EXPECT_EQ(info().getDocumentKeywordList(), QStringList({QStringLiteral("one"), QStringLiteral("two")}));

    // Opening the sheet again fills the working list from the document. That is why the "New
    // Keyword" added before the cancel is not in the result below.
    showSheet();
    info().setObjectValue(QStringLiteral("uno"), QStringLiteral("keyword"), 0);
    info().fileinfo_okAction();
    // The name of the step is asked for next, so its registration must have been completed.
    endTurn();
    EXPECT_EQ(info().getDocumentKeywordList(), QStringList({QStringLiteral("uno"), QStringLiteral("two")}));
    ASSERT_EQ(undoManager().undoActionName(), QStringLiteral("Edit Keywords"));
    undoManager().undo();
    // Undo puts back the complete former list, and redo the edited one, without the sheet being
    // open.
    EXPECT_EQ(info().getDocumentKeywordList(), QStringList({QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(undoManager().redoActionName(), QStringLiteral("Edit Keywords"));
    undoManager().redo();
    EXPECT_EQ(info().getDocumentKeywordList(), QStringList({QStringLiteral("uno"), QStringLiteral("two")}));
}

TEST_F(DocumentInfoTest, removingAKeywordSelectsTheSameRowOrTheNewLastOrNothing)
{
    info().setDocumentKeywordList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    showSheet();
    // Removing row 0 of three moves the others up, so row 0 now holds "b" and stays selected.
    info().keywords_tableview()->selectRow(0);
    info().fileinfo_removeKeyword();
    EXPECT_EQ(info().workingKeywords(), QStringList({QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(selectedRow(), 0);
    // Row 1 is the last of two. After its removal there is no row 1, and the selection moves to
    // the new last row, 0.
    info().keywords_tableview()->selectRow(1);
    info().fileinfo_removeKeyword();
    EXPECT_EQ(info().workingKeywords(), QStringList({QStringLiteral("b")}));
    EXPECT_EQ(selectedRow(), 0);
    // Works on the selection that the previous removal left. Someone can thus press the button
    // repeatedly until the list is empty.
    info().fileinfo_removeKeyword();
    EXPECT_TRUE(info().workingKeywords().isEmpty());
    EXPECT_EQ(selectedRow(), -1);
    // Nothing selected: nothing removed.
    info().fileinfo_addKeyword();
    // Adding selects the new row, so the selection has to be cleared by hand to reach the case of
    // nothing selected.
    info().keywords_tableview()->clearSelection();
    info().fileinfo_removeKeyword();
    EXPECT_EQ(info().workingKeywords().size(), 1);
    info().fileinfo_cancelAction();
}

TEST(ZVDocInfoButtons, drawsAnOutlineWithoutCornersAndTwoDividersIntoThreeEqualSegments)
{
    // The 4 points taken off the width are the two outer edges and the two dividers. The dividers
    // then stand at 1 + 13 = 14 and 14 + 1 + 13 = 28, and the right edge at 42.
    ZVDocInfoButtons backdrop;
    backdrop.resize(43, 10); // segments of (43 - 4) / 3 = 13 points
    EXPECT_EQ(backdrop.selectedTab(), 0);
    QImage image(43, 10, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the checks for an alpha of 0 need a known start.
    image.fill(Qt::transparent);
    // The flags leave out the window background that render would otherwise paint first, so that
    // what is in the image was drawn by the widget itself.
    backdrop.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const auto alphaAt = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };
    for (const QPoint corner : {QPoint(0, 0), QPoint(42, 0), QPoint(0, 9), QPoint(42, 9)})
        EXPECT_EQ(alphaAt(corner.x(), corner.y()), 0) << corner.x() << "," << corner.y();
    // Two points on the top and bottom lines next to the cut corners, one on each side, and one on
    // each divider. All must have the same alpha, so no line is painted twice.
    for (const QPoint edge : {QPoint(1, 0), QPoint(41, 9), QPoint(0, 5), QPoint(42, 5), QPoint(14, 5), QPoint(28, 5)})
        EXPECT_EQ(alphaAt(edge.x(), edge.y()), 230) << edge.x() << "," << edge.y();
    EXPECT_EQ(qRed(image.pixel(14, 5)), 255);
    // Columns 13, 15 and 27 touch the dividers, so a line that is blurred or wider than one pixel
    // would show there.
    for (const QPoint inside : {QPoint(13, 5), QPoint(15, 5), QPoint(27, 5), QPoint(20, 5)})
        EXPECT_EQ(alphaAt(inside.x(), inside.y()), 0) << inside.x();
}

}  // namespace ZVDocumentInfoPanelControllerTest
