/*
 * Wraps libgphoto2 for finding cameras, opening one, walking its folders and reading its previews
 * and files. A device holds a camera handle and a context; open sets up both, close releases both,
 * and listing, thumbnails and downloads need an open in between. Device calls assert that they are
 * off the main thread. Library result codes travel up as negative numbers and are turned into a
 * platform::Error by fail, while file bytes reach thumbnail and download through fileOfType, which
 * copies them out of the library's buffer.
 */
#include "sharing/ZVCameraDevice.h"

#include "platform/Error.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"

#include <gphoto2/gphoto2.h>

#include <QCoreApplication>
#include <QThread>

#include <mutex>

namespace {

const QString ErrorDomain = QStringLiteral("ZVImageCaptureErrorDomain");
// A camera whose folders nest deeper than this is not walked further.
constexpr int kMaximumFolderDepth = 16;

// A function-local static is constructed on first use, so neither this mutex nor the list it
// guards depends on the initialization order of other files.
std::mutex& additionalCamerasMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the shared list itself, so a caller must hold additionalCamerasMutex
// for as long as it uses the result.
std::vector<ZVCaptureDeviceInfo>& additionalCameras()
{
    static std::vector<ZVCaptureDeviceInfo> cameras;
    return cameras;
}

// Returns false in every case so that open can report and leave in one statement. The library's
// own text is appended to the message, as in "The camera is not open. (Bad parameters)". A null
// error is accepted and nothing is stored.
bool fail(platform::Error* error, int result, const QString& what)
{
    if (error)
        *error = platform::Error(ErrorDomain, result,
                                 {{platform::Error::LocalizedDescriptionKey,
                                   QStringLiteral("%1 (%2)").arg(what, QString::fromUtf8(gp_result_as_string(result)))}});
    return false;
}

} // namespace

void ZVAssertCaptureDeviceThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    // Without an application object there is no main thread to compare with, so the check passes.
    ZV_ASSERT(!application || QThread::currentThread() != application->thread(),
              "a capture device was used on the main thread");
}

ZVCameraDevice::ZVCameraDevice(ZVCaptureDeviceInfo info)
    : m_info(std::move(info))
{
}

ZVCameraDevice::~ZVCameraDevice()
{
    // close asserts the thread, so it is skipped when nothing is held; a device that was not
    // opened, or was already closed, can therefore be destroyed on the main thread too.
    if (m_camera || m_context)
        close();
}

std::vector<ZVCaptureDeviceInfo> ZVCameraDevice::attachedCameras()
{
    ZVAssertCaptureDeviceThread();
    std::vector<ZVCaptureDeviceInfo> cameras;
    GPContext* context = gp_context_new();
    CameraList* list = nullptr;
    // A successful autodetection may return a positive number, hence the >= here. The list is
    // created first, and a failure there skips the detection.
    if (gp_list_new(&list) == GP_OK && gp_camera_autodetect(list, context) >= GP_OK) {
        for (int i = 0, n = gp_list_count(list); i < n; ++i) {
            const char* model = nullptr;
            const char* port = nullptr;
            gp_list_get_name(list, i, &model);
            gp_list_get_value(list, i, &port);
            // Both pointers start as null and stay so if the lookup fails; such an entry is
            // dropped, since open needs the model as well as the port.
            if (!model || !port)
                continue;
            ZVCaptureDeviceInfo camera{ZVCaptureDeviceInfo::Camera, QString::fromUtf8(model), QString::fromUtf8(model),
                                       QString::fromUtf8(port)};
            cameras.push_back(std::move(camera));
        }
    }
    if (list)
        gp_list_free(list);
    gp_context_unref(context);
    // The lock is taken after the detection, so a slow scan of the ports does not hold up
    // setAdditionalCamerasForTesting.
    std::lock_guard lock(additionalCamerasMutex());
    cameras.insert(cameras.end(), additionalCameras().begin(), additionalCameras().end());
    return cameras;
}

void ZVCameraDevice::setAdditionalCamerasForTesting(std::vector<ZVCaptureDeviceInfo> cameras)
{
    std::lock_guard lock(additionalCamerasMutex());
    additionalCameras() = std::move(cameras);
}

