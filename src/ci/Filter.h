#pragma once

// ci::Filter: filters created by name from a registry, with inputs set and
// read by key ("inputImage", "inputRadius"...) and an output image.
//
// Using a filter:
//   auto blur = ci::Filter::filterWithName("CIGaussianBlur"); // null + logged when unknown
//   blur->setValue(image, "inputImage");
//   blur->setValue(4.0, "inputRadius");
//   ci::Image out = blur->outputImage();   // null when a required input is missing
// Filters come with their defaults set (setDefaults() restores them).
//
// Writing a filter (one .cpp per filter; see ColorInvert.cpp): a subclass
// whose outputImage() reads its inputs with imageValue()/numberValue()... and
// one declaration block, a FilterDescription, naming the filter, its
// display name, categories and inputs (key, kind, attribute type, default,
// range, slider range, display name). attributes() and the generated
// palettes read that same block.
//
//   class MyFilter final : public ci::Filter {
//   public:
//       MyFilter() : Filter(description()) {}
//       static const ci::FilterDescription& description();
//       ci::Image outputImage() const override;
//   };
//   const ci::FilterDescription& MyFilter::description()
//   {
//       static const ci::FilterDescription d{
//           .name = "MyFilter",
//           .displayName = "My Filter",
//           .categories = {"CICategoryStylize", "CICategoryStillImage"},
//           .inputs = {ci::imageInput("inputImage"),
//                      ci::numberInput("inputAmount", "CIAttributeTypeScalar", 1.0, 0.0, 2.0)},
//       };
//       return d;
//   }
//
// The common case, a filter whose output is a function of its inputs, needs
// no class: its declaration block and that function, registered in one line
// (see DiscBlurFilter.cpp):
//   static const ci::FilterDescription d{...};
//   ci::registerFilterFunction(d, [](const ci::FilterInputs& in) { return ...; });
//
// Registering: the engine's built-in filters are registered from one list
// (BuiltInFilters.cpp) the first time any filter is asked for by name. A
// filter of the program's own registers under its class name on first use:
//   ci::registerFilterClass<ZVOpacityFilter>();   // thread-safe; later calls do nothing
// or with a factory: ci::registerFilter(description, [] { return std::make_shared<X>(); }).

#include "ci/Value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ci {

// One input of a filter, as its declaration block states it. The attribute
// type is Core Image's ("CIAttributeTypeScalar", "CIAttributeTypeDistance",
// "CIAttributeTypeAngle", "CIAttributeTypeBoolean", "CIAttributeTypePosition",
// "CIAttributeTypeOffset", "CIAttributeTypeRectangle", "CIAttributeTypeColor",
// "CIAttributeTypeOpaqueColor", "CIAttributeTypeImage", "CIAttributeTypeTransform",
// "CIAttributeTypeCount", "CIAttributeTypeInteger"...).
struct InputDescription {
    QString key;
    Value::Kind kind = Value::Kind::Number;
    QString type;
    Value defaultValue;
    Value minimum;
    Value maximum;
    Value sliderMinimum;
    Value sliderMaximum;
    Value identity;
    QString displayName;
    // A missing required input makes the output null.
    bool required = false;

    // Core Image's class name of the kind: "NSNumber", "CIVector", "CIColor",
    // "CIImage", "NSAffineTransform", "NSString".
    QString className() const;
};

struct FilterDescription {
    QString name;
    QString displayName;
    QStringList categories;
    std::vector<InputDescription> inputs;
    // Output keys besides "outputImage", which every filter has.
    QStringList otherOutputs = {};

    const InputDescription* input(const QString& key) const;
};

// Declaration-block helpers. A display name left empty is made from the key
// ("inputRadius" -> "Radius").
InputDescription imageInput(const QString& key, bool required = true, const QString& displayName = {});
InputDescription numberInput(const QString& key, const QString& type, double defaultValue, double minimum,
                             double maximum, const QString& displayName = {});
// Slider range differing from the range.
InputDescription numberInput(const QString& key, const QString& type, double defaultValue, double minimum,
                             double maximum, double sliderMinimum, double sliderMaximum,
                             const QString& displayName = {});
InputDescription vectorInput(const QString& key, const QString& type, const Vector& defaultValue,
                             const QString& displayName = {});
InputDescription colorInput(const QString& key, const Color& defaultValue, const QString& type = "CIAttributeTypeColor",
                            const QString& displayName = {});
