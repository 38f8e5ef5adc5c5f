// A compositions plug-in for the tests: fake compositions in the five groups,
// with and without parameters, two of them titled alike; GUI descriptions
// holding every kind of control; a renderer that tints the image (green and
// blue halved) and records what it is handed (TestCompositionsRecord.h).
//
// Built three ways: as it is; with ZV_TEST_OTHER_ABI_VERSION answering
// another ABI version; with ZV_TEST_WITHOUT_CREATE lacking its create entry.

#include "TestCompositionsRecord.h"

#include "ci/Kernel.h"
#include "filters/ZVQCCompositionsPlugIn.h"

#include <QColor>
#include <QMetaProperty>
#include <QObject>
#include <QSizeF>
#include <QPointF>

#include <map>

namespace {

// Serves a fixed table of fake compositions through the plug-in interface and logs the calls it
// receives in this one record, shared by all plug-in instances. Loading sorts the table into ten
// lists, from which titles and identifiers are looked up. Collecting then builds a description of
// one composition in a shared map, and creating the renderer fills in that map's current values.
// Rendering uses none of this: it tints whatever image it is given. A caller therefore loads
// first, collects next and creates the renderer after that.
TestCompositionsRecord g_record;

// The enumerator order matters: listIndex() uses the numeric values 0 to 4 as list numbers, and
// the title getters pass the same numbers literally.
enum class Group { Distortion, Stylize, Generator, Transition, Other };

// One row of the table. hasParameters selects the list and adds the input controls; dependsOnTime
// adds a time slider to the description.
struct FakeComposition {
    QString identifier;
    QString name;
    Group group;
    bool hasParameters;
    bool dependsOnTime;
};

// Built once, on the first call, so the returned reference stays valid. Row order decides which of
// two equal names keeps the plain title, and identifiers must differ because they are the keys of
// the lists.
const std::vector<FakeComposition>& fakeCompositions()
{
    static const std::vector<FakeComposition> compositions{
        {"/test/Bulge", "Bulge", Group::Distortion, true, false},
        {"/test/Flatten", "Flatten", Group::Distortion, false, false},
        {"/test/Glow", "Glow", Group::Stylize, true, false},
        {"/test/Glow Again", "Glow", Group::Stylize, false, false}, // titled "Glow 2"
        {"/test/Emboss", "Emboss", Group::Stylize, false, false},
        {"/test/Stars", "Stars", Group::Generator, true, true},
        {"/test/Static", "Static", Group::Generator, false, false},
        {"/test/Fade", "Fade", Group::Transition, true, true},
        {"/test/Cut", "Cut", Group::Transition, false, false},
        {"/test/Tint", "Tint", Group::Other, true, false},
        {"/test/Mono", "Mono", Group::Other, false, false},
    };
    return compositions;
}

// The spelled-out parameter type lets one braced list mix strings, numbers, colours and string
// lists, each converted to QVariant.
QVariantMap entry(std::initializer_list<std::pair<const QString, QVariant>> values)
{
    return QVariantMap(values);
}

class TestCompositionsPlugIn final : public ZVQCCompositionsPlugIn {
public:
    // Clears the lists and handed-out titles before filling them again, so a repeated load gives
    // the same result instead of adding to the old one.
    void loadQCCompositionsInfo() override
    {
        record("loadQCCompositionsInfo", {});
        for (auto& list : lists_)
            list.clear();
        titles_.clear();
        QStringList used;
        for (const FakeComposition& composition : fakeCompositions()) {
            QString title = composition.name;
            // Titles are made unique across all groups, not just within one. The second "Glow"
            // finds its name used, tries n = 2 and becomes "Glow 2"; a third would become "Glow
            // 3".
            for (int n = 2; used.contains(title); ++n)
                title = QStringLiteral("%1 %2").arg(composition.name).arg(n);
            used << title;
            lists_[listIndex(composition.group, composition.hasParameters)][composition.identifier] = title;
        }
    }

    QStringList distortionCompositionsTitles() override { return list("distortionCompositionsTitles", 0); }
    QStringList stylizeCompositionsTitles() override { return list("stylizeCompositionsTitles", 1); }
    QStringList generatorCompositionsTitles() override { return list("generatorCompositionsTitles", 2); }
    QStringList transitionCompositionsTitles() override { return list("transitionCompositionsTitles", 3); }
    QStringList otherCompositionsTitles() override { return list("otherCompositionsTitles", 4); }
    QStringList distortionCompositionsWithoutParamsTitles() override
    {
        return list("distortionCompositionsWithoutParamsTitles", 5);
    }
    QStringList stylizeCompositionsWithoutParamsTitles() override
    {
        return list("stylizeCompositionsWithoutParamsTitles", 6);
    }
    QStringList generatorCompositionsWithoutParamsTitles() override
    {
        return list("generatorCompositionsWithoutParamsTitles", 7);
    }
    QStringList transitionCompositionsWithoutParamsTitles() override
    {
        return list("transitionCompositionsWithoutParamsTitles", 8);
    }
    QStringList otherCompositionsWithoutParamsTitles() override
    {
        return list("otherCompositionsWithoutParamsTitles", 9);
    }

