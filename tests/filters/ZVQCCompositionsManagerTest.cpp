/*
 * Exercises ZVQCCompositionsManager against small test plug-ins that write down the operations
 * they receive. The manager forwards a call to the library it loaded, the library appends the
 * operation's name and arguments to a TestCompositionsRecord, and the test reads that record
 * through a second handle on the same library. Images are recorded apart, in their own list, and
 * the arguments hold an index into it. The tests cover a manager with no usable plug-in, the
 * forwarding itself, the lower limit on sizes, the shared description map and the single instance.
 */
#include "TestCompositionsRecord.h"

#include "ci/ColorSpace.h"
#include "ci/Context.h"
#include "filters/ZVQCCompositionsManager.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLibrary>
#include <QWidget>

#include <functional>

namespace ZVQCCompositionsManagerTest {

namespace {

// The variant is the folder name, as the file name is the same for all of them: "compositions"
// gives compositions/ZVQCCompositions.so under the test plug-in folder.
QString plugInPath(const char* variant)
{
    return QStringLiteral(ZV_TEST_PLUGINS_DIR "/%1/ZVQCCompositions.so").arg(QLatin1String(variant));
}

// The record of the library at `path`; loading it here shares the one the managers load.
TestCompositionsRecord& recordOf(const QString& path)
{
    // Destroying a QLibrary does not unload the library, so the function and the record it returns
    // stay valid after this local is gone.
    QLibrary library(path);
    const auto function = reinterpret_cast<TestCompositionsRecordFunction>(library.resolve("zv_test_compositions_record"));
    if (!function)
        ADD_FAILURE() << "No record in " << path.toStdString();
    // ADD_FAILURE does not leave the function, so a reference to something that outlives the call
    // is still needed.
    static TestCompositionsRecord none;
    return function ? *function() : none;
}

ci::Image solidImage(float r, float g, float b, float a)
{
    // One row of one pixel takes 16 bytes, four floats of 4 bytes. The array is local, so the
    // image needs its own copy of it.
    const float pixel[4] = {r, g, b, a};
    return ci::Image::imageWithBitmapCopy(pixel, 16, 1, 1, ci::PixelFormat::RGBAf);
}

std::array<float, 4> renderPixel(const ci::Image& image)
{
    // No channel of the test images is negative, so a render that writes nothing shows up as -1.
    std::array<float, 4> pixel{-1, -1, -1, -1};
    ci::Context().render(image, pixel.data(), 16, ci::Rect(0, 0, 1, 1), ci::PixelFormat::RGBAf);
    return pixel;
}

// The record belongs to the library and outlives each test, so the constructor empties it. Members
// are built in declaration order, manager_ before record_, and the body runs after both; calls
// made while the manager is being constructed are therefore dropped too.
class CompositionsHost : public testing::Test {
protected:
    CompositionsHost() : record_(recordOf(plugInPath("compositions")))
    {
        record_.calls.clear();
        record_.images.clear();
    }

    // Needs at least one recorded call, since back() on an empty container is undefined.
    const TestCompositionsCall& lastCall() const { return record_.calls.back(); }

