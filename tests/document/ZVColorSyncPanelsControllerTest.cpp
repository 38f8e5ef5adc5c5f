// The document's colour management: what an open records, the assign modes,
// Assign Profile and Match to Profile on small documents (checked against
// lcms2 converting the same straight pixels), their pop-ups, undo and redo,
// and a conversion that fails.
#include "ColorProfileTestSupport.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/ZVPlatformMatrix.h"
#include "document/IMMagickWandOpenSave.h"
#include "document/ZVColorSyncPanelsController.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentSheets.h"
#include "model/IMBitmapLayer.h"
#include "model/IMGroupLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVColor.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <functional>

namespace ZVColorSyncPanelsControllerTest {

using namespace colortest;

namespace {

using Pixels = std::vector<std::uint8_t>; // premultiplied blue, green, red, alpha

// Straight red, green, blue, alpha of the test pixels: two opaque, one half
// covered, one nearly clear (a clear edge would be trimmed by the undo holders).
const Pixels kStraightPixels = {200, 30, 90, 255, 10, 250, 128, 255, 180, 60, 20, 128, 250, 250, 250, 3};

// The clamp comes first because converting a float outside 0 to 255 to a byte is undefined. The
// cast then drops the fraction instead of rounding, so 90.35 becomes 90.
std::uint8_t truncated(float value) { return std::uint8_t(std::clamp(value, 0.0f, 255.0f)); }

// Takes four bytes per pixel, so the input length must be a multiple of four. The half covered
// pixel (180, 60, 20, 128) has alpha 128 / 255 = 0.502, giving 90, 30 and 10, and is stored as 10,
// 30, 90, 128.
Pixels premultipliedBGRA(const Pixels& straightRGBA)
{
    Pixels bgra(straightRGBA.size());
    for (std::size_t i = 0; i < straightRGBA.size(); i += 4) {
        const float alpha = float(straightRGBA[i + 3]) / 255.0f;
        // The index i + 2 - channel reverses the colour order: red, channel 0, lands at offset 2
        // and blue, channel 2, at offset 0. Alpha keeps offset 3.
        for (int channel = 0; channel < 3; ++channel)
            bgra[i + 2 - channel] = truncated(float(straightRGBA[i + channel]) * alpha);
        bgra[i + 3] = straightRGBA[i + 3];
    }
    return bgra;
}

// What the conversion should give: each pixel unpremultiplied, converted by
// lcms2 directly and premultiplied again, as the layer's colour map does.
Pixels expectedConversion(const Pixels& bgra, const QByteArray& from, const QByteArray& to)
{
    // Three bytes per pixel without alpha, so pixel n starts at n * 3 here but at n * 4 in the
    // layer bytes.
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < bgra.size(); i += 4) {
        const float alpha = float(bgra[i + 3]) / 255.0f;
        // Truncation has already lost detail in the stored bytes: a red of 180 at alpha 128 is
        // held as 90 and comes back as 179. The expected values therefore have to start from the
        // premultiplied bytes, not from kStraightPixels. A clear pixel is given 0, since dividing
        // by its alpha would divide by zero.
        for (int channel = 0; channel < 3; ++channel)
            rgb.push_back(bgra[i + 3] == 0 ? 0 : truncated(float(bgra[i + 2 - channel]) / alpha));
    }
    const std::vector<std::uint8_t> converted = convertedRGB(rgb, from, to);
    Pixels out(bgra.size());
    // Premultiplies the converted colours with the alpha of the source pixel. Alpha takes no part
    // in the colour conversion and is copied as it is.
    for (std::size_t pixel = 0; pixel < bgra.size() / 4; ++pixel) {
        const float alpha = float(bgra[pixel * 4 + 3]) / 255.0f;
        for (int channel = 0; channel < 3; ++channel)
            out[pixel * 4 + 2 - channel] = truncated(float(converted[pixel * 3 + channel]) * alpha);
        out[pixel * 4 + 3] = bgra[pixel * 4 + 3];
    }
    return out;
}

// Gives null for a layer that is not a bitmap, such as a group. The callers here use the result
// without a check, so they must pass a bitmap layer.
IMBitmapLayer::Pointer bitmapLayer(const IMBaseLayer::Pointer& layer)
{
    return std::dynamic_pointer_cast<IMBitmapLayer>(layer);
}

// Returns a copy of the bytes, which stays as it is when the layer changes later, so tests can
// compare the states before and after a command.
Pixels layerPixels(const IMBitmapLayer::Pointer& layer)
{
    const auto buffer = layer->layerPixelsHolder()->_imageBuffer();
    const imagelib::BufferDescription pixels = buffer->bufferDescription();
    Pixels bytes;
    // Copies width * 4 bytes from the start of each row, so any padding at the end of a row stays
    // out of the comparison.
    for (std::size_t y = 0; y < pixels.height; ++y)
        bytes.insert(bytes.end(), pixels.row(y), pixels.row(y) + pixels.width * 4);
    return bytes;
}

void setLayerPixels(const IMBitmapLayer::Pointer& layer, const Pixels& bgra)
{
    // The description points into the layer's own buffer, so writing through it changes the layer
    // without going through the document or its undo manager.
    const imagelib::BufferDescription pixels = layer->layerPixelsHolder()->_imageBuffer()->bufferDescription();
    // Written as one run from row 0 with no bounds check. This fits the images used here, which
    // are 4 by 1: 16 bytes for 16 bytes. An image with several padded rows would need a copy per
    // row.
    std::copy(bgra.begin(), bgra.end(), pixels.row(0));
}

// Gives each test a fresh 4 by 1 document with known pixels, a known set of installed profiles and
// alerts that are collected instead of shown. The helpers drive the two sheets as a person would:
// show, choose, OK, then finish the event-loop turn.
class ColourManagementTest : public testing::Test {
protected:
    ColourManagementTest()
    {
        m_installed.install(QStringLiteral("wide.icc"), m_wide);
        // Two different profiles share the name "Twin": this one holds sRGB data, the next
        // wide-gamut data. Tests can thus tell from the ICC bytes which of the two a menu item
        // stands for.
        m_installed.install(QStringLiteral("twin1.icc"), renamedSRGBProfile("Twin"));
        m_installed.install(QStringLiteral("twin2.icc"), m_twin);
        m_installed.install(QStringLiteral("grey.icc"), grayProfile("Grey Test"));
        m_document = std::make_shared<ZVDocument>();
        m_document->magickWand().newImageWithSize({4, 1}, 72, 1, ZVColor::colorWithRed(1, 1, 1, 1).get(), false);
        // Kept in the layer's own byte order, so it can be compared directly with what layerPixels
        // returns.
        m_original = premultipliedBGRA(kStraightPixels);
        setLayerPixels(layer(), m_original);
        ZVDocumentSheets alerts;
        // The closure holds this fixture's address, so it must not stay installed after the
        // fixture is gone. The destructor puts the previous set back.
        alerts.showAlert = [this](QWidget*, const QString& message) { m_alerts << message; };
        m_previousSheets = ZVDocumentSheets::setShared(alerts);
    }
    ~ColourManagementTest() override
    {
        // Done first, while m_alerts still exists, so that nothing can reach the closure over this
        // fixture once its members are being destroyed.
        ZVDocumentSheets::setShared(m_previousSheets);
        m_document.reset();
    }

