#include "ci/PlugInLoader.h"

#include "ci/BuiltInFilters.h"
#include "ci/ConvolutionFilter.h"
#include "ci/Filter.h"
#include "ci/ImageUnitABI.h"
#include "ci/Kernel.h"
#include "platform/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QSet>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ci {
namespace {

// Wider reaches than this would have every tile render most of the image.
constexpr int maximumReach = 4096;

struct LoadedPlugIns {
    std::mutex mutex;
    QSet<QString> libraries; // canonical paths
    QSet<QString> filterNames;
};

LoadedPlugIns& loaded()
{
    static LoadedPlugIns instance;
    return instance;
}

// One filter of a unit, checked and turned into the engine's terms.
struct UnitFilter {
    FilterDescription description;
    zv_image_unit_filter entry{};
    QStringList imageKeys;
    QStringList parameterKeys; // the other inputs, in order
};

QString text(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

std::optional<InputDescription> inputDescription(const zv_image_unit_input& in, QString* problem)
{
    const QString key = text(in.key);
    if (key.isEmpty()) {
        *problem = QStringLiteral("an input without a key");
        return std::nullopt;
    }
    if (in.default_value.count < 0 || in.default_value.count > ZV_IMAGE_UNIT_MAX_COMPONENTS) {
        *problem = QStringLiteral("the input \"%1\" has %2 components").arg(key).arg(in.default_value.count);
        return std::nullopt;
    }
    const bool hasDefault = in.attributes & ZV_IMAGE_UNIT_HAS_DEFAULT;
    const double* components = in.default_value.components;
    const auto component = [&](int i, double missing) { return i < in.default_value.count ? components[i] : missing; };
    QString type = text(in.attribute_type);

    InputDescription input;
    switch (in.kind) {
    case ZV_IMAGE_UNIT_NUMBER:
    case ZV_IMAGE_UNIT_BOOLEAN:
        input = valueInput(key, Value::Kind::Number, text(in.display_name));
        if (in.kind == ZV_IMAGE_UNIT_BOOLEAN && type.isEmpty())
            type = QStringLiteral("CIAttributeTypeBoolean");
        if (hasDefault)
            input.defaultValue = component(0, 0.0);
        if (in.attributes & ZV_IMAGE_UNIT_HAS_MINIMUM)
            input.minimum = in.minimum;
        if (in.attributes & ZV_IMAGE_UNIT_HAS_MAXIMUM)
            input.maximum = in.maximum;
        if (in.attributes & ZV_IMAGE_UNIT_HAS_SLIDER_MINIMUM)
            input.sliderMinimum = in.slider_minimum;
        if (in.attributes & ZV_IMAGE_UNIT_HAS_SLIDER_MAXIMUM)
            input.sliderMaximum = in.slider_maximum;
        break;
    case ZV_IMAGE_UNIT_VECTOR:
        input = valueInput(key, Value::Kind::Vector, text(in.display_name));
        if (hasDefault)
            input.defaultValue = Vector::withValues(components, in.default_value.count);
        break;
    case ZV_IMAGE_UNIT_COLOR:
        input = valueInput(key, Value::Kind::Color, text(in.display_name));
        if (type.isEmpty())
            type = QStringLiteral("CIAttributeTypeColor");
        if (hasDefault)
            input.defaultValue = Color(component(0, 0), component(1, 0), component(2, 0), component(3, 1));
        break;
    case ZV_IMAGE_UNIT_IMAGE:
        input = imageInput(key, true, text(in.display_name));
        if (!type.isEmpty())
            input.type = type;
        return input;
    default:
        *problem = QStringLiteral("the input \"%1\" is of the unknown kind %2").arg(key).arg(in.kind);
        return std::nullopt;
    }
    input.type = type;
    return input;
}

std::shared_ptr<const UnitFilter> checkedUnitFilter(const zv_image_unit_filter& entry, QString* problem)
{
    auto unitFilter = std::make_shared<UnitFilter>();
    unitFilter->entry = entry;
    unitFilter->description.name = text(entry.name);
    if (unitFilter->description.name.isEmpty()) {
        *problem = QStringLiteral("a filter without a name");
        return nullptr;
    }
    unitFilter->description.displayName = text(entry.display_name);
    for (const char* const* category = entry.categories; category && *category; ++category)
        unitFilter->description.categories << text(*category);
    if (entry.input_count < 0 || (entry.input_count > 0 && !entry.inputs)) {
        *problem = QStringLiteral("its inputs are missing");
        return nullptr;
    }
    for (int i = 0; i < entry.input_count; ++i) {
        std::optional<InputDescription> input = inputDescription(entry.inputs[i], problem);
        if (!input)
            return nullptr;
        if (unitFilter->description.input(input->key)) {
            *problem = QStringLiteral("the input \"%1\" is declared twice").arg(input->key);
            return nullptr;
        }
        (input->kind == Value::Kind::Image ? unitFilter->imageKeys : unitFilter->parameterKeys) << input->key;
        unitFilter->description.inputs.push_back(std::move(*input));
    }
    const qsizetype images = unitFilter->imageKeys.size();
    switch (entry.kernel_kind) {
    case ZV_IMAGE_UNIT_PER_PIXEL:
        if (!entry.per_pixel)
            *problem = QStringLiteral("its per-pixel kernel is missing");
        else if (images < 1 || images > ZV_IMAGE_UNIT_MAX_IMAGE_INPUTS)
            *problem = QStringLiteral("a per-pixel kernel takes 1 to 3 images, not %1").arg(images);
        break;
    case ZV_IMAGE_UNIT_NEIGHBOURHOOD:
        if (!entry.neighbourhood)
            *problem = QStringLiteral("its neighbourhood kernel is missing");
        else if (images != 1)
            *problem = QStringLiteral("a neighbourhood kernel takes one image, not %1").arg(images);
        else if (entry.reach < 0 || entry.reach > maximumReach)
            *problem = QStringLiteral("its reach %1 is outside 0 to %2").arg(entry.reach).arg(maximumReach);
        break;
    default:
        *problem = QStringLiteral("its kernel is of the unknown kind %1").arg(entry.kernel_kind);
        break;
    }
    return problem->isEmpty() ? unitFilter : nullptr;
}

class PlugInFilter final : public Filter {
public:
    explicit PlugInFilter(std::shared_ptr<const UnitFilter> unitFilter)
        : Filter(unitFilter->description), unitFilter_(std::move(unitFilter)) {}

    Image outputImage() const override
    {
        std::vector<Image> images;
        for (const QString& key : unitFilter_->imageKeys) {
            images.push_back(imageValue(key));
            if (images.back().isNull())
                return {};
        }
        const std::vector<zv_image_unit_value> parameters = parameterValues();
        const zv_image_unit_filter& entry = unitFilter_->entry;
        if (entry.kernel_kind == ZV_IMAGE_UNIT_NEIGHBOURHOOD) {
            const zv_image_unit_neighbourhood_kernel kernel = entry.neighbourhood;
            return applyRegionConvolution(name(), images.front(), entry.reach, entry.reach,
                [kernel, parameters](const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
                                     SourceEdges) {
                    // The unit promises to read its source only.
                    const zv_image_unit_region in{const_cast<float*>(source.pixels), source.rowStride, source.x,
                                                  source.y, source.width, source.height};
                    const zv_image_unit_region out{destination.pixels, destination.rowStride, destination.x,
                                                   destination.y, destination.width, destination.height};
                    kernel(&in, &out, parameters.data(), int(parameters.size()));
                });
        }
        const zv_image_unit_per_pixel_kernel kernel = entry.per_pixel;
        const ColorKernel colorKernel(name(), int(images.size()), [kernel, parameters](const ColorKernelSpan& span) {
            kernel(span.count, span.output, span.inputs, span.inputCount, parameters.data(), int(parameters.size()));
        });
        Rect extent = images.front().extent();
        for (const Image& image : images)
            extent = uniteRects(extent, image.extent());
        return colorKernel.apply(extent, images);
    }

private:
    std::vector<zv_image_unit_value> parameterValues() const
    {
        std::vector<zv_image_unit_value> parameters;
        for (const QString& key : unitFilter_->parameterKeys) {
            zv_image_unit_value out{};
            const Value held = value(key);
            switch (held.kind()) {
            case Value::Kind::Number:
                out.components[0] = finiteNumberValue(key);
                out.count = 1;
                break;
            case Value::Kind::Vector: {
                const Vector vector = finiteVectorValue(key);
                out.count = std::min(vector.count(), ZV_IMAGE_UNIT_MAX_COMPONENTS);
                for (int i = 0; i < out.count; ++i)
                    out.components[i] = vector.valueAtIndex(i);
                break;
            }
            case Value::Kind::Color: {
                const Color color = held.toColor();
                out.components[0] = color.red();
                out.components[1] = color.green();
                out.components[2] = color.blue();
                out.components[3] = color.alpha();
                out.count = 4;
                break;
            }
            default:
                break; // not set: no components
            }
            parameters.push_back(out);
        }
        return parameters;
    }

    std::shared_ptr<const UnitFilter> unitFilter_;
};

QStringList registerUnit(const zv_image_unit_description& unit, const QString& path)
{
    QStringList registered;
    if (unit.filter_count < 0 || (unit.filter_count > 0 && !unit.filters)) {
        ZV_LOG(QStringLiteral("The Image Unit %1 lists no readable filters").arg(path));
        return registered;
    }
    for (int i = 0; i < unit.filter_count; ++i) {
        QString problem;
        std::shared_ptr<const UnitFilter> unitFilter = checkedUnitFilter(unit.filters[i], &problem);
        if (!unitFilter) {
            ZV_LOG(QStringLiteral("Filter %1 of the Image Unit %2 skipped: %3").arg(i).arg(path, problem));
            continue;
        }
        const QString name = unitFilter->description.name;
        const auto factory = [unitFilter] { return std::make_shared<PlugInFilter>(unitFilter); };
        if (!registerFilter(unitFilter->description, factory)) {
            ZV_LOG(QStringLiteral("The Image Unit %1 names the filter \"%2\", which exists already").arg(path, name));
            continue;
        }
        {
            std::lock_guard lock(loaded().mutex);
            loaded().filterNames.insert(name);
        }
        registered << name;
    }
    return registered;
}

QStringList loadUnit(const QString& path)
{
    QLibrary library(path);
    // Every symbol bound now: a unit missing one fails here, not in a render.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        ZV_LOG(QStringLiteral("The Image Unit %1 did not load: %2").arg(path, library.errorString()));
        return {};
    }
    const auto entry = reinterpret_cast<zv_image_unit_entry>(library.resolve(ZV_IMAGE_UNIT_ENTRY_SYMBOL));
    const zv_image_unit_description* unit = entry ? entry() : nullptr;
    if (!unit || unit->abi_version != ZV_IMAGE_UNIT_ABI_VERSION) {
        if (!entry)
            ZV_LOG(QStringLiteral("The Image Unit %1 has no \"%2\"").arg(path, ZV_IMAGE_UNIT_ENTRY_SYMBOL));
        else if (!unit)
            ZV_LOG(QStringLiteral("The Image Unit %1 describes nothing").arg(path));
        else
            ZV_LOG(QStringLiteral("The Image Unit %1 is of ABI version %2, not %3")
                       .arg(path)
                       .arg(unit->abi_version)
                       .arg(ZV_IMAGE_UNIT_ABI_VERSION));
        library.unload();
        return {};
    }
    // Kept loaded for good: the registered filters call into it.
    return registerUnit(*unit, path);
}

} // namespace

QStringList loadAllPlugIns(const QString& folder)
{
    // Built-in names are taken first, so that no unit replaces one.
    registerBuiltInFilters();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.so")}, QDir::Files | QDir::Readable, QDir::Name);
    QStringList registered;
    for (const QFileInfo& file : files) {
        const QString path = file.canonicalFilePath();
        {
            std::lock_guard lock(loaded().mutex);
            if (path.isEmpty() || loaded().libraries.contains(path))
                continue;
            loaded().libraries.insert(path);
        }
        registered << loadUnit(path);
    }
    return registered;
}

bool isPlugInFilter(const QString& name)
{
    std::lock_guard lock(loaded().mutex);
    return loaded().filterNames.contains(name);
}

} // namespace ci