    // Returns a title that does not clash with inTitles and remembers it for
    // IDofCompositionWithTitle(). The lists must be loaded, or no identifier is found.
    QString titleOfCompositionWithID(const QString& identifier, const QStringList& inTitles) override
    {
        record("titleOfCompositionWithID", {identifier, inTitles});
        for (const auto& list : lists_) {
            const auto found = list.find(identifier);
            if (found == list.end())
                continue;
            QString title = found->second;
            if (inTitles.contains(title)) {
                title = found->second + QStringLiteral(" (QC)");
                // The bare title gets a suffix first and a number only after that. With "Glow"
                // taken the answer is "Glow (QC)"; with that taken as well it is "Glow 1 (QC)",
                // then "Glow 2 (QC)".
                for (int n = 1; inTitles.contains(title); ++n)
                    title = QStringLiteral("%1 %2 (QC)").arg(found->second).arg(n);
            }
            titles_[title] = identifier;
            return title;
        }
        // An unknown identifier serves as its own title, and is stored so that the reverse lookup
        // still works.
        titles_[identifier] = identifier;
        return identifier;
    }

    // Knows only titles that titleOfCompositionWithID() has returned since the last load. A null
    // or unknown title gives a null string.
    QString IDofCompositionWithTitle(const QString& title) override
    {
        record("IDofCompositionWithTitle", {title});
        const auto found = titles_.find(title);
        return title.isNull() || found == titles_.end() ? QString() : found->second;
    }

    void collectInfoForCompositionsWithID(const QString& identifier) override
    {
        record("collectInfoForCompositionsWithID", {identifier});
        rendererMade_ = false;
        // Dropping the old description first means an unknown identifier leaves none. A match gets
        // a newly made map, so a caller still holding the previous one does not see it change.
        guiInfo_.reset();
        for (const FakeComposition& composition : fakeCompositions()) {
            if (composition.identifier == identifier)
                guiInfo_ = std::make_shared<QVariantMap>(description(composition, titleOf(composition)));
        }
    }

    // Hands out the shared map itself, not a copy: values written later by the renderer setup show
    // up in the caller's map, and entries the caller adds are seen here.
    std::shared_ptr<QVariantMap> getGuiInfo() override
    {
        record("getGuiInfo", {});
        return guiInfo_;
    }

    void createRendererAndFillDefaultValuesForSize(const platform::Size& size, const platform::Point& origin,
                                                   std::int32_t maxVGAsize, const ci::Image& transparentBGImage,
                                                   const ci::ColorSpace& imageColorSyncProfile,
                                                   QOpenGLContext* viewOpenGLContext) override
    {
        // Recorded before the early return, so the call is logged even when there is no
        // description. The context is stored as a plain number, which is enough to compare
        // pointers.
        record("createRendererAndFillDefaultValuesForSize",
               {size.toQSizeF(), origin.toQPointF(), maxVGAsize, keep(transparentBGImage),
                imageColorSyncProfile.identity(), qulonglong(quintptr(viewOpenGLContext))});
        if (!guiInfo_)
            return;
        rendererMade_ = true;
        QVariantMap& info = *guiInfo_;
        info["_imageX"] = origin.x;
        info["_imageY"] = origin.y;
        info["_imageWidth"] = size.width;
        info["_imageHeight"] = size.height;
        for (const QString& key : info.value("_compositionInputs").toStringList()) {
            // Some listed inputs have no entry of their own: "inputImage" never has one, and
            // "inputCenter_Y" is covered by the entry of "inputCenter_X".
            if (!info.contains(key))
                continue;
            QVariantMap parameter = info.value(key).toMap();
            const QString kind = parameter.value("_mainObjectClass").toString();
            // A rope holds two values in one entry, so X and Y are copied separately, for example
            // 0.5 and 0.25, together with the layer size. Kinds without a default, such as the
            // texture, get no current value.
            if (kind == "_rope_") {
                parameter["_currentValueX"] = parameter.value("_defaultValueX");
                parameter["_currentValueY"] = parameter.value("_defaultValueY");
                parameter["_layerWidth"] = size.width;
                parameter["_layerHeight"] = size.height;
            } else if (parameter.contains("_defaultValue")) {
                parameter["_currentValue"] = parameter.value("_defaultValue");
                showOnControl(parameter);
            }
            // toMap() returned a copy, so the edited entry has to be stored back to take effect.
            info[key] = parameter;
        }
    }

