// The canvas shows a file's colours: a file of colour patches opened through
// the document controller, untagged, tagged sRGB or tagged with a wide-gamut
// profile, or given a profile with Assign Profile, is read back from the
// canvas's drawable and compared with the file's values or with lcms2's own
// conversion into the display's profile. Saving writes the file's values back.

#include "WindowTestSupport.h"

#include "../document/ColorProfileTestSupport.h"

#include "controls/UmbraPopUpButton.h"
#include "controls/ZVPlatformMatrix.h"
#include "document/ZVColorProfile.h"
#include "document/ZVColorSyncPanelsController.h"
#include "support/TestEnvironment.h"
#include "window/ZVDocumentWindow.h"

#include <QColorSpace>
#include <QDir>
#include <QImage>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cmath>

namespace CanvasColoursTest {

namespace {

// Patches are wide enough to be sampled in the middle, 8 pixels from the nearest border, so that a
// neighbour's colour does not bleed into the reading.
constexpr int kPatchSide = 16;

// Black, white, 50 % grey, the primaries and the secondaries.
const std::vector<std::array<std::uint8_t, 3>> kPatches = {
    {0, 0, 0},     {255, 255, 255}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
    {0, 0, 255},   {0, 255, 255},   {255, 0, 255},   {255, 255, 0},
};

// Three bytes a patch in the order of kPatches, 27 in all. Shown, converted and reread values use
// the same layout, which is what lets them be compared index by index.
std::vector<std::uint8_t> patchBytes()
{
    std::vector<std::uint8_t> rgb;
    for (const auto& patch : kPatches)
        rgb.insert(rgb.end(), patch.begin(), patch.end());
    return rgb;
}

// An Adobe RGB (1998) compatible profile: its primaries, D65 and gamma 563/256.
QByteArray adobeCompatibleProfile()
{
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
    // One curve serves all three channels. The profile keeps its own copy, so the curve is freed
    // once, straight after the profile is made.
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    // The Assign Profile test looks for a menu item with exactly this title, so the two texts must
    // change together.
    colortest::setDescription(profile, "Compatible with Adobe RGB (1998)");
    return colortest::savedProfile(profile);
}

// lcms2's conversion in floating point, as the canvas converts, rounded to 8
// bits: near black a pure gamma curve magnifies the last bits of the 8-bit
// pipeline's fixed-point matrix.
std::vector<std::uint8_t> convertedInFloat(const std::vector<std::uint8_t>& rgb, const QByteArray& from,
                                           const QByteArray& to)
{
    cmsHPROFILE source = cmsOpenProfileFromMem(from.constData(), cmsUInt32Number(from.size()));
    cmsHPROFILE destination = cmsOpenProfileFromMem(to.constData(), cmsUInt32Number(to.size()));
    cmsHTRANSFORM transform =
        cmsCreateTransform(source, TYPE_RGB_FLT, destination, TYPE_RGB_FLT, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    // The bytes are widened to floats and scaled from 0–255 to 0–1, the range lcms2 uses for
    // floating-point RGB.
    std::vector<float> values(rgb.begin(), rgb.end());
    for (float& value : values)
        value /= 255.0f;
    // The count is in pixels, not floats: 27 values make 9 pixels. Source and destination may be
    // the same buffer because both have the same pixel layout.
    cmsDoTransform(transform, values.data(), values.data(), cmsUInt32Number(values.size() / 3));
    cmsDeleteTransform(transform);
    cmsCloseProfile(source);
    cmsCloseProfile(destination);
    std::vector<std::uint8_t> out;
    // A colour outside the destination's gamut can come out below 0 or above 1 in floating point.
    // Without the clamp, -0.02 would round to -5 and wrap to 251 as a byte.
    for (float value : values)
        out.push_back(std::uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)));
    return out;
}

QByteArray standardSRGBProfile() { return colortest::renamedSRGBProfile("sRGB IEC61966-2.1"); }

// The patches side by side, as red, green and blue or as a palette, tagged
// with the profile when one is given.
QString writePatches(const QString& name, const QByteArray& profile, bool palette = false)
{
    // Nine patches of 16 pixels give an image of 144 by 16.
    QImage image(kPatchSide * int(kPatches.size()), kPatchSide, QImage::Format_RGB32);
    for (std::size_t index = 0; index < kPatches.size(); ++index) {
        const auto& p = kPatches[index];
        for (int y = 0; y < kPatchSide; ++y)
            for (int x = 0; x < kPatchSide; ++x)
                image.setPixel(int(index) * kPatchSide + x, y, qRgb(p[0], p[1], p[2]));
    }
    if (palette) {
        QList<QRgb> colours;
        for (const auto& p : kPatches)
            colours.append(qRgb(p[0], p[1], p[2]));
        // The palette holds each patch colour exactly, so going through indexes loses nothing and
        // a palette file must show the same values as its RGB counterpart.
        image = image.convertToFormat(QImage::Format_Indexed8, colours);
    }
    // Setting the colour space only tags the image; the pixel values stay as written above. An
    // empty profile leaves the file untagged.
    if (!profile.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(profile));
    const QString path = QDir(zvtest::isolatedRoot()).filePath(name);
    // An ASSERT cannot be used in a function that returns a value, so a failed save is recorded
    // here and the path is returned all the same.
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

void saveScreenshot(const QString& name)
{
    // The screenshots are for looking at only. No check reads them, and a failure to write one
    // does not fail the test.
    QDir().mkpath(QStringLiteral("/tmp/i30-shots"));
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("/tmp/i30-shots/%1.png").arg(name));
}

// Each check here follows the same course: show a document, redraw it, read the middle of each
// patch from the canvas and compare with a tolerance of one. The helpers rely on the window
// controller being a ZVDrawWindowController, as the static casts have no check of their own.
class CanvasColoursTest : public windowtest::OpenedDocumentsFixture {
protected:
    // Opened and shown.
    std::shared_ptr<ZVDocument> show(const QString& path)
    {
        // A document that fails to open is handed on as null, and the tests stop on it with
        // ASSERT_TRUE before they use the view.
        std::shared_ptr<ZVDocument> document = open(path);
        if (!document)
            return nullptr;
        auto* windowController = static_cast<ZVDrawWindowController*>(document->mainWindowController());
        ZVDocumentWindow* window = windowController->documentWindow();
        window->raise();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        redraw(*document);
        return document;
    }

