/*
 * Keeps one process-wide table of filters by name and makes filters from it, each holding its
 * input values in a map by key. A lookup first has the built-in filters registered, then finds the
 * entry under the table's mutex; creation runs the entry's factory after unlocking and fills in
 * the declared defaults. Filters defined by a plain function are wrapped in one common subclass,
 * which checks the required inputs before calling that function. The declaration block drives the
 * rest: which keys may be set, which defaults apply and which outputs can be asked for.
 */
#include "ci/Filter.h"

#include "ci/BuiltInFilters.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace ci {
namespace {

struct RegisteredFilter {
    // The registry's own copy of the declaration block, which attributesForFilterName() hands out;
    // a filter's attributes() refers to the block its constructor was given.
    std::shared_ptr<const FilterDescription> description;
    FilterFactory factory;
};

// The mutex guards the map alone. The map's order gives the sorted name lists, and its nodes stay
// in place when others are inserted, which findFilter() relies on.
struct Registry {
    std::mutex mutex;
    std::map<QString, RegisteredFilter> filters;
};

Registry& registry()
{
    // Built on first use, so a registration made during another file's static initialisation still
    // finds it constructed.
    static Registry instance;
    return instance;
}

const RegisteredFilter* findFilter(const QString& name)
{
    // Must come before the lock: registering takes the same mutex, which is not recursive, so the
    // reverse order would deadlock.
    registerBuiltInFilters();
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.filters.find(name);
    // Only the tests' reset removes entries, never while filters are made, so
    // the pointer stays valid after unlocking.
    return it == r.filters.end() ? nullptr : &it->second;
}

// "inputBackgroundImage" -> "Background Image".
QString displayNameFromKey(const QString& key)
{
    // A space goes in only where a capital follows a character that is not one, so a run of
    // capitals stays together: "inputEV" gives "EV", and "inputColor0" gives "Color0".
    QString base = key.startsWith(QLatin1String("input")) ? key.mid(5) : key;
    QString out;
    for (qsizetype i = 0; i < base.size(); ++i) {
        const QChar c = base[i];
        if (i > 0 && c.isUpper() && !base[i - 1].isUpper())
            out += ' ';
        out += c;
    }
    return out;
}

// The part shared by the typed helpers below. Default, range and required flag keep their initial
// values unless the helper sets them.
InputDescription makeInput(const QString& key, Value::Kind kind, const QString& type, const QString& displayName)
{
    InputDescription input;
    input.key = key;
    input.kind = kind;
    input.type = type;
    input.displayName = displayName.isEmpty() ? displayNameFromKey(key) : displayName;
    return input;
}

} // namespace

QString InputDescription::className() const
{
    // There is no default label, so a compiler that checks enum switches can point out a newly
    // added kind. None falls through to the generic class name.
    switch (kind) {
    case Value::Kind::Number:
        return QStringLiteral("NSNumber");
    case Value::Kind::Vector:
        return QStringLiteral("CIVector");
    case Value::Kind::Color:
        return QStringLiteral("CIColor");
    case Value::Kind::Image:
        return QStringLiteral("CIImage");
    case Value::Kind::Transform:
        return QStringLiteral("NSAffineTransform");
    case Value::Kind::String:
        return QStringLiteral("NSString");
    case Value::Kind::Filter:
        return QStringLiteral("CIFilter");
    case Value::Kind::None:
        break;
    }
    return QStringLiteral("NSObject");
}

// A linear search in declaration order; with a repeated key the first one counts. The pointer is
// into the description's vector and lives as long as that does.
const InputDescription* FilterDescription::input(const QString& key) const
{
    for (const InputDescription& i : inputs) {
        if (i.key == key)
            return &i;
    }
    return nullptr;
}

InputDescription imageInput(const QString& key, bool required, const QString& displayName)
{
    InputDescription input = makeInput(key, Value::Kind::Image, QStringLiteral("CIAttributeTypeImage"), displayName);
    input.required = required;
    return input;
}

