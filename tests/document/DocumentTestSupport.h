/*
 * Lets the document's code run against plain objects that a test steers through public fields and
 * reads back afterwards. Calls whose order matters go into one list that the controllers and the
 * fake reader and writer share, while the rest are counted or kept in fields. The last three
 * helper classes that hold an m_previous swap a process-wide hook in their constructor or on
 * installation and put the old one back in their destructor, so nested ones must end in the
 * reverse order of their start. Pixel data takes one path: a test's reader calls deliverPicture,
 * which builds the bytes and hands them to the open delegate.
 */
#pragma once

// Stand-ins for what the document reaches above it: a document controller
// with a small type table, a window controller with its canvas and the
// canvas's interface chain, and a fake reader and writer behind the file
// manager. Each records what it was asked, in order.

#include "document/IMMagickWandOpenSave.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentServices.h"
#include "platform/DocumentController.h"

#include <QEvent>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace documenttest {

// What happened, in order, across the stand-ins.
inline QStringList& events()
{
    static QStringList recorded;
    return recorded;
}

class StandInDocumentController : public platform::DocumentController, public ZVDocumentControllerServices {
public:
    void ZVOSF_Open_PDF_wait() override { events().append(QStringLiteral("pdf wait")); }
    void setCurrentPDFDocument(ZVDocument* document) override
    {
        // Kept as a bare pointer without ownership. A null argument is the clearing call and gets
        // its own event text, so a test can see set and clear as separate steps.
        currentPDFDocument = document;
        events().append(document ? QStringLiteral("pdf document set") : QStringLiteral("pdf document cleared"));
    }
    // PNG and the layered format are known, by name and identifier.
    QByteArray magickTypeFromType(const QString& type, const ZVDocument*) const override
    {
        if (type == QLatin1String("PNG") || type == QLatin1String("public.png"))
            return "PNG";
        if (type == QLatin1String("ZVM") || type == QLatin1String("com.zanvora.zvm"))
            return "ZVM";
        // Whatever is not recognised ends up as JPG, and hasMagickTypeForType reads that answer as
        // "unknown". The type public.jpeg therefore counts as not known here.
        return "JPG";
    }
    // Goes through the virtual magickTypeFromType, so a subclass that changes the mapping changes
    // this answer too. One that really knows JPEG has to override both, as JPG could no longer
    // mark the unknown types.
    bool hasMagickTypeForType(const QString& type) const override { return magickTypeFromType(type, nullptr) != "JPG"; }
    QString documentUTIforType(const QString& type) const override
    {
        // Only the short names are translated. An identifier such as public.png, or a name outside
        // the two, comes back as it was given.
        if (type == QLatin1String("ZVM"))
            return ZVDocument::layeredFormatUTI;
        if (type == QLatin1String("PNG"))
            return QStringLiteral("public.png");
        return type;
    }
    QString defaultType() const override { return QStringLiteral("ZVM"); }
    // What the open paths that make documents of their own get; none while refusing.
    std::shared_ptr<platform::Document> makeDocumentForType(const QString&) override
    {
        // Null is how a refusal reaches the open path, which lets a test check what happens when
        // no document can be made.
        return refusesDocuments ? nullptr : std::make_shared<ZVDocument>();
    }

    // The paths for Save As and for Export are held in separate fields, so a test notices when one
    // operation writes the other's path.
    void saveAs_setGlobalLastUsedPath(const QString& path) override { saveAsGlobal = path; }
    void export_setGlobalLastUsedPath(const QString& path) override { exportGlobal = path; }
    QString saveAs_getGlobalLastUsedPath() const override { return saveAsGlobal; }
    QString export_getGlobalLastUsedPath() const override { return exportGlobal; }

    ZVDocument* currentPDFDocument = nullptr;
    bool refusesDocuments = false;
    QString saveAsGlobal;
    QString exportGlobal;
};

class StandInViewInterfaceController : public ZVDocumentViewInterfaceController {
public:
    bool shouldDisableEditingMenuItems() const override { return disablesEditingItems; }
    // A modal operation that takes the close keeps the question until its
    // alert ends.
    bool canCloseDocumentWithInfo(const ZVDocumentCloseInfo& info) override
    {
        // Without a modal operation the question is not taken: the info is dropped and
        // pendingClose keeps what it had.
        if (!hasModalOperation)
            return false;
        // Keeps a copy for the test to answer later. A second close while one is pending replaces
        // the first.
        pendingClose = info;
        return true;
    }

    bool disablesEditingItems = false;
    bool hasModalOperation = false;
    std::optional<ZVDocumentCloseInfo> pendingClose;
};