    static ZVView& view(ZVDocument& document)
    {
        return *static_cast<ZVDrawWindowController*>(document.mainWindowController())->view();
    }

    static void redraw(ZVDocument& document)
    {
        view(document).setNeedsDisplay();
        view(document).update();
        // Waiting runs the event loop, so that the requested redraw can happen before the pixels
        // are read. Reading straight after the request could still find the previous frame.
        QTest::qWait(100);
    }

    // The red, green and blue the canvas shows at the middle of each patch.
    static std::vector<std::uint8_t> shownPatches(ZVDocument& document)
    {
        std::vector<std::uint8_t> shown;
        for (std::size_t index = 0; index < kPatches.size(); ++index) {
            // Patch 1 is read at x = 16 + 8 = 24, y = 8.
            const std::uint32_t rgba =
                view(document).pixelValueAtX(int(index) * kPatchSide + kPatchSide / 2, kPatchSide / 2);
            // Red is in the top byte and alpha in the lowest, which is dropped: 0xFF8000FF gives
            // 255, 128, 0.
            shown.insert(shown.end(), {std::uint8_t(rgba >> 24), std::uint8_t(rgba >> 16), std::uint8_t(rgba >> 8)});
        }
        return shown;
    }

    // One step of difference is allowed for rounding in the conversion. A size mismatch ends only
    // this helper, not the test that called it.
    static void expectWithinOne(const std::vector<std::uint8_t>& shown, const std::vector<std::uint8_t>& expected)
    {
        ASSERT_EQ(shown.size(), expected.size());
        // The message turns the index back into a patch and a channel: index 10 is patch 3,
        // channel 1, the green of the red patch.
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_NEAR(int(shown[i]), int(expected[i]), 1)
                << "patch " << i / 3 << ", channel " << i % 3 << ": shown " << int(shown[i]) << ", expected "
                << int(expected[i]);
    }