bool ZVCameraDevice::open(platform::Error* error)
{
    ZVAssertCaptureDeviceThread();
    // Opening an open device succeeds without touching the camera or the error.
    if (m_camera)
        return true;
    m_context = gp_context_new();
    Camera* camera = nullptr;
    int result = gp_camera_new(&camera);
    if (result < GP_OK)
        return fail(error, result, ZVLocalizedString("The camera could not be opened."));

    CameraAbilitiesList* abilitiesList = nullptr;
    GPPortInfoList* ports = nullptr;
    const QByteArray model = m_info.model.toUtf8();
    const QByteArray port = m_info.port.toUtf8();
    // The steps sit in a lambda so that an early return from any of them still reaches the shared
    // cleanup below. The order matters: the driver's abilities and the port are set before
    // gp_camera_init, which then connects to this device instead of detecting one itself.
    auto setUp = [&]() -> int {
        int r = gp_abilities_list_new(&abilitiesList);
        if (r < GP_OK || (r = gp_abilities_list_load(abilitiesList, m_context)) < GP_OK)
            return r;
        // The lookup returns either an index or a negative error code; index 0 is valid and equals
        // GP_OK, so the test is for less than.
        const int modelIndex = gp_abilities_list_lookup_model(abilitiesList, model.constData());
        if (modelIndex < GP_OK)
            return modelIndex;
        CameraAbilities abilities;
        if ((r = gp_abilities_list_get_abilities(abilitiesList, modelIndex, &abilities)) < GP_OK
            || (r = gp_camera_set_abilities(camera, abilities)) < GP_OK)
            return r;
        if ((r = gp_port_info_list_new(&ports)) < GP_OK || (r = gp_port_info_list_load(ports)) < GP_OK)
            return r;
        // A "disk:" path the list does not hold is added by its generic entry.
        const int portIndex = gp_port_info_list_lookup_path(ports, port.constData());
        if (portIndex < GP_OK)
            return portIndex;
        GPPortInfo portInfo;
        if ((r = gp_port_info_list_get_info(ports, portIndex, &portInfo)) < GP_OK
            || (r = gp_camera_set_port_info(camera, portInfo)) < GP_OK)
            return r;
        return gp_camera_init(camera, m_context);
    };
    result = setUp();
    // Both lists are freed on success and failure alike, as the camera keeps its own copies of the
    // chosen entries. A pointer is still null if setUp stopped before creating its list.
    if (abilitiesList)
        gp_abilities_list_free(abilitiesList);
    if (ports)
        gp_port_info_list_free(ports);
    // Dropping the camera and the context here leaves both members null, so open can be tried
    // again from the start.
    if (result < GP_OK) {
        gp_camera_unref(camera);
        gp_context_unref(m_context);
        m_context = nullptr;
        return fail(error, result, ZVLocalizedString("The camera could not be opened."));
    }
    // The member is set last, so isOpen is true only for a camera that has been initialized.
    m_camera = camera;
    return true;
}

void ZVCameraDevice::close()
{
    ZVAssertCaptureDeviceThread();
    if (m_camera) {
        // Leaving the camera still uses the context, which is why the context is released after
        // it. A second close finds both pointers null and does nothing.
        gp_camera_exit(m_camera, m_context);
        gp_camera_unref(m_camera);
        m_camera = nullptr;
    }
    if (m_context) {
        gp_context_unref(m_context);
        m_context = nullptr;
    }
}

std::vector<ZVCameraFile> ZVCameraDevice::listFiles(platform::Error* error)
{
    ZVAssertCaptureDeviceThread();
    std::vector<ZVCameraFile> files;
    if (!m_camera) {
        fail(error, GP_ERROR_BAD_PARAMETERS, ZVLocalizedString("The camera is not open."));
        return files;
    }
    // The error is set only when the camera is not open. A folder that cannot be read adds no
    // files and the walk goes on, so an empty result can come with no error.
    listFolder(QStringLiteral("/"), 0, files);
    return files;
}