    ZVColorSyncPanelsController& colour() const { return *m_document->colorSyncPanelsController(); }
    // Looks up the front layer at each call. A test that inserts further layers should take the
    // background pointer beforehand, as the front layer may then be another one.
    IMBitmapLayer::Pointer layer() const { return bitmapLayer(m_document->magickWand().layers().front()); }
    platform::UndoManager& undoManager() const { return *m_document->undoManager(); }
    // The undo group of the command closes at the end of the event-loop turn.
    void endTurn() const { platform::RunLoop::runPendingActionsForTesting(); }

    // Separators are listed as "-" and not skipped, so a position in the result is also the item's
    // index in the pop-up.
    QStringList profilePopUpTitles(UmbraPopUpButton* popUp) const
    {
        QStringList titles;
        for (const ZVMenuItem& item : popUp->popUpCell()->menu())
            titles << (item.separator ? QStringLiteral("-") : item.title);
        return titles;
    }
    // Matches the whole title exactly, so "Twin" and "Twin " with a trailing space are different
    // items. The result is -1 when no item has the title.
    int indexOfTitle(UmbraPopUpButton* popUp, const QString& title) const
    {
        return profilePopUpTitles(popUp).indexOf(title);
    }
    // The mode is the row of the matrix, 0 to 3. Without a title the pop-up keeps the selection
    // the sheet gave it.
    void assign(int mode, const QString& profileTitle = {}, bool convert = false)
    {
        colour().assign_showSheetForWindow(nullptr, m_document.get());
        colour().assign_Matrix()->selectCellAtRow(mode, 0);
        colour().assign_matrixAction();
        if (!profileTitle.isEmpty())
            colour().assign_profilePopup()->selectItemAtIndex(indexOfTitle(colour().assign_profilePopup(), profileTitle));
        // Set on every call, so the choice of an earlier assign cannot carry over into this one.
        colour().convertPixelsButton()->setState(convert ? ZVOnState : ZVOffState);
        colour().assign_okAction();
        endTurn();
    }
    // The title can be looked up only after the sheet is shown, because showing it fills the
    // pop-up from the installed profiles and the stored one.
    void matchTo(const QString& title)
    {
        colour().matchto_showSheetForWindow(nullptr, m_document.get());
        colour().matchto_colorsyncProfilePopup()->selectItemAtIndex(
            indexOfTitle(colour().matchto_colorsyncProfilePopup(), title));
        colour().matchto_okAction();
        endTurn();
    }