// Uses the value range as the slider range too.
InputDescription numberInput(const QString& key, const QString& type, double defaultValue, double minimum,
                             double maximum, const QString& displayName)
{
    return numberInput(key, type, defaultValue, minimum, maximum, minimum, maximum, displayName);
}

// The ranges are only recorded here: neither setValue() nor the reading methods clamp to them, so
// an output function that needs a bound applies it itself.
InputDescription numberInput(const QString& key, const QString& type, double defaultValue, double minimum,
                             double maximum, double sliderMinimum, double sliderMaximum, const QString& displayName)
{
    InputDescription input = makeInput(key, Value::Kind::Number, type, displayName);
    input.defaultValue = defaultValue;
    input.minimum = minimum;
    input.maximum = maximum;
    input.sliderMinimum = sliderMinimum;
    input.sliderMaximum = sliderMaximum;
    return input;
}

InputDescription vectorInput(const QString& key, const QString& type, const Vector& defaultValue,
                             const QString& displayName)
{
    InputDescription input = makeInput(key, Value::Kind::Vector, type, displayName);
    input.defaultValue = defaultValue;
    return input;
}

InputDescription colorInput(const QString& key, const Color& defaultValue, const QString& type,
                            const QString& displayName)
{
    InputDescription input = makeInput(key, Value::Kind::Color, type, displayName);
    input.defaultValue = defaultValue;
    return input;
}

InputDescription transformInput(const QString& key, const AffineTransform& defaultValue, const QString& displayName)
{
    InputDescription input =
        makeInput(key, Value::Kind::Transform, QStringLiteral("CIAttributeTypeTransform"), displayName);
    input.defaultValue = defaultValue;
    return input;
}

InputDescription stringInput(const QString& key, const QString& defaultValue, const QString& displayName)
{
    InputDescription input = makeInput(key, Value::Kind::String, {}, displayName);
    // Without a default the value keeps kind None, so setDefaults() stores nothing and hasValue()
    // answers false until a string is set.
    if (!defaultValue.isEmpty())
        input.defaultValue = defaultValue;
    return input;
}

InputDescription valueInput(const QString& key, Value::Kind kind, const QString& displayName)
{
    return makeInput(key, kind, {}, displayName);
}

bool registerFilter(const FilterDescription& description, FilterFactory factory)
{
    if (description.name.isEmpty() || !factory) {
        ZV_LOG(QStringLiteral("Filter registration without a name or a factory ignored"));
        return false;
    }
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // try_emplace leaves an existing entry untouched and reports false in second, which is how the
    // first registration wins.
    return r.filters
        .try_emplace(description.name,
                     RegisteredFilter{std::make_shared<const FilterDescription>(description), std::move(factory)})
        .second;
}

bool unregisterFilter(const QString& name)
{
    // Pointers from findFilter() and attributesForFilterName() to this entry die here. Filters
    // already made by registerFilterFunction() live on: they hold the static description and a
    // share of the output function.
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.filters.erase(name) > 0;
}

bool isFilterRegistered(const QString& name)
{
    return findFilter(name) != nullptr;
}

// Stores the address only and sets no defaults; a filter constructed directly starts without
// values until setDefaults() is called.
Filter::Filter(const FilterDescription& description) : description_(&description)
{
}

Filter::~Filter() = default;

std::shared_ptr<Filter> Filter::filterWithName(const QString& name)
{
    const RegisteredFilter* entry = findFilter(name);
    if (!entry) {
        ZV_LOG(QStringLiteral("No filter named \"%1\"").arg(name));
        return nullptr;
    }
    // Runs with the registry unlocked, so a factory may itself look up or create filters.
    std::shared_ptr<Filter> filter = entry->factory();
    if (!filter) {
        ZV_LOG(QStringLiteral("The factory of the filter \"%1\" made nothing").arg(name));
        return nullptr;
    }
    filter->setDefaults();
    return filter;
}

