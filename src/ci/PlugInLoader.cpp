// Before Qt, whose "emit" keyword clashes with oneTBB.
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "ci/PlugInLoader.h"

#include "ci/BuiltInFilters.h"
#include "ci/ConvolutionFilter.h"
#include "ci/Filter.h"
#include "ci/ImageUnitABI.h"
#include "ci/Kernel.h"
#include "ci/LoadedLibraryImage.h"
#include "platform/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <cerrno>
#include <signal.h>
#include <unistd.h>

namespace ci {
namespace {

// A reach past this is surely a mistake of the unit.
constexpr int maximumReach = 4096;

// The mutex guards both sets and is taken for short accesses only, never while a library loads.
// The path set stops a second load of one library; the name set tells the units' filters from all
// the others, for isPlugInFilter and forgetLoadedPlugIns.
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
    // A copy of the unit's own record, but its pointers, the kernels among them, still lead into
    // the library. It is usable only while that library stays loaded.
    zv_image_unit_filter entry{};
    QStringList imageKeys;
    QStringList parameterKeys; // the other inputs, in order
};

// Reads what a unit's description points at, only where it lies inside the
// unit's own image; the first thing that does not becomes the problem.
class UnitReader {
public:
    // Keeps a reference and a pointer, so the image and the problem text must outlive the reader.
    // A non-empty problem text is the failure state, shared with the caller.
    UnitReader(const LoadedLibraryImage& image, QString* problem) : image_(image), problem_(problem) {}

    // A text that may be null (then empty).
    QString text(const char* utf8, const QString& what)
    {
        // After a problem is noted nothing more is read, so callers can read several texts in a
        // row and test failed() once at the end.
        if (!utf8 || !problem_->isEmpty())
            return {};
        const std::optional<QByteArray> bytes = image_.text(utf8, ZV_IMAGE_UNIT_MAX_TEXT_LENGTH);
        if (!bytes) {
            *problem_ = QStringLiteral("%1 lies outside the unit or is longer than %2 bytes")
                            .arg(what)
                            .arg(ZV_IMAGE_UNIT_MAX_TEXT_LENGTH);
            return {};
        }
        return QString::fromUtf8(*bytes);
    }

    // The count must already be known not to be negative: cast to std::size_t, -1 would become a
    // huge size. A count of 0 passes whatever the pointer, null included.
    template <class T>
    bool holdsArray(const T* array, int count, const QString& what)
    {
        if (count == 0 || image_.holds(array, sizeof(T) * std::size_t(count), alignof(T)))
            return true;
        *problem_ = QStringLiteral("%1 lie outside the unit").arg(what);
        return false;
    }

    // A null function passes here. Whether the kernel is required depends on the filter's kind,
    // which checkedUnitFilter tests later.
    bool holdsFunction(const void* function, const QString& what)
    {
        if (!function || image_.holdsFunction(function))
            return true;
        *problem_ = QStringLiteral("%1 lies outside the unit's code").arg(what);
        return false;
    }

    QStringList categories(const char* const* list)
    {
        QStringList categories;
        // The list has no count and ends at a null entry, so each slot is checked to lie in the
        // image before it is read. A null list gives no categories and is no problem.
        for (int i = 0; list && problem_->isEmpty(); ++i) {
            if (i == ZV_IMAGE_UNIT_MAX_CATEGORIES || !image_.holds(list + i, sizeof(char*), alignof(char*))) {
                *problem_ = QStringLiteral("its categories lie outside the unit or are more than %1")
                                .arg(ZV_IMAGE_UNIT_MAX_CATEGORIES);
                break;
            }
            if (!list[i])
                break;
            categories << text(list[i], QStringLiteral("a category"));
        }
        return categories;
    }

