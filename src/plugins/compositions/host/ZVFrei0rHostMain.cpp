// zanvora-frei0r-host: loads frei0r effects and runs their instances for the
// editor, which talks to it over the socket it is started with (descriptor
// 3, ZVFrei0rMessages.h). It serves one request at a time and ends when the
// editor closes the socket or goes away; the editor kills it when a call
// takes too long.

#include "plugins/compositions/host/ZVFrei0rMessages.h"

#include <frei0r.h>

#include <QDataStream>
#include <QIODevice>

#include <csignal>
#include <cstring>
#include <map>
#include <memory>

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace frei0r;

// Loads effect libraries, keeps them and their instances in process-wide tables, and answers
// requests over a socket. The main loop receives a message, serve decodes it and calls the effect,
// and the reply carries a success flag, an error text and, on success, the result. Make maps the
// sender's frame memory, constructs an instance and answers the number that Get, Set, Render and
// Destroy then take. Pixels pass through that mapping, not through the socket. Libraries are not
// unloaded before the process ends, so the plain pointers that instances hold to them stay valid.
struct Library {
    void* handle = nullptr;
    int (*init)() = nullptr;
    void (*getPluginInfo)(f0r_plugin_info_t*) = nullptr;
    void (*getParamInfo)(f0r_param_info_t*, int) = nullptr;
    f0r_instance_t (*construct)(unsigned int, unsigned int) = nullptr;
    void (*destruct)(f0r_instance_t) = nullptr;
    void (*setParamValue)(f0r_instance_t, f0r_param_t, int) = nullptr;
    void (*getParamValue)(f0r_instance_t, f0r_param_t, int) = nullptr;
    // Either of the two update functions may be null; libraryAtPath makes sure that the one the
    // effect's type needs is there.
    void (*update)(f0r_instance_t, double, const uint32_t*, uint32_t*) = nullptr;
    void (*update2)(f0r_instance_t, double, const uint32_t*, const uint32_t*, const uint32_t*, uint32_t*) = nullptr;
    // Filled once on loading. Its parameter types later decide what kind of memory is passed to
    // the effect.
    EffectInfo info;
};

// A plain record that is copied into the table and frees nothing by itself: destroy must end the
// effect's instance and unmap the memory.
struct Instance {
    Library* library = nullptr;
    f0r_instance_t instance = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Also the distance between frames: frame n starts at n * frameBytes.
    std::size_t frameBytes = 0;
    void* memory = nullptr;
    // The length of the whole mapping, inputs and output together, as munmap needs it.
    std::size_t memoryLength = 0;
};

// Keyed by the path as it was sent, so two spellings of one file's path count as two libraries.
std::map<QString, std::unique_ptr<Library>> g_libraries;
// Libraries that failed once are not loaded again.
std::map<QString, QString> g_refusals;
std::map<std::uint32_t, Instance> g_instances;
// Numbers go up and are not given back on Destroy, so a request with an old number finds nothing
// instead of a newer instance. Zero is not handed out at the start.
std::uint32_t g_nextInstance = 1;

QString boundedText(const char* text)
{
    if (!text)
        return {};
    // strnlen stops at the limit, so a text without a terminator within it is read no further. A
    // character cut in half there comes out as a replacement character.
    return QString::fromUtf8(text, qsizetype(::strnlen(text, MaximumTextLength)));
}

// Keeps only the first missing name in `error`, so the caller can look up a whole series of
// functions and test once at the end.
template <class Function>
bool resolve(void* handle, const char* name, Function& function, QString* error)
{
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    if (!function && error->isEmpty())
        *error = QStringLiteral("no entry point %1").arg(QLatin1String(name));
    return function != nullptr;
}

