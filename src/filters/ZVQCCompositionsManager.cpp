/*
 * Loads a shared library, checks that it fits, and passes calls on to the single object its
 * factory makes. The outcome of loading is settled in the constructor: the manager holds either an
 * instance or null, and each forward tests that pointer before using it. The shared manager is
 * built on first request and kept, so a failed load is not tried again by later requests.
 * Arguments go through unchanged except the renderer size, which is raised for very small sides
 * first.
 */
#include "filters/ZVQCCompositionsManager.h"

#include "app/ZVApplication.h"
#include "platform/Bundle.h"
#include "platform/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

ZVQCCompositionsManager* g_sharedInstance = nullptr;

constexpr double smallestRendererSide = 17;

// A library that is missing is silently no plug-in; one that is there but
// unfit is logged. Either way nothing of it runs beyond its loading.
std::unique_ptr<ZVQCCompositionsPlugIn> loadPlugIn(const QString& path)
{
    // Tested before QLibrary sees the path, so that an absent file, an empty path or a directory
    // gives null without a log line, while failures past this point are logged.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    QLibrary library(path);
    // Resolving every symbol now makes a library with an unresolved function fail in load(), where
    // it can be logged, instead of at the first call into that function.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        ZV_LOG(QStringLiteral("The compositions plug-in %1 did not load: %2").arg(path, library.errorString()));
        return nullptr;
    }
    // resolve() finds entries by their plain exported names and gives null for an absent one. The
    // casts are unchecked, so the function types must match what the library exports.
    const auto version = reinterpret_cast<ZVQCCompositionsABIVersionFunction>(
        library.resolve("zv_qccompositions_abi_version"));
    const auto create =
        reinterpret_cast<ZVQCCompositionsCreateFunction>(library.resolve("zv_qccompositions_create"));
    // An empty refusal means the library is accepted. The version is asked only when both entries
    // exist, and it must match exactly, since the calls made later rely on both sides sharing the
    // same class layout.
    QString refusal;
    if (!version || !create)
        refusal = QStringLiteral("it lacks zv_qccompositions_abi_version or zv_qccompositions_create");
    else if (const int found = version(); found != ZVQCCompositionsPlugInABIVersion)
        refusal = QStringLiteral("it is of ABI version %1, not %2").arg(found).arg(ZVQCCompositionsPlugInABIVersion);
    if (!refusal.isEmpty()) {
        ZV_LOG(QStringLiteral("The compositions plug-in %1 is not used: %2").arg(path, refusal));
        // The version function has already been called and the text of the refusal copied, so
        // nothing from the library is needed after this.
        library.unload();
        return nullptr;
    }
    // The library stays loaded for the rest of the process: the instance's code lives there.
    std::unique_ptr<ZVQCCompositionsPlugIn> plugIn(create());
    // A factory that returns null is logged and the null passed on, which leaves the manager in
    // the same state as a missing plug-in; the library itself stays loaded in this case.
    if (!plugIn)
        ZV_LOG(QStringLiteral("The compositions plug-in %1 made no instance").arg(path));
    return plugIn;
}

} // namespace

ZVQCCompositionsManager* ZVQCCompositionsManager::sharedInstance()
{
    return init();
}

ZVQCCompositionsManager* ZVQCCompositionsManager::init()
{
    // Lives to the end of the process, as the plug-in it holds.
    if (!g_sharedInstance) {
        // Reached once per process. The manager is stored even when no plug-in was found, so a
        // library put into the folder afterwards is picked up only after a restart. There is no
        // lock around the test and the assignment, hence the main-thread rule.
        const QString folder = platform::Bundle::mainBundle().builtInPlugInsPath();
        g_sharedInstance = new ZVQCCompositionsManager(QDir(folder).filePath(PlugInFileName));
    }
    return g_sharedInstance;
}

bool ZVQCCompositionsManager::isLeopard()
{
    return ZVApplication::isLeopard();
}

ZVQCCompositionsManager::ZVQCCompositionsManager(const QString& plugInPath)
    : _leopardQCCompositions(loadPlugIn(plugInPath))
{
}

ZVQCCompositionsManager::ZVQCCompositionsManager(std::unique_ptr<ZVQCCompositionsPlugIn> plugIn)
    : _leopardQCCompositions(std::move(plugIn))
{
}

// Deletes the held instance through its interface pointer, so the factory must hand over an object
// that can be deleted that way. The library is still loaded then, which the instance's destructor
// needs.
ZVQCCompositionsManager::~ZVQCCompositionsManager() = default;

// The sides are judged separately: 10 by 300 becomes 17 by 300, and 0 by 0 becomes 17 by 17. The
// test is against 16, so 16.5 stays 16.5.
platform::Size ZVQCCompositionsManager::rendererSizeForSize(const platform::Size& size)
{
    const auto side = [](double length) { return length <= 16 ? smallestRendererSide : length; };
    return {side(size.width), side(size.height)};
}

// The forwards. `isLeopard` always answers YES here, so only a missing plug-in
// stops a call.

