#include "document/ZVSavePanelController.h"

#include "DocumentTestSupport.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/ZVPlatformMatrix.h"
#include "controls/ZVTabView.h"
#include "document/ZVSavePanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace ZVSavePanelControllerTest {

namespace {

using namespace documenttest;

// A formats table of a few rows, with the separator after the main ones.
class FormatsDocumentController : public StandInDocumentController {
public:
    QVariantList _fFormats_allFormatsInfo() const override
    {
        QVariantList rows;
        for (const auto& [name, full, magick] : kRows)
            rows.append(QVariantMap{{"displayName", name}, {"fullFormat", full}, {"magickFormat", magick}});
        return rows;
    }
    // Takes the five rows ahead of the separator, so the "-" row and GIF never become pop-up
    // items. A row added before the separator shifts this cut and the item count the tests expect.
    QVariantList _fFormats_mainFormatsInfo() const override { return _fFormats_allFormatsInfo().mid(0, 5); }
    std::optional<QVariantMap> _fFormats_infoForFull(const QString& fullFormat) const override
    {
        for (const QVariant& row : _fFormats_allFormatsInfo()) {
            if (row.toMap().value("fullFormat") == fullFormat)
                return row.toMap();
        }
        return std::nullopt;
    }
    // The file extension comes before the type identifier, and the preparing test compares the
    // list in that order. Types without a branch of their own, such as TIFF, share the extension
    // "x".
    QStringList allowedExtensionsForDocumentType(const QString& type) const override
    {
        if (type == ZVDocument::layeredFormatUTI)
            return {"zvm", type};
        if (type == QLatin1String("public.jpeg"))
            return {"jpg", "jpeg", type};
        if (type == QLatin1String("com.zanvora-team.image.webp"))
            return {"webp", type};
        return {QStringLiteral("x"), type};
    }

private:
    struct Row {
        QString name, full, magick;
    };
    // A row's position is the copy format index used throughout the tests: 0 is the layered
    // format, 1 JPEG, 2 JPEG 2000, 3 TIFF and 4 WebP. Reordering the rows changes what
    // chooseFormat and setLastUsedCopyFormatIndex mean.
    const std::vector<Row> kRows{{"Zanvora Image", "com.zanvora.zvm", "ZVM"},
                                 {"JPEG", "public.jpeg", "JPG"},
                                 {"JPEG 2000", "public.jpeg-2000", "JP2"},
                                 {"TIFF", "public.tiff", "TIFF"},
                                 {"WebP", "com.zanvora-team.image.webp", "WEBP"},
                                 {"-", "-", "-"},
                                 {"GIF", "com.compuserve.gif", "GIF"}};
};

class ZVSavePanelControllerTest : public ::testing::Test {
protected:
    // Selects the row, then sends the pop-up's action, so the controller reacts as it would to a
    // person's pick.
    void chooseFormat(int index)
    {
        options.saveAsCopyPopup()->selectItemAtIndex(index);
        options.saveAsCopyPopup()->sendAction();
    }
    // Calls the controller's action directly after setting the state, so it doesn't show that a
    // click is connected to that action; the click test covers that.
    void checkCopyBox(bool on)
    {
        options.saveAsCopyCheckbox()->setState(on ? ZVOnState : ZVOffState);
        options.saveAs_action_saveCopyCheckbox(options.saveAsCopyCheckbox());
    }