    // The display's profile as the document took it when it was made.
    static QByteArray displayProfile(ZVDocument& document)
    {
        // Taking the profile from the document gives the expected values the same destination as
        // the canvas, whatever display the test runs on.
        return document.magickWandOpenSave().getColorSyncPanelsController()->defaultProfile()->iccProfileData();
    }
};

TEST_F(CanvasColoursTest, untaggedAndSRGBFilesShowTheirValuesAndAWideGamutFileShowsLcmsConversion)
{
    // The converted flag says which expectation applies: the file's own values, or those values
    // taken through lcms2 into the display's profile.
    struct Case {
        const char* name;
        QByteArray profile;
        bool palette;
        bool converted;
    };
    // The sRGB rows expect unchanged values, which holds only while the display's profile amounts
    // to sRGB. The next test covers a display for which it does not.
    const Case cases[] = {
        {"untagged", QByteArray(), false, false},
        {"untagged-palette", QByteArray(), true, false},
        {"sRGB", standardSRGBProfile(), false, false},
        {"sRGB-palette", standardSRGBProfile(), true, false},
        {"wide", adobeCompatibleProfile(), false, true},
        {"wide-palette", adobeCompatibleProfile(), true, true},
    };
    for (const Case& c : cases) {
        // The helpers are shared by the six cases, so the trace adds the case's name to their
        // failure messages.
        SCOPED_TRACE(c.name);
        const auto document = show(writePatches(QStringLiteral("patches-%1.png").arg(c.name), c.profile, c.palette));
        ASSERT_TRUE(document);
        // The expected values can be worked out only now, because the display's profile is read
        // from the opened document.
        const std::vector<std::uint8_t> expected =
            c.converted ? colortest::convertedRGB(patchBytes(), c.profile, displayProfile(*document)) : patchBytes();
        expectWithinOne(shownPatches(*document), expected);
        saveScreenshot(QStringLiteral("patches-%1").arg(c.name));
        document->close();
    }
}

TEST_F(CanvasColoursTest, onADisplayWithAProfileOfItsOwnTaggedFilesAreConvertedIntoItAndUntaggedOnesAreNot)
{
    const QByteArray display = adobeCompatibleProfile();
    const QString untagged = writePatches(QStringLiteral("patches-on-wide-display.png"), QByteArray());
    const QString tagged = writePatches(QStringLiteral("patches-sRGB-on-wide-display.png"), standardSRGBProfile());
    // Declared outside the block so that the documents outlive the published profile. They must go
    // on using the one they took when made, which the checks after the block confirm.
    std::shared_ptr<ZVDocument> plain, sRGB;
    {
        // Documents take the display's profile when they are made.
        const colortest::PublishedDisplayProfile published(display);
        if (!published.isPublished())
            GTEST_SKIP() << "the display's profile needs an X server";
        plain = show(untagged);
        sRGB = show(tagged);
    }
    ASSERT_TRUE(plain && sRGB);
    // Without this the untagged check could pass for the wrong reason: on an ordinary display the
    // values would be unchanged as well.
    ASSERT_EQ(displayProfile(*plain), display);
    ASSERT_EQ(displayProfile(*sRGB), display);
    // The other window was shown and raised last, so this canvas is redrawn before it is read.
    redraw(*plain);
    expectWithinOne(shownPatches(*plain), patchBytes());
    redraw(*sRGB);
    expectWithinOne(shownPatches(*sRGB), convertedInFloat(patchBytes(), standardSRGBProfile(), display));
}

TEST_F(CanvasColoursTest, anAssignedProfileIsShownConvertedAndTheSavedFileKeepsItsValues)
{
    colortest::InstalledProfiles installed;
    const QByteArray wide = adobeCompatibleProfile();
    // The profile has to be installed before the sheet is opened, as the test then looks for it in
    // the sheet's pop-up menu.
    installed.install(QStringLiteral("adobe-compatible.icc"), wide);
    const auto document = show(writePatches(QStringLiteral("patches-to-assign.png"), QByteArray()));
    ASSERT_TRUE(document);

    ZVColorSyncPanelsController& colour = *document->magickWandOpenSave().getColorSyncPanelsController();
    // From here the sheet is worked as a user would: choose the third row, which takes its profile
    // from the pop-up, pick the profile, press OK. The row's action is called explicitly after the
    // selection.
    colour.assign_showSheetForWindow(nullptr, document.get());
    colour.assign_Matrix()->selectCellAtRow(2, 0);
    colour.assign_matrixAction();
    UmbraPopUpButton* popUp = colour.assign_profilePopup();
    // Stays -1 when no item has the title, which the ASSERT below catches before anything is
    // selected. Separators are passed over.
    int index = -1;
    const QList<ZVMenuItem> items = popUp->popUpCell()->menu();
    for (int i = 0; i < items.size(); ++i)
        if (!items[i].separator && items[i].title == QStringLiteral("Compatible with Adobe RGB (1998)"))
            index = i;
    ASSERT_GE(index, 0);
    popUp->selectItemAtIndex(index);
    colour.assign_okAction();
    ASSERT_EQ(colour.getEmbededProfile()->iccProfileData(), wide);
    redraw(*document);
    // Assigning changes what the file's numbers mean, not the numbers, so the canvas must now show
    // them converted from the assigned profile.
    expectWithinOne(shownPatches(*document), colortest::convertedRGB(patchBytes(), wide, displayProfile(*document)));
    saveScreenshot(QStringLiteral("patches-assigned"));

    // The file gets the assigned profile and the values it came with.
    const QString saved = QDir(zvtest::isolatedRoot()).filePath(QStringLiteral("patches-assigned.png"));
    platform::Error error;
    ASSERT_TRUE(document->magickWandOpenSave().ZVOSF_SaveFileAtURL(QUrl::fromLocalFile(saved),
                                                                   QStringLiteral("public.png"), "PNG", &error))
        << error.localizedDescription().toStdString();
    const QImage reread(saved);
    EXPECT_EQ(reread.colorSpace().iccProfile(), wide);
    std::vector<std::uint8_t> values;
    for (std::size_t i = 0; i < kPatches.size(); ++i) {
        // The image's stored colours are read without applying its profile, which is what makes
        // them comparable with the original bytes.
        const QRgb pixel = reread.pixel(int(i) * kPatchSide + kPatchSide / 2, kPatchSide / 2);
        values.insert(values.end(), {std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)), std::uint8_t(qBlue(pixel))});
    }
    // Exact, unlike the checks on the canvas: a tolerance would hide values that had been through
    // a conversion and back before saving.
    EXPECT_EQ(values, patchBytes());
}

} // namespace

}  // namespace CanvasColoursTest