void ZVQCCompositionsManager::loadQCCompositionsInfo()
{
    if (_leopardQCCompositions)
        _leopardQCCompositions->loadQCCompositionsInfo();
}

// Defines one forward per title list. The operation's name serves both as the member defined here
// and as the plug-in method called, so the two must be spelled alike and take no arguments.
#define ZV_FORWARD_LIST(operation)                                                  \
    QStringList ZVQCCompositionsManager::operation()                                \
    {                                                                               \
        return _leopardQCCompositions ? _leopardQCCompositions->operation() : QStringList(); \
    }

ZV_FORWARD_LIST(distortionCompositionsTitles)
ZV_FORWARD_LIST(stylizeCompositionsTitles)
ZV_FORWARD_LIST(generatorCompositionsTitles)
ZV_FORWARD_LIST(transitionCompositionsTitles)
ZV_FORWARD_LIST(otherCompositionsTitles)
ZV_FORWARD_LIST(distortionCompositionsWithoutParamsTitles)
ZV_FORWARD_LIST(stylizeCompositionsWithoutParamsTitles)
ZV_FORWARD_LIST(generatorCompositionsWithoutParamsTitles)
ZV_FORWARD_LIST(transitionCompositionsWithoutParamsTitles)
ZV_FORWARD_LIST(otherCompositionsWithoutParamsTitles)

#undef ZV_FORWARD_LIST

QString ZVQCCompositionsManager::titleOfCompositionWithID(const QString& identifier, const QStringList& inTitles)
{
    return _leopardQCCompositions ? _leopardQCCompositions->titleOfCompositionWithID(identifier, inTitles) : QString();
}

QString ZVQCCompositionsManager::IDofCompositionWithTitle(const QString& title)
{
    return _leopardQCCompositions ? _leopardQCCompositions->IDofCompositionWithTitle(title) : QString();
}

void ZVQCCompositionsManager::collectInfoForCompositionsWithID(const QString& identifier)
{
    if (_leopardQCCompositions)
        _leopardQCCompositions->collectInfoForCompositionsWithID(identifier);
}

std::shared_ptr<QVariantMap> ZVQCCompositionsManager::getGuiInfo()
{
    // Null without a plug-in, not an empty map, so callers must test the pointer before reading
    // from it.
    return _leopardQCCompositions ? _leopardQCCompositions->getGuiInfo() : nullptr;
}

void ZVQCCompositionsManager::createRendererAndFillDefaultValuesForSize(
    const platform::Size& size, const platform::Point& origin, std::int32_t maxVGAsize,
    const ci::Image& transparentBGImage, const ci::ColorSpace& imageColorSyncProfile,
    QOpenGLContext* viewOpenGLContext)
{
    // The size is adjusted here, so callers pass the real one; the origin and the other arguments
    // are not shifted to make up for an enlarged side.
    if (_leopardQCCompositions)
        _leopardQCCompositions->createRendererAndFillDefaultValuesForSize(
            rendererSizeForSize(size), origin, maxVGAsize, transparentBGImage, imageColorSyncProfile,
            viewOpenGLContext);
}

void ZVQCCompositionsManager::setCurrentValuesToRenderer_setLasts(bool setLasts, bool setToRender)
{
    if (_leopardQCCompositions)
        _leopardQCCompositions->setCurrentValuesToRenderer_setLasts(setLasts, setToRender);
}

void ZVQCCompositionsManager::setViewInfoDict(const QVariantMap& viewInfo)
{
    if (_leopardQCCompositions)
        _leopardQCCompositions->setViewInfoDict(viewInfo);
}

ci::Image ZVQCCompositionsManager::renderCIImageWithCurrentSettingsForCIImage(const ci::Image& image, bool forOKAction,
                                                                               const ci::ColorSpace& inImageColorSpace)
{
    // Without a plug-in the result is a null image, not the image passed in, so a caller that
    // wants to keep its picture must check before replacing it.
    return _leopardQCCompositions
        ? _leopardQCCompositions->renderCIImageWithCurrentSettingsForCIImage(image, forOKAction, inImageColorSpace)
        : ci::Image();
}

ci::Image ZVQCCompositionsManager::renderImageWithoutInterfaceFromCompositionID(const QString& identifier,
                                                                                 const ci::Image& fromCIImage,
                                                                                 std::int32_t maxVGAsize,
                                                                                 const ci::ColorSpace& imageColorSpace)
{
    // Takes the composition's identifier with the call itself, and like the rendering above falls
    // back to a null image, not to the source image.
    return _leopardQCCompositions ? _leopardQCCompositions->renderImageWithoutInterfaceFromCompositionID(
                                        identifier, fromCIImage, maxVGAsize, imageColorSpace)
                                  : ci::Image();
}

void ZVQCCompositionsManager::resetMemory()
{
    if (_leopardQCCompositions)
        _leopardQCCompositions->resetMemory();
}

void ZVQCCompositionsManager::setupCollectionBehaviourForWindow(QWidget* window)
{
    if (_leopardQCCompositions)
        _leopardQCCompositions->setupCollectionBehaviourForWindow(window);
}
