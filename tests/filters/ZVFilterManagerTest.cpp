// The managers' base: the prologue before a palette shows, the preparation
// of the layers for a filter operation, the captured selection mask, the
// shared colours as engine colours and the subclass responsibility.

#include "FilterManagersTestSupport.h"

#include "ci/ColorSpace.h"
#include "document/ZVColorSyncPanelsController.h"
#include "model/IMMagickWand.h"
#include "model/IMMagickWandServices.h"
#include "platform/Log.h"

#include "../model/SelectionTestSupport.h"

#include <lcms2.h>

#include <algorithm>
#include <array>

namespace ZVFilterManagerTest {

namespace {

using filterstest::FilterManagersFixture;

// What the layers' pixel holders and the model were like at each redraw.
struct Redraw {
    bool flushingDisabled;
    // One element per layer, in the order of the layer list; the same holds for the invert flags.
    std::vector<bool> cachingEnabled;
    std::vector<bool> wantsVectorInvert;
};

// Takes a snapshot inside the redraw, because the flags it records are put back before the manager
// returns and a test could not see them afterwards. `model` and `layers` must be set before the
// first redraw, which dereferences both.
class RecordingView : public IMMagickWandView {
public:
    void didRedrawImage() override
    {
        Redraw redraw{model->isFlushingDisabled(), {}, {}};
        for (const auto& layer : *layers) {
            // The cast is unchecked and relies on the tests putting nothing but bitmap layers in
            // the list.
            const auto& holder = std::static_pointer_cast<IMBitmapLayer>(layer)->layerPixelsHolder();
            redraw.cachingEnabled.push_back(holder->cachingEnabled());
            redraw.wantsVectorInvert.push_back(holder->_wantsAccelerateFrameworkForInvert());
        }
        redraws.push_back(redraw);
    }
    IMMagickWandWindowController* zvWindowController() const override { return nullptr; }

    IMMagickWand* model = nullptr;
    const ZVLayerList* layers = nullptr;
    std::vector<Redraw> redraws;
};

// `selected` switches only the answer to hasSelection; the 4 by 4 rectangle is reported in either
// state.
class Selection : public selectiontest::StandInSelectionServices {
public:
    bool hasSelection() const override { return selected; }
    platform::Rect selectionRectInViewCoordinates() const override { return {2, 2, 4, 4}; }
    platform::Rect _localSelectionRect() const override { return {2, 2, 4, 4}; }

    bool selected = false;
};

// The base class with its one question answered by the test, so what is observed is the base's own
// behaviour.
class BaseManager : public ZVFilterManager {
public:
    explicit BaseManager(bool disablesCache) : m_disablesCache(disablesCache) {}
    bool shouldDisableCacheBeforeFilterOperation() const override { return m_disablesCache; }

private:
    bool m_disablesCache;
};

class FilterManagerBase : public FilterManagersFixture {
protected:
    void SetUp() override
    {
        // The base comes first: it sets a selection of a single layer, which is replaced by two
        // further down.
        FilterManagersFixture::SetUp();
        IMMagickWand::Collaborators collaborators = IMMagickWand::setCollaborators({});
        m_savedCollaborators = collaborators;
        collaborators.makeSelectionController = [this] { return selectionModel; };
        IMMagickWand::setCollaborators(collaborators);
        openDocument();
        IMMagickWand::setCollaborators(m_savedCollaborators);
        view.model = &document->magickWand();
        // A pointer to the list itself, so the layers assigned below are the ones the redraws look
        // at.
        view.layers = &selection.layers;
        document->magickWand().setView(&view);
        selection.layers = {IMBitmapLayer::create(), IMBitmapLayer::create()};
        // Starts the layers clean, so that allDirty can tell whether a preparation marked them.
        for (const auto& layer : selection.layers)
            layer->setDirty(false);
    }
    void TearDown() override
    {
        // `view` belongs to this class and is destroyed before the base's `document`, so the model
        // must let go of it here.
        if (document)
            document->magickWand().setView(nullptr);
        FilterManagersFixture::TearDown();
    }