    // Members are destroyed in reverse order, so the panel goes before the options object that
    // prepareSavePanel makes its delegate, and the formats controller outlives both.
    FormatsDocumentController controller;
    ZVSavePanelController options;
    ZVSavePanel panel;
};

TEST_F(ZVSavePanelControllerTest, TIFFCompressionMapsBetweenIndexAndTag)
{
    // Indexes 1 and 2 both give tag 5, and an index outside the choices, such as 3 or -1, gives 1.
    // The mapping therefore can't be reversed exactly: index 2 becomes tag 5, which comes back as
    // index 1.
    const std::pair<int, int> indexToTag[] = {{0, 1}, {1, 5}, {2, 5}, {3, 1}, {-1, 1}};
    for (const auto& [index, tag] : indexToTag)
        EXPECT_EQ(ZVSavePanelController::TIFFCompressionConstFromIndex(index), tag) << index;
    const std::pair<qint64, int> tagToIndex[] = {{1, 0}, {5, 1}, {32773, 1}, {8, 0}, {0, 0}};
    for (const auto& [tag, index] : tagToIndex)
        EXPECT_EQ(ZVSavePanelController::TIFFCompressionIndexFromConst(tag), index) << tag;

    // PackBits read from a file comes back as LZW in the options.
    options.setJPEGQuality(80, 90, ZVSavePanelController::TIFFCompressionIndexFromConst(32773));
    options.prepareSavePanel(&panel, nullptr);
    EXPECT_EQ(options.getTiffCompressionTag(), 5);
    // The third argument is a compression index, while the getter answers with a tag: index 0 goes
    // in and 1 comes out, as in the first table.
    options.setJPEGQuality(80, 90, 0);
    options.prepareSavePanel(&panel, nullptr);
    EXPECT_EQ(options.getTIFFCompression(), 1);
}

TEST_F(ZVSavePanelControllerTest, PreparingRestoresTheValuesAndStartsUncheckedForTheLayeredFormat)
{
    // Row 3 is TIFF, which is why the TIFF tab is expected below although the box starts unchecked
    // and the type is still the layered one.
    options.setLastUsedCopyFormatIndex(3);
    options.setJPEGQuality(84.9f, 70, 1);
    options.prepareSavePanel(&panel, nullptr);

    EXPECT_EQ(panel.delegate(), &options);
    EXPECT_EQ(options.saveAsCopyPopup()->numberOfItems(), 5);
    EXPECT_EQ(options.saveAsCopyPopup()->indexOfSelectedItem(), 3);
    EXPECT_FALSE(options._saveAs_savingAsCopy());
    EXPECT_EQ(options.fileTypeFromLastRunSavePanel(), ZVDocument::layeredFormatUTI);
    EXPECT_EQ(options.magickFileTypeFromLastRunSavePanel(), QStringLiteral("ZVM"));
    EXPECT_EQ(panel.allowedFileTypes(), QStringList({"zvm", "com.zanvora.zvm"}));
    EXPECT_EQ(panel.accessoryView(), options.saveAsAccessoryView());
    EXPECT_EQ(panel.labelText(QFileDialog::Accept), QStringLiteral("Save"));
    // The copy format's options stay shown, greyed.
    EXPECT_EQ(options.selectedOptionsTab(), ZVSavePanelController::TIFFTab);
    EXPECT_FALSE(options.saveAsCopyPopup()->isEnabled());
    EXPECT_FALSE(options.tiffCompressionMatrix()->isEnabled());
    // Qualities are cut, not rounded.
    EXPECT_EQ(options.getJPEGquality(), 84);
    EXPECT_EQ(options.getJPEG2000quality(), 70);

    // Checking the box is enough to switch the type: the pop-up already stands at row 3, so the
    // answer becomes public.tiff without a new pick.
    checkCopyBox(true);
    EXPECT_TRUE(options.saveAsCopyPopup()->isEnabled());
    EXPECT_TRUE(options.tiffCompressionMatrix()->isEnabled());
    EXPECT_EQ(options.fileTypeFromLastRunSavePanel(), QStringLiteral("public.tiff"));
    EXPECT_EQ(options.magickFileTypeFromLastRunSavePanel(), QStringLiteral("TIFF"));
}

// A person's click on the check box, not only its action, opens the format pop-up.
TEST_F(ZVSavePanelControllerTest, ClickingTheCopyBoxEnablesTheFormatPopUp)
{
    options.prepareSavePanel(&panel, nullptr);
    // The pop-up must start disabled, or the check after the click would prove nothing.
    ASSERT_FALSE(options.saveAsCopyPopup()->isEnabled());
    QTest::mouseClick(options.saveAsCopyCheckbox(), Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_EQ(options.saveAsCopyCheckbox()->state(), ZVOnState);
    EXPECT_TRUE(options.saveAsCopyPopup()->isEnabled());
    EXPECT_TRUE(options._saveAs_savingAsCopy());
}

TEST_F(ZVSavePanelControllerTest, AStoredIndexBeyondTheItemsFallsBackToTheFirst)
{
    // With five items the last valid index is 4. Preparing selects item 0 and also writes 0 back
    // as the stored index, so the 9 doesn't survive.
    options.setLastUsedCopyFormatIndex(9);
    options.prepareSavePanel(&panel, nullptr);
    EXPECT_EQ(options.saveAsCopyPopup()->indexOfSelectedItem(), 0);
    EXPECT_EQ(options.lastUsedCopyFormatIndex(), 0);
}

TEST_F(ZVSavePanelControllerTest, EachFormatShowsItsTabAtItsHeightAndReattachesOnlyOnAChange)
{
    options.setLastUsedCopyFormatIndex(1);
    options.prepareSavePanel(&panel, nullptr);
    // The first attachment of the controller's life always lays the panel out.
    EXPECT_EQ(options.cachedAccessoryViewHeight(), 127);
    // Without the box checked, the type would stay the layered format whichever row is chosen, and
    // the type column below would fail.
    checkCopyBox(true);

    struct Case {
        int index;
        QString tab;
        int height;
        QString type;
        bool reattached;
    };
    // The rows run in sequence and each starts from the height the one before left. JPEG to JPEG
    // 2000 stays at 127, so nothing is attached again; TIFF at 100 and WebP at 60 each change it;
    // the layered format stays at 60; JPEG goes back to 127. Moving a row means working out the
    // last column afresh.
    const Case cases[] = {
        {2, "JP2", 127, "public.jpeg-2000", false},
        {3, "TIFF", 100, "public.tiff", true},
        {4, "none", 60, "com.zanvora-team.image.webp", true},
        {0, "none", 60, "com.zanvora.zvm", false},
        {1, "JPEG", 127, "public.jpeg", true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.index);
        const int attachedBefore = panel.accessoryAttachCount();
        chooseFormat(item.index);
        EXPECT_EQ(options.selectedOptionsTab(), item.tab);
        EXPECT_EQ(options.saveAsAccessoryView()->height(), item.height);
        EXPECT_EQ(options.fileTypeFromLastRunSavePanel(), item.type);
        // Only asks whether the count grew, so a change of height may attach the view more than
        // once.
        EXPECT_EQ(panel.accessoryAttachCount() > attachedBefore, item.reattached);
        EXPECT_EQ(options.lastUsedCopyFormatIndex(), item.index);
    }
}

TEST_F(ZVSavePanelControllerTest, TheNameCheckRefusesOnlyACopyOverTheDocumentsOwnFile)
{
    AlertAnswerer alerts;
    const QUrl own = QUrl::fromLocalFile(QStringLiteral("/tmp/work.jpg"));
    options.prepareSavePanel(&panel, nullptr);
    // The entered name is a bare file name, so the folder matters: /tmp with work.jpg gives the
    // same file as the document's own URL.
    panel.setDirectory(QStringLiteral("/tmp"));

    // Not a copy: any name, and the stored file is forgotten.
    options.setCurrentDocumentURL(own);
    panel.setNameFieldStringValue(QStringLiteral("work"));
    EXPECT_EQ(options.panel_userEnteredFilename(panel, QStringLiteral("work.zvm"), true), QStringLiteral("work.zvm"));
    EXPECT_TRUE(options.currentDocumentURL().isEmpty());

    // The accepted name above cleared the stored URL, so it has to be set again before the refusal
    // can be tested.
    options.setCurrentDocumentURL(own);
    checkCopyBox(true);
    chooseFormat(1);
    panel.setNameFieldStringValue(QStringLiteral("work.jpg"));
    EXPECT_EQ(options.panel_userEnteredFilename(panel, QStringLiteral("work.jpg"), true), std::nullopt);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].messageText, QStringLiteral("Can't save a copy over the current working file."));
    EXPECT_EQ(options.currentDocumentURL(), own);

