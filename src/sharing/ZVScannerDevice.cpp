#include "sharing/ZVScannerDevice.h"

#include "platform/Error.h"
#include "platform/LocalizedString.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cmath>
#include <mutex>

namespace {

const QString ErrorDomain = QStringLiteral("ZVImageCaptureErrorDomain");

std::mutex& saneMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool& saneStarted()
{
    static bool started = false;
    return started;
}

void ensureSaneStarted()
{
    std::lock_guard lock(saneMutex());
    if (saneStarted())
        return;
    SANE_Int version = 0;
    saneStarted() = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
}

bool fail(platform::Error* error, int code, const QString& what, SANE_Status status)
{
    if (error)
        *error = platform::Error::withDescription(
            ErrorDomain, code, QStringLiteral("%1 (%2)").arg(what, QString::fromUtf8(sane_strstatus(status))));
    return false;
}

SANE_Handle handleOf(void* handle) { return static_cast<SANE_Handle>(handle); }

// Offered for a scanner that gives a range rather than a list.
constexpr double kCommonResolutions[] = {75, 100, 150, 200, 300, 600, 1200};

double numberOf(const SANE_Option_Descriptor& option, SANE_Word word)
{
    return option.type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : double(word);
}

} // namespace

ZVScannerDevice::ZVScannerDevice(ZVCaptureDeviceInfo info)
    : m_info(std::move(info))
{
}

ZVScannerDevice::~ZVScannerDevice()
{
    if (m_handle)
        close();
}

std::vector<ZVCaptureDeviceInfo> ZVScannerDevice::attachedScanners()
{
    ZVAssertCaptureDeviceThread();
    ensureSaneStarted();
    std::vector<ZVCaptureDeviceInfo> scanners;
    const SANE_Device** devices = nullptr;
    if (!saneStarted() || sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || !devices)
        return scanners;
    for (int i = 0; devices[i]; ++i) {
        const SANE_Device& device = *devices[i];
        if (!device.name)
            continue;
        QString name = QStringLiteral("%1 %2").arg(QString::fromUtf8(device.vendor ? device.vendor : ""),
                                                   QString::fromUtf8(device.model ? device.model : ""));
        // Two scanners of one model are told apart by their SANE names.
        name = name.trimmed().isEmpty() ? QString::fromUtf8(device.name)
                                        : QStringLiteral("%1 (%2)").arg(name.trimmed(), QString::fromUtf8(device.name));
        scanners.push_back({ZVCaptureDeviceInfo::Scanner, name, QString::fromUtf8(device.name), {}});
    }
    return scanners;
}

void ZVScannerDevice::shutdown()
{
    std::lock_guard lock(saneMutex());
    if (!saneStarted())
        return;
    sane_exit();
    saneStarted() = false;
}

bool ZVScannerDevice::open(platform::Error* error)
{
    ZVAssertCaptureDeviceThread();
    if (m_handle)
        return true;
    ensureSaneStarted();
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(m_info.model.toUtf8().constData(), &handle);
    if (status != SANE_STATUS_GOOD)
        return fail(error, status, ZVLocalizedString("The scanner could not be opened."), status);
    m_handle = handle;
    return true;
}

void ZVScannerDevice::close()
{
    ZVAssertCaptureDeviceThread();
    if (!m_handle)
        return;
    sane_close(handleOf(m_handle));
    m_handle = nullptr;
}

int ZVScannerDevice::optionIndex(const char* name) const
{
    if (!m_handle)
        return -1;
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handleOf(m_handle), i);
        if (!option)
            return -1;
        if (option->name && qstrcmp(option->name, name) == 0 && SANE_OPTION_IS_ACTIVE(option->cap))
            return i;
    }
}

QList<double> ZVScannerDevice::resolutions() const
{
    ZVAssertCaptureDeviceThread();
    QList<double> values;
    const int index = optionIndex(SANE_NAME_SCAN_RESOLUTION);
    if (index < 0)
        return values;
    const SANE_Option_Descriptor& option = *sane_get_option_descriptor(handleOf(m_handle), index);
    if (option.constraint_type == SANE_CONSTRAINT_WORD_LIST && option.constraint.word_list) {
        const SANE_Word* list = option.constraint.word_list;
        for (SANE_Int i = 1; i <= list[0]; ++i)
            values.append(numberOf(option, list[i]));
    } else if (option.constraint_type == SANE_CONSTRAINT_RANGE && option.constraint.range) {
        const double minimum = numberOf(option, option.constraint.range->min);
        const double maximum = numberOf(option, option.constraint.range->max);
        for (double value : kCommonResolutions) {
            if (value >= minimum && value <= maximum)
                values.append(value);
        }
    }
    return values;
}

