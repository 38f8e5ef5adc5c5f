#pragma once

// ZVQCCompositionsPlugIn: what the compositions plug-in answers. The plug-in
// is the library "ZVQCCompositions.so" in the program's plug-ins folder; the
// application reaches it only through ZVQCCompositionsManager, which loads it
// and forwards each operation with the same arguments.
//
// The library is built against the program's own engine and registry (the
// executable exports its symbols) and exports two C functions:
//
//   extern "C" int zv_qccompositions_abi_version();           // ZVQCCompositionsPlugInABIVersion
//   extern "C" ZVQCCompositionsPlugIn* zv_qccompositions_create(); // the principal class, owned by the caller
//
// A library answering another version is not loaded: this class's layout is
// the contract, and the version names it.
//
// The GUI description of the current composition is a map the plug-in owns
// and hands out shared, so the host, the palettes and the plug-in edit one
// map. At its top level: "_panelTitle", "_compositionID",
// "_compositionInputs" (input keys, "_ZV_TIME_INPUT_" first for a composition
// that depends on time), "_captionsWidth", "_needCaptions", "_imageX",
// "_imageY", "_imageWidth", "_imageHeight" (written when the renderer is
// made), "_layerOriginX", "_layerOriginY" (written by the palette), and a
// parameter entry (a QVariantMap) under each input key that has one:
// "_mainObjectClass" ("_slider_", "_checkbox_", "_popup_", "_rope_",
// "_color_", "_image_", "_string_", "_structure_"), "_captionTitle",
// "_parameterTitle", "_minimum", "_maximum", "_popupTitles" ("-" for a
// separator), "_defaultValue", "_currentValue", "_lastUsedValue",
// "_defaultValueX", "_defaultValueY", "_currentValueX", "_currentValueY",
// "_lastUsedValueX", "_lastUsedValueY", "_layerWidth", "_layerHeight",
// "_defaultImage", and the palette's controls "_UIobject_1" to "_UIobject_4"
// (QObject pointers; the plug-in writes the user property of "_UIobject_1").

#include "ci/ColorSpace.h"
#include "ci/Image.h"
#include "platform/Geometry.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <memory>

class QOpenGLContext;
class QWidget;

inline constexpr int ZVQCCompositionsPlugInABIVersion = 1;

class ZVQCCompositionsPlugIn {
public:
    virtual ~ZVQCCompositionsPlugIn() = default;

    // Fills the ten lists from the compositions found on the system.
    virtual void loadQCCompositionsInfo() = 0;

    // Identifiers of the compositions with parameters, by group.
    virtual QStringList distortionCompositionsTitles() = 0;
    virtual QStringList stylizeCompositionsTitles() = 0;
    virtual QStringList generatorCompositionsTitles() = 0;
    virtual QStringList transitionCompositionsTitles() = 0;
    virtual QStringList otherCompositionsTitles() = 0;
    // And of those without.
    virtual QStringList distortionCompositionsWithoutParamsTitles() = 0;
    virtual QStringList stylizeCompositionsWithoutParamsTitles() = 0;
    virtual QStringList generatorCompositionsWithoutParamsTitles() = 0;
    virtual QStringList transitionCompositionsWithoutParamsTitles() = 0;
    virtual QStringList otherCompositionsWithoutParamsTitles() = 0;

    // The menu title, made unique against `inTitles` with " (QC)" or
    // " %d (QC)"; remembered for IDofCompositionWithTitle. An identifier no
    // list holds answers itself.
    virtual QString titleOfCompositionWithID(const QString& identifier, const QStringList& inTitles) = 0;
    // Null for a null title or one never answered.
    virtual QString IDofCompositionWithTitle(const QString& title) = 0;

    // Makes the composition current with a new GUI description (none for an
    // identifier the system does not hold).
    virtual void collectInfoForCompositionsWithID(const QString& identifier) = 0;
    // The current GUI description, shared; null when there is none.
    virtual std::shared_ptr<QVariantMap> getGuiInfo() = 0;

    // Each side of `size` is more than 16. `viewOpenGLContext` may be null.
    virtual void createRendererAndFillDefaultValuesForSize(const platform::Size& size, const platform::Point& origin,
                                                           std::int32_t maxVGAsize,
                                                           const ci::Image& transparentBGImage,
                                                           const ci::ColorSpace& imageColorSyncProfile,
                                                           QOpenGLContext* viewOpenGLContext) = 0;
    virtual void setCurrentValuesToRenderer_setLasts(bool setLasts, bool setToRender) = 0;
    // "_zoom_", "_origin_", "_visibleSize_", "_zoomSize_".
    virtual void setViewInfoDict(const QVariantMap& viewInfo) = 0;

    // The image itself when the composition gives no output.
    virtual ci::Image renderCIImageWithCurrentSettingsForCIImage(const ci::Image& image, bool forOKAction,
                                                                 const ci::ColorSpace& inImageColorSpace) = 0;
    virtual ci::Image renderImageWithoutInterfaceFromCompositionID(const QString& identifier,
                                                                   const ci::Image& fromCIImage,
                                                                   std::int32_t maxVGAsize,
                                                                   const ci::ColorSpace& imageColorSpace) = 0;

    // Drops the renderer, the GUI description and the images kept for rendering.
    virtual void resetMemory() = 0;
    virtual void setupCollectionBehaviourForWindow(QWidget* window) = 0;
};

using ZVQCCompositionsABIVersionFunction = int (*)();
using ZVQCCompositionsCreateFunction = ZVQCCompositionsPlugIn* (*)();
