/*
 * Answers the plug-in interface from plain members, so a test decides the menu titles and reads
 * back what it was asked to do. A run works on one shared map, m_current: collecting puts a copy
 * of `description` there, creating the renderer fills the current values from the defaults,
 * setting the values can store them as last used, and resetting lets the map go. getGuiInfo hands
 * out that same map, so an edit made through it is seen by the next render with interface.
 * Collecting has to come first: without a map the later steps find no entries to fill.
 */
#pragma once

#include "ci/Image.h"
#include "filters/ZVQCCompositionsPlugIn.h"

#include <QMetaProperty>
#include <QObject>

#include <memory>
#include <optional>

// A plug-in whose compositions a test sets, by group (the order of the
// Compositions submenu) and with or without parameters; titles are the
// identifiers. Its renders answer the image they are given, or a constant
// colour over its extent once `renderColour` is set, and are counted. With
// a `description`, each composition made current gets a copy of it, whose
// defaults the renderer's creation fills in and shows on each entry's
// "_UIobject_1" through its user property.
class CompositionsStandIn final : public ZVQCCompositionsPlugIn {
public:
    // The index is the group, the same in both arrays: 0 distortion, 1 stylize, 2 generator, 3
    // other, 4 transition.
    QStringList withParameters[5];
    QStringList withoutParameters[5];
    std::optional<ci::Color> renderColour;
    int rendersWithInterface = 0;
    int rendersWithoutInterface = 0;
    // Written by renders with interface only; a render without interface leaves the earlier answer
    // standing.
    bool lastRenderForOK = false;
    std::optional<QVariantMap> description;
    // The current description as the last render found it.
    QVariantMap descriptionAtRender;
    // The operations of a composition's run, in order.
    QStringList calls;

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
    void collectInfoForCompositionsWithID(const QString&) override
    {
        calls << "collectInfoForCompositionsWithID";
        // Each run gets its own map, so filling in values never alters the template in
        // `description`. Without a description the current map is null, and so is getGuiInfo's
        // answer.
        m_current = description ? std::make_shared<QVariantMap>(*description) : nullptr;
    }
    std::shared_ptr<QVariantMap> getGuiInfo() override { return m_current; }
    void createRendererAndFillDefaultValuesForSize(const platform::Size& size, const platform::Point&, std::int32_t,
                                                   const ci::Image&, const ci::ColorSpace&, QOpenGLContext*) override
    {
        calls << "createRendererAndFillDefaultValuesForSize";
        eachEntry([&](QVariantMap& entry) {
            // A "_rope_" entry is a point: its default comes in an X and a Y part, and it is also
            // told the layer's size. Other entries have a single value, and those without a
            // default stay as they are.
            if (entry.value("_mainObjectClass") == "_rope_") {
                entry["_currentValueX"] = entry.value("_defaultValueX");
                entry["_currentValueY"] = entry.value("_defaultValueY");
                entry["_layerWidth"] = size.width;
                entry["_layerHeight"] = size.height;
            } else if (entry.contains("_defaultValue")) {
                entry["_currentValue"] = entry.value("_defaultValue");
                // Going through the user property lets one line serve different widgets: a QSlider
                // gets its value, a QCheckBox its checked state. An entry without a control yields
                // a null pointer and is passed over.
                if (auto* control = entry.value("_UIobject_1").value<QObject*>())
                    control->metaObject()->userProperty().write(control, entry.value("_currentValue"));
            }
        });
    }
    void setCurrentValuesToRenderer_setLasts(bool setLasts, bool setToRender) override
    {
        // The flags are logged as digits, so a call with true and false reads
        // "setCurrentValuesToRenderer_setLasts:1,0".
        calls << QStringLiteral("setCurrentValuesToRenderer_setLasts:%1,%2").arg(setLasts).arg(setToRender);
        if (setLasts) {
            eachEntry([](QVariantMap& entry) {
                // The empty suffix serves plain entries, X and Y the points; keys an entry lacks
                // are skipped, so no last used value appears without a current one.
                for (const QString suffix : {"", "X", "Y"}) {
                    if (entry.contains("_currentValue" + suffix))
                        entry["_lastUsedValue" + suffix] = entry.value("_currentValue" + suffix);
                }
            });
        }
    }
    void setViewInfoDict(const QVariantMap&) override {}
    ci::Image renderCIImageWithCurrentSettingsForCIImage(const ci::Image& image, bool forOKAction,
                                                         const ci::ColorSpace&) override
    {
        ++rendersWithInterface;
        lastRenderForOK = forOKAction;
        calls << "renderCIImageWithCurrentSettingsForCIImage";
        // Copied by value, so the test can still read it after resetMemory or later edits of the
        // shared map. It is empty when no composition is current.
        descriptionAtRender = m_current ? *m_current : QVariantMap();
        return rendered(image);
    }
    ci::Image renderImageWithoutInterfaceFromCompositionID(const QString&, const ci::Image& image, std::int32_t,
                                                           const ci::ColorSpace&) override
    {
        ++rendersWithoutInterface;
        return rendered(image);
    }
    void resetMemory() override
    {
        calls << "resetMemory";
        // Drops only this object's hold; whoever kept the pointer from getGuiInfo still has the
        // map.
        m_current.reset();
    }
    void setupCollectionBehaviourForWindow(QWidget*) override {}

private:
    // Applies `edit` to the inputs listed under "_compositionInputs", in that order. Names that
    // are missing or whose value is not a map are skipped.
    template <class Edit>
    void eachEntry(const Edit& edit)
    {
        if (!m_current)
            return;
        for (const QString& key : m_current->value("_compositionInputs").toStringList()) {
            if (m_current->value(key).typeId() != QMetaType::QVariantMap)
                continue;
            // toMap gives a copy, so the edited entry must be inserted again to take effect. It
            // replaces the whole entry, including whatever was written to that entry in the shared
            // map during `edit`.
            QVariantMap entry = m_current->value(key).toMap();
            edit(entry);
            m_current->insert(key, entry);
        }
    }

    std::shared_ptr<QVariantMap> m_current;

    ci::Image rendered(const ci::Image& image) const
    {
        if (!renderColour || !image)
            return image;
        // The crop gives the colour the extent of the image it stands in for.
        return ci::Image::imageWithColor(*renderColour).imageByCroppingToRect(image.extent());
    }
};