    // Declared before the document, so it is destroyed after it.
    InstalledProfiles m_installed;
    const QByteArray m_wide = wideGamutProfile("Wide Gamut Test");
    const QByteArray m_twin = wideGamutProfile("Twin");
    std::shared_ptr<ZVDocument> m_document;
    Pixels m_original;
    QStringList m_alerts;
    ZVDocumentSheets m_previousSheets;
};

} // namespace

// Opening.

TEST_F(ColourManagementTest, anOpenRecordsTheFilesProfileAndTheConversionFlags)
{
    // data goes to setProfileData, changed and notRGB to colorSpaceWasChangedToGenericRGB, in the
    // order of an open. The remaining fields are the state expected afterwards.
    struct Case {
        const char* name;
        QByteArray data;
        bool changed;
        bool notRGB;
        int mode;
        QString storedName; // empty: none stored
    };
    // The mode follows from the profile's name: Generic RGB gives 0, sRGB gives 1, another name 2
    // and no data 3. A conversion on opening overrides that: a file that was not RGB ends in mode
    // 0 with Generic RGB stored, while an RGB file ends in mode 3 and loses even the profile
    // recorded just before.
    const Case cases[] = {
        {"own profile", m_wide, false, false, 2, QStringLiteral("Wide Gamut Test")},
        {"sRGB by name", renamedSRGBProfile("sRGB IEC61966-2.1"), false, false, 1, QStringLiteral("sRGB IEC61966-2.1")},
        {"Generic RGB by name", ZVColorProfile::genericRGBProfileData(), false, false, 0,
         QStringLiteral("Generic RGB Profile")},
        {"unreadable data changes nothing", QByteArrayLiteral("icc"), false, false, 0, QString()},
        {"a profile without a name keeps a name of its own", wideGamutProfile(nullptr), false, false, 2,
         QStringLiteral("Embedded profile")},
        {"no profile", QByteArray(), false, false, 3, QString()},
        {"grey or CMYK file converted", QByteArray(), true, true, 0, QStringLiteral("Generic RGB Profile")},
        {"RGB file converted", m_wide, true, false, 3, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each case, so nothing carries over. The case with unreadable data
        // depends on this: it expects mode 0 because that is where a new controller starts.
        const auto controller = ZVColorSyncPanelsController::create();
        controller->setProfileData(c.data);
        controller->colorSpaceWasChangedToGenericRGB(c.changed, c.notRGB);
        EXPECT_EQ(controller->assignMatrixSelection(), c.mode);
        // This follows the mode, not the stored object: after unreadable data no profile is
        // stored, yet mode 0 still counts as having one.
        EXPECT_EQ(controller->_reallyHasProfile(), c.mode != 3);
        EXPECT_EQ(controller->embededProfile() ? controller->embededProfile()->profileName() : QString(), c.storedName);
        // Checks only the converted cases, where no working profile may remain. For the others the
        // expression is false whatever the working profile is.
        EXPECT_FALSE(controller->workingProfile() && c.changed);
    }

    // The file's own object is kept, even when its name says sRGB.
    const auto controller = ZVColorSyncPanelsController::create();
    // Mode 1 separates the stored object from the one in force: embededProfile and workingProfile
    // give the file's own object, while getEmbededProfile gives the shared web profile.
    controller->setProfileData(renamedSRGBProfile("sRGB IEC61966-2.1"));
    EXPECT_NE(controller->embededProfile(), controller->webProfile());
    EXPECT_EQ(controller->workingProfile(), controller->embededProfile());
    EXPECT_EQ(controller->getEmbededProfile(), controller->webProfile());
}

TEST_F(ColourManagementTest, theModeTableGivesTheProfileInForceAndTheWorkingColourSpace)
{
    ZVColorSyncPanelsController& controller = colour();
    // A new document is in Generic RGB.
    EXPECT_EQ(controller.assignMatrixSelection(), 0);
    // The profile in force depends on the mode: 0 gives the universal profile, 1 the web profile,
    // 2 the stored one and 3 the display's default. The checks below walk through 0, 2 and 3.
    EXPECT_EQ(controller.getEmbededProfile(), controller.universalProfile());
    EXPECT_EQ(m_document->magickWand().workingColorSpace(), controller.universalProfile()->colorspace());

    controller.setProfileData(m_wide);
    EXPECT_EQ(controller.getEmbededProfile(), controller.embededProfile());
    EXPECT_EQ(m_document->magickWand().workingColorSpace().iccProfile(), m_wide);
    controller.setProfileData(QByteArray());
    EXPECT_EQ(controller.getEmbededProfile(), controller.defaultProfile());
    // Without an X server's profile the display's default is sRGB.
    EXPECT_EQ(controller.defaultProfile()->profileName(), QStringLiteral("sRGB IEC61966-2.1"));

    // A temporary profile overrides every mode while it is set.
    const ZVColorProfile::Pointer linear = ZVColorProfile::initWithLinearRGB();
    // Setting and clearing the temporary profile leaves the mode alone. The document is still in
    // mode 3 from the empty data above, so clearing it brings the default profile back.
    controller.setTemporaryProfile(linear);
    EXPECT_EQ(controller.getEmbededProfile(), linear);
    controller.setTemporaryProfile(nullptr);
    EXPECT_EQ(controller.getEmbededProfile(), controller.defaultProfile());
}

TEST_F(ColourManagementTest, aSaveStripsTheProfileOnlyWhenTheDocumentCarriesNone)
{
    IMMagickWandOpenSave& openSave = m_document->magickWandOpenSave();
    colour().setProfileData(m_wide);
    EXPECT_EQ(openSave.ZVOSF_Should_Strip_ColorSpace(), false);
    EXPECT_EQ(openSave.ZVOSF_Save_GetDocumentColorSyncICCData(), m_wide);
    // An RGB file converted on opening leaves mode 3, and only then is the profile stripped. The
    // next call, for a file that was not RGB, leaves mode 0, so Generic RGB is written.
    colour().colorSpaceWasChangedToGenericRGB(true, false);
    EXPECT_EQ(openSave.ZVOSF_Should_Strip_ColorSpace(), true);
    colour().colorSpaceWasChangedToGenericRGB(true, true);
    EXPECT_EQ(openSave.ZVOSF_Should_Strip_ColorSpace(), false);
    EXPECT_EQ(openSave.ZVOSF_Save_GetDocumentColorSyncICCData(), ZVColorProfile::genericRGBProfileData());
}

// Assign Profile.

TEST_F(ColourManagementTest, assignProfileListsNamesOnceAndPutsAStoredProfileThatIsNotInstalledOnTop)
{
    // Stores Generic RGB in mode 0. Its name is among the installed ones, so the sheet selects the
    // existing item and puts nothing on top.
    colour().setProfileData(ZVColorProfile::genericRGBProfileData());
    colour().colorSpaceWasChangedToGenericRGB(true, true);
    colour().assign_showSheetForWindow(nullptr, m_document.get());
    UmbraPopUpButton* popUp = colour().assign_profilePopup();
    // The installed RGB display profiles; the second "Twin" adds no item.
    EXPECT_EQ(profilePopUpTitles(popUp),
              QStringList({QStringLiteral("Generic RGB Profile"), QStringLiteral("sRGB IEC61966-2.1"),
                           QStringLiteral("Twin"), QStringLiteral("Wide Gamut Test")}));
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("Generic RGB Profile"));
    EXPECT_FALSE(colour().embededProfileAddedToList());
    // The item stands for the first profile of its name.
    const int twin = indexOfTitle(popUp, QStringLiteral("Twin"));
    // The title is at position 2 but its tag is 3, so a tag cannot be used as an item index.
    EXPECT_EQ(popUp->popUpCell()->itemAtIndex(twin)->tag, 3);
    // Mode 0: only the check box is available.
    EXPECT_FALSE(popUp->isEnabled());
    EXPECT_TRUE(colour().convertPixelsButton()->isEnabled());
    colour().assign_cancelAction();

    // No installed profile has this name, so the list is headed by the stored profile and a
    // separator, which moves each installed profile down by two. The same pop-up object is
    // refilled, so the pointer taken earlier still serves.
    colour().setProfileData(wideGamutProfile("Not Installed"));
    colour().assign_showSheetForWindow(nullptr, m_document.get());
    EXPECT_EQ(profilePopUpTitles(popUp).mid(0, 3),
              QStringList({QStringLiteral("Not Installed"), QStringLiteral("-"), QStringLiteral("Generic RGB Profile")}));
    EXPECT_EQ(popUp->indexOfSelectedItem(), 0);
    EXPECT_TRUE(colour().embededProfileAddedToList());
    EXPECT_TRUE(popUp->isEnabled());
    // Mode 3 switches both off.
    colour().assign_Matrix()->selectCellAtRow(3, 0);
    colour().assign_matrixAction();
    EXPECT_FALSE(popUp->isEnabled());
    EXPECT_FALSE(colour().convertPixelsButton()->isEnabled());
    // OK with the inserted item keeps the stored profile.
    colour().assign_Matrix()->selectCellAtRow(2, 0);
    colour().assign_okAction();
    EXPECT_EQ(colour().embededProfile()->profileName(), QStringLiteral("Not Installed"));
}

