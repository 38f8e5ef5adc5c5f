#pragma once

// ZVQCCompositionsManager: the one way into the compositions plug-in. It
// loads "ZVQCCompositions.so" from the built-in plug-ins folder once, makes
// one instance of the plug-in's principal class and forwards every operation
// to it with the same arguments (ZVQCCompositionsPlugIn.h says what each
// does). Without the plug-in (missing, failing to load, of another ABI
// version, lacking an entry) every operation answers nothing: empty lists,
// null strings, null description, null images, and does nothing else.
//
//   auto* compositions = ZVQCCompositionsManager::sharedInstance();
//   compositions->loadQCCompositionsInfo();
//   const QStringList ids = compositions->distortionCompositionsTitles();
//
// Main thread only.

#include "filters/ZVQCCompositionsPlugIn.h"

#include <memory>

class ZVQCCompositionsManager {
public:
    static inline const QString PlugInFileName = QStringLiteral("ZVQCCompositions.so");

    // The one manager, made on first use.
    static ZVQCCompositionsManager* sharedInstance();
    // The one manager: made and loading the plug-in the first time, the same
    // one every later time.
    static ZVQCCompositionsManager* init();
    static bool isLeopard();

    // A manager of its own over the library at `plugInPath` (tests; the
    // shared one loads from the plug-ins folder).
    explicit ZVQCCompositionsManager(const QString& plugInPath);
    // A manager over an instance made in the process (tests).
    explicit ZVQCCompositionsManager(std::unique_ptr<ZVQCCompositionsPlugIn> plugIn);
    ~ZVQCCompositionsManager();
    ZVQCCompositionsManager(const ZVQCCompositionsManager&) = delete;
    ZVQCCompositionsManager& operator=(const ZVQCCompositionsManager&) = delete;

    bool hasPlugIn() const { return bool(_leopardQCCompositions); }

    void loadQCCompositionsInfo();
    QStringList distortionCompositionsTitles();
    QStringList stylizeCompositionsTitles();
    QStringList generatorCompositionsTitles();
    QStringList transitionCompositionsTitles();
    QStringList otherCompositionsTitles();
    QStringList distortionCompositionsWithoutParamsTitles();
    QStringList stylizeCompositionsWithoutParamsTitles();
    QStringList generatorCompositionsWithoutParamsTitles();
    QStringList transitionCompositionsWithoutParamsTitles();
    QStringList otherCompositionsWithoutParamsTitles();
    QString titleOfCompositionWithID(const QString& identifier, const QStringList& inTitles = {});
    QString IDofCompositionWithTitle(const QString& title);
    void collectInfoForCompositionsWithID(const QString& identifier);
    std::shared_ptr<QVariantMap> getGuiInfo();
    // Each side of 16 or less is sent as 17: the plug-in's renderer needs more.
    void createRendererAndFillDefaultValuesForSize(const platform::Size& size, const platform::Point& origin,
                                                   std::int32_t maxVGAsize, const ci::Image& transparentBGImage,
                                                   const ci::ColorSpace& imageColorSyncProfile,
                                                   QOpenGLContext* viewOpenGLContext);
    void setCurrentValuesToRenderer_setLasts(bool setLasts, bool setToRender);
    void setViewInfoDict(const QVariantMap& viewInfo);
    ci::Image renderCIImageWithCurrentSettingsForCIImage(const ci::Image& image, bool forOKAction,
                                                         const ci::ColorSpace& inImageColorSpace);
    ci::Image renderImageWithoutInterfaceFromCompositionID(const QString& identifier, const ci::Image& fromCIImage,
                                                           std::int32_t maxVGAsize,
                                                           const ci::ColorSpace& imageColorSpace);
    void resetMemory();
    void setupCollectionBehaviourForWindow(QWidget* window);

    // The size the renderer is made for.
    static platform::Size rendererSizeForSize(const platform::Size& size);

private:
    std::unique_ptr<ZVQCCompositionsPlugIn> _leopardQCCompositions;
};
