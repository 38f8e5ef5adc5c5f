// The Image Size and Canvas Size sheets driven with QTest on their real
// widgets: units, resample and proportions, presets and the clipboard, the
// refused sizes, the anchor offsets, and what OK hands to the document.

#include "AppTestApplication.h"
#include "AppTestSupport.h"
#include "app/ZVImagePreset.h"
#include "app/ZVImagePresetsManager.h"
#include "app/ZVSharedSizePanelController.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVCanvasSizeAnchorView.h"
#include "document/ZVDocument.h"
#include "model/IMBaseLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVDocumentUndo.h"
#include "platform/PropertyList.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace ZVSharedSizePanelControllerTest {

namespace {

using Controller = ZVSharedSizePanelController;
using P = ZVImagePreset;

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

using zvtest::choose;

// Finds the item by tag and skips separators. A tag that is not in the menu answers false, the
// same as a disabled item.
bool itemEnabled(ZVPlatformPopUpButton* popUp, int tag)
{
    for (const ZVMenuItem& item : popUp->popUpCell()->menu()) {
        if (!item.separator && item.tag == tag)
            return item.enabled;
    }
    return false;
}

// Replaces a field's text by typing, character by character.
void type(UmbraTextField* field, const QString& text)
{
    // Select-all and Backspace clear the old text first. The sheet then sees each intermediate
    // text: 800 arrives as 8, 80 and 800, so a limit can refuse the last step and leave the
    // earlier one in force.
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center()); }

// The outlet must be a QLabel, since the cast gives null for another kind of widget.
QString labelText(QWidget* label) { return qobject_cast<QLabel*>(label)->text(); }

// Gives each test its own data folder, a library with one preset, cleared unit settings and a new
// controller. The tests open a sheet, work its widgets and read the outcome from the outlets, the
// controller's value arrays and the document. The slots of those arrays are units: for the image 0
// is pixels, 1 percent and 2 inches, for the canvas 0 is pixels and 5 points.
class SizeSheets : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        m_dataHome = zvtest::isolatedRoot() + QStringLiteral("/size-sheets-")
            + testing::UnitTest::GetInstance()->current_test_info()->name();
        qputenv("XDG_DATA_HOME", m_dataHome.toLocal8Bit());
        // The defaults are shared by the whole process, so a unit stored by an earlier test would
        // otherwise decide how this one's sheet opens.
        for (const QString& key : {Controller::SizeUnitsKey, Controller::ResolutionUnitsKey, Controller::CanvasUnitsKey})
            defaults().removeObjectForKey(key);
        QGuiApplication::clipboard()->clear();
        const QVariantMap library{
            {"PRESETS_SCREEN",
             QVariantList{P::newPresetWithTitle("VGA", 0, {640, 480}, P::Pixels, 72, P::PixelsPerInch)
                              ->representationDictionary()}},
        };
        QDir().mkpath(m_dataHome + QStringLiteral("/Zanvora"));
        ASSERT_TRUE(platform::PropertyList::writeFile(
            library, m_dataHome + QStringLiteral("/Zanvora/ImagePresets.zvimagepresets"),
            platform::PropertyListFormat::XML));
        m_controller = std::make_unique<Controller>(&m_presets);
    }
    void TearDown() override
    {
        m_controller.reset();
        m_document.reset();
        QGuiApplication::clipboard()->clear();
        // Undoes the German locale that one test sets; the others expect a decimal point.
        QLocale::setDefault(QLocale::c());
        qputenv("XDG_DATA_HOME", m_savedDataHome);
    }

    // Each call replaces m_document, so the reference from an earlier call must not be used any
    // more. At the default 72 pixels per inch a pixel is as long as a point, and 1000 pixels are
    // 13.889 inches.
    ZVDocument& document(platform::Size size, float resolution = 72)
    {
        m_document = std::make_shared<ZVDocument>();
        m_document->magickWand().newImageWithSize(size, resolution, 1, nullptr, true);
        return *m_document;
    }
    const ZVImageSizeSheetOutlets& openImageSize(platform::Size size)
    {
        m_controller->imageSize_runForDocument(document(size));
        return m_controller->imageSizeSheet();
    }
    const ZVCanvasSizeSheetOutlets& openCanvasSize(platform::Size size)
    {
        m_controller->beginCanvasSizeSheetForWindow(nullptr, document(size));
        return m_controller->canvasSizeSheet();
    }
    // Tells whether the sheet did something to the document: a closed sheet that changed nothing
    // leaves no undo step.
    bool documentHasUndo() const { return m_document->_realUndoManager()->canUndo(); }

    QByteArray m_savedDataHome;
    QString m_dataHome;
    ZVImagePresetsManager m_presets;
    std::unique_ptr<Controller> m_controller;
    std::shared_ptr<ZVDocument> m_document;
};