TEST_F(ColourManagementTest, assignWithTheModeUnchangedRegistersNothingAndModeTwoWithTheSameProfileOnlyTheMode)
{
    // Mode 0 is where the fixture's document starts. Modes 1 and 3 are reached through
    // setProfileData, which registers no undo step, so canUndo below speaks for the assign alone.
    for (int mode : {0, 1, 3}) {
        SCOPED_TRACE(mode);
        if (mode == 1)
            colour().setProfileData(renamedSRGBProfile("sRGB IEC61966-2.1"));
        if (mode == 3)
            colour().setProfileData(QByteArray());
        ASSERT_EQ(colour().assignMatrixSelection(), mode);
        // Converting to the same profile would only round the pixels.
        assign(mode, {}, true);
        EXPECT_FALSE(undoManager().canUndo());
        EXPECT_EQ(layerPixels(layer()), m_original);
    }
    // Same name but another object: the file's profile is replaced by the installed one, so a step
    // is registered. The pointer comparison shows that undo brings back the very object, not an
    // equal one.
    colour().setProfileData(m_wide);
    const ZVColorProfile::Pointer stored = colour().embededProfile();
    assign(2, QStringLiteral("Wide Gamut Test"));
    EXPECT_NE(colour().embededProfile(), stored); // the installed object of that name
    undoManager().undo();
    EXPECT_EQ(colour().embededProfile(), stored);

    // The only earlier step has just been undone, so canUndo being true below can come only from
    // this assign. It keeps the profile and records the mode.
    colour().setProfileData(wideGamutProfile("Not Installed"));
    assign(2, QStringLiteral("Not Installed"));
    ASSERT_TRUE(undoManager().canUndo());
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Color Management"));
}