    // The refusal kept the stored URL, so this second try is still checked against it. Another
    // name passes, clears the URL and raises no further alert.
    panel.setNameFieldStringValue(QStringLiteral("other.jpg"));
    EXPECT_EQ(options.panel_userEnteredFilename(panel, QStringLiteral("other.jpg"), true), QStringLiteral("other.jpg"));
    EXPECT_TRUE(options.currentDocumentURL().isEmpty());
    EXPECT_EQ(alerts.alerts.size(), 1u);

    // A document never saved has no file: every name goes.
    options.setCurrentDocumentURL({});
    panel.setNameFieldStringValue(QStringLiteral("work.jpg"));
    EXPECT_EQ(options.panel_userEnteredFilename(panel, QStringLiteral("work.jpg"), true), QStringLiteral("work.jpg"));
}

// The panel on the screen with the person's focus in its name field: a
// name set then still reaches the field, with a path's folder shown.
TEST_F(ZVSavePanelControllerTest, ANameSetWhileTheFieldHasTheFocusIsTheOneSaved)
{
    QTemporaryDir folder;
    panel.setAllowedFileTypes({QStringLiteral("png")});
    panel.show();
    panel.activateWindow();
    // A widget can't take the keyboard focus until its window is active, so the test stops here if
    // activation never comes.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));

    // The absolute path is split: its folder becomes the panel's folder and only the name stays in
    // the field. Since png is the one allowed type, out.jpg turns into out.png.
    panel.setNameFieldStringValue(folder.filePath(QStringLiteral("out.jpg")));
    EXPECT_EQ(panel.nameFieldStringValue(), QStringLiteral("out.png"));
    EXPECT_EQ(panel.URL(), QUrl::fromLocalFile(folder.filePath(QStringLiteral("out.png"))));
    // The name follows a change of type as the person types.
    panel.setAllowedFileTypes({QStringLiteral("jpg"), QStringLiteral("public.jpeg")});
    EXPECT_EQ(panel.nameFieldStringValue(), QStringLiteral("out.jpg"));
    // A relative path keeps its folder part in the field, and the first allowed type supplies the
    // missing extension.
    panel.setNameFieldStringValue(QStringLiteral("sub/name"));
    EXPECT_EQ(panel.nameFieldStringValue(), QStringLiteral("sub/name.jpg"));
    panel.hide();
}

TEST_F(ZVSavePanelControllerTest, TheKeptDocumentIsDroppedWhenTheTypeIsReadBack)
{
    ZVDocument document;
    options.setLastDocument(&document);
    EXPECT_EQ(options.lastDocument(), &document);
    // Called for its side effect: reading the type also drops the kept document, so code that
    // needs lastDocument must fetch it first. Here it also means the options hold no pointer to
    // the local document once that is destroyed.
    options.fileTypeFromLastRunSavePanel();
    EXPECT_EQ(options.lastDocument(), nullptr);
}

} // namespace

}  // namespace ZVSavePanelControllerTest