    ZVQCCompositionsManager manager_{plugInPath("compositions")};
    TestCompositionsRecord& record_;
};

} // namespace

TEST(CompositionsHostWithoutPlugIn, EveryOperationAnswersNothing)
{
    for (const char* variant : {"no-such-plug-in", "compositions-other-version", "compositions-without-create"}) {
        SCOPED_TRACE(variant);
        testing::internal::CaptureStderr();
        ZVQCCompositionsManager manager(plugInPath(variant));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(manager.hasPlugIn());
        // A missing plug-in is no fault; an unfit one is.
        EXPECT_EQ(log.find("is not used") != std::string::npos, std::string(variant) != "no-such-plug-in") << log;

        manager.loadQCCompositionsInfo();
        for (const QStringList& list :
             {manager.distortionCompositionsTitles(), manager.stylizeCompositionsTitles(),
              manager.generatorCompositionsTitles(), manager.transitionCompositionsTitles(),
              manager.otherCompositionsTitles(), manager.distortionCompositionsWithoutParamsTitles(),
              manager.stylizeCompositionsWithoutParamsTitles(), manager.generatorCompositionsWithoutParamsTitles(),
              manager.transitionCompositionsWithoutParamsTitles(), manager.otherCompositionsWithoutParamsTitles()})
            EXPECT_TRUE(list.isEmpty());
        // isNull is stricter than isEmpty: an empty but non-null string would fail here.
        EXPECT_TRUE(manager.titleOfCompositionWithID("/test/Bulge", {}).isNull());
        EXPECT_TRUE(manager.IDofCompositionWithTitle("Bulge").isNull());
        manager.collectInfoForCompositionsWithID("/test/Bulge");
        EXPECT_EQ(manager.getGuiInfo(), nullptr);
        const ci::Image image = solidImage(1, 1, 1, 1);
        // The calls without a return value pass simply by coming back without a plug-in behind
        // them.
        manager.createRendererAndFillDefaultValuesForSize({100, 100}, {0, 0}, 4096, image, {}, nullptr);
        manager.setCurrentValuesToRenderer_setLasts(true, true);
        manager.setViewInfoDict({{"_zoom_", 1.0}});
        EXPECT_TRUE(manager.renderCIImageWithCurrentSettingsForCIImage(image, true, {}).isNull());
        EXPECT_TRUE(manager.renderImageWithoutInterfaceFromCompositionID("/test/Bulge", image, 4096, {}).isNull());
        manager.resetMemory();
        QWidget window;
        manager.setupCollectionBehaviourForWindow(&window);
    }
    // The refused libraries' code ran no operation.
    for (const char* variant : {"compositions-other-version", "compositions-without-create"})
        EXPECT_TRUE(recordOf(plugInPath(variant)).calls.empty()) << variant;
}

TEST_F(CompositionsHost, EachForwardReachesThePlugInWithItsArguments)
{
    ASSERT_TRUE(manager_.hasPlugIn());
    const ci::Image image = solidImage(0.5f, 0.5f, 0.5f, 1);
    const ci::Image background = solidImage(0, 0, 0, 0);
    const ci::ColorSpace space = ci::ColorSpace::genericRGB();
    QWidget window;
    const QVariantMap viewInfo{{"_zoom_", 2.0}, {"_origin_", "{10, 20}"}, {"_visibleSize_", "{300, 200}"},
                               {"_zoomSize_", "{800, 600}"}};

    // One forward: the operation name the plug-in must record, the call made through the manager,
    // the arguments that must arrive and the value that must come back.
    struct Case {
        const char* operation;
        std::function<QVariant()> call;
        QVariantList arguments;
        QVariant answer;
    };
    const auto list = [](QStringList l) { return QVariant(l); };
    // The order matters, because the cases share one manager. The title lookup for "Glow 2 (QC)"
    // follows the case that produced that title for "/test/Glow Again", getGuiInfo follows the
    // collecting of "/test/Tint", and resetMemory comes after the renders. Image arguments are
    // indexes in order of arrival: 0 for the background, then 1 and 2 for the two renders.
    const Case cases[] = {
        {"loadQCCompositionsInfo", [&] { manager_.loadQCCompositionsInfo(); return QVariant(); }, {}, {}},
        {"distortionCompositionsTitles", [&] { return list(manager_.distortionCompositionsTitles()); }, {},
         QStringList{"/test/Bulge"}},
        {"stylizeCompositionsTitles", [&] { return list(manager_.stylizeCompositionsTitles()); }, {},
         QStringList{"/test/Glow"}},
        {"generatorCompositionsTitles", [&] { return list(manager_.generatorCompositionsTitles()); }, {},
         QStringList{"/test/Stars"}},
        {"transitionCompositionsTitles", [&] { return list(manager_.transitionCompositionsTitles()); }, {},
         QStringList{"/test/Fade"}},
        {"otherCompositionsTitles", [&] { return list(manager_.otherCompositionsTitles()); }, {},
         QStringList{"/test/Tint"}},
        {"distortionCompositionsWithoutParamsTitles",
         [&] { return list(manager_.distortionCompositionsWithoutParamsTitles()); }, {}, QStringList{"/test/Flatten"}},
        {"stylizeCompositionsWithoutParamsTitles",
         [&] { return list(manager_.stylizeCompositionsWithoutParamsTitles()); }, {},
         QStringList{"/test/Emboss", "/test/Glow Again"}},
        {"generatorCompositionsWithoutParamsTitles",
         [&] { return list(manager_.generatorCompositionsWithoutParamsTitles()); }, {}, QStringList{"/test/Static"}},
        {"transitionCompositionsWithoutParamsTitles",
         [&] { return list(manager_.transitionCompositionsWithoutParamsTitles()); }, {}, QStringList{"/test/Cut"}},
        {"otherCompositionsWithoutParamsTitles",
         [&] { return list(manager_.otherCompositionsWithoutParamsTitles()); }, {}, QStringList{"/test/Mono"}},
        {"titleOfCompositionWithID",
         [&] { return QVariant(manager_.titleOfCompositionWithID("/test/Glow Again", {"Glow 2", "Blur"})); },
         {"/test/Glow Again", QStringList{"Glow 2", "Blur"}}, "Glow 2 (QC)"},
        {"IDofCompositionWithTitle", [&] { return QVariant(manager_.IDofCompositionWithTitle("Glow 2 (QC)")); },
         {"Glow 2 (QC)"}, "/test/Glow Again"},
        {"collectInfoForCompositionsWithID",
         [&] { manager_.collectInfoForCompositionsWithID("/test/Tint"); return QVariant(); }, {"/test/Tint"}, {}},
        {"getGuiInfo", [&] { return manager_.getGuiInfo()->value("_panelTitle"); }, {}, "Tint"},
        {"createRendererAndFillDefaultValuesForSize",
         [&] {
             // Both sides are above 17, so the size arrives unchanged. The null last argument is
             // recorded as 0.
             manager_.createRendererAndFillDefaultValuesForSize({120.5, 80}, {-3, 7}, 8192, background, space, nullptr);
             return QVariant();
         },
         {QSizeF(120.5, 80), QPointF(-3, 7), 8192, 0, space.identity(), qulonglong(0)}, {}},
        {"setCurrentValuesToRenderer_setLasts",
         [&] { manager_.setCurrentValuesToRenderer_setLasts(true, false); return QVariant(); }, {true, false}, {}},
        {"setViewInfoDict", [&] { manager_.setViewInfoDict(viewInfo); return QVariant(); }, {viewInfo}, {}},
        {"renderCIImageWithCurrentSettingsForCIImage",
         [&] { return QVariant(!manager_.renderCIImageWithCurrentSettingsForCIImage(image, false, space).isNull()); },
         {1, false, space.identity()}, true},
        {"renderImageWithoutInterfaceFromCompositionID",
         [&] {
             // The colour space left empty here is recorded as an empty byte array.
             return QVariant(
                 !manager_.renderImageWithoutInterfaceFromCompositionID("/test/Tint", image, 2048, {}).isNull());
         },
         {"/test/Tint", 2, 2048, QByteArray()}, true},
        {"resetMemory", [&] { manager_.resetMemory(); return QVariant(); }, {}, {}},
        {"setupCollectionBehaviourForWindow",
         [&] { manager_.setupCollectionBehaviourForWindow(&window); return QVariant(); }, {qulonglong(quintptr(&window))}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        const std::size_t before = record_.calls.size();
        const QVariant answer = c.call();
        // Exactly one new call is allowed, so a forward that reaches the plug-in twice or not at
        // all fails. Being fatal, the check also keeps lastCall from reading an empty record.
        ASSERT_EQ(record_.calls.size(), before + 1);
        EXPECT_EQ(lastCall().operation, c.operation);
        EXPECT_EQ(lastCall().arguments, c.arguments);
        EXPECT_EQ(answer, c.answer);
    }
    // The images handed on are the caller's own.
    ASSERT_EQ(record_.images.size(), 3u);
    EXPECT_EQ(record_.images[0], background);
    EXPECT_EQ(record_.images[1], image);
    EXPECT_EQ(record_.images[2], image);
    EXPECT_EQ(manager_.getGuiInfo(), nullptr); // after resetMemory
}

// Each side is raised on its own: 10 x 300 becomes 17 x 300, and 0 x -4 becomes 17 x 17. A side of
// 16 is raised while 16.5 passes unchanged, so the rule is not a plain minimum of 17. The origin
// is left alone, even when negative.
TEST_F(CompositionsHost, SmallSidesReachTheRendererAsSeventeen)
{
    manager_.loadQCCompositionsInfo();
    // Without a collected composition getGuiInfo answers null, and the width check at the end of
    // the loop would dereference it.
    manager_.collectInfoForCompositionsWithID("/test/Bulge");
    struct Case {
        platform::Size asked;
        platform::Size sent;
    };
    for (const Case& c : {Case{{10, 300}, {17, 300}}, Case{{16, 16}, {17, 17}}, Case{{16.5, 17}, {16.5, 17}},
                          Case{{0, -4}, {17, 17}}}) {
        SCOPED_TRACE(testing::Message() << c.asked.width << " x " << c.asked.height);
        manager_.createRendererAndFillDefaultValuesForSize(c.asked, {5, -6}, 1234, {}, {}, nullptr);
        // The record is not emptied between cases, so the expected image index is that of the
        // newest entry rather than a fixed 0.
        EXPECT_EQ(lastCall().arguments,
                  (QVariantList{c.sent.toQSizeF(), QPointF(5, -6), 1234, int(record_.images.size()) - 1, QByteArray(),
                                qulonglong(0)}));
        // The description must hold the raised width, not the one asked for.
        EXPECT_EQ(manager_.getGuiInfo()->value("_imageWidth").toDouble(), c.sent.width);
    }
}

TEST_F(CompositionsHost, RendersAreThePlugInsAndTheDescriptionIsShared)
{
    manager_.loadQCCompositionsInfo();
    manager_.collectInfoForCompositionsWithID("/test/Tint");
    const std::shared_ptr<QVariantMap> info = manager_.getGuiInfo();
    ASSERT_NE(info, nullptr);
    // Comparing shared pointers compares addresses, so this demands the same map and not an equal
    // copy.
    EXPECT_EQ(manager_.getGuiInfo(), info);

    // The palette hands its controls in the description; the plug-in shows values on them.
    QDoubleSpinBox amount;
    QCheckBox enabled;
    // toMap returns a copy, so the changed entry has to be written back into the description. The
    // value is stored as a plain QObject pointer, which gives the map no ownership of the widget.
    QVariantMap amountEntry = info->value("inputAmount").toMap();
    amountEntry["_UIobject_1"] = QVariant::fromValue<QObject*>(&amount);
    (*info)["inputAmount"] = amountEntry;
    QVariantMap enabledEntry = info->value("inputEnabled").toMap();
    enabledEntry["_UIobject_1"] = QVariant::fromValue<QObject*>(&enabled);
    (*info)["inputEnabled"] = enabledEntry;
    (*info)["_layerOriginX"] = 12;

    // Must follow the edits above, since this call is what puts the default values on the
    // controls. It has to fill the existing map: the origin written by hand survives, and the new
    // height is visible through the pointer fetched earlier.
    manager_.createRendererAndFillDefaultValuesForSize({40, 30}, {12, 0}, 4096, {}, {}, nullptr);
    // A new spin box starts at 0 and a new check box unchecked, so both values can only have come
    // from the plug-in.
    EXPECT_EQ(amount.value(), 2.0);
    EXPECT_TRUE(enabled.isChecked());
    EXPECT_EQ(manager_.getGuiInfo()->value("_layerOriginX"), 12);
    EXPECT_EQ(info->value("_imageHeight").toDouble(), 30);

    const ci::Image image = solidImage(0.8f, 0.6f, 0.4f, 1);
    // Red and alpha stay as they are while green and blue are halved: 0.6 to 0.3 and 0.4 to 0.2.
    const std::array<float, 4> tinted{0.8f, 0.3f, 0.2f, 1};
    const std::array<float, 4> preview = renderPixel(manager_.renderCIImageWithCurrentSettingsForCIImage(image, false, {}));
    // This render names the composition by ID instead of using the current settings, and must give
    // the same pixel as the preview.
    const std::array<float, 4> replay =
        renderPixel(manager_.renderImageWithoutInterfaceFromCompositionID("/test/Tint", image, 4096, {}));
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_NEAR(preview[c], tinted[c], 1e-6);
        EXPECT_NEAR(replay[c], tinted[c], 1e-6);
    }
}

TEST(CompositionsHostInstance, ASecondInitAnswersTheFirst)
{
    // Set before init, so that the instance created here can find its plug-in in this folder;
    // hasPlugIn below depends on it.
    qputenv("ZANVORA_PLUGINS_DIR", QByteArray(ZV_TEST_PLUGINS_DIR "/compositions"));
    ZVQCCompositionsManager* first = ZVQCCompositionsManager::init();
    EXPECT_EQ(ZVQCCompositionsManager::init(), first);
    EXPECT_EQ(ZVQCCompositionsManager::sharedInstance(), first);
    EXPECT_TRUE(first->hasPlugIn());
    EXPECT_TRUE(ZVQCCompositionsManager::isLeopard());
    // Environment variables last for the whole process, so this one is removed before other tests
    // run.
    qunsetenv("ZANVORA_PLUGINS_DIR");
}

}  // namespace ZVQCCompositionsManagerTest