    // True for an empty list as well, so it says something only while there are layers; SetUp
    // provides two.
    bool allDirty() const
    {
        return std::all_of(selection.layers.begin(), selection.layers.end(),
                           [](const auto& layer) { return layer->isDirty(); });
    }

    // Shared with the document's model through the factory, so a test that flips `selected` here
    // changes what the model sees.
    std::shared_ptr<Selection> selectionModel = std::make_shared<Selection>();
    RecordingView view;

private:
    IMMagickWand::Collaborators m_savedCollaborators;
};

TEST_F(FilterManagerBase, ThePrologueRedrawsOnceWithTheCachesOffWhenTheManagerAsks)
{
    // An ordinary filter follows the manager's answer: true gives a redraw with the caches off and
    // no invert flag, false gives no redraw at all. An identifier that is a path is a composition,
    // which redraws with the invert flag set for both answers.
    const struct {
        const char* filterID;
        bool disablesCache;
        bool redraws;
        bool invertFlag;
    } cases[] = {
        {"Gaussian Blur", true, true, false},
        {"Levels", false, false, false},
        // A composition takes the layer preparation whatever the manager says.
        {"/compositions/ripple", false, true, true},
        {"/compositions/ripple", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filterID) + (c.disablesCache ? " YES" : " NO"));
        view.redraws.clear();
        // The case before may have left the layers dirty: after "Gaussian Blur" they are, and
        // without this the "Levels" case would find them so although it prepares nothing.
        for (const auto& layer : selection.layers)
            layer->setDirty(false);
        BaseManager manager(c.disablesCache);
        manager.showPalleteForFilter(c.filterID);
        EXPECT_EQ(manager.currentDocument(), document.get());
        // Has to be an ASSERT, as the front() calls below need a redraw to exist.
        ASSERT_EQ(view.redraws.size(), c.redraws ? 1u : 0u);
        EXPECT_EQ(allDirty(), c.redraws);
        if (c.redraws) {
            EXPECT_TRUE(view.redraws.front().flushingDisabled);
            EXPECT_EQ(view.redraws.front().cachingEnabled, (std::vector<bool>{false, false}));
            EXPECT_EQ(view.redraws.front().wantsVectorInvert, (std::vector<bool>{c.invertFlag, c.invertFlag}));
        }
        // Whatever the redraw saw was temporary: afterwards flushing and caching are on again and
        // the invert flag is down, also in the case that never touched them.
        EXPECT_FALSE(document->magickWand().isFlushingDisabled());
        for (const auto& layer : selection.layers) {
            const auto& holder = std::static_pointer_cast<IMBitmapLayer>(layer)->layerPixelsHolder();
            EXPECT_TRUE(holder->cachingEnabled());
            EXPECT_FALSE(holder->_wantsAccelerateFrameworkForInvert());
        }
    }
}

TEST_F(FilterManagerBase, LayerPreparationAndTheBasesApplyFilter)
{
    BaseManager manager(true);
    // No palette is shown in this test, so the document that showPalleteForFilter would have set
    // is given by hand.
    manager.setCurrentDocument(document.get());
    // An empty list is a full no-op: no redraw, and the selected layers stay clean.
    manager.filterOperationPrepareLayers({});
    EXPECT_TRUE(view.redraws.empty());
    EXPECT_FALSE(allDirty());

    manager.applyFilter("Invert");
    // One redraw covers both layers; it is not repeated for each.
    ASSERT_EQ(view.redraws.size(), 1u);
    EXPECT_TRUE(view.redraws.front().flushingDisabled);
    // Unlike showing the palette of an ordinary filter, applying one raises the invert flag during
    // the redraw.
    EXPECT_EQ(view.redraws.front().wantsVectorInvert, (std::vector<bool>{true, true}));
    EXPECT_EQ(view.redraws.front().cachingEnabled, (std::vector<bool>{false, false}));
    EXPECT_TRUE(allDirty());
    EXPECT_FALSE(std::static_pointer_cast<IMBitmapLayer>(selection.layers[0])
                     ->layerPixelsHolder()
                     ->_wantsAccelerateFrameworkForInvert());
}

TEST_F(FilterManagerBase, TheSelectionMaskIsCapturedWithASelectionOnly)
{
    BaseManager manager(false);
    // The mask is taken when the palette is shown, so the selection has to be in place before that
    // call; getLayerMask only returns what was captured.
    selectionModel->selected = true;
    manager.showPalleteForFilter("Levels");
    const ci::Image first = manager.getLayerMask();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.extent().size.width, 4);