// Image Size.

TEST_F(SizeSheets, ImageSizeOpensInTheStoredUnitWithTheInfoLine)
{
    // Stored before the sheet opens, since the unit is taken up at opening: 1000 / 72 = 13.8889
    // and 500 / 72 = 6.9444, shown with three decimals.
    defaults().setInteger(Controller::Inches, Controller::SizeUnitsKey);
    const ZVImageSizeSheetOutlets& o = openImageSize({1000, 500});
    EXPECT_TRUE(o.window->isVisible());
    EXPECT_EQ(o.widthField->text(), "13.889");
    EXPECT_EQ(o.heightField->text(), "6.944");
    EXPECT_EQ(o.resolutionField->text(), "72");
    EXPECT_EQ(o.presetsPopup->titleOfSelectedItem(), "Custom");
    EXPECT_EQ(o.sizeUnitsPopup->titleOfSelectedItem(), "inches");
    EXPECT_EQ(labelText(o.infoField), "Change the current image size (1000 x 500) to a new one (1000 x 500).");
}

TEST_F(SizeSheets, StoredUnitsOutsideTheirTablesArePixelsAndPerInch)
{
    defaults().setInteger(9, Controller::SizeUnitsKey);
    defaults().setInteger(-3, Controller::ResolutionUnitsKey);
    const ZVImageSizeSheetOutlets& o = openImageSize({1000, 500});
    EXPECT_EQ(o.sizeUnitsPopup->titleOfSelectedItem(), "pixels");
    EXPECT_EQ(o.resolutionUnitsPopup->titleOfSelectedItem(), "pixels/inch");
    EXPECT_EQ(o.widthField->text(), "1000");
}

TEST_F(SizeSheets, ProportionsFollowTheTypedPixelsAndLimitsKeepTheLastAcceptedValue)
{
    const ZVImageSizeSheetOutlets& o = openImageSize({1000, 500});
    type(o.widthField, "800");
    EXPECT_EQ(o.heightField->text(), "400");
    // Half of 333 is 166.5, which is rounded up to 167.
    type(o.widthField, "333");
    EXPECT_EQ(o.heightField->text(), "167");
    EXPECT_EQ(o.widthField->text(), "333") << "the field typed in is not rewritten";

    // Typing passes through 4000, which is accepted; the fifth digit is refused, so the height
    // stays at 4000 / 2 = 2000 and OK applies those sizes, not the text in the field.
    type(o.widthField, "40000");
    EXPECT_EQ(m_controller->imageSizeWidth()[0], 4000);
    EXPECT_EQ(o.heightField->text(), "2000");
    click(o.okButton);
    EXPECT_FALSE(o.window->isVisible());
    EXPECT_EQ(m_document->magickWand().imageSize(), platform::Size(4000, 2000));
    EXPECT_EQ(defaults().integerForKey(Controller::SizeUnitsKey), 0);
}

TEST_F(SizeSheets, ResampleOffChangesOnlyTheResolution)
{
    const ZVImageSizeSheetOutlets& o = openImageSize({1000, 500});
    click(o.resampleCheckbox);
    // Pixels cannot be kept without resampling: the unit turns to inches.
    EXPECT_EQ(o.sizeUnitsPopup->titleOfSelectedItem(), "inches");
    EXPECT_FALSE(o.presetsPopup->isEnabled());
    EXPECT_FALSE(itemEnabled(o.sizeUnitsPopup, Controller::Pixels));
    EXPECT_FALSE(o.proportionalyCheckbox->isEnabled());
    EXPECT_EQ(o.widthField->text(), "13.889");

    // The pixels are fixed, so the print width sets the resolution: 1000 pixels / 10 inches = 100,
    // and the height becomes 500 / 100 = 5 inches.
    type(o.widthField, "10");
    EXPECT_EQ(o.resolutionField->text(), "100");
    EXPECT_EQ(o.heightField->text(), "5");
    click(o.okButton);
    EXPECT_EQ(m_document->magickWand().imageSize(), platform::Size(1000, 500));
    EXPECT_FLOAT_EQ(m_document->magickWand().getDPIinInches(), 100);
}