TEST_F(ColourManagementTest, assigningGenericRGBWithConversionConvertsThePixelsAndUndoRestoresEverything)
{
    colour().setProfileData(m_wide);
    const ZVColorProfile::Pointer stored = colour().embededProfile();
    // Converts from the profile in force before the command, m_wide, to Generic RGB. Mode 0 needs
    // no stored profile, so the stored one is dropped and has to come back with undo.
    assign(0, {}, true);

    EXPECT_EQ(colour().assignMatrixSelection(), 0);
    EXPECT_FALSE(colour().embededProfile());
    const Pixels converted = layerPixels(layer());
    EXPECT_EQ(converted, expectedConversion(m_original, m_wide, ZVColorProfile::genericRGBProfileData()));
    // Makes sure the two profiles really give different bytes. Otherwise a command that converted
    // nothing would pass the comparison above.
    EXPECT_NE(converted, m_original);
    ASSERT_EQ(undoManager().undoActionName(), QStringLiteral("Color Management"));

    undoManager().undo();
    EXPECT_EQ(layerPixels(layer()), m_original);
    EXPECT_EQ(colour().assignMatrixSelection(), 2);
    EXPECT_EQ(colour().embededProfile(), stored);

    undoManager().redo();
    EXPECT_EQ(layerPixels(layer()), converted);
    EXPECT_EQ(colour().assignMatrixSelection(), 0);
}

// Match to Profile.