    // A second opening gives up the mask it held for a new one.
    manager.showPalleteForFilter("Levels");
    EXPECT_FALSE(manager.getLayerMask().isNull());
    // Showing again without a selection must leave no mask, not the one captured by the opening
    // before.
    selectionModel->selected = false;
    manager.showPalleteForFilter("Levels");
    EXPECT_TRUE(manager.getLayerMask().isNull());

    // Captures a mask once more, since releaseLayerMask would otherwise have nothing to release
    // and the last check would prove nothing.
    selectionModel->selected = true;
    manager.showPalleteForFilter("Levels");
    manager.releaseLayerMask();
    EXPECT_TRUE(manager.getLayerMask().isNull());
}

// The same colour through lcms2 alone.
std::array<double, 3> convertedByLittleCMS(std::array<double, 3> rgb, const ci::ColorSpace& from,
                                           const ci::ColorSpace& to)
{
    const QByteArray source = from.iccProfile();
    const QByteArray target = to.iccProfile();
    cmsHPROFILE in = cmsOpenProfileFromMem(source.constData(), cmsUInt32Number(source.size()));
    cmsHPROFILE out = cmsOpenProfileFromMem(target.constData(), cmsUInt32Number(target.size()));
    // TYPE_RGB_DBL means three doubles from 0 to 1, so the components go in and come out unscaled.
    // Both profiles must therefore be RGB ones, and alpha takes no part.
    cmsHTRANSFORM transform = cmsCreateTransform(in, TYPE_RGB_DBL, out, TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0);
    std::array<double, 3> converted{};
    cmsDoTransform(transform, rgb.data(), converted.data(), 1);
    cmsDeleteTransform(transform);
    cmsCloseProfile(in);
    cmsCloseProfile(out);
    return converted;
}

// The two colours differ in every component, so answering one for the other is noticed. The
// background's alpha of 0.5 shows whether alpha comes through unchanged.
class Colors : public ZVShellColors {
public:
    ZVColor::Pointer foregroundColor() const override { return ZVColor::colorWithRed(0.8f, 0.4f, 0.1f, 1); }
    ZVColor::Pointer backgroundColor() const override { return ZVColor::colorWithRed(0.2f, 0.5f, 0.9f, 0.5f); }
};