class StandInCanvasView : public ZVDocumentCanvasView {
public:
    bool hasCropInProgress() const override { return cropInProgress; }
    bool isSaveForWebInProgress() const override { return saveForWeb; }
    ZVDocumentViewInterfaceController* viewInterfaceController() const override
    {
        // The accessor is const but has to return a pointer through which callers can change
        // things, hence the cast. The object is a member of the canvas, so the pointer is good for
        // as long as the canvas lives.
        return const_cast<StandInViewInterfaceController*>(&interface);
    }
    void resetQuartzEraseCache() override {}
    platform::Size baseSize() const override { return imageSize; }
    void setBaseSize(platform::Size size) override { imageSize = size; }
    // The frame follows the zoom; the visible area is the clip view's size.
    void setZoom(float value) override
    {
        // Zero and negative values are ignored and the former zoom stays, so the frame never
        // collapses or turns inside out.
        if (value > 0)
            zoom = value;
    }
    void updateFrameWithNewZoomValue() override { ++frameUpdates; }
    void centerScrollView() override {}
    // Only remembers the request. The visible rectangle still starts at 0, 0 afterwards, so tests
    // compare scrolledTo and not the clip view.
    void scrollRectToVisible(const platform::Rect& rect) override { scrolledTo = rect; }
    platform::Rect frame() const override
    {
        // Computed afresh from size and zoom: a 100 × 100 image at zoom 2 gives a frame of 200 ×
        // 200 at the origin.
        return {0, 0, imageSize.width * zoom, imageSize.height * zoom};
    }
    platform::Rect clipViewFrame() const override { return clip; }
    platform::Rect clipViewVisibleRect() const override { return {0, 0, clip.size.width, clip.size.height}; }
    void setNeedsDisplay() override {}
    void updateCursor() override {}

    bool cropInProgress = false;
    bool saveForWeb = false;
    StandInViewInterfaceController interface;
    platform::Size imageSize{100, 100};
    float zoom = 1;
    int frameUpdates = 0;
    platform::Rect clip{0, 0, 800, 600};
    std::optional<platform::Rect> scrolledTo;
};

class StandInWindowController : public ZVDocumentWindowController {
public:
    QWidget* window() const override { return const_cast<QWidget*>(&widget); }
    void showWindow() override { ++shows; }
    void setDocumentEdited(bool edited) override { documentEdited = edited; }
    // Counts the call and leaves the widget alone, so the window controller can still be
    // questioned after a close.
    void close() override { ++closes; }
    ZVDocumentCanvasView* mainView() const override { return const_cast<StandInCanvasView*>(&view); }
    void setRulersVisible(bool visible) override { rulersVisible = visible; }
    void setGuidesDrawerInstalled(bool installed) override
    {
        drawerCalls.append(installed ? QStringLiteral("guides on") : QStringLiteral("guides off"));
    }
    void setGridDrawerInstalled(bool installed) override
    {
        drawerCalls.append(installed ? QStringLiteral("grid on") : QStringLiteral("grid off"));
    }
    // Written to the shared list instead of a counter, so its place among reads and writes can be
    // compared.
    void resizeWindowToFitImage() override { events().append(QStringLiteral("window resized")); }
    void imageChanged(const void*) override { ++imageChanges; }
    platform::Rect windowFrame() const override { return frame; }
    void setWindowFrame(const platform::Rect& value) override
    {
        frame = value;
        // Counts every call, even one that sets the frame it already had.
        ++frameChanges;
    }
    platform::Size windowMinSize() const override { return minimum; }
    platform::Size windowMaxSize() const override { return maximum; }
    // The screen keeps the window's top-left corner on it.
    platform::Rect constrainFrameRectToScreen(const platform::Rect& value) const override
    {
        // Moves the origin only: a frame at -50, 20 goes to 0, 20. The size stays, and a frame
        // that reaches past the right or far edge is not pulled back.
        platform::Rect constrained = value;
        constrained.origin.x = std::max(constrained.origin.x, screen.origin.x);
        constrained.origin.y = std::max(constrained.origin.y, screen.origin.y);
        return constrained;
    }
    platform::Rect mainScreenVisibleFrame() const override { return screen; }
    bool isInFullScreen() const override { return fullScreen; }
    void setFullScreen(bool value) override { fullScreen = value; }

    QWidget widget;
    StandInCanvasView view;
    int shows = 0;
    int closes = 0;
    int imageChanges = 0;
    int frameChanges = 0;
    bool documentEdited = false;
    bool rulersVisible = false;
    QStringList drawerCalls;
    bool fullScreen = false;
    platform::Rect frame{100, 100, 900, 700};
    platform::Size minimum{200, 150};
    platform::Size maximum{0, 0};
    platform::Rect screen{0, 0, 1920, 1200};
};

class StandInSavePanelController : public ZVDocumentSavePanelController {
public:
    bool _saveAs_savingAsCopy() const override { return savingAsCopy; }
    bool export_inProgress() const override { return exportInProgress; }
    int getJPEGquality() const override { return 85; }
    int getJPEG2000quality() const override { return 100; }
    int getTiffCompressionTag() const override { return 1; }

    bool savingAsCopy = false;
    bool exportInProgress = false;
};

// A reader and a writer in place of the framework's, for the life of the object.
class FakeFileManager {
public:
    using Reader = std::function<std::optional<platform::Error>(ZVOS_OpenSaveDelegate&, const QUrl&)>;
    using Writer = std::function<std::optional<platform::Error>(ZVOS_OpenSaveDelegate&, const QUrl&, const QString&,
                                                                const char*)>;