TEST_F(SizeSheets, ResampleOffWithNothingChangedCallsNothingAndStoresNothing)
{
    const ZVImageSizeSheetOutlets& o = openImageSize({1000, 500});
    click(o.resampleCheckbox);
    click(o.okButton);
    EXPECT_FALSE(o.window->isVisible());
    EXPECT_FALSE(documentHasUndo());
    // The unit did turn to inches in the sheet, but that is not stored. Asking for the key's
    // presence tells an absent setting from a stored 0, which stands for pixels.
    EXPECT_FALSE(defaults().hasValueForKey(Controller::SizeUnitsKey));
    EXPECT_FALSE(defaults().hasValueForKey(Controller::ResolutionUnitsKey));
}

TEST_F(SizeSheets, ResolutionKeepsPixelsInPercentAndPrintSizeInInches)
{
    const ZVImageSizeSheetOutlets& o = openImageSize({1000, 500});
    choose(o.sizeUnitsPopup, "percent");
    type(o.widthField, "200");
    EXPECT_EQ(m_controller->imageSizeWidth()[0], 2000);
    EXPECT_EQ(m_controller->imageSizeHeight()[0], 1000);
    // In percent the pixels stay and the print size shrinks, from 2000 / 72 = 27.778 to 2000 / 144
    // = 13.889 inches.
    type(o.resolutionField, "144");
    EXPECT_EQ(m_controller->imageSizeWidth()[0], 2000);
    EXPECT_FLOAT_EQ(m_controller->imageSizeWidth()[2], 2000.0f / 144);
    EXPECT_EQ(m_controller->imageSizeWidth()[1], 200);
    EXPECT_EQ(o.widthField->text(), "200");
    click(o.okButton);
    EXPECT_EQ(m_document->magickWand().imageSize(), platform::Size(2000, 1000));
    EXPECT_FLOAT_EQ(m_document->magickWand().getDPIinInches(), 144);

    const ZVImageSizeSheetOutlets& again = openImageSize({1000, 500});
    choose(again.sizeUnitsPopup, "inches");
    // In inches the print size stays instead, so doubling the resolution doubles the pixels from
    // 1000 to 2000, which is 200 percent.
    type(again.resolutionField, "144");
    EXPECT_EQ(again.widthField->text(), "13.889") << "the print size stays";
    EXPECT_FLOAT_EQ(m_controller->imageSizeWidth()[0], 2000);
    EXPECT_FLOAT_EQ(m_controller->imageSizeWidth()[1], 200);
}

TEST_F(SizeSheets, PresetsFitTheStartingAspectAndTheClipboardItemFollowsTheClipboard)
{
    const ZVImageSizeSheetOutlets& o = openImageSize({1000, 500});
    EXPECT_FALSE(itemEnabled(o.presetsPopup, Controller::ClipboardTag));
    // The image is 2:1, so VGA's 640 by 480 becomes 640 by 320: a height of 480 would need a width
    // of 960, more than the preset has.
    choose(o.presetsPopup, "VGA");
    EXPECT_EQ(o.widthField->text(), "640");
    EXPECT_EQ(o.heightField->text(), "320");
    click(o.proportionalyCheckbox);
    EXPECT_EQ(o.heightField->text(), "480") << "the chosen preset is fitted again";
    type(o.heightField, "300");
    EXPECT_EQ(o.presetsPopup->titleOfSelectedItem(), "Custom");

    QGuiApplication::clipboard()->setImage(QImage(300, 200, QImage::Format_ARGB32));
    // The menu follows a change of the clipboard through the event loop, so the test waits instead
    // of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemEnabled(o.presetsPopup, Controller::ClipboardTag); }));
    // Proportions are still off from the click above, so the size is taken as 300 by 200; with
    // them on, 2:1 would have made it 300 by 150.
    choose(o.presetsPopup, "Clipboard");
    EXPECT_EQ(o.widthField->text(), "300");
    EXPECT_EQ(o.heightField->text(), "200");
    EXPECT_EQ(o.resolutionField->text(), "72");
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !itemEnabled(o.presetsPopup, Controller::ClipboardTag); }));
}