    // Copies current values to last used ones when setLasts is true; setToRender is just recorded.
    // Before the renderer setup has supplied current values there is nothing to copy.
    void setCurrentValuesToRenderer_setLasts(bool setLasts, bool setToRender) override
    {
        record("setCurrentValuesToRenderer_setLasts", {setLasts, setToRender});
        if (!guiInfo_ || !setLasts)
            return;
        QVariantMap& info = *guiInfo_;
        for (const QString& key : info.value("_compositionInputs").toStringList()) {
            if (!info.contains(key))
                continue;
            QVariantMap parameter = info.value(key).toMap();
            // The empty suffix covers single-value entries, X and Y the rope: "_currentValueX"
            // becomes "_lastUsedValueX". Suffixes an entry lacks are skipped.
            for (const QString suffix : {"", "X", "Y"}) {
                if (parameter.contains("_currentValue" + suffix))
                    parameter["_lastUsedValue" + suffix] = parameter.value("_currentValue" + suffix);
            }
            info[key] = parameter;
        }
    }

    void setViewInfoDict(const QVariantMap& viewInfo) override { record("setViewInfoDict", {viewInfo}); }

    ci::Image renderCIImageWithCurrentSettingsForCIImage(const ci::Image& image, bool forOKAction,
                                                         const ci::ColorSpace& inImageColorSpace) override
    {
        record("renderCIImageWithCurrentSettingsForCIImage",
               {keep(image), forOKAction, inImageColorSpace.identity()});
        return tinted(image);
    }

    ci::Image renderImageWithoutInterfaceFromCompositionID(const QString& identifier, const ci::Image& fromCIImage,
                                                           std::int32_t maxVGAsize,
                                                           const ci::ColorSpace& imageColorSpace) override
    {
        record("renderImageWithoutInterfaceFromCompositionID",
               {identifier, keep(fromCIImage), maxVGAsize, imageColorSpace.identity()});
        return tinted(fromCIImage);
    }

    // Drops this object's hold on the description but keeps lists and titles, so lookups go on
    // working without another load. A new collect call is needed before values can be filled in
    // again.
    void resetMemory() override
    {
        record("resetMemory", {});
        guiInfo_.reset();
        rendererMade_ = false;
    }

    void setupCollectionBehaviourForWindow(QWidget* window) override
    {
        record("setupCollectionBehaviourForWindow", {qulonglong(quintptr(window))});
    }

private:
    // Lists 0 to 4 hold compositions with parameters, 5 to 9 those without. Transition is 3, so
    // "Fade" goes to list 3 and "Cut" to list 8. A sixth group would collide with the offset of 5.
    static int listIndex(Group group, bool hasParameters) { return int(group) + (hasParameters ? 0 : 5); }

    static void record(const char* operation, QVariantList arguments)
    {
        g_record.calls.push_back({QString::fromLatin1(operation), std::move(arguments)});
    }

    // Stores the image in the record and returns its index, which stands for the image in the
    // recorded arguments. The first image gets 0.
    static int keep(const ci::Image& image)
    {
        g_record.images.push_back(image);
        return int(g_record.images.size()) - 1;
    }

    // Returns the identifiers, not the display titles, in the map's key order rather than table
    // order: list 6 gives "/test/Emboss" before "/test/Glow Again".
    QStringList list(const char* operation, int index)
    {
        record(operation, {});
        QStringList identifiers;
        for (const auto& [identifier, title] : lists_[index])
            identifiers << identifier;
        return identifiers;
    }

    // Every kind of control the palettes know, on each composition with parameters.
    QString titleOf(const FakeComposition& composition) const
    {
        // Prefers the unique title from the lists, so the second "Glow" is shown as "Glow 2";
        // without a load it falls back to the plain name.
        const auto& list = lists_[listIndex(composition.group, composition.hasParameters)];
        const auto found = list.find(composition.identifier);
        return found == list.end() ? composition.name : found->second;
    }