TEST_F(ColourManagementTest, matchToProfileGivesEveryProfileItsOwnItemAndHeadsAStrangerAboveASeparator)
{
    colour().matchto_showSheetForWindow(nullptr, m_document.get());
    UmbraPopUpButton* popUp = colour().matchto_colorsyncProfilePopup();
    EXPECT_EQ(profilePopUpTitles(colour().matchto_colorModelPopup()), QStringList({QStringLiteral("RGB")}));
    // Unlike Assign Profile, this list keeps both twins and sets the second apart by a trailing
    // space.
    EXPECT_EQ(profilePopUpTitles(popUp),
              QStringList({QStringLiteral("Generic RGB Profile"), QStringLiteral("sRGB IEC61966-2.1"),
                           QStringLiteral("Twin"), QStringLiteral("Twin "), QStringLiteral("Wide Gamut Test")}));
    colour().matchto_cancelAction();

    // The grey list from the model pop-up.
    colour().matchto_showSheetForWindow(nullptr, m_document.get());
    // The model pop-up offers only RGB, so the grey entry is added by hand at index 1. The change
    // action then refills the profile list for the selected model.
    colour().matchto_colorModelPopup()->addItemWithTitle(QStringLiteral("Gray"));
    colour().matchto_colorModelPopup()->selectItemAtIndex(1);
    colour().matchto_modelChangeAction();
    EXPECT_EQ(profilePopUpTitles(popUp), QStringList({QStringLiteral("Grey Test")}));
    colour().matchto_cancelAction();

    // A stored profile that is not installed: choosing it or the separator ends the command.
    colour().setProfileData(wideGamutProfile("Not Installed"));
    // Position 0 is the stored profile itself and position 1 the separator. Neither names a new
    // target, so no pixels change and no undo step appears.
    for (int position : {0, 1}) {
        colour().matchto_showSheetForWindow(nullptr, m_document.get());
        EXPECT_EQ(profilePopUpTitles(popUp).mid(0, 3),
                  QStringList({QStringLiteral("Not Installed"), QStringLiteral("-"),
                               QStringLiteral("Generic RGB Profile")}));
        popUp->selectItemAtIndex(position);
        colour().matchto_okAction();
        endTurn();
        EXPECT_FALSE(undoManager().canUndo());
        EXPECT_EQ(layerPixels(layer()), m_original);
        EXPECT_EQ(colour().embededProfile()->profileName(), QStringLiteral("Not Installed"));
    }
    // Other positions skip the two head items: "Twin " is the wide-gamut twin.
    matchTo(QStringLiteral("Twin "));
    // The list is Not Installed, separator, Generic RGB, sRGB, "Twin", "Twin ", Wide Gamut. "Twin
    // " is at position 5, less the two head items 3, which counted from 0 is the second twin.
    // Comparing the data and not the name shows that the right one was taken.
    EXPECT_EQ(colour().embededProfile()->iccProfileData(), m_twin);
}

TEST_F(ColourManagementTest, matchToProfileConvertsEveryPixelLayerRecordsTheNewModeAndUndoesAndRedoes)
{
    // A group with a second layer inside: its pixels are converted, the group has none.
    IMMagickWand& model = m_document->magickWand();
    // Taken before the insertions below, since layer() would look up the front layer again.
    const IMBitmapLayer::Pointer background = layer();
    auto group = IMGroupLayer::create();
    auto inner = IMBitmapLayer::initWithWandContainer(
        ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize({4, 1})), QStringLiteral("Inner"));
    setLayerPixels(inner, m_original);
    group->insertSublayer(inner, 0);
    model.rootLayer()->insertSublayer(group, 0);
    // Background, group and inner layer: the list also holds layers nested in a group, so the
    // conversion can reach them.
    ASSERT_EQ(model.layers().size(), 3u);

    colour().setProfileData(m_wide);
    const ZVColorProfile::Pointer stored = colour().embededProfile();
    matchTo(QStringLiteral("sRGB IEC61966-2.1"));

    const Pixels expected = expectedConversion(m_original, m_wide, ci::ColorSpace::sRGB().iccProfile());
    EXPECT_EQ(layerPixels(background), expected);
    EXPECT_EQ(layerPixels(inner), expected);
    // Rendered and saved with the profile it now shows.
    EXPECT_EQ(colour().embededProfile()->profileName(), QStringLiteral("sRGB IEC61966-2.1"));
    // Matching stores the chosen profile and derives the mode from it, here 1 for sRGB. Assign
    // Profile in mode 1 stores none.
    EXPECT_EQ(colour().assignMatrixSelection(), 1);
    EXPECT_FALSE(colour().workingProfile());
    ASSERT_EQ(undoManager().undoActionName(), QStringLiteral("Match to Profile"));

    // A single undo has to restore both layers, the stored profile and the mode together.
    // Restoring only some would show pixels under the wrong profile.
    undoManager().undo();
    EXPECT_EQ(layerPixels(background), m_original);
    EXPECT_EQ(layerPixels(inner), m_original);
    EXPECT_EQ(colour().embededProfile(), stored);
    EXPECT_EQ(colour().assignMatrixSelection(), 2);
    // The undo manager names a redo step after the step undone.
    EXPECT_EQ(undoManager().redoActionName(), QStringLiteral("Match to Profile"));

    undoManager().redo();
    EXPECT_EQ(layerPixels(background), expected);
    EXPECT_EQ(colour().assignMatrixSelection(), 1);
}