QStringList ZVScannerDevice::modes() const
{
    ZVAssertCaptureDeviceThread();
    QStringList values;
    const int index = optionIndex(SANE_NAME_SCAN_MODE);
    if (index < 0)
        return values;
    const SANE_Option_Descriptor& option = *sane_get_option_descriptor(handleOf(m_handle), index);
    if (option.type == SANE_TYPE_STRING && option.constraint_type == SANE_CONSTRAINT_STRING_LIST) {
        for (const SANE_String_Const* mode = option.constraint.string_list; mode && *mode; ++mode)
            values.append(QString::fromUtf8(*mode));
    }
    return values;
}

bool ZVScannerDevice::setOption(const QString& name, const QVariant& value, platform::Error* error)
{
    const int index = optionIndex(name.toUtf8().constData());
    if (index < 0)
        return fail(error, SANE_STATUS_UNSUPPORTED, ZVLocalizedString("The scanner has no option %1.").arg(name),
                    SANE_STATUS_UNSUPPORTED);
    const SANE_Option_Descriptor& option = *sane_get_option_descriptor(handleOf(m_handle), index);
    if (option.size <= 0 || option.size > 4096)
        return fail(error, SANE_STATUS_INVAL, ZVLocalizedString("The scanner's option %1 cannot be set.").arg(name),
                    SANE_STATUS_INVAL);
    QByteArray buffer(option.size, '\0');
    switch (option.type) {
    case SANE_TYPE_BOOL: {
        const SANE_Bool b = value.toBool() ? SANE_TRUE : SANE_FALSE;
        memcpy(buffer.data(), &b, std::min<size_t>(sizeof b, size_t(buffer.size())));
        break;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        const SANE_Word word = option.type == SANE_TYPE_FIXED ? SANE_FIX(value.toDouble()) : SANE_Word(std::lround(value.toDouble()));
        memcpy(buffer.data(), &word, std::min<size_t>(sizeof word, size_t(buffer.size())));
        break;
    }
    case SANE_TYPE_STRING: {
        const QByteArray text = value.toString().toUtf8();
        memcpy(buffer.data(), text.constData(), std::min<size_t>(size_t(text.size()), size_t(buffer.size() - 1)));
        break;
    }
    default:
        return fail(error, SANE_STATUS_INVAL, ZVLocalizedString("The scanner's option %1 cannot be set.").arg(name),
                    SANE_STATUS_INVAL);
    }
    SANE_Int info = 0;
    const SANE_Status status = sane_control_option(handleOf(m_handle), index, SANE_ACTION_SET_VALUE, buffer.data(), &info);
    if (status != SANE_STATUS_GOOD)
        return fail(error, status, ZVLocalizedString("The scanner's option %1 cannot be set.").arg(name), status);
    return true;
}

namespace {

// The frame's samples as 8-bit red, green, blue.
QByteArray rgbOfFrame(const QByteArray& raw, const SANE_Parameters& parameters, int lines)
{
    const int width = parameters.pixels_per_line;
    QByteArray rgb(qsizetype(width) * lines * 3, '\0');
    auto* out = reinterpret_cast<uchar*>(rgb.data());
    const auto* in = reinterpret_cast<const uchar*>(raw.constData());
    const int channels = parameters.format == SANE_FRAME_RGB ? 3 : 1;
    for (int y = 0; y < lines; ++y) {
        const uchar* row = in + qsizetype(y) * parameters.bytes_per_line;
        for (int x = 0; x < width; ++x) {
            uchar samples[3];
            for (int c = 0; c < channels; ++c) {
                const int s = x * channels + c;
                switch (parameters.depth) {
                case 1: // a set bit is black
                    samples[c] = (row[s / 8] & (0x80 >> (s % 8))) ? 0 : 255;
                    break;
                case 16: // native byte order; the high byte is kept
                    samples[c] = uchar(reinterpret_cast<const quint16*>(row)[s] >> 8);
                    break;
                default:
                    samples[c] = row[s];
                }
            }
            for (int c = 0; c < 3; ++c)
                *out++ = samples[channels == 3 ? c : 0];
        }
    }
    return rgb;
}

} // namespace

