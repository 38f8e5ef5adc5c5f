/*
 * Checks the gradient as a data object, without painting: colour evaluation, the list of stops,
 * equality, announced changes, archives and the two kinds of stop. Expected colours are worked out
 * by hand or taken from a second way of evaluating. Evaluation goes through colorAtValue, or
 * through private_colorAtValue where a test needs the cursor or must see that nothing was written.
 * Notification counters are created after a gradient is set up and before the change under test,
 * because they would otherwise count the setup too.
 */
#include "paint/TinctGradient.h"
#include "paint/TinctWavelengthStop.h"

#include "PaintTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace TinctGradientTest {

namespace {

using painttest::NotificationCounter;

// Leaves room for float rounding but is finer than one step of an 8-bit channel, which is about
// 0.0039.
constexpr double kTolerance = 1e-3;

ZVColor::Pointer rgb(float red, float green, float blue, float alpha = 1)
{
    return ZVColor::colorWithRed(red, green, blue, alpha);
}

// The null check comes first because the channels are read through the pointer. When it fails, it
// leaves this helper but not the test that called it.
void expectColor(const ZVColor::Pointer& color, double red, double green, double blue, double alpha = 1)
{
    ASSERT_NE(color, nullptr);
    EXPECT_NEAR(color->red(), red, kTolerance);
    EXPECT_NEAR(color->green(), green, kTolerance);
    EXPECT_NEAR(color->blue(), blue, kTolerance);
    EXPECT_NEAR(color->alpha(), alpha, kTolerance);
}

// The stops lie at 0.2 and 0.8, so 0.5 is exactly halfway between them, and values below 0.2 or
// above 0.8 test the flat ends.
TinctGradient::Pointer redToBlue(int interpolation = 0, int blending = TinctGradient::RGBBlending)
{
    auto gradient = std::make_shared<TinctGradient>();
    gradient->addColor(rgb(1, 0, 0), 0.2f);
    gradient->addColor(rgb(0, 0, 1), 0.8f);
    gradient->setGradientInterpolation(interpolation);
    gradient->setGradientBlending(blending);
    return gradient;
}

// Gives the positions in stored order, without sorting, so the tests can tell whether the gradient
// itself sorted its stops.
std::vector<float> positions(const TinctGradient& gradient)
{
    std::vector<float> result;
    for (const auto& stop : gradient.colorStops())
        result.push_back(stop->position());
    return result;
}

// Counts all six notifications of one gradient.
struct GradientNotifications {
    // A counter starts with its construction, so where this struct is declared in a test decides
    // which changes are counted.
    NotificationCounter willAdd{TinctGradient::WillAddColorStopNotification};
    NotificationCounter didAdd{TinctGradient::DidAddColorStopNotification};
    NotificationCounter willRemove{TinctGradient::WillRemoveColorStopNotification};
    NotificationCounter didRemove{TinctGradient::DidRemoveColorStopNotification};
    NotificationCounter willChange{TinctGradient::WillChangeNotification};
    NotificationCounter didChange{TinctGradient::DidChangeNotification};

    // An announced change posts a will and a did, so one change adds 2 here.
    int total() const
    {
        return willAdd.count + didAdd.count + willRemove.count + didRemove.count + willChange.count
            + didChange.count;
    }
};

} // namespace

// Evaluation.

TEST(TinctGradientEvaluation, FewerThanTwoStopsAnswerGreyOrTheOnlyColour)
{
    // With no stops the answer is opaque mid grey.
    TinctGradient empty;
    expectColor(empty.colorAtValue(0.3f), 0.5, 0.5, 0.5, 1);

    TinctGradient single;
    single.addColor(rgb(0.1f, 0.6f, 0.3f, 0.4f), 0.7f);
    // A single stop gives its own colour, alpha included, at any value, even outside 0 to 1.
    for (float value : {-1.0f, 0.0f, 0.5f, 0.7f, 1.0f, 3.0f})
        expectColor(single.colorAtValue(value), 0.1, 0.6, 0.3, 0.4);

    // -1 cannot be a colour channel, so it marks entries that were not written.
    double components[4] = {-1, -1, -1, -1};
    // The lower-level function writes nothing for a single stop. The answers above are therefore
    // supplied by colorAtValue, and a direct caller has to fill the array beforehand.
    single.private_colorAtValue(0.5f, components, nullptr);
    EXPECT_EQ(components[0], -1);
}

