#pragma once

#include "ci/Image.h"
#include "filters/ZVQCCompositionsPlugIn.h"

#include <optional>

// A plug-in whose compositions a test sets, by group (the order of the
// Compositions submenu) and with or without parameters; titles are the
// identifiers. Its renders answer the image they are given, or a constant
// colour over its extent once `renderColour` is set, and are counted.
class CompositionsStandIn final : public ZVQCCompositionsPlugIn {
public:
    QStringList withParameters[5];
    QStringList withoutParameters[5];
    std::optional<ci::Color> renderColour;
    int rendersWithInterface = 0;
    int rendersWithoutInterface = 0;
    bool lastRenderForOK = false;

    void loadQCCompositionsInfo() override {}
    QStringList distortionCompositionsTitles() override { return withParameters[0]; }
    QStringList stylizeCompositionsTitles() override { return withParameters[1]; }
    QStringList generatorCompositionsTitles() override { return withParameters[2]; }
    QStringList otherCompositionsTitles() override { return withParameters[3]; }
    QStringList transitionCompositionsTitles() override { return withParameters[4]; }
    QStringList distortionCompositionsWithoutParamsTitles() override { return withoutParameters[0]; }
    QStringList stylizeCompositionsWithoutParamsTitles() override { return withoutParameters[1]; }
    QStringList generatorCompositionsWithoutParamsTitles() override { return withoutParameters[2]; }
    QStringList otherCompositionsWithoutParamsTitles() override { return withoutParameters[3]; }
    QStringList transitionCompositionsWithoutParamsTitles() override { return withoutParameters[4]; }
    QString titleOfCompositionWithID(const QString& identifier, const QStringList&) override { return identifier; }
    QString IDofCompositionWithTitle(const QString& title) override { return title; }
    void collectInfoForCompositionsWithID(const QString&) override {}
    std::shared_ptr<QVariantMap> getGuiInfo() override { return nullptr; }
    void createRendererAndFillDefaultValuesForSize(const platform::Size&, const platform::Point&, std::int32_t,
                                                   const ci::Image&, const ci::ColorSpace&, QOpenGLContext*) override
    {
    }
    void setCurrentValuesToRenderer_setLasts(bool, bool) override {}
    void setViewInfoDict(const QVariantMap&) override {}
    ci::Image renderCIImageWithCurrentSettingsForCIImage(const ci::Image& image, bool forOKAction,
                                                         const ci::ColorSpace&) override
    {
        ++rendersWithInterface;
        lastRenderForOK = forOKAction;
        return rendered(image);
    }
    ci::Image renderImageWithoutInterfaceFromCompositionID(const QString&, const ci::Image& image, std::int32_t,
                                                           const ci::ColorSpace&) override
    {
        ++rendersWithoutInterface;
        return rendered(image);
    }
    void resetMemory() override {}
    void setupCollectionBehaviourForWindow(QWidget*) override {}

private:
    ci::Image rendered(const ci::Image& image) const
    {
        if (!renderColour || !image)
            return image;
        return ci::Image::imageWithColor(*renderColour).imageByCroppingToRect(image.extent());
    }
};