std::optional<ZVScannedFrame> ZVScannerDevice::scan(const ZVScanSettings& settings,
                                                    const std::function<void(double)>& progress, platform::Error* error)
{
    ZVAssertCaptureDeviceThread();
    m_cancelRequested = false;
    if (!m_handle) {
        fail(error, SANE_STATUS_INVAL, ZVLocalizedString("The scanner is not open."), SANE_STATUS_INVAL);
        return std::nullopt;
    }
    SANE_Handle handle = handleOf(m_handle);
    for (auto it = settings.options.begin(); it != settings.options.end(); ++it) {
        if (!setOption(it.key(), it.value(), error))
            return std::nullopt;
    }
    if (!settings.mode.isEmpty() && !setOption(QStringLiteral(SANE_NAME_SCAN_MODE), settings.mode, error))
        return std::nullopt;
    if (settings.resolution > 0 && !setOption(QStringLiteral(SANE_NAME_SCAN_RESOLUTION), settings.resolution, error))
        return std::nullopt;

    SANE_Status status = sane_start(handle);
    if (status != SANE_STATUS_GOOD) {
        sane_cancel(handle);
        fail(error, status, ZVLocalizedString("The scan could not be started."), status);
        return std::nullopt;
    }
    SANE_Parameters parameters;
    status = sane_get_parameters(handle, &parameters);
    const bool supported = status == SANE_STATUS_GOOD && parameters.last_frame
        && (parameters.format == SANE_FRAME_GRAY || parameters.format == SANE_FRAME_RGB)
        && (parameters.depth == 8 || parameters.depth == 16 || (parameters.depth == 1 && parameters.format == SANE_FRAME_GRAY))
        && parameters.pixels_per_line > 0 && parameters.bytes_per_line > 0
        && qint64(parameters.bytes_per_line) * 8 >= qint64(parameters.pixels_per_line) * parameters.depth
               * (parameters.format == SANE_FRAME_RGB ? 3 : 1);
    if (!supported) {
        sane_cancel(handle);
        fail(error, SANE_STATUS_UNSUPPORTED, ZVLocalizedString("The scanner sends a kind of frame that cannot be read."),
             status == SANE_STATUS_GOOD ? SANE_STATUS_UNSUPPORTED : status);
        return std::nullopt;
    }
    // A frame of unknown length (lines -1) is read until its end, within the budget.
    const qint64 expected = parameters.lines > 0 ? qint64(parameters.bytes_per_line) * parameters.lines : -1;
    if (expected > ZVCaptureMaximumFrameBytes) {
        sane_cancel(handle);
        fail(error, SANE_STATUS_NO_MEM, ZVLocalizedString("The scan is too large."), SANE_STATUS_NO_MEM);
        return std::nullopt;
    }
    QByteArray raw;
    if (expected > 0)
        raw.reserve(expected);
    QByteArray chunk(64 * 1024, '\0');
    for (;;) {
        if (m_cancelRequested) {
            sane_cancel(handle);
            fail(error, CancelledErrorCode, ZVLocalizedString("The scan was cancelled."), SANE_STATUS_CANCELLED);
            return std::nullopt;
        }
        SANE_Int length = 0;
        status = sane_read(handle, reinterpret_cast<SANE_Byte*>(chunk.data()), SANE_Int(chunk.size()), &length);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD || length < 0 || length > chunk.size()) {
            sane_cancel(handle);
            fail(error, status, ZVLocalizedString("The scan could not be read."), status);
            return std::nullopt;
        }
        if (raw.size() + length > (expected > 0 ? expected : ZVCaptureMaximumFrameBytes)) {
            sane_cancel(handle);
            fail(error, SANE_STATUS_NO_MEM, ZVLocalizedString("The scanner sent more than the frame holds."),
                 SANE_STATUS_NO_MEM);
            return std::nullopt;
        }
        raw.append(chunk.constData(), length);
        if (progress && expected > 0)
            progress(double(raw.size()) / double(expected));
    }
    sane_cancel(handle);

    const int lines = int(raw.size() / parameters.bytes_per_line);
    if (lines <= 0 || (expected > 0 && raw.size() < expected)) {
        fail(error, SANE_STATUS_IO_ERROR, ZVLocalizedString("The scan ended early."), SANE_STATUS_IO_ERROR);
        return std::nullopt;
    }
    ZVScannedFrame frame;
    frame.width = parameters.pixels_per_line;
    frame.height = lines;
    frame.resolution = settings.resolution;
    frame.rgb = rgbOfFrame(raw, parameters, lines);
    return frame;
}
