#pragma once

// ZVQCFrei0rCompositionsPlugIn: the principal class of the compositions
// plug-in "ZVQCCompositions.so", over the frei0r effects of the composition
// repository. It files the compositions into the five groups of the
// Compositions menu, with and without parameters, titles them uniquely,
// describes the one a palette runs (QCCOmpositionsInfoCollector), keeps its
// values on the palette's controls and in the renderer, and renders it over
// the layer image at the layer's place.
//
// Without categories, filters are the utility ("other") group, sources the
// generators and mixers of two the transitions; distortion and stylize stay
// empty. No composition here depends on time: renders are at time 0.5.
// Nothing sends setCurrentRealValue:forRope: (the palette writes a point's
// values itself), so it is not here; the window's collection behaviour has
// no meaning on this platform and is left alone.
//
//   ZVQCFrei0rCompositionsPlugIn plugIn;
//   plugIn.loadQCCompositionsInfo();
//   plugIn.collectInfoForCompositionsWithID(plugIn.otherCompositionsTitles().value(0));
//   plugIn.createRendererAndFillDefaultValuesForSize(size, origin, 4096, background, space, nullptr);
//   plugIn.setCurrentValuesToRenderer_setLasts(false, true);
//   ci::Image out = plugIn.renderCIImageWithCurrentSettingsForCIImage(layerImage, false, space);
//
// Main thread only.

#include "ci/ImageAccumulator.h"
#include "filters/ZVQCCompositionsPlugIn.h"
#include "plugins/compositions/QCCOmpositionsInfoCollector.h"
#include "plugins/compositions/ZVQCRenderer.h"

#include <memory>

class QCCompositionRepository;

class ZVQCFrei0rCompositionsPlugIn final : public ZVQCCompositionsPlugIn {
public:
    // Over the system's repository.
    ZVQCFrei0rCompositionsPlugIn();
    explicit ZVQCFrei0rCompositionsPlugIn(QCCompositionRepository& repository);
    ~ZVQCFrei0rCompositionsPlugIn() override;

    void loadQCCompositionsInfo() override;
    QStringList distortionCompositionsTitles() override { return _distortionComposition.keys(); }
    QStringList stylizeCompositionsTitles() override { return _stylizeComposition.keys(); }
    QStringList generatorCompositionsTitles() override { return _generatorComposition.keys(); }
    QStringList transitionCompositionsTitles() override { return _transitionComposition.keys(); }
    QStringList otherCompositionsTitles() override { return _utilityComposition.keys(); }
    QStringList distortionCompositionsWithoutParamsTitles() override { return _distortionCompositionWithoutParams.keys(); }
    QStringList stylizeCompositionsWithoutParamsTitles() override { return _stylizeCompositionWithoutParams.keys(); }
    QStringList generatorCompositionsWithoutParamsTitles() override { return _generatorCompositionWithoutParams.keys(); }
    QStringList transitionCompositionsWithoutParamsTitles() override
    {
        return _transitionCompositionWithoutParams.keys();
    }
    QStringList otherCompositionsWithoutParamsTitles() override { return _utilityCompositionWithoutParams.keys(); }

    QString titleOfCompositionWithID(const QString& identifier, const QStringList& inTitles) override;
    QString IDofCompositionWithTitle(const QString& title) override;
    void collectInfoForCompositionsWithID(const QString& identifier) override;
    std::shared_ptr<QVariantMap> getGuiInfo() override;
    void createRendererAndFillDefaultValuesForSize(const platform::Size& size, const platform::Point& origin,
                                                   std::int32_t maxVGAsize, const ci::Image& transparentBGImage,
                                                   const ci::ColorSpace& imageColorSyncProfile,
                                                   QOpenGLContext* viewOpenGLContext) override;
    void setCurrentValuesToRenderer_setLasts(bool setLasts, bool setToRender) override;
    void setViewInfoDict(const QVariantMap& viewInfo) override;
    ci::Image renderCIImageWithCurrentSettingsForCIImage(const ci::Image& image, bool forOKAction,
                                                         const ci::ColorSpace& inImageColorSpace) override;
    ci::Image renderImageWithoutInterfaceFromCompositionID(const QString& identifier, const ci::Image& fromCIImage,
                                                           std::int32_t maxVGAsize,
                                                           const ci::ColorSpace& imageColorSpace) override;
    void resetMemory() override;
    void setupCollectionBehaviourForWindow(QWidget*) override {}

    // Time-dependent, two or more inputs, or one that is not an image the plug-in feeds.
    static bool hasCompositionParamsWithInputKeys(const QStringList& inputKeys, const QVariant& timeDependent);

    // The renderer of the current run (tests).
    const ZVQCRenderer* renderer() const { return _zvqcRenderer.get(); }

private:
    // Identifier to composition record ("_title", "_id", "_inputs", "_category").
    using Records = QVariantMap;

    Records& recordsFor(const QCComposition& composition, bool hasParameters);
    // The first record for the identifier, in menu order; null when none.
    const Records* recordsHolding(const QString& identifier) const;
    void defineImageKeys();

    QCCompositionRepository& m_repository;
    Records _distortionComposition;
    Records _stylizeComposition;
    Records _generatorComposition;
    Records _transitionComposition;
    Records _utilityComposition;
    Records _distortionCompositionWithoutParams;
    Records _stylizeCompositionWithoutParams;
    Records _generatorCompositionWithoutParams;
    Records _transitionCompositionWithoutParams;
    Records _utilityCompositionWithoutParams;
    QHash<QString, QString> _title2IDdict;
    QStringList _allCompositionsTitles;

    std::unique_ptr<QCCOmpositionsInfoCollector> _zvQCCompositionsInfoCollector;
    std::unique_ptr<ZVQCRenderer> _zvqcRenderer;
    QStringList _inputImageKeys;
    QStringList _inputTransparentKeys;
    QStringList _outputImageKeys;
    bool _inputOutputKeysDefined = false;
    bool _inputsHasBeenSet = false;
    bool _accumulatorCreated = false;
    ci::Image _bgImage;
    std::unique_ptr<ci::ImageAccumulator> _inputImageAccumulator;

    platform::Point _visibleOrigin;
    platform::Size _visibleSize;
    platform::Size _zoomedSize;
    QVariantMap _viewInfoDict;
};