// The effect's library, loaded and described once; null with the reason
// when it cannot be used.
Library* libraryAtPath(const QString& path, QString* error)
{
    // Both outcomes are remembered for the life of the process: a file changed on disk is not
    // looked at again until a new helper runs.
    if (auto found = g_libraries.find(path); found != g_libraries.end())
        return found->second.get();
    if (auto refused = g_refusals.find(path); refused != g_refusals.end()) {
        *error = refused->second;
        return nullptr;
    }
    auto library = std::make_unique<Library>();
    const auto refuse = [&](const QString& reason) -> Library* {
        *error = reason;
        g_refusals[path] = reason;
        // Kept loaded: an effect may leave threads or handlers behind.
        return nullptr;
    };
    // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a render.
    // RTLD_LOCAL keeps the f0r_ names, which every effect defines alike, from being used to
    // resolve symbols of other libraries.
    library->handle = ::dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library->handle)
        return refuse(QStringLiteral("cannot be loaded: %1").arg(boundedText(::dlerror())));
    QString missing;
    // Looked up to check that the effect is complete, but not kept, since libraries stay loaded
    // and initialised.
    void (*deinit)() = nullptr;
    resolve(library->handle, "f0r_init", library->init, &missing);
    resolve(library->handle, "f0r_deinit", deinit, &missing);
    resolve(library->handle, "f0r_get_plugin_info", library->getPluginInfo, &missing);
    resolve(library->handle, "f0r_get_param_info", library->getParamInfo, &missing);
    resolve(library->handle, "f0r_construct", library->construct, &missing);
    resolve(library->handle, "f0r_destruct", library->destruct, &missing);
    resolve(library->handle, "f0r_set_param_value", library->setParamValue, &missing);
    resolve(library->handle, "f0r_get_param_value", library->getParamValue, &missing);
    if (!missing.isEmpty())
        return refuse(missing);
    // Looked up without `resolve`, because a missing one is no error yet: which of the two is
    // needed depends on the type read below.
    library->update = reinterpret_cast<decltype(library->update)>(::dlsym(library->handle, "f0r_update"));
    library->update2 = reinterpret_cast<decltype(library->update2)>(::dlsym(library->handle, "f0r_update2"));
    // Runs before the effect is asked for anything else, and only once for each path, since
    // success and refusal are both remembered.
    if (library->init() == 0)
        return refuse(QStringLiteral("failed to initialise"));

    // Zeroed first, so that a text the effect does not set is null, which boundedText turns into
    // an empty string.
    f0r_plugin_info_t plugin{};
    library->getPluginInfo(&plugin);
    EffectInfo& info = library->info;
    info.path = path;
    info.name = boundedText(plugin.name);
    info.author = boundedText(plugin.author);
    info.explanation = boundedText(plugin.explanation);
    info.pluginType = plugin.plugin_type;
    info.colorModel = plugin.color_model;
    info.frei0rVersion = plugin.frei0r_version;
    info.majorVersion = plugin.major_version;
    info.minorVersion = plugin.minor_version;
    // The count comes from the effect and bounds the loop below, so it is tested first, for
    // negative values too.
    if (plugin.num_params < 0 || plugin.num_params > MaximumParameterCount)
        return refuse(QStringLiteral("%1 parameters").arg(plugin.num_params));
    for (int index = 0; index < plugin.num_params; ++index) {
        f0r_param_info_t parameter{};
        library->getParamInfo(&parameter, index);
        // The place in this list is the parameter's index in Get and Set requests, so the order
        // must stay the effect's own.
        info.parameters.append({boundedText(parameter.name), parameter.type, boundedText(parameter.explanation)});
    }
    if (const QString reason = reasonToSkip(info); !reason.isEmpty())
        return refuse(reason);
    const bool mixer = info.pluginType == Mixer2 || info.pluginType == Mixer3;
    // Mixers are called through update2 and all other types through update. A three-input mixer
    // that gets this far can be described by List, but Make turns it down.
    if (mixer ? !library->update2 : !library->update)
        return refuse(QStringLiteral("no entry point %1").arg(mixer ? "f0r_update2" : "f0r_update"));
    return g_libraries.emplace(path, std::move(library)).first->second.get();
}

// getParamValue writes through an untyped pointer, so the declared type has to choose the
// variable: a double for Bool and Double, a structure for Color and Position, a char pointer for
// String. A wrong choice would let the effect write past it.
ParameterValue valueOf(const Instance& instance, int index)
{
    ParameterValue value;
    value.type = instance.library->info.parameters[index].type;
    switch (value.type) {
    case Bool:
    case Double: {
        double number = 0;
        instance.library->getParamValue(instance.instance, &number, index);
        value.x = number;
        break;
    }
    case Color: {
        f0r_param_color_t color{};
        instance.library->getParamValue(instance.instance, &color, index);
        value.x = color.r;
        value.y = color.g;
        value.z = color.b;
        break;
    }
    case Position: {
        f0r_param_position_t position{};
        instance.library->getParamValue(instance.instance, &position, index);
        value.x = position.x;
        value.y = position.y;
        break;
    }
    case String: {
        // The effect only lends a pointer to its text, so the text is copied at once and the
        // pointer is not freed.
        char* text = nullptr;
        instance.library->getParamValue(instance.instance, &text, index);
        value.text = boundedText(text).toUtf8();
        break;
    }
    }
    return value;
}

