// Colour profiles: the built-in linear RGB and Generic RGB profiles, the
// standard sRGB, the profiles installed in the ICC folders and their names,
// and the display's default profile.
#include "ColorProfileTestSupport.h"

#include "document/ZVColorProfile.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <lcms2.h>

namespace ZVColorProfileTest {

using namespace colortest;

namespace {

QStringList namesOf(const std::vector<ZVColorProfile::Pointer>& profiles)
{
    QStringList names;
    for (const ZVColorProfile::Pointer& profile : profiles)
        names << profile->profileName();
    return names;
}

std::uint8_t converted(std::uint8_t level, const QByteArray& from, const QByteArray& to)
{
    return convertedRGB({level, level, level}, from, to)[0];
}

} // namespace

TEST(ZVColorProfile, theLinearProfileIsThe544ByteDisplayProfileWithTheTabledTags)
{
    const QByteArray data = ZVColorProfile::linearRGBProfileData();
    ASSERT_EQ(data.size(), 544);
    cmsHPROFILE profile = cmsOpenProfileFromMem(data.constData(), cmsUInt32Number(data.size()));
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(cmsGetDeviceClass(profile), cmsSigDisplayClass);
    EXPECT_EQ(cmsGetColorSpace(profile), cmsSigRgbData);
    EXPECT_NEAR(cmsGetProfileVersion(profile), 2.2, 1e-6);
    const auto* red = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigRedColorantTag));
    ASSERT_NE(red, nullptr);
    EXPECT_NEAR(red->X, 0.45427, 1e-4);
    EXPECT_NEAR(red->Y, 0.24263, 1e-4);
    const auto* white = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigMediaWhitePointTag));
    ASSERT_NE(white, nullptr);
    EXPECT_NEAR(white->Z, 1.0891, 1e-4);
    // The three channels share one curve of gamma 1.
    EXPECT_EQ(cmsReadTag(profile, cmsSigRedTRCTag), cmsReadTag(profile, cmsSigBlueTRCTag));
    EXPECT_TRUE(cmsIsToneCurveLinear(static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigGreenTRCTag))));
    cmsCloseProfile(profile);

    const ZVColorProfile::Pointer linear = ZVColorProfile::initWithLinearRGB();
    ASSERT_TRUE(linear);
    EXPECT_EQ(linear->profileName(), QStringLiteral("Linear RGB Profile"));
    EXPECT_EQ(linear->classType(), ZVColorProfile::displayClass);
    EXPECT_EQ(linear->spaceType(), ZVColorProfile::rgbSpace);
    EXPECT_EQ(linear->header().size(), 128);
}

TEST(ZVColorProfile, genericRGBHasTheLinearPrimariesWithGamma18)
{
    const QByteArray linear = ZVColorProfile::linearRGBProfileData();
    const QByteArray generic = ZVColorProfile::genericRGBProfileData();
    // Mid grey: 255 × (128 / 255)^1.8 = 73.1 in linear light.
    EXPECT_NEAR(converted(128, generic, linear), 73, 1);
    EXPECT_NEAR(converted(64, generic, linear), 21, 1);
    // The same primaries: pure red stays pure red.
    const std::vector<std::uint8_t> red = convertedRGB({255, 0, 0}, generic, linear);
    EXPECT_EQ(red, (std::vector<std::uint8_t>{255, 0, 0}));

    const ZVColorProfile::Pointer profile = ZVColorProfile::initWithGenericRGB();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->profileName(), QStringLiteral("Generic RGB Profile"));
    EXPECT_EQ(ZVColorProfile::initWithSRGB()->profileName(), QStringLiteral("sRGB IEC61966-2.1"));
    // The engine's colour space is made once; two objects of one profile match.
    EXPECT_EQ(profile->colorspace().identity(), profile->colorspace().identity());
    EXPECT_EQ(profile->colorspace(), ZVColorProfile::initWithGenericRGB()->colorspace());
    EXPECT_EQ(ZVColorProfile::initWithSRGB()->colorspace(), ci::ColorSpace::sRGB());
    // One Generic RGB for the program: the engine's, whose bytes the
    // converted files are made for.
    EXPECT_EQ(profile->colorspace(), ci::ColorSpace::genericRGB());
    EXPECT_EQ(profile->iccProfileData(), ci::ColorSpace::genericRGB().iccProfile());
    EXPECT_EQ(ZVColorProfile::initWithLinearRGB()->colorspace(), ci::ColorSpace::linearRGB());
}