TEST_F(ColourManagementTest, matchingConvertsFromTheProfileInForceWhateverIsStored)
{
    // (90, 30, 200) among the test pixels: the values the fault was seen with.
    Pixels pixels = premultipliedBGRA({90, 30, 200, 255, 10, 250, 128, 255, 180, 60, 20, 128, 250, 250, 250, 3});
    // source is the profile the conversion must start from once setUp has run, given as ICC data
    // for the direct lcms2 calculation.
    struct Case {
        const char* name;
        std::function<void()> setUp;
        QByteArray source;
    };
    const Case cases[] = {
        {"Assign Profile to sRGB stores none", [this] { assign(1); }, ci::ColorSpace::sRGB().iccProfile()},
        {"Assign Profile to Generic RGB", [this] { assign(0); }, ZVColorProfile::genericRGBProfileData()},
        {"no profile: the display's", [this] { colour().setProfileData(QByteArray()); },
         colour().defaultProfile()->iccProfileData()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts in mode 2 with a wide-gamut profile stored. A match that wrongly
        // started from this earlier profile would give other pixels than those expected from
        // c.source.
        colour().setProfileData(wideGamutProfile("Not Installed"));
        setLayerPixels(layer(), pixels);
        c.setUp();
        // Read after setUp, because undoing the match must lead back to this mode and not to mode
        // 2 from the start of the case.
        const int mode = colour().assignMatrixSelection();
        matchTo(QStringLiteral("Wide Gamut Test"));
        EXPECT_EQ(layerPixels(layer()), expectedConversion(pixels, c.source, m_wide));
        EXPECT_EQ(colour().embededProfile()->iccProfileData(), m_wide);
        EXPECT_EQ(colour().assignMatrixSelection(), 2);
        // Undoes the match alone. An assign made by setUp closed its own undo group at the end of
        // its turn, so its mode stays in force and no profile is stored.
        undoManager().undo();
        EXPECT_EQ(layerPixels(layer()), pixels);
        EXPECT_EQ(colour().assignMatrixSelection(), mode);
        EXPECT_FALSE(colour().embededProfile());
    }
    // The first pixel as lcms2 converts it from sRGB, not from Generic RGB.
    colour().setProfileData(QByteArray());
    setLayerPixels(layer(), pixels);
    assign(1);
    matchTo(QStringLiteral("Wide Gamut Test"));
    const std::vector<std::uint8_t> expected =
        convertedRGB({90, 30, 200}, ci::ColorSpace::sRGB().iccProfile(), m_wide);
    const Pixels converted = layerPixels(layer());
    // The layer holds blue, green, red, so the indices 2, 1, 0 bring the bytes into lcms2's order.
    // The first pixel is opaque, so its bytes need no unpremultiplying.
    EXPECT_EQ((std::vector<std::uint8_t>{converted[2], converted[1], converted[0]}), expected);
    // The two sources must give different results for this colour, or the check above could not
    // tell which one was used.
    EXPECT_NE(expected, convertedRGB({90, 30, 200}, ZVColorProfile::genericRGBProfileData(), m_wide));
}

TEST_F(ColourManagementTest, aLayerThatCannotBeConvertedLeavesTheWholeDocumentAsItWasAndTellsThePerson)
{
    IMMagickWand& model = m_document->magickWand();
    const IMBitmapLayer::Pointer background = layer();
    // A second layer, so the test covers the whole document and not just one bitmap: neither layer
    // may keep converted pixels.
    auto second = IMBitmapLayer::initWithWandContainer(
        ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize({4, 1})), QStringLiteral("Second"));
    setLayerPixels(second, m_original);
    model.rootLayer()->insertSublayer(second, 0);
    colour().setProfileData(m_wide);
    const ZVColorProfile::Pointer stored = colour().embededProfile();

    // The chosen profile's file goes away after the listing.
    const QString doomed = m_installed.install(QStringLiteral("doomed.icc"), wideGamutProfile("Doomed"));
    colour().matchto_showSheetForWindow(nullptr, m_document.get());
    // The file must vanish between showing the sheet and OK: the profile is then still listed but
    // can no longer be read. For this reason the steps are written out here instead of calling
    // matchTo.
    ASSERT_TRUE(QFile::remove(doomed));
    colour().matchto_colorsyncProfilePopup()->selectItemAtIndex(
        indexOfTitle(colour().matchto_colorsyncProfilePopup(), QStringLiteral("Doomed")));
    colour().matchto_okAction();
    endTurn();

    EXPECT_EQ(layerPixels(background), m_original);
    EXPECT_EQ(layerPixels(second), m_original);
    EXPECT_EQ(colour().embededProfile(), stored);
    EXPECT_EQ(colour().assignMatrixSelection(), 2);
    EXPECT_FALSE(undoManager().canUndo());
    // One message for the command, although there are two layers to convert.
    EXPECT_EQ(m_alerts.size(), 1);
}