TEST(TinctGradientEvaluation, RGBMixingAndCurvesBetweenTwoStops)
{
    // At the halfway point, curve 2 gives blue a share of 0.5 squared = 0.25, curve 3 gives 0.5
    // cubed = 0.125, and curves 4 and 5 give sin(pi / 4) = 0.707.
    const double sine = std::sin(0.5 * M_PI / 2);
    // The value is first turned into a share between the stops: (0.5 - 0.2) / 0.6 = 0.5. Values at
    // or before 0.2 stay red, those past 0.8 stay blue, even at 7. The unassigned curve number 9
    // gives the same midpoint as the linear one.
    struct Case {
        int interpolation;
        float value;
        double red;
        double blue;
    } cases[] = {
        {0, 0.5f, 0.5, 0.5},   {0, 0.1f, 1, 0},       {0, 0.2f, 1, 0},   {0, 0.9f, 0, 1},
        {0, 1.0f, 0, 1},       {0, 7.0f, 0, 1},       {1, 0.5f, 0.5, 0.5},
        {2, 0.5f, 0.75, 0.25}, {3, 0.5f, 0.875, 0.125}, {4, 0.5f, 1 - sine, sine}, {5, 0.5f, 1 - sine, sine},
        {9, 0.5f, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interpolation " << c.interpolation << " at " << c.value);
        expectColor(redToBlue(c.interpolation)->colorAtValue(c.value), c.red, 0, c.blue);
    }
}

TEST(TinctGradientEvaluation, HSBMixingRunsTheHueUpward)
{
    // Red has hue 0 and blue has hue 240, so the midpoint is pure green and not the purple that
    // RGB mixing gives.
    expectColor(redToBlue(0, TinctGradient::HSBBlending)->colorAtValue(0.5f), 0, 1, 0); // hue 120

    // Here the first hue, 240, is larger than the second, 0. To keep running upward, red counts as
    // 360: halfway is 300, a quarter of the way is 270.
    TinctGradient blueToRed;
    blueToRed.setGradientBlending(TinctGradient::HSBBlending);
    blueToRed.addColor(rgb(0, 0, 1), 0);
    blueToRed.addColor(rgb(1, 0, 0), 1);
    expectColor(blueToRed.colorAtValue(0.5f), 1, 0, 1); // hue 300
    expectColor(blueToRed.colorAtValue(0.25f), 0.5, 0, 1); // hue 270

    // Neither grey has a hue, so brightness alone is mixed: 0.2 and 0.8 give 0.5. Alpha is mixed
    // as well, from 1 and 0.5 to 0.75.
    TinctGradient greys;
    greys.setGradientBlending(TinctGradient::HSBBlending);
    greys.addColor(rgb(0.2f, 0.2f, 0.2f, 1), 0);
    greys.addColor(rgb(0.8f, 0.8f, 0.8f, 0.5f), 1);
    expectColor(greys.colorAtValue(0.5f), 0.5, 0.5, 0.5, 0.75);

    // One grey takes the other stop's hue.
    TinctGradient greyToRed;
    greyToRed.setGradientBlending(TinctGradient::HSBBlending);
    greyToRed.addColor(rgb(0, 0, 0), 0);
    greyToRed.addColor(rgb(1, 0, 0), 1);
    // The lowest channel is value * (1 - saturation) = 0.5 * 0.5 = 0.25. If black kept a hue of
    // its own, green and blue could differ.
    expectColor(greyToRed.colorAtValue(0.5f), 0.5, 0.25, 0.25); // hue 0, saturation and value 0.5
}

TEST(TinctGradientEvaluation, StopsAtOnePositionStepWithoutDividing)
{
    TinctGradient gradient;
    gradient.addColor(rgb(0, 0, 0), 0);
    gradient.addColor(rgb(1, 0, 0), 0.5f);
    gradient.addColor(rgb(0, 0, 1), 0.5f);
    gradient.addColor(rgb(1, 1, 1), 1);
    expectColor(gradient.colorAtValue(0.25f), 0.5, 0, 0);
    // Exactly on the double position the stop that was added first answers. The second takes over
    // just above it.
    expectColor(gradient.colorAtValue(0.5f), 1, 0, 0);
    // The share is now 0.0001 / 0.5 = 0.0002 of the way from blue to white, so nothing of the red
    // is left.
    expectColor(gradient.colorAtValue(0.5001f), 0.0002, 0.0002, 1);
    expectColor(gradient.colorAtValue(0.75f), 0.5, 0.5, 1);

    // Two stops only, both at one position.
    TinctGradient step;
    // The distance between the stops is zero here. Values below and above it must pick a stop's
    // colour without dividing by that distance.
    step.addColor(rgb(1, 0, 0), 0.4f);
    step.addColor(rgb(0, 1, 0), 0.4f);
    expectColor(step.colorAtValue(0.3f), 1, 0, 0);
    expectColor(step.colorAtValue(0.6f), 0, 1, 0);
}

TEST(TinctGradientEvaluation, UnknownBlendingWritesNothingBetweenStops)
{
    auto gradient = redToBlue(0, TinctGradient::WavelengthBlending);
    // The array is filled first because the function leaves it alone between stops when it cannot
    // mix. A caller that passes uninitialised memory would read it back.
    double components[4] = {-1, -1, -1, -1};
    gradient->private_colorAtValue(0.5f, components, nullptr);
    EXPECT_EQ(components[0], -1);
    EXPECT_EQ(components[3], -1);
    // At the stops there is nothing to mix.
    gradient->private_colorAtValue(0.1f, components, nullptr);
    // 0.1 lies before the first stop at 0.2, so that stop's colour is copied and the blending mode
    // plays no part.
    EXPECT_NEAR(components[0], 1, kTolerance);
}

TEST(TinctGradientEvaluation, SequentialMatchesRandomAccessOnIncreasingSamples)
{
    for (int blending : {TinctGradient::RGBBlending, TinctGradient::HSBBlending}) {
        TinctGradient gradient;
        gradient.setGradientBlending(blending);
        // A curve other than the linear one, so that both ways of evaluating must also bend the
        // share between two stops alike.
        gradient.setGradientInterpolation(3);
        gradient.addColor(rgb(1, 0, 0), 0.1f);
        gradient.addColor(rgb(0, 1, 0, 0.5f), 0.35f);
        gradient.addColor(rgb(0, 0, 1), 0.5f);
        gradient.addColor(rgb(1, 1, 0), 0.9f);
        // The cursor remembers the place reached among the stops from one call to the next. It
        // belongs to one gradient and one run of rising values, so a new one is made for each
        // blending mode.
        TinctGradient::EvaluationCursor cursor;
        // Steps of 0.001 are much smaller than the narrowest gap between stops, 0.15, so no sample
        // jumps over a stop. The cursor's answers hold under that condition.
        for (int sample = 0; sample <= 1000; ++sample) {
            const float value = float(sample) / 1000.0f;
            double sequential[4] = {0, 0, 0, 0};
            double random[4] = {0, 0, 0, 0};
            gradient.private_colorAtValue(value, sequential, &cursor);
            gradient.private_colorAtValue(value, random, nullptr);
            for (int channel = 0; channel < 4; ++channel)
                ASSERT_DOUBLE_EQ(sequential[channel], random[channel]) << "sample " << sample;
        }
        // The last sample is 1000 / 1000 = 1.0. Ending unset, the cursor would begin afresh if it
        // were used again.
        EXPECT_FALSE(cursor.isSet); // dropped at 1.0
    }
}

TEST(TinctGradientEvaluation, SequentialSampleThatJumpsAStopAnswersTheReachedPairsUpperColour)
{
    TinctGradient gradient;
    gradient.addColor(rgb(1, 0, 0), 0);
    gradient.addColor(rgb(0, 1, 0), 0.3f);
    gradient.addColor(rgb(0, 0, 1), 0.6f);
    gradient.addColor(rgb(1, 1, 1), 1);

    TinctGradient::EvaluationCursor cursor;
    double components[4] = {0, 0, 0, 0};
    // Puts the cursor on the first pair of stops, 0 to 0.3.
    gradient.private_colorAtValue(0, components, &cursor);
    // Jumps over the stops at 0.3 and 0.6. The cursor moves up to the pair 0.3 to 0.6 and gives
    // that pair's upper colour, blue, so coarse sampling with a cursor does not match random
    // access.
    gradient.private_colorAtValue(0.8f, components, &cursor);
    EXPECT_NEAR(components[2], 1, kTolerance); // blue, not the blue-to-white mix
    // Red is the channel that decides. Random access would mix blue and white halfway, (0.8 - 0.6)
    // / 0.4 = 0.5, and give a red of 0.5, while blue would be 1 in both cases.
    EXPECT_NEAR(components[0], 0, kTolerance);

    // A fresh cursor starting mid-way climbs one stop and agrees again.
    TinctGradient::EvaluationCursor fresh;
    // 0.45 lies halfway between green at 0.3 and blue at 0.6. A single climb from the first pair
    // is enough to reach that pair, so the mix is right.
    gradient.private_colorAtValue(0.45f, components, &fresh);
    expectColor(rgb(float(components[0]), float(components[1]), float(components[2])),
                0, 0.5, 0.5);
}

TEST(TinctGradientEvaluation, NonFiniteNumbersCountAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    auto gradient = redToBlue();
    // Read as 0, the value lies before the stop at 0.2 and gives red.
    expectColor(gradient->colorAtValue(nan), 1, 0, 0);

    gradient->setAngle(nan);
    EXPECT_EQ(gradient->angle(), 0);
    gradient->setAngle(infinity);
    EXPECT_EQ(gradient->angle(), 0);

    // The initialiser turns a NaN into 0 just as the setter does, so such a number cannot get in
    // by either way.
    auto stop = TinctColorStop::initWithColor(rgb(1, 1, 1), nan);
    EXPECT_EQ(stop->position(), 0);
    stop->setPosition(nan);
    EXPECT_EQ(stop->position(), 0);
    stop->setPosition(-infinity);
    EXPECT_EQ(stop->position(), 0);
    // Moves the stop off 0 first. Otherwise a setter that ignored infinity would pass as well.
    stop->setPosition(0.5f);
    stop->setPosition(infinity);
    // Infinity becomes 0 and is not clamped to the upper end, 1.
    EXPECT_EQ(stop->position(), 0);

    gradient->setRadialEndingRadius(nan);
    EXPECT_EQ(gradient->radialEndingRadius(), 0);
}

// Stops and identity.

TEST(TinctGradientStops, AddingAnEqualStopChangesAndPostsNothing)
{
    auto gradient = redToBlue();
    // Created after redToBlue, whose two added stops would otherwise be counted.
    GradientNotifications notifications;
    // Colour and position both match the first stop, so the list stays as it is and observers hear
    // nothing.
    gradient->addColor(rgb(1, 0, 0), 0.2f);
    EXPECT_EQ(gradient->countOfColorStops(), 2);
    EXPECT_EQ(notifications.total(), 0);

    // The same position with another colour goes after the stop already there.
    auto green = gradient->addColor(rgb(0, 1, 0), 0.2f);
    ASSERT_EQ(gradient->countOfColorStops(), 3);
    // The new stop lands at index 1, after red at 0.2 and before blue at 0.8. addColor returns the
    // stored object itself, not a copy.
    EXPECT_EQ(gradient->objectInColorStopsAtIndex(1), green);
    EXPECT_EQ(notifications.willAdd.count, 1);
    EXPECT_EQ(notifications.didAdd.count, 1);
    EXPECT_EQ(notifications.didAdd.lastObject, gradient.get());
}

TEST(TinctGradientStops, RemovingPostsOnlyWhenAStopGoes)
{
    auto gradient = redToBlue();
    GradientNotifications notifications;
    // Same colour but at 0.3 instead of 0.2, so no stop is equal to it and nothing is posted.
    gradient->removeColorStop(TinctColorStop::initWithColor(rgb(1, 0, 0), 0.3f));
    EXPECT_EQ(gradient->countOfColorStops(), 2);
    EXPECT_EQ(notifications.total(), 0);

    // Every equal stop goes, an equal one of another object too.
    gradient->setColorStops({gradient->objectInColorStopsAtIndex(0), TinctColorStop::initWithColor(rgb(1, 0, 0), 0.2f),
                             gradient->objectInColorStopsAtIndex(1)});
    // A second set of counters, started after setColorStops, so that just the removals are
    // counted.
    GradientNotifications removals;
    gradient->removeColorStop(TinctColorStop::initWithColor(rgb(1, 0, 0), 0.2f));
    // Both red stops at 0.2 go in one call, and the counts below show a single pair of
    // notifications for the two together.
    EXPECT_EQ(positions(*gradient), std::vector<float>{0.8f});
    EXPECT_EQ(removals.willRemove.count, 1);
    EXPECT_EQ(removals.didRemove.count, 1);
    EXPECT_EQ(removals.didRemove.lastObject, gradient.get());

    gradient->removeLastColor();
    EXPECT_EQ(gradient->countOfColorStops(), 0);
    // The list is already empty, so this call posts nothing. The count of 2 comes from
    // removeColorStop and the first removeLastColor.
    gradient->removeLastColor();
    EXPECT_EQ(removals.didRemove.count, 2);
    // The list is empty here too, yet the count rises to 3, unlike with removeLastColor.
    gradient->removeAllColors(); // always posts
    EXPECT_EQ(removals.didRemove.count, 3);
}

TEST(TinctGradientStops, ReverseMirrorsPositionsAndKeepsThemSorted)
{
    TinctGradient gradient;
    // The returned pointers are kept to show that reversing moves these same stop objects and does
    // not make new ones.
    auto a = gradient.addColor(rgb(1, 0, 0), 0);
    auto b = gradient.addColor(rgb(0, 1, 0), 0.3f);
    auto c = gradient.addColor(rgb(0, 0, 1), 1);
    GradientNotifications notifications;
    gradient.reverseColorStops();
    ASSERT_EQ(gradient.countOfColorStops(), 3);
    EXPECT_EQ(gradient.objectInColorStopsAtIndex(0), c);
    EXPECT_EQ(gradient.objectInColorStopsAtIndex(1), b);
    EXPECT_EQ(gradient.objectInColorStopsAtIndex(2), a);
    // A position p becomes 1 - p, so 0.3 turns into 0.7. The list is turned round as well, because
    // mirrored positions would otherwise run downward.
    EXPECT_FLOAT_EQ(b->position(), 0.7f);
    EXPECT_EQ(c->position(), 0);
    EXPECT_EQ(a->position(), 1);
    // One pair of notifications covers the whole reversal, not one pair for each stop.
    EXPECT_EQ(notifications.willChange.count, 1);
    EXPECT_EQ(notifications.didChange.count, 1);
}

TEST(TinctGradientStops, GivenOrderStaysUntilAnAddAndCopiesSortAndMerge)
{
    TinctGradient gradient;
    const auto white = TinctColorStop::initWithColor(rgb(1, 1, 1), 0.8f);
    gradient.setColorStops({white, TinctColorStop::initWithColor(rgb(0, 0, 0), 0.2f),
                            TinctColorStop::initWithColor(rgb(1, 1, 1), 0.8f)});
    // setColorStops takes the list as it is given, unsorted and with the equal stop at 0.8 twice.
    EXPECT_EQ(positions(gradient), (std::vector<float>{0.8f, 0.2f, 0.8f}));

    const auto copy = gradient.copy();
    EXPECT_EQ(positions(*copy), (std::vector<float>{0.2f, 0.8f})); // sorted, equal stops once
    EXPECT_NE(copy->objectInColorStopsAtIndex(1), white);         // stops are copied

    gradient.addColor(rgb(0.5f, 0.5f, 0.5f), 0.5f);
    // Adding sorts the whole list, including stops that were out of order before, but the two
    // equal ones at 0.8 both stay. Just the copy merged them.
    EXPECT_EQ(positions(gradient), (std::vector<float>{0.2f, 0.5f, 0.8f, 0.8f}));
}

TEST(TinctGradientIdentity, CopiesAreNewObjectsSharingTheThumbnail)
{
    TinctGradient fresh;
    // Equality needs an ID, so a new gradient is not even equal to itself. Code that searches a
    // list with it has to give the gradient an ID first.
    EXPECT_FALSE(fresh.isEqualToGradient(fresh)); // no ID yet
    EXPECT_TRUE(fresh.uniqueID().isNull());

    auto source = redToBlue(2, TinctGradient::HSBBlending);
    source->generateUniqueID();
    source->setGradientType(TinctGradient::RadialType);
    source->setAngleInDegrees(30);
    source->setTracksObjectAngle(false);
    QImage thumbnail(4, 4, QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(Qt::red);
    source->setThumbnail(thumbnail);

    const auto copy = source->copy();
    EXPECT_FALSE(copy->uniqueID().isEmpty());
    EXPECT_NE(copy->uniqueID(), source->uniqueID());
    // All settings agree at this point; the new ID alone makes the two unequal.
    EXPECT_FALSE(copy->isEqualToGradient(*source));
    EXPECT_FALSE(source->isEqual(copy.get()));
    EXPECT_TRUE(copy->isEqualToGradient(*copy));
    EXPECT_TRUE(source->isEqual(source.get()));
    // Equal cache keys mean that both QImages share the same data, so copying a gradient does not
    // copy its picture.
    EXPECT_EQ(copy->thumbnail().cacheKey(), thumbnail.cacheKey());
    EXPECT_EQ(copy->gradientType(), TinctGradient::RadialType);
    EXPECT_EQ(copy->gradientInterpolation(), 2);
    EXPECT_EQ(copy->gradientBlending(), TinctGradient::HSBBlending);
    EXPECT_FALSE(copy->tracksObjectAngle());
    EXPECT_EQ(copy->angle(), source->angle());

    // Given the source's ID it equals it; its extension data is its own.
    copy->setUniqueID(source->uniqueID());
    EXPECT_TRUE(copy->isEqualToGradient(*source));
    copy->setRadialEndingRadius(0.9f);
    // The ending radius is kept in the extension data. The source still has the default 0.5, so
    // the copy did not share that map.
    EXPECT_FLOAT_EQ(source->radialEndingRadius(), 0.5f);
}

TEST(TinctGradientIdentity, InterpolationIsAnsweredAndCompared)
{
    auto first = redToBlue();
    auto second = redToBlue();
    // Without equal IDs the comparison would already fail there, and the settings tested below
    // would not matter.
    first->setUniqueID(QStringLiteral("same"));
    second->setUniqueID(QStringLiteral("same"));
    EXPECT_TRUE(first->isEqualToGradient(*second));
    second->setGradientInterpolation(3);
    EXPECT_EQ(second->gradientInterpolation(), 3);
    EXPECT_FALSE(first->isEqualToGradient(*second));

    // Stops in another order are other gradients.
    auto reordered = redToBlue();
    reordered->setUniqueID(QStringLiteral("same"));
    // The same two stop objects in swapped order. Their contents match as a set, but the
    // comparison goes index by index.
    reordered->setColorStops({reordered->objectInColorStopsAtIndex(1), reordered->objectInColorStopsAtIndex(0)});
    EXPECT_FALSE(first->isEqualToGradient(*reordered));
}

// Properties.

TEST(TinctGradientProperties, RadialTypeWritesItsDefaultsOnce)
{
    TinctGradient gradient;
    GradientNotifications notifications;
    gradient.setGradientType(TinctGradient::RadialType);
    ASSERT_TRUE(gradient.extensionData());
    // A copy of the map as the type change left it, unaffected by the radius set later on.
    const QVariantMap written = *gradient.extensionData();
    EXPECT_EQ(written, (QVariantMap{{"radialstartingpoint.x", 0.5f},
                                    {"radialstartingpoint.y", 0.5f},
                                    {"radialendingpoint.x", 0.5f},
                                    {"radialendingpoint.y", 0.5f},
                                    {"radialstartingradius", 0.0f},
                                    {"radialendingradius", 0.5f}}));
    EXPECT_TRUE(gradient.hasRadialSettings());
    // The type and the six default entries are announced as one change, so observers do not see a
    // radial gradient without its settings.
    EXPECT_EQ(notifications.willChange.count, 1);
    EXPECT_EQ(notifications.didChange.count, 1);

    gradient.setRadialEndingRadius(0.8f);
    // The type is already radial. Setting it again must neither post nor write the defaults over
    // the radius of 0.8.
    gradient.setGradientType(TinctGradient::RadialType);
    EXPECT_FLOAT_EQ(gradient.radialEndingRadius(), 0.8f);
    // Still the 2 from the first type change, which also shows that setRadialEndingRadius posts
    // nothing.
    EXPECT_EQ(notifications.total(), 2);
}

TEST(TinctGradientProperties, AngularTypeWritesTheStartingPoint)
{
    TinctGradient gradient;
    gradient.setGradientType(TinctGradient::AngularType);
    ASSERT_TRUE(gradient.extensionData());
    // An angular fill has no radii or end point, so just the starting point is written, and
    // hasRadialSettings stays false because the set is not complete.
    EXPECT_EQ(*gradient.extensionData(), (QVariantMap{{"radialstartingpoint.x", 0.5f}, {"radialstartingpoint.y", 0.5f}}));
    EXPECT_FALSE(gradient.hasRadialSettings());
    // Stored points are not what the fills use.
    gradient.setRadialStartingPoint({0.1, 0.9});
    EXPECT_EQ(gradient.radialStartingPoint(), (platform::Point{0.5, 0.5}));
    // Coordinates are stored as floats, so the expected point is rounded the same way. The double
    // 0.1 differs from float(0.1) and would not compare equal.
    EXPECT_EQ(TinctStructEncoding::pointForKey(*gradient.extensionData(), TinctGradient::RadialStartingPointKey),
              (platform::Point{float(0.1), float(0.9)}));
}

TEST(TinctGradientProperties, WhichSettersAnnounceWhat)
{
    TinctGradient gradient;
    GradientNotifications notifications;
    // The angle is already 0, so this shows that the angle setter does not compare with the old
    // value, as the setters below do.
    gradient.setAngle(0); // always announced
    EXPECT_EQ(notifications.didChange.count, 1);
    gradient.setTracksObjectAngle(false); // never
    gradient.setGradientBlending(0);      // unchanged
    gradient.setGradientInterpolation(0);
    gradient.setGradientType(0);
    // The total of 2 is the will and did from setAngle; the four calls since then added nothing.
    EXPECT_EQ(notifications.total(), 2);
    gradient.setGradientBlending(1);
    gradient.setGradientInterpolation(4);
    // One from the angle and one each from blending and interpolation, now that both really
    // change.
    EXPECT_EQ(notifications.didChange.count, 3);
    EXPECT_EQ(notifications.didChange.lastObject, &gradient);
}

TEST(TinctGradientProperties, AngleInDegreesKeepsTheSignModulo360)
{
    TinctGradient gradient;
    // Whole turns are dropped and the sign stays: 725 - 720 = 5, and -450 + 360 = -90, not 270.
    // Code that needs 0 to 360 has to shift negative angles itself.
    for (auto [degrees, expected] : {std::pair{90.0f, 90.0f}, {725.0f, 5.0f}, {-450.0f, -90.0f}, {-30.0f, -30.0f},
                                     {360.0f, 0.0f}}) {
        gradient.setAngleInDegrees(degrees);
        EXPECT_NEAR(gradient.angleInDegrees(), expected, 1e-3) << degrees;
    }
    gradient.setAngleInDegrees(180);
    // The angle is stored in radians, and degrees are converted on the way in and out.
    EXPECT_FLOAT_EQ(gradient.angle(), float(M_PI));
}

TEST(TinctGradientProperties, ChangeCallbacksCarryOldAndNewValues)
{
    auto gradient = redToBlue();
    struct Change {
        const void* object;
        QString property;
        QVariant oldValue;
        QVariant newValue;
    };
    std::vector<Change> changes;
    // Just the address of this variable matters. It is the key by which the callbacks are found
    // again at removal.
    int observer = 0;
    // One registration covers the gradient and the stops it holds, so changes to a stop arrive
    // through the same callback with the stop as their object.
    gradient->setUpKVOForObserver(&observer, [&](const void* object, const QString& property, const QVariant& oldValue,
                                                 const QVariant& newValue) {
        changes.push_back({object, property, oldValue, newValue});
    });
    const auto first = gradient->objectInColorStopsAtIndex(0);
    gradient->setGradientType(TinctGradient::ShapeType);
    gradient->setAngle(1.5f);
    first->setPosition(0.4f);
    first->setColor(rgb(0, 1, 0));
    // ASSERT, because the entries are indexed below. Their order is the order in which the setters
    // were called.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].property, "gradientType");
    EXPECT_EQ(changes[0].oldValue.toInt(), 0);
    EXPECT_EQ(changes[0].newValue.toInt(), 3);
    EXPECT_EQ(changes[1].property, "angle");
    EXPECT_FLOAT_EQ(changes[1].newValue.toFloat(), 1.5f);
    EXPECT_EQ(changes[2].object, first.get());
    EXPECT_EQ(changes[2].property, "position");
    EXPECT_FLOAT_EQ(changes[2].oldValue.toFloat(), 0.2f);
    EXPECT_FLOAT_EQ(changes[2].newValue.toFloat(), 0.4f);
    EXPECT_EQ(changes[3].property, "color");
    // Colours travel in the variants as QColor values and not as pointers to the colour objects,
    // so they compare by value.
    EXPECT_EQ(changes[3].oldValue.value<QColor>(), QColor::fromRgbF(1, 0, 0));
    EXPECT_EQ(changes[3].newValue.value<QColor>(), QColor::fromRgbF(0, 1, 0));

    // Uses the same key as the registration and has to detach the stops as well as the gradient.
    // The count stays at 4 although both are changed afterwards.
    gradient->tearDownKVOForObserver(&observer);
    gradient->setAngle(0.5f);
    first->setPosition(0.1f);
    EXPECT_EQ(changes.size(), 4u);
}

TEST(TinctGradientProperties, ColorisingKeepsBrightnessAndAlpha)
{
    TinctGradient gradient;
    gradient.addColor(rgb(0.5f, 0.5f, 0.5f, 0.25f), 0);
    gradient.addColor(rgb(0, 0, 1), 1);
    const auto tinted = gradient.gradientByColorizingWithColor(rgb(1, 0, 0));
    // Brightness here is the largest channel. Grey 0.5 becomes a red of 0.5, and pure blue, whose
    // brightness is 1, becomes full red. Alpha stays at 0.25 and 1.
    expectColor(tinted->objectInColorStopsAtIndex(0)->color(), 0.5, 0, 0, 0.25);
    expectColor(tinted->objectInColorStopsAtIndex(1)->color(), 1, 0, 0, 1);
    expectColor(gradient.objectInColorStopsAtIndex(0)->color(), 0.5, 0.5, 0.5, 0.25); // source untouched
}

TEST(TinctGradientNamed, TheTableOfNamedGradients)
{
    const auto aqua = TinctGradient::aquaSelectedGradient();
    ASSERT_EQ(aqua->countOfColorStops(), 4);
    // The two stops at 0.5 make the sharp step across the middle of the button colours.
    EXPECT_EQ(positions(*aqua), (std::vector<float>{0, 0.5f, 0.5f, 1}));
    expectColor(aqua->objectInColorStopsAtIndex(1)->color(), 0.42, 0.68, 0.90); // the first added at 0.5 first
    expectColor(aqua->objectInColorStopsAtIndex(2)->color(), 0.64, 0.80, 0.94);
    EXPECT_NEAR(aqua->angleInDegrees(), 90, 1e-4);

    const auto plain = TinctGradient::defaultGradient();
    EXPECT_EQ(plain->angle(), 0);
    expectColor(plain->colorAtValue(0), 0, 0, 0);
    expectColor(plain->colorAtValue(1), 1, 1, 1);
    // Being a new object at each call, it can be changed by one user without affecting the next.
    EXPECT_NE(TinctGradient::defaultGradient(), plain); // a new one each call

    expectColor(TinctGradient::unifiedDarkGradient()->colorAtValue(1), 0.83, 0.83, 0.83);
    expectColor(TinctGradient::sourceListSelectedGradient()->colorAtValue(0), 0.06, 0.37, 0.85);
    // The remaining named gradients are checked for their angle alone: all run at 90 degrees,
    // while the default gradient has angle 0.
    for (const auto& named : {TinctGradient::aquaNormalGradient(), TinctGradient::aquaPressedGradient(),
                              TinctGradient::unifiedSelectedGradient(), TinctGradient::unifiedNormalGradient(),
                              TinctGradient::unifiedPressedGradient(), TinctGradient::sourceListUnselectedGradient()})
        EXPECT_NEAR(named->angleInDegrees(), 90, 1e-4);
}

TEST(TinctGradientCoding, RoundTripKeepsValuesAndStoredOrder)
{
    TinctGradient gradient;
    // The stops are out of order and of two classes on purpose, so that sorting while coding, or
    // turning a wavelength stop into a plain one, would show.
    gradient.setColorStops({TinctColorStop::initWithColor(rgb(0, 0, 1), 0.9f),
                            TinctColorStop::initWithColor(rgb(1, 0, 0, 0.5f), 0.1f),
                            TinctWavelengthStop::initWithWavelength(530, 0.5f)});
    gradient.setGradientInterpolation(3);
    gradient.setGradientBlending(TinctGradient::HSBBlending);
    gradient.setGradientType(TinctGradient::RadialType);
    gradient.setAngle(0.25f);
    gradient.setTracksObjectAngle(false);
    QImage thumbnail(3, 2, QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(Qt::green);
    gradient.setThumbnail(thumbnail);

    TesselPlistKeyValueCoding coder;
    gradient.encodeWithCoder(coder);
    const QVariantMap archive = coder.dictionary();
    EXPECT_EQ(archive.value("interpolation").toInt(), 3);
    // The ID is left out of the archive. The decoded gradient gets one of its own and so is not
    // equal to the gradient it was written from.
    EXPECT_FALSE(archive.contains("uniqueID"));
    const auto decoded = TinctGradient::initWithCoder(coder);
    EXPECT_FALSE(decoded->uniqueID().isEmpty());
    EXPECT_EQ(decoded->gradientInterpolation(), 3);
    EXPECT_EQ(decoded->gradientBlending(), TinctGradient::HSBBlending);
    EXPECT_EQ(decoded->gradientType(), TinctGradient::RadialType);
    EXPECT_FLOAT_EQ(decoded->angle(), 0.25f);
    EXPECT_FALSE(decoded->tracksObjectAngle());
    EXPECT_EQ(decoded->extensionData(), gradient.extensionData());
    // Decoding keeps the stored order, unlike copy, which sorts.
    EXPECT_EQ(positions(*decoded), (std::vector<float>{0.9f, 0.1f, 0.5f}));
    expectColor(decoded->objectInColorStopsAtIndex(1)->color(), 1, 0, 0, 0.5);
    // The cast succeeds only if the archive also recorded which class the stop had. The wavelength
    // is checked as well, since the colour is derived from it.
    auto wavelength = std::dynamic_pointer_cast<TinctWavelengthStop>(decoded->objectInColorStopsAtIndex(2));
    ASSERT_NE(wavelength, nullptr);
    EXPECT_EQ(wavelength->wavelength(), 530);
    // The decoded picture may come back in another pixel format, so it is converted before the
    // pixels are compared.
    EXPECT_EQ(decoded->thumbnail().convertToFormat(thumbnail.format()), thumbnail);
    // Different cache keys show that the picture was really stored and read back, and not handed
    // over as shared data.
    EXPECT_NE(decoded->thumbnail().cacheKey(), thumbnail.cacheKey());

    // Gradients stored before interpolation was kept read as linear.
    QVariantMap old = archive;
    old.remove("interpolation");
    // A missing entry must not make decoding fail; curve 0 takes its place.
    EXPECT_EQ(TinctGradient::initWithCoder(TesselPlistKeyValueCoding(old))->gradientInterpolation(), 0);
}

TEST(TinctGradientCoding, OldPointValuesBecomeTwoNumbers)
{
    // An archive in the older form, with a starting point kept as one value, and with no stops,
    // flags or angle at all.
    const QVariantMap archive{{"gradientType", 1},
                              {"extension_data",
                               QVariantMap{{"radialstartingpoint", QPointF(0.25, 0.75)}, {"radialendingradius", 0.4}}}};
    const auto decoded = TinctGradient::initWithCoder(TesselPlistKeyValueCoding(archive));
    ASSERT_TRUE(decoded->extensionData());
    const QVariantMap& data = *decoded->extensionData();
    // The old key is replaced, not kept beside the new ones, so the point is stored in one form
    // afterwards.
    EXPECT_FALSE(data.contains("radialstartingpoint"));
    EXPECT_FLOAT_EQ(data.value("radialstartingpoint.x").toFloat(), 0.25f);
    EXPECT_FLOAT_EQ(data.value("radialstartingpoint.y").toFloat(), 0.75f);
    EXPECT_FLOAT_EQ(decoded->radialEndingRadius(), 0.4f);
    // A missing flag reads as NO, not as a new gradient's YES.
    EXPECT_FALSE(decoded->tracksObjectAngle());
    // With no list of stops the result is an empty gradient, not a null pointer.
    EXPECT_EQ(decoded->countOfColorStops(), 0);
}

TEST(TinctColorStopTest, ColourIsCalibratedRGBAndPositionIsClampedOnlyWhenSet)
{
    // The colour is given as hue, saturation and value. A hue of 0.5 is cyan, so green and blue
    // are expected to be 1 after the conversion to RGB. The position of 1.5 lies outside the range
    // on purpose.
    auto stop = TinctColorStop::initWithColor(ZVColor::colorWithNSColor(QColor::fromHsvF(0.5f, 1, 1, 0.5f)), 1.5f);
    // The initialiser keeps a finite position as given. The same number passed to setPosition
    // below is cut to 1.
    EXPECT_EQ(stop->position(), 1.5f);
    EXPECT_EQ(stop->color()->NSColorRepresentation().spec(), QColor::Rgb);
    EXPECT_NEAR(stop->components()[1], 1, kTolerance);
    EXPECT_NEAR(stop->components()[3], 0.5, kTolerance);
    stop->setPosition(1.5f);
    EXPECT_EQ(stop->position(), 1);
    stop->setAlpha(0.25f);
    expectColor(stop->color(), 0, 1, 1, 0.25);
    // The component cache has to follow the new alpha too, or colour and cache would disagree.
    EXPECT_NEAR(stop->components()[3], 0.25, kTolerance);

    // No colour: the cache keeps its last values, and the stop equals nothing.
    stop->setColor(nullptr);
    EXPECT_EQ(stop->color(), nullptr);
    // Components that still look valid are therefore no proof that the stop has a colour; color()
    // has to be asked for that.
    EXPECT_NEAR(stop->components()[1], 1, kTolerance);
    EXPECT_FALSE(stop->isEqual(stop.get()));

    const auto red = TinctColorStop::initWithColor(rgb(1, 0, 0), 0.5f);
    EXPECT_TRUE(red->isEqual(red->copy().get()));
    // A distance of 0.01 in position is enough to make two stops differ.
    EXPECT_FALSE(red->isEqual(TinctColorStop::initWithColor(rgb(1, 0, 0), 0.51f).get()));
    EXPECT_EQ(red->styleScript(), QStringLiteral("(stop 0.5 ") + rgb(1, 0, 0)->description() + ")");
}

TEST(TinctWavelengthStopTest, SpectrumColoursAndCopies)
{
    // Just outside 380 to 780 and far outside it the answer is the same: black with full alpha,
    // not transparent.
    for (float outside : {379.0f, 200.0f, 781.0f, 1000.0f})
        EXPECT_EQ(TinctWavelengthStop::colorOfWavelength(outside), (TinctColorStop::Components{0, 0, 0, 1}))
            << outside;
    const auto green = TinctWavelengthStop::colorOfWavelength(530);
    // Compares the channels with one another, which checks the hue without fixing the exact
    // numbers of the spectrum.
    EXPECT_GT(green[1], green[0]);
    EXPECT_GT(green[1], green[2]);
    const auto red = TinctWavelengthStop::colorOfWavelength(650);
    EXPECT_NEAR(red[0], 1, kTolerance);
    // Fading at both ends.
    EXPECT_LT(TinctWavelengthStop::colorOfWavelength(385)[2], TinctWavelengthStop::colorOfWavelength(430)[2]);
    // Near the red end the light gets weaker, so 775 must give less red than 650, where red is at
    // its full 1.
    EXPECT_LT(TinctWavelengthStop::colorOfWavelength(775)[0], red[0]);

    auto stop = TinctWavelengthStop::initWithWavelength(530, 0.3f);
    // The colour of this stop follows from its wavelength, so setting another one has no effect.
    // The next line still finds the green of 530.
    stop->setColor(rgb(1, 0, 0));
    expectColor(stop->color(), green[0], green[1], green[2]);
    // Copied through the base class interface, the stop must keep its own class; the cast would
    // give null otherwise.
    const auto copy = std::dynamic_pointer_cast<TinctWavelengthStop>(stop->copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->wavelength(), 530);
    EXPECT_EQ(copy->position(), 0.3f);
    EXPECT_TRUE(stop->isEqual(copy.get()));
    // A plain stop of the same colour is not a wavelength stop.
    EXPECT_FALSE(stop->isEqual(TinctColorStop::initWithColor(stop->color(), 0.3f).get()));

    // A gradient of wavelength stops mixes their colours.
    TinctGradient spectrum;
    // Both ends have the same wavelength, so the midpoint must have that very colour whatever the
    // share. This shows that mixing reads the colour derived from the wavelength.
    spectrum.addColorStop(TinctWavelengthStop::initWithWavelength(650, 0));
    spectrum.addColorStop(TinctWavelengthStop::initWithWavelength(650, 1));
    expectColor(spectrum.colorAtValue(0.5f), red[0], red[1], red[2]);
}

}  // namespace TinctGradientTest