void ZVCameraDevice::listFolder(const QString& folder, int depth, std::vector<ZVCameraFile>& files)
{
    const QByteArray path = folder.toUtf8();
    CameraList* list = nullptr;
    if (gp_list_new(&list) < GP_OK)
        return;
    if (gp_camera_folder_list_files(m_camera, path.constData(), list, m_context) >= GP_OK) {
        for (int i = 0, n = gp_list_count(list); i < n; ++i) {
            const char* name = nullptr;
            if (gp_list_get_name(list, i, &name) >= GP_OK && name)
                files.push_back({folder, QString::fromUtf8(name)});
        }
    }
    // Subfolder names are collected before descending so that the list can be freed first;
    // otherwise one list per level would stay allocated during the recursion.
    QStringList subfolders;
    gp_list_reset(list);
    // The root has depth 0, so files at depth 16 are still listed but the folders below them are
    // not entered.
    if (depth < kMaximumFolderDepth && gp_camera_folder_list_folders(m_camera, path.constData(), list, m_context) >= GP_OK) {
        for (int i = 0, n = gp_list_count(list); i < n; ++i) {
            const char* name = nullptr;
            if (gp_list_get_name(list, i, &name) >= GP_OK && name)
                subfolders.append(QString::fromUtf8(name));
        }
    }
    gp_list_free(list);
    // The root already ends in a slash: "/" and "DCIM" give "/DCIM", then "/DCIM" and "100" give
    // "/DCIM/100".
    for (const QString& name : subfolders)
        listFolder(folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name, depth + 1, files);
}

namespace {

// The file's bytes of the type, none when the camera refuses or the file is
// larger than the budget.
std::optional<QByteArray> fileOfType(Camera* camera, GPContext* context, const ZVCameraFile& file, CameraFileType type,
                                     int* result)
{
    CameraFile* cameraFile = nullptr;
    *result = gp_file_new(&cameraFile);
    if (*result < GP_OK)
        return std::nullopt;
    const QByteArray folder = file.folder.toUtf8();
    const QByteArray name = file.name.toUtf8();
    std::optional<QByteArray> bytes;
    *result = gp_camera_file_get(camera, folder.constData(), name.constData(), type, cameraFile, context);
    if (*result >= GP_OK) {
        const char* data = nullptr;
        unsigned long size = 0;
        *result = gp_file_get_data_and_size(cameraFile, &data, &size);
        // A file of exactly the maximum size is accepted. A larger one, or one without data, gets
        // an error code in the branch below, so a missing result comes with a failing code.
        if (*result >= GP_OK && data && size <= static_cast<unsigned long>(ZVCaptureMaximumFileSize))
            bytes = QByteArray(data, qsizetype(size));
        else if (*result >= GP_OK)
            *result = GP_ERROR_NO_MEMORY;
    }
    // The data pointer belongs to this object, so the bytes had to be copied into the QByteArray
    // before this release.
    gp_file_unref(cameraFile);
    return bytes;
}

} // namespace

std::optional<QImage> ZVCameraDevice::thumbnail(const ZVCameraFile& file)
{
    ZVAssertCaptureDeviceThread();
    if (!m_camera)
        return std::nullopt;
    int result = GP_OK;
    // The result code is dropped: a missing preview is an ordinary outcome and the caller just
    // gets nothing.
    const std::optional<QByteArray> bytes = fileOfType(m_camera, m_context, file, GP_FILE_TYPE_PREVIEW, &result);
    if (!bytes)
        return std::nullopt;
    QImage image;
    // A preview is small; a camera that claims a huge one gets none.
    if (bytes->size() > (qsizetype(16) << 20) || !image.loadFromData(*bytes))
        return std::nullopt;
    return image;
}

std::optional<QByteArray> ZVCameraDevice::download(const ZVCameraFile& file, platform::Error* error)
{
    ZVAssertCaptureDeviceThread();
    if (!m_camera) {
        fail(error, GP_ERROR_BAD_PARAMETERS, ZVLocalizedString("The camera is not open."));
        return std::nullopt;
    }
    // The size the camera reports is checked first so nothing over the
    // budget is ever read.
    CameraFileInfo fileInfo;
    const QByteArray folder = file.folder.toUtf8();
    const QByteArray name = file.name.toUtf8();
    // The size counts only if the camera marked the field as filled in. If it did not, or the
    // query fails, the download goes ahead and fileOfType applies the same limit to the bytes it
    // received.
    if (gp_camera_file_get_info(m_camera, folder.constData(), name.constData(), &fileInfo, m_context) >= GP_OK
        && (fileInfo.file.fields & GP_FILE_INFO_SIZE) && fileInfo.file.size > quint64(ZVCaptureMaximumFileSize)) {
        fail(error, GP_ERROR_NO_MEMORY, ZVLocalizedString("The picture is too large."));
        return std::nullopt;
    }
    int result = GP_OK;
    std::optional<QByteArray> bytes = fileOfType(m_camera, m_context, file, GP_FILE_TYPE_NORMAL, &result);
    if (!bytes)
        fail(error, result, ZVLocalizedString("The picture could not be read from the camera."));
    return bytes;
}