    // The callbacks capture this, which is why copying is deleted: the installed functions must
    // keep pointing at the one object whose destructor takes them out again.
    FakeFileManager()
    {
        IMMagickWandOpenSave::FileManagerCalls calls;
        calls.openFileAtURL = [this](ZVOS_FileManager&, ZVOS_OpenSaveDelegate& delegate, const QUrl& url) {
            // Recorded before the reader runs, so anything the reader causes comes later in the
            // list. The reader is looked up at call time and may be assigned or changed after
            // construction; with none set, the read reports no error and delivers nothing.
            events().append(QStringLiteral("read"));
            return reader ? reader(delegate, url) : std::nullopt;
        };
        calls.saveFileToURL = [this](ZVOS_FileManager&, ZVOS_OpenSaveDelegate& delegate, const QUrl& url,
                                     const QString& uti, const char* magickType) {
            // Gives entries such as "write public.png PNG". Both values go into one arg call, so a
            // percent sign in the first is not taken for a placeholder.
            events().append(QStringLiteral("write %1 %2").arg(uti, QString::fromLatin1(magickType)));
            return writer ? writer(delegate, url, uti, magickType) : std::nullopt;
        };
        m_previous = IMMagickWandOpenSave::setFileManagerCallsForTesting(std::move(calls));
    }
    ~FakeFileManager() { IMMagickWandOpenSave::setFileManagerCallsForTesting(std::move(m_previous)); }
    FakeFileManager(const FakeFileManager&) = delete;
    FakeFileManager& operator=(const FakeFileManager&) = delete;

    Reader reader;
    Writer writer;

private:
    IMMagickWandOpenSave::FileManagerCalls m_previous;
};

// A picture of width × height premultiplied red, green, blue, alpha pixels,
// each (x, y, 200, 255), as a reader hands it over.
inline ZVOS_PixelsBuffer makePixels(std::uint64_t width, std::uint64_t height)
{
    // Rows are packed without padding: with a width of 3, pixel (1, 2) starts at byte (2 × 3 + 1)
    // × 4 = 28. deliverPicture depends on this when it passes width * 4 as the row length.
    auto* bytes = static_cast<std::uint8_t*>(std::malloc(width * height * 4));
    for (std::uint64_t y = 0; y < height; ++y) {
        for (std::uint64_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = bytes + (y * width + x) * 4;
            // The coordinates are cut to a byte, so they repeat after 256: column 256 has the red
            // of column 0. With alpha at 255, premultiplied and plain colours are the same.
            pixel[0] = std::uint8_t(x);
            pixel[1] = std::uint8_t(y);
            pixel[2] = 200;
            pixel[3] = 255;
        }
    }
    return ZVOS_PixelsBuffer(bytes);
}

// Hands the delegate one flat picture, as the framework does for a plain file.
inline std::optional<platform::Error> deliverPicture(ZVOS_OpenSaveDelegate& delegate, std::uint64_t width,
                                                     std::uint64_t height, const QVariantMap& properties = {})
{
    return delegate.ZVOS_LoadImageWith_width(width, height, width * 4, makePixels(width, height), {}, properties,
                                             false, false);
}

// Counts the events of one type a widget receives.
class EventCounter : public QObject {
public:
    EventCounter(QWidget* widget, QEvent::Type type) : m_type(type) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++count;
        // False lets the event go on to the widget, so counting does not change how it behaves.
        return false;
    }
    int count = 0;

private:
    QEvent::Type m_type;
};

// Installs the collaborators for the life of the object.
class InstalledCollaborators {
public:
    // Setting new collaborators returns the ones in force before, and these are kept so that the
    // destructor can give them back.
    explicit InstalledCollaborators(ZVDocumentCollaborators collaborators)
        : m_previous(ZVDocument::setCollaborators(std::move(collaborators)))
    {
    }
    ~InstalledCollaborators() { ZVDocument::setCollaborators(std::move(m_previous)); }
    InstalledCollaborators(const InstalledCollaborators&) = delete;
    InstalledCollaborators& operator=(const InstalledCollaborators&) = delete;

private:
    ZVDocumentCollaborators m_previous;
};

// Answers every alert with the chosen button and records it.
class AlertAnswerer {
public:
    explicit AlertAnswerer(int answer = 0) : answer(answer)
    {
        m_previous = platform::setDocumentAlertRunner([this](const platform::DocumentAlert& alert) {
            alerts.push_back(alert);
            // Reads the member when the alert is shown, so a test may change the answer between
            // two alerts. Without this-> the name would mean the constructor's parameter, which
            // the lambda does not capture.
            return this->answer;
        });
    }
    ~AlertAnswerer() { platform::setDocumentAlertRunner(std::move(m_previous)); }
    AlertAnswerer(const AlertAnswerer&) = delete;
    AlertAnswerer& operator=(const AlertAnswerer&) = delete;

    int answer;
    std::vector<platform::DocumentAlert> alerts;

private:
    platform::DocumentAlertRunner m_previous;
};

} // namespace documenttest