TEST(ZVColorProfile, profilesFromDataNeedADescriptionAndNamesAreCompletedOnlyWhenEmpty)
{
    const ZVColorProfile::Pointer wide = ZVColorProfile::initWithData(wideGamutProfile("Wide Gamut Test"));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->profileName(), QStringLiteral("Wide Gamut Test"));
    EXPECT_EQ(wide->colorSpaceModel(), ZVColorProfile::ColorModel::rgb);
    // Not set for profiles made from data.
    EXPECT_EQ(wide->classType(), 0u);
    wide->setAlternateProfileName(QStringLiteral("Other"));
    EXPECT_EQ(wide->profileName(), QStringLiteral("Wide Gamut Test"));

    EXPECT_FALSE(ZVColorProfile::initWithData(wideGamutProfile(nullptr)));
    EXPECT_FALSE(ZVColorProfile::initWithData(QByteArrayLiteral("not a profile")));
    EXPECT_FALSE(ZVColorProfile::initWithData(QByteArray()));
    const ZVColorProfile::Pointer grey = ZVColorProfile::initWithData(grayProfile("Grey Test"));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->colorSpaceModel(), ZVColorProfile::ColorModel::gray);
    // The engine works in RGB only.
    EXPECT_TRUE(grey->colorspace().isNull());
}

TEST(ZVColorProfile, theListingReadsTheFoldersInSortedOrderAfterTheStandardSpaces)
{
    InstalledProfiles installed;
    // Kept: a profile made again a second later has another creation date.
    const QByteArray bravo = wideGamutProfile("Bravo");
    installed.install(QStringLiteral("b.icc"), bravo);
    installed.install(QStringLiteral("a.icc"), wideGamutProfile("Alpha"));
    installed.install(QStringLiteral("sub/c.icm"), wideGamutProfile("Alpha"));
    installed.install(QStringLiteral("d.icc"), wideGamutProfile("1234567890123456789012345678901234567890"));
    installed.install(QStringLiteral("e.icc"), wideGamutProfile("Scanner", cmsSigInputClass));
    installed.install(QStringLiteral("f.icc"), wideGamutProfile(nullptr));
    installed.install(QStringLiteral("g.icc"), grayProfile("Grey Test"));
    installed.install(QStringLiteral("h.icc"), QByteArrayLiteral("damaged"));

    const std::vector<ZVColorProfile::Pointer> all = ZVColorProfile::allAvailableProfiles();
    // The damaged file is no profile; the one without a name is listed unnamed.
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all[0]->profileName(), QStringLiteral("Generic RGB Profile"));
    EXPECT_EQ(all[1]->profileName(), QStringLiteral("sRGB IEC61966-2.1"));
    EXPECT_EQ(all[2]->profileName(), QStringLiteral("Alpha"));
    EXPECT_EQ(all[3]->profileName(), QStringLiteral("Bravo"));
    // A 40-character name is listed with its first 36.
    EXPECT_EQ(all[4]->profileName(), QStringLiteral("123456789012345678901234567890123456"));
    EXPECT_EQ(all[5]->classType(), ZVColorProfile::inputClass);
    EXPECT_FALSE(all[6]->description());
    EXPECT_EQ(all[6]->profileName(), QStringLiteral("[Unknown profile]"));
    EXPECT_EQ(all[8]->location().endsWith(QStringLiteral("sub/c.icm")), true);

    // Display and output profiles of the space with a name; duplicates kept.
    EXPECT_EQ(namesOf(ZVColorProfile::profilesWithSpace(ZVColorProfile::rgbSpace)),
              QStringList({QStringLiteral("Generic RGB Profile"), QStringLiteral("sRGB IEC61966-2.1"),
                           QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                           QStringLiteral("123456789012345678901234567890123456"), QStringLiteral("Alpha")}));
    EXPECT_EQ(namesOf(ZVColorProfile::profilesWithSpace(ZVColorProfile::graySpace)),
              QStringList({QStringLiteral("Grey Test")}));
    // A listed profile opens from its file when it is used.
    EXPECT_EQ(all[3]->iccProfileData(), bravo);
    EXPECT_FALSE(all[3]->colorspace().isNull());
}

TEST(ZVColorProfile, theDisplayProfileIsTheRootWindowsAtomElseSRGB)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        EXPECT_TRUE(ZVColorProfile::displayProfileData().isEmpty());
        EXPECT_EQ(ZVColorProfile::profileWithDeviceProfile()->profileName(), QStringLiteral("sRGB IEC61966-2.1"));
        GTEST_SKIP() << "the root window's profile needs an X server";
    }
    {
        const PublishedDisplayProfile none{QByteArray()};
        ASSERT_TRUE(none.isPublished());
        EXPECT_EQ(ZVColorProfile::profileWithDeviceProfile()->profileName(), QStringLiteral("sRGB IEC61966-2.1"));
    }
    const QByteArray linear = ZVColorProfile::linearRGBProfileData();
    const PublishedDisplayProfile published(linear);
    EXPECT_EQ(ZVColorProfile::displayProfileData(), linear);
    EXPECT_EQ(ZVColorProfile::profileWithDeviceProfile()->profileName(), QStringLiteral("Linear RGB Profile"));
}

}  // namespace ZVColorProfileTest