    bool failed() const { return !problem_->isEmpty(); }

private:
    const LoadedLibraryImage& image_;
    QString* problem_;
};

// Turns one declared input into the engine's description, or gives nothing and leaves the reason
// in the problem text. The caller must have checked that the input record itself lies in the unit.
std::optional<InputDescription> inputDescription(const zv_image_unit_input& in, UnitReader& reader, QString* problem)
{
    const QString key = reader.text(in.key, QStringLiteral("an input's key"));
    const QString displayName = reader.text(in.display_name, QStringLiteral("the display name of \"%1\"").arg(key));
    QString type = reader.text(in.attribute_type, QStringLiteral("the type of \"%1\"").arg(key));
    if (reader.failed())
        return std::nullopt;
    if (key.isEmpty()) {
        *problem = QStringLiteral("an input without a key");
        return std::nullopt;
    }
    // Checked before any component is read, because the count bounds every later access to the
    // components.
    if (in.default_value.count < 0 || in.default_value.count > ZV_IMAGE_UNIT_MAX_COMPONENTS) {
        *problem = QStringLiteral("the input \"%1\" has %2 components").arg(key).arg(in.default_value.count);
        return std::nullopt;
    }
    const bool hasDefault = in.attributes & ZV_IMAGE_UNIT_HAS_DEFAULT;
    const double* components = in.default_value.components;
    // Components past the count take the given fallback: a colour with three components gets alpha
    // 1, and one with a count of 0 becomes opaque black (0, 0, 0, 1).
    const auto component = [&](int i, double missing) { return i < in.default_value.count ? components[i] : missing; };

    InputDescription input;
    switch (in.kind) {
    case ZV_IMAGE_UNIT_NUMBER:
    case ZV_IMAGE_UNIT_BOOLEAN:
        input = valueInput(key, Value::Kind::Number, displayName);
        // A boolean is held as a number; only this default type tells it apart, and a type the
        // unit names itself wins.
        if (in.kind == ZV_IMAGE_UNIT_BOOLEAN && type.isEmpty())
            type = QStringLiteral("CIAttributeTypeBoolean");
        if (hasDefault)
            input.defaultValue = component(0, 0.0);
        // Each limit counts only if its attribute bit is set. A 0 in the record without the bit is
        // no limit of 0.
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
        input = valueInput(key, Value::Kind::Vector, displayName);
        if (hasDefault)
            input.defaultValue = Vector::withValues(components, in.default_value.count);
        break;
    case ZV_IMAGE_UNIT_COLOR:
        input = valueInput(key, Value::Kind::Color, displayName);
        if (type.isEmpty())
            type = QStringLiteral("CIAttributeTypeColor");
        if (hasDefault)
            input.defaultValue = Color(component(0, 0), component(1, 0), component(2, 0), component(3, 1));
        break;
    case ZV_IMAGE_UNIT_IMAGE:
        // Returns here rather than after the switch, where an empty type from the unit would
        // overwrite the one imageInput chose. Default and limit bits have no effect on images.
        input = imageInput(key, true, displayName);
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

// Returns null with the reason in the problem text. That text must be empty on entry: a leftover
// would make the reader skip every text and the final test fail, so registerUnit clears it for
// each filter.
std::shared_ptr<const UnitFilter> checkedUnitFilter(const zv_image_unit_filter& entry, const LoadedLibraryImage& image,
                                                    QString* problem)
{
    UnitReader reader(image, problem);
    auto unitFilter = std::make_shared<UnitFilter>();
    unitFilter->entry = entry;
    unitFilter->description.name = reader.text(entry.name, QStringLiteral("its name"));
    if (reader.failed())
        return nullptr;
    if (unitFilter->description.name.isEmpty()) {
        *problem = QStringLiteral("a filter without a name");
        return nullptr;
    }
    unitFilter->description.displayName = reader.text(entry.display_name, QStringLiteral("its display name"));
    unitFilter->description.categories = reader.categories(entry.categories);
    // The count is bounded before holdsArray multiplies it by the record size and before the loop
    // uses it as an index limit.
    if (entry.input_count < 0 || entry.input_count > ZV_IMAGE_UNIT_MAX_INPUTS) {
        *problem = QStringLiteral("it has %1 inputs, not 0 to %2").arg(entry.input_count).arg(ZV_IMAGE_UNIT_MAX_INPUTS);
        return nullptr;
    }
    if (entry.input_count > 0 && !entry.inputs) {
        *problem = QStringLiteral("its inputs are missing");
        return nullptr;
    }
    // Has to pass before the loop below, which reads the records directly. A null kernel gets
    // through and is reported by the switch on the kind.
    if (!reader.holdsArray(entry.inputs, entry.input_count, QStringLiteral("its inputs"))
        || !reader.holdsFunction(reinterpret_cast<const void*>(entry.per_pixel), QStringLiteral("its per-pixel kernel"))
        || !reader.holdsFunction(reinterpret_cast<const void*>(entry.neighbourhood),
                                 QStringLiteral("its neighbourhood kernel")))
        return nullptr;
    for (int i = 0; i < entry.input_count; ++i) {
        std::optional<InputDescription> input = inputDescription(entry.inputs[i], reader, problem);
        if (!input)
            return nullptr;
        // Keys must be unique, as the filter later fetches its values by key alone.
        if (unitFilter->description.input(input->key)) {
            *problem = QStringLiteral("the input \"%1\" is declared twice").arg(input->key);
            return nullptr;
        }
        (input->kind == Value::Kind::Image ? unitFilter->imageKeys : unitFilter->parameterKeys) << input->key;
        // The move comes last, since the line above still needs the key and the kind.
        unitFilter->description.inputs.push_back(std::move(*input));
    }
    // At least one image is required for both kinds: PlugInFilter::outputImage takes
    // images.front() without a test. The upper limit of a per-pixel kernel counts images only, not
    // the other inputs.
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
    // The switch only notes problems, and a category or display name that could not be read does
    // not return at once either, so the text decides here.
    return problem->isEmpty() ? unitFilter : nullptr;
}

// Each 256 x 64 tile converts its own margin of the source: from this reach
// on the margins outweigh the tiles, and a wide reach would have every tile
// in flight hold most of the image. Such kernels run once over the whole
// area a render needs, whose source is at most the image itself.
constexpr int wideReach = 16;

bool rendersWholeUnitAreas(int reach)
{
    return reach >= wideReach;
}

// A whole area on every core: bands of rows, each handed the rows of the
// source within the reach of it, as a tile would be.
template <class Run>
void runInBands(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, int reach, const Run& run)
{
    // The grain size: a range of 16 rows or fewer is not split further, while a larger one may
    // still run as a single band.
    constexpr int bandRows = 16;
    tbb::parallel_for(tbb::blocked_range<int>(0, destination.height, bandRows), [&](const tbb::blocked_range<int>& rows) {
        FloatPixelRegion band = destination;
        // The loop counts rows from 0, regions use image coordinates. For a destination at y =
        // 100, rows 16 to 32 become a band at y = 116, 16 rows high, sharing the destination's row
        // stride.
        band.y = destination.y + rows.begin();
        band.height = int(rows.size());
        band.pixels = destination.pixelAt(destination.x, band.y);
        ConstFloatPixelRegion reads;
        // The band's rows widened by the reach and cut to the source. With a reach of 20, that
        // band at y = 116 and a source of 100 rows from y = 80, top is 96 and bottom 152: 56 rows,
        // starting 16 strides into the source.
        const int top = std::max(source.y, band.y - reach);
        const int bottom = std::min(source.y + source.height, band.y + band.height + reach);
        // With no source rows near the band, the region stays as constructed, and the kernel is
        // still called because the band's output has to be written.
        if (source.pixels && source.width > 0 && bottom > top)
            reads = ConstFloatPixelRegion(source.pixels + std::ptrdiff_t(top - source.y) * source.rowStride,
                                          source.rowStride, source.x, top, source.width, bottom - top);
        run(reads, band);
    });
}

// A filter object around a unit's kernel. All filters made from one registration share a single
// checked UnitFilter, which is never changed after the check.
class PlugInFilter final : public Filter {
public:
    // The base class is initialised before the member, so the description is read while the
    // pointer is still held; the move empties it only afterwards.
    explicit PlugInFilter(std::shared_ptr<const UnitFilter> unitFilter)
        : Filter(unitFilter->description), unitFilter_(std::move(unitFilter)) {}

    // Values are read now and captured by copy in the kernel closures, which do not refer to this
    // object. Later changes to the inputs therefore do not reach an image already returned.
    Image outputImage() const override
    {
        std::vector<Image> images;
        for (const QString& key : unitFilter_->imageKeys) {
            images.push_back(imageValue(key));
            // Every declared image is needed; if one is null, the output is an empty image and no
            // kernel is set up.
            if (images.back().isNull())
                return {};
        }
        const std::vector<zv_image_unit_value> parameters = parameterValues();
        const zv_image_unit_filter& entry = unitFilter_->entry;
        if (entry.kernel_kind == ZV_IMAGE_UNIT_NEIGHBOURHOOD) {
            const zv_image_unit_neighbourhood_kernel kernel = entry.neighbourhood;
            const int reach = entry.reach;
            const bool whole = rendersWholeUnitAreas(reach);
            // The same flag goes to applyRegionConvolution and into the closure, so that the
            // banded run is used exactly when whole areas were asked for. The source edges passed
            // in are not handed to the unit.
            return applyRegionConvolution(name(), images.front(), reach, reach,
                [kernel, parameters, reach, whole](const ConstFloatPixelRegion& source,
                                                   const FloatPixelRegion& destination, SourceEdges) {
                    // The two regions are locals passed by address, so the kernel may use them
                    // only during the call. In a banded run this is called from several threads at
                    // once.
                    const auto run = [&](const ConstFloatPixelRegion& reads, const FloatPixelRegion& band) {
                        // The unit promises to read its source only.
                        const zv_image_unit_region in{const_cast<float*>(reads.pixels), reads.rowStride, reads.x,
                                                      reads.y, reads.width, reads.height};
                        const zv_image_unit_region out{band.pixels, band.rowStride, band.x, band.y, band.width,
                                                       band.height};
                        kernel(&in, &out, parameters.data(), int(parameters.size()));
                    };
                    if (!whole)
                        run(source, destination);
                    else
                        runInBands(source, destination, reach, run);
                },
                whole);
        }
        const zv_image_unit_per_pixel_kernel kernel = entry.per_pixel;
        const ColorKernel colorKernel(name(), int(images.size()), [kernel, parameters](const ColorKernelSpan& span) {
            kernel(span.count, span.output, span.inputs, span.inputCount, parameters.data(), int(parameters.size()));
        });
        // The output covers the union of the extents: images spanning x from 0 to 100 and from 50
        // to 150 give one from 0 to 150.
        Rect extent = images.front().extent();
        for (const Image& image : images)
            extent = uniteRects(extent, image.extent());
        return colorKernel.apply(extent, images);
    }

private:
    // One entry for each input that is not an image, in declared order, because the kernel finds
    // its parameters by position. For an image, a radius and a colour, entry 0 is the radius and
    // entry 1 the colour.
    std::vector<zv_image_unit_value> parameterValues() const
    {
        std::vector<zv_image_unit_value> parameters;
        for (const QString& key : unitFilter_->parameterKeys) {
            zv_image_unit_value out{};
            const Value held = value(key);
            // Decided by the value held now, not by the declared kind. An input without a value
            // still takes its place, with a count of 0, so that those after it keep their
            // positions.
            switch (held.kind()) {
            case Value::Kind::Number:
                out.components[0] = finiteNumberValue(key);
                out.count = 1;
                break;
            case Value::Kind::Vector: {
                const Vector vector = finiteVectorValue(key);
                // A longer vector is cut to the number of components the ABI carries.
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

// The program's own filters carry its prefix and may register only after
// the units loaded (on first use): a unit never takes such a name.
bool isProgramFilterName(const QString& name)
{
    // Case matters: "ZVBlur" is refused, "zvBlur" is not.
    return name.startsWith(QLatin1String("ZV"));
}

// Expects loadUnit to have checked the version and that the description lies in the image. Trouble
// with one filter skips that filter alone; trouble with the array itself registers none.
QStringList registerUnit(const zv_image_unit_description& unit, const LoadedLibraryImage& image, const QString& path)
{
    QStringList registered;
    if (unit.filter_count < 0 || unit.filter_count > ZV_IMAGE_UNIT_MAX_FILTERS) {
        ZV_LOG(QStringLiteral("The Image Unit %1 lists %2 filters, not 0 to %3")
                   .arg(path)
                   .arg(unit.filter_count)
                   .arg(ZV_IMAGE_UNIT_MAX_FILTERS));
        return registered;
    }
    QString problem;
    // A unit with 0 filters may leave the array null: it registers nothing, and nothing is logged.
    if (unit.filter_count > 0 && (!unit.filters || !UnitReader(image, &problem).holdsArray(unit.filters, unit.filter_count,
                                                                                          QStringLiteral("its filters")))) {
        ZV_LOG(QStringLiteral("The Image Unit %1 lists no readable filters: they lie outside the unit").arg(path));
        return registered;
    }
    for (int i = 0; i < unit.filter_count; ++i) {
        problem.clear();
        std::shared_ptr<const UnitFilter> unitFilter = checkedUnitFilter(unit.filters[i], image, &problem);
        if (!unitFilter) {
            ZV_LOG(QStringLiteral("Filter %1 of the Image Unit %2 skipped: %3").arg(i).arg(path, problem));
            continue;
        }
        const QString name = unitFilter->description.name;
        if (isProgramFilterName(name)) {
            ZV_LOG(QStringLiteral("The Image Unit %1 names the filter \"%2\", a name the program keeps for its own")
                       .arg(path, name));
            continue;
        }
        // The closure holds the shared pointer, which keeps the checked filter alive for as long
        // as the registration or any filter made from it exists.
        const auto factory = [unitFilter] { return std::make_shared<PlugInFilter>(unitFilter); };
        if (!registerFilter(unitFilter->description, factory)) {
            ZV_LOG(QStringLiteral("The Image Unit %1 names the filter \"%2\", which exists already").arg(path, name));
            continue;
        }
        {
            // Only reached after a successful registration, so a name that belongs to another
            // filter never enters the set and forgetLoadedPlugIns cannot unregister that one.
            std::lock_guard lock(loaded().mutex);
            loaded().filterNames.insert(name);
        }
        registered << name;
    }
    return registered;
}

// Gives the names registered, or an empty list after logging why the unit was refused.
QStringList loadUnit(const QString& path)
{
    // Destroying a QLibrary does not unload the library; only unload() in the refusal below does.
    QLibrary library(path);
    // Every symbol bound now: a unit missing one fails here, not in a render.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    // Loading already runs the library's static initialisers, so the program can end here, before
    // any check. That is why loadAllPlugIns writes the marker first.
    if (!library.load()) {
        ZV_LOG(QStringLiteral("The Image Unit %1 did not load: %2").arg(path, library.errorString()));
        return {};
    }
    // Unloads the library, so it may be used only before registerUnit has handed out pointers into
    // it. The message is complete before the unload, as callers build it from the unit's data.
    const auto refuse = [&](const QString& why) {
        ZV_LOG(QStringLiteral("The Image Unit %1 %2").arg(path, why));
        library.unload();
        return QStringList();
    };
    const QString entryName = QStringLiteral(ZV_IMAGE_UNIT_ENTRY_SYMBOL);
    // The lookup also searches the libraries this one depends on, so a symbol found is not yet
    // proof that the unit has an entry of its own.
    const auto symbol = reinterpret_cast<const void*>(library.resolve(ZV_IMAGE_UNIT_ENTRY_SYMBOL));
    if (!symbol)
        return refuse(QStringLiteral("has no \"%1\"").arg(entryName));
    // Nothing of the unit is called or read before it is known to be its own.
    const std::optional<LoadedLibraryImage> image = LoadedLibraryImage::containing(symbol, path);
    if (!image)
        return refuse(QStringLiteral("takes its \"%1\" from another library").arg(entryName));
    if (!LoadedLibraryImage::isFunctionSymbol(symbol) || !image->holdsFunction(symbol))
        return refuse(QStringLiteral("exports \"%1\" as data, not as a function").arg(entryName));
    const zv_image_unit_description* unit = reinterpret_cast<zv_image_unit_entry>(symbol)();
    if (!unit)
        return refuse(QStringLiteral("describes nothing"));
    // The version first: another version's description may be of another size.
    if (!image->holds(unit, sizeof(unit->abi_version), alignof(zv_image_unit_description)))
        return refuse(QStringLiteral("describes itself outside the unit"));
    // Has to come before the check of the full size, which uses this version's structure and would
    // say nothing about a description laid out for another.
    if (unit->abi_version != ZV_IMAGE_UNIT_ABI_VERSION)
        return refuse(QStringLiteral("is of ABI version %1, not %2").arg(unit->abi_version).arg(ZV_IMAGE_UNIT_ABI_VERSION));
    if (!image->holds(unit, sizeof(*unit), alignof(zv_image_unit_description)))
        return refuse(QStringLiteral("describes itself outside the unit"));
    // Kept loaded for good: the registered filters call into it.
    return registerUnit(*unit, *image, path);
}

// Written before a unit loads and removed after: one still there at the
// next start names the unit the program ended in.
QString crashMarkerPath(const QFileInfo& unit)
{
    // "/units/blur.so" gives "/units/blur.so.loading", which the "*.so" pattern does not list. For
    // a symbolic link the marker stands beside the link, not beside its target.
    return unit.absoluteFilePath() + QStringLiteral(".loading");
}

// None loads the unit under a new marker, EndedTheProgram skips it, and LoadingElsewhere loads it
// but leaves the other instance's marker alone.
enum class MarkerState { None, EndedTheProgram, LoadingElsewhere };

// A marker holds the id of the process loading the unit; one of a process
// that still runs is another instance's load in progress, not an end.
// Markers of earlier versions hold no id and count as ends.
MarkerState markerState(const QFileInfo& unit)
{
    QFile marker(crashMarkerPath(unit));
    // A marker that exists but cannot be read counts as an end, so in doubt the unit stays out.
    if (!marker.open(QIODevice::ReadOnly))
        return marker.exists() ? MarkerState::EndedTheProgram : MarkerState::None;
    bool isNumber = false;
    const qint64 owner = QString::fromLatin1(marker.readLine(32)).trimmed().toLongLong(&isNumber);
    // The time of the marker read: by the time its owner is found gone,
    // another instance may have written a marker of its own under the name.
    const QDateTime written = marker.fileTime(QFileDevice::FileModificationTime);
    marker.close();
    // Signal 0 sends nothing and only tests whether the process exists; EPERM means it does, under
    // another user. This process's own id does not count as another instance, since an earlier
    // process may have had the same id.
    if (isNumber && owner > 0 && owner != getpid() && (kill(pid_t(owner), 0) == 0 || errno == EPERM))
        return MarkerState::LoadingElsewhere;
    // A unit the program ended in stays out until the file is replaced.
    if (unit.lastModified() <= written)
        return MarkerState::EndedTheProgram;
    // Reached only if the unit's file is newer than the marker; equal times count as not replaced.
    QFile::remove(marker.fileName());
    return MarkerState::None;
}

// Written whole or not at all, so that no other instance reads a half marker.
bool writeCrashMarker(const QFileInfo& unit)
{
    // QSaveFile writes a temporary file and puts it in place on commit(). The id and line break
    // are what markerState reads back; any failure returns false and the unit loads unmarked.
    QSaveFile marker(crashMarkerPath(unit));
    return marker.open(QIODevice::WriteOnly) && marker.write(QByteArray::number(qint64(getpid())) + '\n') > 0
           && marker.commit();
}

} // namespace

QStringList loadAllPlugIns(const QString& folder, QStringList* skippedAfterAnEnd)
{
    // Built-in names are taken first, so that no unit replaces one.
    registerBuiltInFilters();
    // The built-in filters are registered by now, so they are available even without a folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    // Sorted by name, which settles clashes: if two units offer the same filter name, the file
    // that sorts first keeps it.
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.so")}, QDir::Files | QDir::Readable, QDir::Name);
    QStringList registered;
    for (const QFileInfo& file : files) {
        // Resolves symbolic links, so two links to one library count as one. The path is empty if
        // the file has gone since the listing.
        const QString path = file.canonicalFilePath();
        {
            // Test and insertion share one lock, so two threads cannot both take a library. The
            // path is entered before loading, so a unit that fails or is skipped is not tried
            // again until forgetLoadedPlugIns clears the set.
            std::lock_guard lock(loaded().mutex);
            if (path.isEmpty() || loaded().libraries.contains(path))
                continue;
            loaded().libraries.insert(path);
        }
        const MarkerState state = markerState(file);
        if (state == MarkerState::EndedTheProgram) {
            ZV_LOG(QStringLiteral("The Image Unit %1 was skipped: the program ended while it was loading").arg(path));
            if (skippedAfterAnEnd)
                *skippedAfterAnEnd << file.absoluteFilePath();
            continue;
        }
        // The instance loading it now keeps its marker. Without a marker (a
        // folder that cannot be written) the unit still loads.
        const bool marked = state == MarkerState::None && writeCrashMarker(file);
        registered << loadUnit(path);
        // Runs whether the unit registered filters or was refused: returning from loadUnit shows
        // that the program survived it. Only a marker written here is removed.
        if (marked)
            QFile::remove(crashMarkerPath(file));
    }
    return registered;
}

void forgetLoadedPlugIns()
{
    // Held throughout, so that no other thread sees names whose filters are already gone. Filters
    // made earlier keep working, as they share their UnitFilter and the libraries stay loaded.
    std::lock_guard lock(loaded().mutex);
    for (const QString& name : std::as_const(loaded().filterNames))
        unregisterFilter(name);
    loaded().filterNames.clear();
    loaded().libraries.clear();
}

bool isPlugInFilter(const QString& name)
{
    std::lock_guard lock(loaded().mutex);
    return loaded().filterNames.contains(name);
}

} // namespace ci