// Expects a valid index and a value of the parameter's own type; serve tests both before calling.
void setValueOf(const Instance& instance, int index, const ParameterValue& value)
{
    switch (instance.library->info.parameters[index].type) {
    case Bool:
    case Double: {
        double number = value.x;
        instance.library->setParamValue(instance.instance, &number, index);
        break;
    }
    case Color: {
        // frei0r colours are made of floats while ParameterValue holds doubles, and brace
        // initialisation does not narrow without the casts.
        f0r_param_color_t color{float(value.x), float(value.y), float(value.z)};
        instance.library->setParamValue(instance.instance, &color, index);
        break;
    }
    case Position: {
        f0r_param_position_t position{value.x, value.y};
        instance.library->setParamValue(instance.instance, &position, index);
        break;
    }
    case String: {
        QByteArray text = value.text;
        // A string parameter is passed as the address of a char pointer. The buffer is a local
        // copy that ends with this case, so the effect has to copy the text during the call.
        char* pointer = text.data();
        instance.library->setParamValue(instance.instance, &pointer, index);
        break;
    }
    }
}

// One value for each parameter, in index order; the renderer rejects an instance whose count
// differs from its composition's.
QVector<ParameterValue> valuesOf(const Instance& instance)
{
    QVector<ParameterValue> values;
    for (int index = 0; index < instance.library->info.parameters.size(); ++index)
        values.append(valueOf(instance, index));
    return values;
}

void destroy(std::uint32_t number)
{
    const auto found = g_instances.find(number);
    if (found == g_instances.end())
        return;
    // The effect's instance ends before its frames are unmapped, so that nothing it still does in
    // its destructor meets missing memory. The entry goes last, as both steps read from it. An
    // unknown number is ignored.
    found->second.library->destruct(found->second.instance);
    ::munmap(found->second.memory, found->second.memoryLength);
    g_instances.erase(found);
}