TEST_F(SizeSheets, RefusedSizesBeepAndKeepTheSheet)
{
    const ZVImageSizeSheetOutlets& o = openImageSize({1000, 500});
    choose(o.sizeUnitsPopup, "percent");
    type(o.widthField, "0.01");
    EXPECT_TRUE(labelText(o.infoField).endsWith("(--- x ---)."));
    const int beeps = zvtest::TestApplication::beeps;
    click(o.okButton);
    EXPECT_EQ(zvtest::TestApplication::beeps, beeps + 1);
    EXPECT_TRUE(o.window->isVisible());
    // Unlike a too large number of pixels, a too large percentage is taken while typing and
    // refused at OK; keeping the earlier 300 percent would have let OK succeed.
    type(o.widthField, "3001"); // 30010 pixels
    click(o.okButton);
    EXPECT_EQ(zvtest::TestApplication::beeps, beeps + 2);
    EXPECT_TRUE(o.window->isVisible());
    EXPECT_FALSE(documentHasUndo());
    click(o.cancelButton);
    EXPECT_FALSE(o.window->isVisible());
}

TEST_F(SizeSheets, TypedNumbersUseTheLocalesDecimalSeparator)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Made again after the locale changes, as the controller from SetUp was built under the
    // earlier one.
    m_controller = std::make_unique<Controller>(&m_presets);
    defaults().setInteger(Controller::Inches, Controller::SizeUnitsKey);
    const ZVImageSizeSheetOutlets& o = openImageSize({1000, 500});
    EXPECT_EQ(o.widthField->text(), "13,889");
    type(o.widthField, "13,5");
    EXPECT_FLOAT_EQ(m_controller->imageSizeWidth()[2], 13.5f);
    EXPECT_EQ(o.heightField->text(), "6,75");
}

// Canvas Size.

TEST_F(SizeSheets, CanvasSizeOpensWithTheSizesAndTheirMemory)
{
    // 800 x 600 pixels at 4 bytes are 1,920,000 bytes; divided by 1024 twice that is 1.83M.
    const ZVCanvasSizeSheetOutlets& o = openCanvasSize({800, 600});
    EXPECT_EQ(o.widthField->text(), "800");
    EXPECT_EQ(o.heightField->text(), "600");
    EXPECT_EQ(labelText(o.sizesInfoField), "Change the current canvas size (800 x 600, 1.83M) to a new one (1.83M).");
    click(o.relativeCheckBox);
    EXPECT_EQ(o.widthField->text(), "0");
    EXPECT_EQ(o.heightField->text(), "0");
}

TEST_F(SizeSheets, SizeTextDividesWhileAboveOneThousandAndTwentyFour)
{
    // 1024 is not above the limit and stays in bytes, while 1025 / 1024 is shown as 1.00K. T is
    // the last unit, so 5000 of them are not divided again. The float at the start of the long
    // products keeps them from overflowing an int.
    EXPECT_EQ(Controller::sizeText(1024), "1024.00B");
    EXPECT_EQ(Controller::sizeText(1025), "1.00K");
    EXPECT_EQ(Controller::sizeText(1920000), "1.83M");
    EXPECT_EQ(Controller::sizeText(3.0f * 1024 * 1024 * 1024 * 1024), "3.00T");
    EXPECT_EQ(Controller::sizeText(5000.0f * 1024 * 1024 * 1024 * 1024), "5000.00T");
}

TEST_F(SizeSheets, CanvasUnitsConvertAsTyped)
{
    const ZVCanvasSizeSheetOutlets& o = openCanvasSize({800, 600});
    choose(o.widthPopUp, "percent");
    EXPECT_EQ(o.heightPopUp->titleOfSelectedItem(), "percent");
    type(o.widthField, "150");
    EXPECT_EQ(m_controller->canvasWidth()[0], 1200);
    type(o.widthField, "33.3");
    EXPECT_EQ(m_controller->canvasWidth()[0], 266);
    choose(o.widthPopUp, "points");
    // 10.6 points are rounded to 11, and at 72 pixels per inch that is also 11 pixels: a change of
    // 11 - 800 = -789, so the canvas shrinks and the anchor view shows no expanding width.
    type(o.widthField, "10.6");
    EXPECT_EQ(m_controller->canvasWidth()[5], 11);
    EXPECT_EQ(m_controller->canvasWidth()[0], 11);
    EXPECT_EQ(m_controller->canvasWidthChange()[0], -789);
    EXPECT_FALSE(o.anchorView->isWidthExpanding());
}