TEST(ZVColorSyncPanelsControllerMatching, withoutATransformBitmapsAreCopiedOnlyBetweenLikeLayouts)
{
    InstalledProfiles installed;
    const QString path = installed.install(QStringLiteral("gone.icc"), wideGamutProfile("Gone"));
    ZVColorProfile::Pointer gone;
    // Searches by file path, which identifies the profile just installed. The object has to come
    // from this listing: one made with initWithData would hold its data already and would not miss
    // the file.
    for (const ZVColorProfile::Pointer& profile : ZVColorProfile::allAvailableProfiles()) {
        if (profile->location() == path)
            gone = profile;
    }
    ASSERT_TRUE(gone);
    ASSERT_TRUE(QFile::remove(path));
    const ZVColorProfile::Pointer wide = ZVColorProfile::initWithData(wideGamutProfile());
    const ZVColorProfile::Pointer grey = ZVColorProfile::initWithData(grayProfile("Grey Test"));
    EXPECT_EQ(ZVColorSyncPanelsController::bitmapColorSpaceFromColorSpace(nullptr),
              ZVColorSyncPanelsController::kRGB24Layout);
    EXPECT_EQ(ZVColorSyncPanelsController::bitmapColorSpaceFromColorSpace(grey.get()),
              ZVColorSyncPanelsController::kGray8Layout);

    // The numbers after the bytes are width, height, bytes per row and bits per pixel: 2 pixels of
    // 24 bits take 6 bytes, and in the grey bitmap 2 pixels of 8 bits take 2. The 9s there are
    // markers that show whether anything was written.
    IMBitmapLayer::CMBitmap source{{1, 2, 3, 4, 5, 6}, 2, 1, 6, 24, ZVColorSyncPanelsController::kRGB24Layout};
    IMBitmapLayer::CMBitmap rgb{{0, 0, 0, 0, 0, 0}, 2, 1, 6, 24, ZVColorSyncPanelsController::kRGB24Layout};
    IMBitmapLayer::CMBitmap grey8{{9, 9}, 2, 1, 2, 8, ZVColorSyncPanelsController::kGray8Layout};
    // Copied, with the failure of the missing profile.
    EXPECT_NE(ZVColorSyncPanelsController::matchFromBitmap(source, &rgb, *wide, *gone), 0);
    // The bytes are copied even though the call reports a failure, so a caller must go by the
    // status and not by whether the target was filled.
    EXPECT_EQ(rgb.image, source.image);
    // Of another layout: untouched.
    EXPECT_EQ(ZVColorSyncPanelsController::matchFromBitmap(source, &grey8, *wide, *gone),
              ZVColorSyncPanelsController::kMatchFailedStatus);
    EXPECT_EQ(grey8.image, (std::vector<std::uint8_t>{9, 9}));
    // With a transform, RGB into grey.
    EXPECT_EQ(ZVColorSyncPanelsController::matchFromBitmap(source, &grey8, *wide, *grey), 0);
    EXPECT_NE(grey8.image, (std::vector<std::uint8_t>{9, 9}));
}

}  // namespace ZVColorSyncPanelsControllerTest