TEST_F(FilterManagerBase, GlobalColoursComeInTheDocumentsProfileElseInTheDevicesSpace)
{
    Colors colors;
    ZVShellService<ZVShellColors>::install(&colors);
    // A shared_ptr built from null with a deleter still runs that deleter when it goes out of
    // scope. The service is thus uninstalled even when an ASSERT leaves the test early, and before
    // `colors`, declared earlier, is destroyed.
    const std::shared_ptr<void> uninstall(nullptr, [](void*) { ZVShellService<ZVShellColors>::install(nullptr); });
    document->colorSyncPanelsController()->setProfileData(ci::ColorSpace::linearRGB().iccProfile());
    const ci::ColorSpace linear = document->colorSyncPanelsController()->embeddedProfileColorSpace();
    // Makes sure the document really took the profile; without it the first case below would
    // compare against the wrong space.
    ASSERT_EQ(linear, ci::ColorSpace::linearRGB());

    BaseManager manager(true);
    const struct {
        const char* name;
        ZVDocument* document;
        ci::ColorSpace space;
    } cases[] = {
        {"embedded profile", document.get(), linear},
        {"no document", nullptr, ci::ColorSpace::deviceRGB()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager.setCurrentDocument(c.document);
        // Built inside the loop, after the document is set, because the manager's answers depend
        // on its current document.
        const std::pair<ci::Color, ZVColor::Pointer> pairs[] = {
            {manager.primaryGlobalColor(), colors.foregroundColor()},
            {manager.secondaryGlobalColor(), colors.backgroundColor()},
        };
        for (const auto& [answered, source] : pairs) {
            // The expected values read the shared colours as generic RGB and convert them to the
            // case's space, independently of the manager.
            const auto expected = convertedByLittleCMS({source->red(), source->green(), source->blue()},
                                                       ci::ColorSpace::genericRGB(), c.space);
            // The tolerance of 2e-3 is about half of one 8-bit step (1/255 is roughly 0.0039),
            // which leaves room for rounding. Alpha is not converted, so it is held to 1e-6.
            EXPECT_NEAR(answered.red(), expected[0], 2e-3);
            EXPECT_NEAR(answered.green(), expected[1], 2e-3);
            EXPECT_NEAR(answered.blue(), expected[2], 2e-3);
            EXPECT_NEAR(answered.alpha(), source->alpha(), 1e-6);
        }
    }
    // The conversion did something: linear light is darker than gamma 1.8.
    manager.setCurrentDocument(document.get());
    // The foreground's green is 0.4. By gamma alone it becomes about 0.4 to the power 1.8, or
    // 0.19, while an unconverted answer would stay at 0.4 and fail.
    EXPECT_LT(manager.primaryGlobalColor().green(), 0.3);
}

TEST(FilterManagerColors, ColourFromAPlatformColour)
{
    // An invalid QColor has no components to convert, so the answer is empty and not black.
    EXPECT_FALSE(ZVFilterManager::CIColorFromNSColor(QColor()).has_value());
    const std::optional<ci::Color> color = ZVFilterManager::CIColorFromNSColor(QColor::fromRgbF(1, 0.5f, 0, 0.25f));
    ASSERT_TRUE(color.has_value());
    // QColor keeps 16 bits per component, so 0.5 comes back as about 0.50001; hence a tolerance
    // instead of equality.
    EXPECT_NEAR(color->red(), 1, 1e-4);
    EXPECT_NEAR(color->green(), 0.5, 1e-4);
    EXPECT_NEAR(color->blue(), 0, 1e-4);
    EXPECT_NEAR(color->alpha(), 0.25, 1e-4);
    // Another model comes out in RGB.
    const std::optional<ci::Color> red = ZVFilterManager::CIColorFromNSColor(QColor::fromHsvF(0, 1, 1));
    ASSERT_TRUE(red.has_value());
    // Hue 0 with full saturation and value is pure red. Passing the HSV components on as they are
    // would give 0, 1, 1 and fail both checks.
    EXPECT_NEAR(red->red(), 1, 1e-4);
    EXPECT_NEAR(red->green(), 0, 1e-4);
}

TEST(FilterManagerNib, TheBaseLeavesLoadingItsPalettesToSubclasses)
{
    QString message;
    QString file;
    // The replacement handler records the message and returns, so the test goes on after loadNib
    // and can look at what was reported.
    const platform::AssertionHandler previous = platform::setAssertionHandler(
        [&](const char* source, int, const QString& text) {
            message = text;
            file = QString::fromLatin1(source);
        });
    ZVFilterManager manager;
    manager.loadNib();
    // Put back before the checks, since the handler refers to this test's local strings and must
    // not outlive them.
    platform::setAssertionHandler(previous);
    EXPECT_EQ(message, "Subclass responsibility");
    // Only the end is compared, because the directory in front of the file name depends on where
    // the build runs.
    EXPECT_TRUE(file.endsWith("ZVFilterManager.cpp"));
}

} // namespace

}  // namespace ZVFilterManagerTest