std::shared_ptr<Filter> Filter::filterWithName(const QString& name, const ValueMap& inputs)
{
    // Defaults are in place before the given inputs, so an input left out keeps its default, while
    // one given as an empty Value ends up unset.
    std::shared_ptr<Filter> filter = filterWithName(name);
    if (filter) {
        for (const auto& [key, value] : inputs)
            filter->setValue(value, key);
    }
    return filter;
}

QStringList Filter::filterNamesInCategory(const QString& category)
{
    // An empty category becomes an empty list, which matches every registered filter, rather than
    // a list holding one empty name, which would be looked for literally.
    return filterNamesInCategories(category.isEmpty() ? QStringList() : QStringList{category});
}

QStringList Filter::filterNamesInCategories(const QStringList& categories)
{
    registerBuiltInFilters();
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    QStringList names;
    for (const auto& [name, entry] : r.filters) {
        // all_of is true for an empty list, so no categories means no restriction.
        const bool inAll = std::all_of(categories.begin(), categories.end(),
                                       [&filterCategories = entry.description->categories](const QString& c) {
                                           return filterCategories.contains(c);
                                       });
        if (inAll)
            names << name;
    }
    return names; // the map keeps them sorted
}

const FilterDescription* Filter::attributesForFilterName(const QString& name)
{
    const RegisteredFilter* entry = findFilter(name);
    return entry ? entry->description.get() : nullptr;
}

QStringList Filter::inputKeys() const
{
    QStringList keys;
    for (const InputDescription& input : description_->inputs)
        keys << input.key;
    return keys;
}

void Filter::setValue(const Value& value, const QString& key)
{
    if (!description_->input(key)) {
        ZV_LOG(QStringLiteral("The filter \"%1\" has no input \"%2\"").arg(name(), key));
        return;
    }
    // An empty value unsets the input; it does not bring the default back. Erasing also keeps None
    // out of the map on this path.
    if (value.kind() == Value::Kind::None)
        values_.erase(key);
    else
        values_[key] = value;
}

Value Filter::valueForKey(const QString& key) const
{
    // Outputs are tried before inputs, and each request computes them anew. A declared input that
    // is unset gives an empty Value without a log entry.
    if (key == QLatin1String("outputImage"))
        return outputImage();
    if (description_->otherOutputs.contains(key))
        return otherOutput(key);
    if (!description_->input(key)) {
        ZV_LOG(QStringLiteral("The filter \"%1\" has no key \"%2\"").arg(name(), key));
        return {};
    }
    return value(key);
}

// For filters with no further outputs; a subclass whose description lists otherOutputs overrides
// it.
Value Filter::otherOutput(const QString&) const
{
    return {};
}

void Filter::setDefaults()
{
    // Inputs that declare no default are left alone, so an image set earlier survives a reset.
    for (const InputDescription& input : description_->inputs) {
        if (input.defaultValue.kind() != Value::Kind::None)
            values_[input.key] = input.defaultValue;
    }
}

bool Filter::hasValue(const QString& key) const
{
    const auto it = values_.find(key);
    // An entry can exist and still hold a null image, which counts as no value.
    return it != values_.end() && !it->second.isNull();
}

Value Filter::value(const QString& key) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? Value() : it->second;
}

bool Filter::hasRequiredInputs() const
{
    // A filter with no required inputs, such as a generator, passes at once.
    for (const InputDescription& input : description_->inputs) {
        if (input.required && !hasValue(input.key))
            return false;
    }
    return true;
}

double Filter::finiteNumberValue(const QString& key) const
{
    const double number = numberValue(key);
    if (std::isfinite(number))
        return number;
    const InputDescription* input = description_->input(key);
    // The 0 serves a key the description does not declare.
    const double fallback = input ? input->defaultValue.toNumber() : 0.0;
    ZV_LOG(QStringLiteral("%1: %2 %3 replaced by the default %4").arg(name(), key).arg(number).arg(fallback));
    return fallback;
}