TEST_F(SizeSheets, CanvasRelativeModeAndTheAnchorGiveTheOffset)
{
    struct Case {
        int anchor;
        const char* width;
        platform::Size size;
        platform::Point offset;
    };
    const Case cases[] = {
        {4, "100", {900, 600}, {50, 0}},   {4, "101", {901, 600}, {50, 0}},  {4, "-101", {699, 600}, {-50, 0}},
        {5, "-101", {699, 600}, {-101, 0}},
    };
    for (const Case& c : cases) {
        const ZVCanvasSizeSheetOutlets& o = openCanvasSize({800, 600});
        click(o.relativeCheckBox);
        // Position 4, the centre, is where the sheet starts, so just the other position needs a
        // click.
        if (c.anchor != 4) {
            // The drawing point counts y from the bottom, the widget from the top, so y is taken
            // from the view's side; the 10 moves the click from the cell's corner to its inside.
            const platform::Point p = ZVCanvasSizeAnchorView::drawingPointOfPosition(c.anchor);
            QTest::mouseClick(o.anchorView, Qt::LeftButton, Qt::NoModifier,
                              QPoint(int(p.x) + 10, ZVCanvasSizeAnchorView::viewSide - int(p.y) - 10));
        }
        // In relative mode the number is added to the old width: -101 gives 800 - 101 = 699.
        type(o.widthField, c.width);
        click(o.okButton);
        EXPECT_FALSE(o.window->isVisible());
        EXPECT_EQ(m_document->magickWand().imageSize(), c.size) << c.width;
        ASSERT_TRUE(documentHasUndo());
        m_document->_realUndoManager()->undo();
        EXPECT_EQ(m_document->magickWand().imageSize(), platform::Size(800, 600));
    }
}

TEST_F(SizeSheets, EveryAnchorPositionGivesItsOffset)
{
    // A change of (+10, +20) in pixels; columns and rows 0, half, whole.
    for (int position = 0; position < 9; ++position) {
        auto& made = document({100, 100});
        auto layer = made.magickWand().layers().front();
        // The result is checked against this, so the test does not depend on where the origin of a
        // new layer lies.
        const platform::Point before = layer->layerOrigin();
        m_controller->beginCanvasSizeSheetForWindow(nullptr, made);
        const ZVCanvasSizeSheetOutlets& o = m_controller->canvasSizeSheet();
        const platform::Point p = ZVCanvasSizeAnchorView::drawingPointOfPosition(position);
        QTest::mouseClick(o.anchorView, Qt::LeftButton, Qt::NoModifier,
                          QPoint(int(p.x) + 10, ZVCanvasSizeAnchorView::viewSide - int(p.y) - 10));
        ASSERT_EQ(o.anchorView->selectedPosition(), position);
        type(o.widthField, "110");
        type(o.heightField, "120");
        click(o.okButton);
        // Column and row are the remainder and the quotient by 3: position 5 is column 2 and row
        // 1, so the layer moves by the whole 10 in x and by half of 20, also 10, in y.
        const double halves[] = {0, 5, 10};
        const double vertical[] = {0, 10, 20};
        EXPECT_EQ(layer->layerOrigin(),
                  platform::Point(before.x + halves[position % 3], before.y + vertical[position / 3]))
            << position;
        EXPECT_EQ(made.magickWand().imageSize(), platform::Size(110, 120));
    }
}

TEST_F(SizeSheets, CanvasNoChangeClosesWithoutACallAndBadSizesBeep)
{
    const ZVCanvasSizeSheetOutlets& o = openCanvasSize({800, 600});
    // The unit changes but the size in pixels does not, so OK has nothing to do and the new unit
    // is not stored either.
    choose(o.widthPopUp, "inches");
    click(o.okButton);
    EXPECT_FALSE(o.window->isVisible());
    EXPECT_FALSE(documentHasUndo());
    EXPECT_FALSE(defaults().hasValueForKey(Controller::CanvasUnitsKey));

    for (const char* width : {"0", "30001"}) {
        const ZVCanvasSizeSheetOutlets& again = openCanvasSize({800, 600});
        type(again.widthField, width);
        const int beeps = zvtest::TestApplication::beeps;
        click(again.okButton);
        EXPECT_EQ(zvtest::TestApplication::beeps, beeps + 1) << width;
        EXPECT_TRUE(again.window->isVisible()) << width;
        click(again.cancelButton);
        EXPECT_FALSE(documentHasUndo());
    }
}

} // namespace

}  // namespace ZVSharedSizePanelControllerTest