InputDescription transformInput(const QString& key, const AffineTransform& defaultValue = {},
                                const QString& displayName = {});
InputDescription stringInput(const QString& key, const QString& defaultValue = {}, const QString& displayName = {});
// An input with no default, no range: a value the filter only stores.
InputDescription valueInput(const QString& key, Value::Kind kind, const QString& displayName = {});

using ValueMap = std::map<QString, Value>;

class Filter {
public:
    virtual ~Filter();

    // A new filter with its defaults set; null (and logged) for a name nobody registered.
    static std::shared_ptr<Filter> filterWithName(const QString& name);
    // The same, then the given inputs set.
    static std::shared_ptr<Filter> filterWithName(const QString& name, const ValueMap& inputs);
    // Names of the registered filters in all of the categories, sorted.
    static QStringList filterNamesInCategory(const QString& category);
    static QStringList filterNamesInCategories(const QStringList& categories);
    // The declaration block of a registered filter; null when unknown.
    static const FilterDescription* attributesForFilterName(const QString& name);

    QString name() const { return description_->name; }
    const FilterDescription& attributes() const { return *description_; }
    QStringList inputKeys() const;
    QStringList outputKeys() const { return QStringList{"outputImage"} + description_->otherOutputs; }

    // A key that the filter does not declare is logged and ignored.
    void setValue(const Value& value, const QString& key);
    // An output key computes that output; an unknown key is logged and gives nothing.
    Value valueForKey(const QString& key) const;
    void setDefaults();
    // A new filter of the same registered name holding the same values;
    // images are shared, being immutable recipes. Null when the name is no
    // longer registered.
    std::shared_ptr<Filter> copy() const;

    // Nil in, nil out: a null image when a required input is missing.
    virtual Image outputImage() const = 0;
    // The outputs the description names besides "outputImage".
    virtual Value otherOutput(const QString& key) const;

protected:
    // The description outlives every filter (a function-local static).
    explicit Filter(const FilterDescription& description);

    // Reading inputs while making the output.
    bool hasValue(const QString& key) const;
    Value value(const QString& key) const;
    Image imageValue(const QString& key) const { return value(key).toImage(); }
    double numberValue(const QString& key) const { return value(key).toNumber(); }
    // A non-finite number is logged and replaced by the input's default; so
    // is a vector with a non-finite component.
    double finiteNumberValue(const QString& key) const;
    Vector finiteVectorValue(const QString& key) const;
    Vector vectorValue(const QString& key) const { return value(key).toVector(); }
    Color colorValue(const QString& key) const { return value(key).toColor(); }
    AffineTransform transformValue(const QString& key) const { return value(key).toTransform(); }
    QString stringValue(const QString& key) const { return value(key).toString(); }
    // True when every required input holds a value (images: not null).
    bool hasRequiredInputs() const;

private:
    friend class FilterInputs;

    const FilterDescription* description_;
    ValueMap values_;
};

// The inputs of a filter made by registerFilterFunction, read while its
// output is made.
class FilterInputs {
public:
    explicit FilterInputs(const Filter& filter) : filter_(filter) {}

    Image image(const QString& key) const { return filter_.imageValue(key); }
    // Non-finite values are logged and replaced by the input's default.
    double number(const QString& key) const { return filter_.finiteNumberValue(key); }
    Vector vector(const QString& key) const { return filter_.finiteVectorValue(key); }
    Value value(const QString& key) const { return filter_.value(key); }

private:
    const Filter& filter_;
};

using FilterFactory = std::function<std::shared_ptr<Filter>()>;

// Thread-safe. The first registration of a name wins; later ones are ignored
// (answering false).
bool registerFilter(const FilterDescription& description, FilterFactory factory);
// Removes a registration; the plug-in loader's reset for tests.
bool unregisterFilter(const QString& name);
bool isFilterRegistered(const QString& name);

// The name of a category as menus show it ("CICategoryGradient" -> "Gradient"),
// in the user's language; an unknown category answers itself.
QString localizedNameForCategory(const QString& category);

// Called only when every required input holds a value; otherwise the output is null.
using FilterOutput = std::function<Image(const FilterInputs& inputs)>;
void registerFilterFunction(const FilterDescription& description, FilterOutput output);

template <class FilterClass>
void registerFilterClass()
{
    static const bool registered = [] {
        registerFilter(FilterClass::description(), [] { return std::make_shared<FilterClass>(); });
        return true;
    }();
    (void)registered;
}

} // namespace ci