// Answers one request into `answer` (after the success flag and error text).
QString serve(const Message& request, QDataStream& in, QDataStream& answer)
{
    // An empty return text means success. With any other, main drops whatever was already written
    // to `answer`.
    switch (request.type) {
    case MessageType::List: {
        QString path;
        in >> path;
        QString error;
        if (in.status() != QDataStream::Ok)
            return QStringLiteral("malformed request");
        Library* library = libraryAtPath(path, &error);
        if (!library)
            return error;
        answer << library->info;
        return {};
    }
    case MessageType::Make: {
        QString path;
        quint32 width = 0, height = 0;
        in >> path >> width >> height;
        // The status is tested before the fields are used, since a payload that is too short
        // leaves them without real values. Make also needs the descriptor of the frame memory.
        if (in.status() != QDataStream::Ok || request.descriptor < 0)
            return QStringLiteral("malformed request");
        QString error;
        Library* library = libraryAtPath(path, &error);
        if (!library)
            return error;
        if (library->info.pluginType == Mixer3)
            return QStringLiteral("three-input mixers are not run");
        const std::optional<std::size_t> bytes = frameBytes(width, height);
        // The helper tests the size itself and does not count on the sender's padding: a width of
        // 100 is refused, 104 passes if frameBytes accepts the size.
        if (!bytes || width % 8 != 0 || height % 8 != 0)
            return QStringLiteral("unfit frame size %1 × %2").arg(width).arg(height);
        const std::size_t length = *bytes * std::size_t(library->info.inputFrameCount() + 1);
        struct stat status {};
        // Mapping more than the file holds would succeed, and the first access past its end would
        // then kill the helper with SIGBUS.
        if (::fstat(request.descriptor, &status) != 0 || std::size_t(status.st_size) < length)
            return QStringLiteral("frame memory too small");
        // Populated now: this page table is the helper's own, and the effect's first update would otherwise
        // fault on every page of the frames.
        void* memory =
            ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, request.descriptor, 0);
        if (memory == MAP_FAILED)
            return QStringLiteral("frame memory cannot be mapped");
        Instance instance{library, library->construct(width, height), width, height, *bytes, memory, length};
        // Without an instance there is nothing to destruct, and as no table entry exists yet, the
        // mapping has to be undone here.
        if (!instance.instance) {
            ::munmap(memory, length);
            return QStringLiteral("the effect made no instance");
        }
        const std::uint32_t number = g_nextInstance++;
        g_instances[number] = instance;
        answer << number;
        // The values an instance starts with follow its number, so the editor knows the defaults
        // without a separate Get.
        writeValues(answer, valuesOf(instance));
        return {};
    }
    case MessageType::Get:
    case MessageType::Set:
    case MessageType::Render:
    case MessageType::Destroy: {
        quint32 number = 0;
        in >> number;
        const auto found = g_instances.find(number);
        if (in.status() != QDataStream::Ok || found == g_instances.end())
            return QStringLiteral("no such instance");
        // Refers to the table's own entry, so it must not be used after the Destroy branch has
        // erased that entry.
        const Instance& instance = found->second;
        if (request.type == MessageType::Get) {
            writeValues(answer, valuesOf(instance));
        } else if (request.type == MessageType::Set) {
            qint32 index = -1;
            ParameterValue value;
            in >> index >> value;
            // The order matters: the index is proved to be in range before it looks up the
            // parameter's type.
            if (in.status() != QDataStream::Ok || index < 0 || index >= instance.library->info.parameters.size()
                || value.type != instance.library->info.parameters[index].type)
                return QStringLiteral("malformed request");
            setValueOf(instance, index, value);
            // Read back from the effect, which may keep something other than it was sent; the
            // editor stores this answer as the current value.
            answer << valueOf(instance, index);
        } else if (request.type == MessageType::Render) {
            double time = 0;
            in >> time;
            auto* frames = static_cast<std::uint8_t*>(instance.memory);
            const auto frame = [&](int index) { return reinterpret_cast<uint32_t*>(frames + index * instance.frameBytes); };
            // The output follows the inputs. An effect without inputs gets a null source and
            // writes frame 0, one with a single input reads frame 0 and writes frame 1, and a
            // Mixer2 reads 0 and 1 and writes 2.
            const int inputs = instance.library->info.inputFrameCount();
            if (instance.library->info.pluginType == Mixer2)
                instance.library->update2(instance.instance, time, frame(0), frame(1), nullptr, frame(2));
            else
                instance.library->update(instance.instance, time, inputs ? frame(0) : nullptr, frame(inputs));
        } else {
            destroy(number);
        }
        return {};
    }
    }
    return QStringLiteral("unknown request");
}

} // namespace

int main()
{
    // The editor's going ends the helper too, whatever an effect is doing.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Writing to a socket the editor has closed then returns an error instead of ending the
    // process by a signal, and the loop can leave normally.
    std::signal(SIGPIPE, SIG_IGN);
    const int socket = HostSocketDescriptor;
    for (;;) {
        std::optional<Message> request = receiveMessage(socket, noDeadline());
        if (!request)
            return 0;
        QDataStream in(request->payload);
        // The version is fixed for all three streams, so that the encoding does not follow the
        // default of the Qt library in use; the other end has to use the same one.
        in.setVersion(QDataStream::Qt_6_4);
        // Kept apart from the payload, because the success flag and error text come first and are
        // known only once serve has returned.
        QByteArray body;
        QDataStream answer(&body, QIODevice::WriteOnly);
        answer.setVersion(QDataStream::Qt_6_4);
        const QString error = serve(*request, in, answer);
        // Closed after every request, whether it succeeded or not, or each Make would use up one
        // more descriptor. A mapping made from it stays valid.
        if (request->descriptor >= 0)
            ::close(request->descriptor);
        QByteArray payload;
        QDataStream head(&payload, QIODevice::WriteOnly);
        head.setVersion(QDataStream::Qt_6_4);
        head << error.isEmpty() << error;
        // Appended as raw bytes; streaming the array would put its length in front. The reader can
        // simply go on reading after the error text.
        if (error.isEmpty())
            payload.append(body);
        if (!sendMessage(socket, {request->type, payload, -1}, noDeadline()))
            return 0;
    }
}