Vector Filter::finiteVectorValue(const QString& key) const
{
    const Vector vector = vectorValue(key);
    // One bad component replaces the whole vector: (10, NaN) with a default of (150, 150) gives
    // (150, 150), not (10, 150). A vector with no components counts as finite and is returned as
    // it is.
    bool finite = true;
    for (int i = 0; i < vector.count(); ++i)
        finite = finite && std::isfinite(vector.valueAtIndex(i));
    if (finite)
        return vector;
    const InputDescription* input = description_->input(key);
    const Vector fallback = input ? input->defaultValue.toVector() : Vector();
    ZV_LOG(QStringLiteral("%1: %2 %3 replaced by the default %4")
               .arg(name(), key, vector.stringRepresentation(), fallback.stringRepresentation()));
    return fallback;
}

namespace {

// Adapts a plain output function to the Filter interface, so such filters need no class of their
// own.
class FunctionFilter final : public Filter {
public:
    FunctionFilter(const FilterDescription& description, std::shared_ptr<const FilterOutput> output)
        : Filter(description), output_(std::move(output)) {}

    Image outputImage() const override
    {
        if (!hasRequiredInputs())
            return {};
        // FilterInputs only refers to this filter, so the output function must not keep it beyond
        // the call, for instance in a kernel's lambda; it captures the values it read instead.
        return (*output_)(FilterInputs(*this));
    }

private:
    // Shared by all filters of one registration, so any state inside the function object would be
    // shared among them too.
    std::shared_ptr<const FilterOutput> output_;
};

} // namespace

void registerFilterFunction(const FilterDescription& description, FilterOutput output)
{
    // Held by shared pointer so that the factory and each filter share one function object instead
    // of copying it and its captures.
    auto shared = std::make_shared<const FilterOutput>(std::move(output));
    // The description is a function-local static: it outlives every filter.
    registerFilter(description, [&description, shared] { return std::make_shared<FunctionFilter>(description, shared); });
}

} // namespace ci

namespace ci {

QString localizedNameForCategory(const QString& category)
{
    // Holds the untranslated names; translation happens at each call, not when the table is built.
    static const std::map<QString, const char*> names{
        {"CICategoryDistortionEffect", "Distortion"},
        {"CICategoryGeometryAdjustment", "Geometry Adjustment"},
        {"CICategoryCompositeOperation", "Composite Operation"},
        {"CICategoryHalftoneEffect", "Halftone"},
        {"CICategoryColorAdjustment", "Color Adjustment"},
        {"CICategoryColorEffect", "Color Effect"},
        {"CICategoryTransition", "Transition"},
        {"CICategoryTileEffect", "Tile"},
        {"CICategoryGenerator", "Generator"},
        {"CICategoryReduction", "Reduction"},
        {"CICategoryGradient", "Gradient"},
        {"CICategoryStylize", "Stylize"},
        {"CICategorySharpen", "Sharpen"},
        {"CICategoryBlur", "Blur"},
        {"CICategoryVideo", "Video"},
        {"CICategoryStillImage", "Still Image"},
        {"CICategoryInterlaced", "Interlaced"},
        {"CICategoryNonSquarePixels", "Non-Square Pixels"},
        {"CICategoryHighDynamicRange", "High Dynamic Range"},
        {"CICategoryBuiltIn", "Built-In"},
    };
    const auto found = names.find(category);
    return found == names.end() ? category : ZVLocalizedString(found->second);
}

} // namespace ci

std::shared_ptr<ci::Filter> ci::Filter::copy() const
{
    // A new filter from the factory carries over only the input values; other fields a subclass
    // adds start afresh.
    std::shared_ptr<Filter> filter = filterWithName(name());
    if (filter)
        filter->values_ = values_;
    return filter;
}