    static QVariantMap description(const FakeComposition& composition, const QString& title)
    {
        QStringList inputs;
        QVariantMap info;
        if (composition.dependsOnTime) {
            inputs << "_ZV_TIME_INPUT_";
            // The time slider runs to 1 for a transition such as "Fade" and to 100 for the
            // generator "Stars".
            const double maximum = composition.group == Group::Transition ? 1 : 100;
            info["_ZV_TIME_INPUT_"] = entry({{"_mainObjectClass", "_slider_"}, {"_captionTitle", "Time"},
                                             {"_minimum", 0.0}, {"_maximum", maximum}, {"_defaultValue", 0.0}});
        }
        inputs << "inputImage";
        if (composition.hasParameters) {
            inputs << "inputAmount" << "inputEnabled" << "inputMode" << "inputCenter_X" << "inputCenter_Y"
                   << "inputColor" << "inputTexture" << "inputLabel" << "inputData";
            info["inputAmount"] = entry({{"_mainObjectClass", "_slider_"}, {"_captionTitle", "Amount"},
                                         {"_minimum", 0.0}, {"_maximum", 10.0}, {"_defaultValue", 2.0}});
            info["inputEnabled"] =
                entry({{"_mainObjectClass", "_checkbox_"}, {"_parameterTitle", "Enabled"}, {"_defaultValue", true}});
            info["inputMode"] = entry({{"_mainObjectClass", "_popup_"}, {"_captionTitle", "Mode"},
                                       {"_popupTitles", QStringList{"Soft", "-", "Hard"}}, {"_defaultValue", 2}});
            info["inputCenter_X"] = entry({{"_mainObjectClass", "_rope_"}, {"_parameterTitle", "Center"},
                                           {"_defaultValueX", 0.5}, {"_defaultValueY", 0.25}});
            info["inputColor"] = entry({{"_mainObjectClass", "_color_"}, {"_captionTitle", "Color"},
                                        {"_defaultValue", QColor(255, 0, 0)}});
            info["inputTexture"] = entry({{"_mainObjectClass", "_image_"}, {"_captionTitle", "Texture"}});
            info["inputLabel"] = entry({{"_mainObjectClass", "_string_"}, {"_captionTitle", "Label"}});
            info["inputData"] = entry({{"_mainObjectClass", "_structure_"}, {"_captionTitle", "Data"}});
        }
        info["_panelTitle"] = title;
        info["_compositionID"] = composition.identifier;
        // The input list fixes the order in which inputs are visited, which the map cannot do
        // because it sorts its keys.
        info["_compositionInputs"] = inputs;
        info["_captionsWidth"] = 72;
        info["_needCaptions"] = composition.hasParameters || composition.dependsOnTime;
        return info;
    }

    // The current value on the entry's first control, through its user property.
    static void showOnControl(const QVariantMap& parameter)
    {
        // Nothing here sets this key, so a description without a control yields a null pointer and
        // the value stays in the map only.
        auto* control = parameter.value("_UIobject_1").value<QObject*>();
        if (!control)
            return;
        const QMetaProperty property = control->metaObject()->userProperty();
        if (property.isValid())
            property.write(control, parameter.value("_currentValue"));
    }

    ci::Image tinted(const ci::Image& image) const
    {
        // A null image comes back unchanged, before the kernel is built or applied.
        if (image.isNull())
            return image;
        static const ci::ColorKernel tint("TestCompositionTint", 1, [](const ci::ColorKernelSpan& span) {
            for (int i = 0; i < span.count; ++i) {
                // Each pixel takes four floats, so pixel i starts at 4 * i. An input of (0.8, 0.6,
                // 0.4, 1) gives (0.8, 0.3, 0.2, 1).
                const float* in = span.inputs[0] + 4 * i;
                float* out = span.output + 4 * i;
                out[0] = in[0];
                out[1] = in[1] * 0.5f;
                out[2] = in[2] * 0.5f;
                out[3] = in[3];
            }
        });
        return tint.apply(image.extent(), {image});
    }

    std::map<QString, QString> lists_[10]; // identifier -> title
    std::map<QString, QString> titles_;    // title -> identifier
    // Null until a known composition has been collected and again after resetMemory(); methods
    // that fill it in check for that.
    std::shared_ptr<QVariantMap> guiInfo_;
    bool rendererMade_ = false;
};

} // namespace

// Gives access to the record inside the loaded plug-in. It is a global object, so the caller must
// not delete it, and it keeps growing unless the caller empties it.
extern "C" __attribute__((visibility("default"))) TestCompositionsRecord* zv_test_compositions_record()
{
    return &g_record;
}

// C linkage keeps the symbol name unmangled, so it can be looked up by its plain name.
extern "C" __attribute__((visibility("default"))) int zv_qccompositions_abi_version()
{
#ifdef ZV_TEST_OTHER_ABI_VERSION
    return ZVQCCompositionsPlugInABIVersion + 1;
#else
    return ZVQCCompositionsPlugInABIVersion;
#endif
}

#ifndef ZV_TEST_WITHOUT_CREATE
// Each call makes a separate plug-in with its own lists and description, while calls from all of
// them land in the same record.
extern "C" __attribute__((visibility("default"))) ZVQCCompositionsPlugIn* zv_qccompositions_create()
{
    return new TestCompositionsPlugIn;
}
#endif
