/*
 * Keeps the gradient library behind the Gradients palette: loads it from the user's file or the
 * bundled one, edits it, and writes it back. The list and its loaded flag are static state apart
 * from the controller object, so class methods can read the library without building the palette.
 * sharedInstance creates the controller and then runs awakeFromNib, which loads the windows and
 * the library before it restores the selection. The selection is both an index and a gradient
 * pointer, and code that changes the list has to keep the two in step. Saving happens when the
 * application quits and after an import.
 */
#include "paint/ZVGradientsController.h"

#include "app/ZVApplication.h"
#include "app/ZVPalettesController.h"
#include "controls/UmbraPanel.h"
#include "paint/TesselGradientControl.h"
#include "paint/ZVGradientEditorSheet.h"
#include "paint/ZVBrushController.h"
#include "paint/ZVGradientThumbnails.h"
#include "paint/ZVGradientToolThumbnails.h"
#include "paint/ZVGradientsView.h"
#include "paint/ZVPaletteResize.h"
#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "tools/ZVToolsController.h"

#include <QBuffer>
#include <QMenu>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Returns a reference to the pointer itself, so that sharedInstance can fill it and
// releaseSharedInstance can clear it. Being a plain pointer, it is not deleted by itself at exit.
ZVGradientsController*& instanceSlot()
{
    static ZVGradientsController* instance = nullptr;
    return instance;
}

// The flag is separate from the list because an empty list alone cannot tell whether loading was
// already tried.
struct LibraryState {
    bool loaded = false;
    ZVGradientsController::GradientList gradients;
};

LibraryState& libraryState()
{
    static LibraryState state;
    return state;
}

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// The single-precision "kept within 0 to 1" of the update.
float clampUnit(float value)
{
    // The order of the arguments matters for a value that is not a number: the comparison fails
    // and std::max returns its first argument, 0.
    value = std::max(0.0f, value);
    return value >= 1.0f ? 1.0f : value;
}

ZVGradientToolThumbnails* gradientTool()
{
    // Checked first so that looking for the tool does not create the tools controller. The cast
    // gives null for a tool without this interface, so callers must test the result.
    if (!ZVToolsController::exists())
        return nullptr;
    return dynamic_cast<ZVGradientToolThumbnails*>(
        ZVToolsController::sharedInstance().toolFromClass(ZVToolsController::gradientToolClass));
}

} // namespace

// The class's library.

ZVGradientsController& ZVGradientsController::sharedInstance()
{
    if (!instanceSlot()) {
        // The brushes set up first, as the palettes open in that order.
        ZVBrushController::sharedInstance();
        installPaletteWindowProvider();
        // The slot is filled before awakeFromNib runs. Set-up code that calls sharedInstance or
        // exists then finds this object and does not start building a second one.
        instanceSlot() = new ZVGradientsController;
        instanceSlot()->awakeFromNib();
    }
    return *instanceSlot();
}

bool ZVGradientsController::exists() { return instanceSlot() != nullptr; }

void ZVGradientsController::releaseSharedInstance(bool forgetLibrary)
{
    // The service is withdrawn only if it points at this instance, and before the delete, so
    // nobody can reach a dead object through it. A different installed library stays.
    if (ZVShellService<ZVShellGradientLibrary>::installed() == instanceSlot())
        ZVShellService<ZVShellGradientLibrary>::install(nullptr);
    // The slot is emptied before the destructor runs, so exists() already answers false during
    // tear-down.
    delete std::exchange(instanceSlot(), nullptr);
    // The loaded flag is reset with the list, so the next use reads the file again. Nothing is
    // saved here, and unsaved changes are lost with the list.
    if (forgetLibrary)
        libraryState() = {};
}

void ZVGradientsController::installPaletteWindowProvider()
{
    // The lambda calls sharedInstance only when the palette's window is asked for, so registering
    // it does not build the controller.
    ZVPalettesController::sharedPalettesController()->setWindowProviderForPalette(
        ZVPalettesController::GradientsPalette, []() -> QWidget* { return sharedInstance().gradientsWindow(); });
}

// This does not load anything: before _loadGradientsIfNeeded has run, the list is empty.
ZVGradientsController::GradientList& ZVGradientsController::library() { return libraryState().gradients; }

QString ZVGradientsController::gradientsSavePath()
{
    const QString folder = ZVApplication::zanvoraApplicationSupportFolder();
    // The folder is created when missing, because the path is also used for writing.
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    return QDir(folder).filePath(SavedGradientsFileName);
}

void ZVGradientsController::_noCustomGradientsFileFound()
{
    const QString path = platform::Bundle::mainBundle().pathForResource(DefaultGradientsResource,
                                                                        TinctGradient::LibraryExtension);
    platform::Error error;
    // A missing resource and an unreadable one both end as an empty list, which the next step
    // replaces with a single gradient.
    libraryState().gradients = path.isEmpty() ? GradientList{}
                                              : TinctGradient::gradientsWithContentsOfLibraryFile(path, &error);
    if (libraryState().gradients.empty()) {
        // A library is never empty: without the bundled one, one plain gradient.
        ZV_LOG(QStringLiteral("No default gradients: %1").arg(error.localizedDescription()));
        auto gradient = TinctGradient::defaultGradient();
        // An identifier is generated only if the default gradient comes without one; an existing
        // one is kept.
        if (gradient->uniqueID().isEmpty())
            gradient->generateUniqueID();
        libraryState().gradients.push_back(gradient);
    }
}

void ZVGradientsController::_loadGradientsIfNeeded()
{
    LibraryState& state = libraryState();
    if (state.loaded)
        return;
    // Set before the reading starts, so a load that fails is not tried again at each call.
    state.loaded = true;
    const QString path = gradientsSavePath();
    // Remembered so that two cases can be told apart below: no file is the ordinary first run,
    // while a file that yields nothing is logged and kept aside.
    const bool userFileExists = QFileInfo::exists(path);
    platform::Error error;
    state.gradients = userFileExists ? TinctGradient::gradientsWithContentsOfLibraryFile(path, &error) : GradientList{};
    if (state.gradients.empty()) {
        if (userFileExists) {
            // The defaults are saved at quit: what the person made is kept aside first.
            const QString reason =
                error.isNull() ? QStringLiteral("no entry is a gradient") : error.localizedDescription();
            ZV_LOG(QStringLiteral("%1 gives no gradient: %2").arg(path, reason));
            platform::keepUnreadableFileAside(path);
        }
        // The bundled library is already of the current form.
        _noCustomGradientsFileFound();
        // Without this key the next launch would treat the saved defaults as old gradients and
        // move their stops.
        defaults().setBool(true, GradientsUpdatedKey);
        return;
    }
    // The conversion changes the gradients in place, and the key limits it to one run.
    if (defaults().boolForKey(GradientsUpdatedKey))
        return;
    for (const TinctGradient::Pointer& gradient : state.gradients)
        updateOldGradient(*gradient);
    defaults().setBool(true, GradientsUpdatedKey);
}

void ZVGradientsController::updateOldGradient(TinctGradient& gradient)
{
    // The position of a stop in the list decides how far it moves, so the count is taken once and
    // each shift is worked out from the index j. Every new position is kept within 0 to 1.
    const int n = gradient.countOfColorStops();
    const auto moveStops = [&gradient, n](auto offsetOfIndex) {
        for (int j = 0; j < n; ++j) {
            const TinctColorStop::Pointer& stop = gradient.colorStops()[std::size_t(j)];
            stop->setPosition(clampUnit(stop->position() - offsetOfIndex(j)));
        }
    };
    // Only gradients that store both a radial starting and a radial ending point have their radii
    // and stops converted. The others go straight to the final cap and a new thumbnail.
    const std::optional<QVariantMap>& extension = gradient.extensionData();
    if (extension && extension->contains(TinctGradient::RadialStartingPointKey + QStringLiteral(".x"))
        && extension->contains(TinctGradient::RadialEndingPointKey + QStringLiteral(".x"))) {
        const auto stored = [&gradient](const QString& key) {
            return TinctStructEncoding::floatForKey(*gradient.extensionData(), key);
        };
        float s = stored(TinctGradient::RadialStartingRadiusKey);
        float e = stored(TinctGradient::RadialEndingRadiusKey);
        // The smaller radius has to be the starting one. The stops are reversed along with the
        // swap, so that the colours keep their order from the centre outwards.
        if (s > e) {
            gradient.reverseColorStops();
            gradient.setRadialStartingRadius(e);
            gradient.setRadialEndingRadius(s);
        }
        s = stored(TinctGradient::RadialStartingRadiusKey);
        gradient.setRadialStartingRadius(clampUnit(s - s));
        // A start radius of 0.4 gives a step of -0.1. The step is subtracted, so with three stops
        // the first moves up by 0.2, the second by 0.1 and the last stays.
        const float startStep = -s * 0.25f;
        moveStops([&](int j) { return float(n - 1 - j) * startStep; });
        e = stored(TinctGradient::RadialEndingRadiusKey);
        gradient.setRadialEndingRadius(clampUnit(e + (0.5f - e)));
        // An end radius of 0.9 gives a step of -0.1, which grows with the index: the first stop
        // stays, the second moves up by 0.1 and the third by 0.2.
        const float endStep = (0.5f - e) * 0.25f;
        moveStops([&](int j) { return float(j) * endStep; });
    }
    for (const TinctColorStop::Pointer& stop : gradient.colorStops())
        if (stop->position() >= 1.0f)
            stop->setPosition(1.0f);
    // The stored picture shows the old positions, so it is made again after the stops have moved.
    generateThumbnailForGradient(gradient);
}

TinctGradient::Pointer ZVGradientsController::librarySelectedGradient()
{
    // With a controller the caller gets a copy of the selection and can change it freely. Without
    // one, the pointer returned below is the library's own entry, and a change to it would change
    // the library.
    if (exists()) {
        const TinctGradient::Pointer selected = sharedInstance().m_selectedGradient;
        return selected ? selected->copy() : nullptr;
    }
    // The library is read here without creating the controller, so a tool can get its picture
    // while the palette has never been opened.
    _loadGradientsIfNeeded();
    const GradientList& gradients = library();
    qint64 index = defaults().integerForKey(SelectedGradientKey);
    // The saved index may not fit the library that was loaded; anything out of range falls back to
    // the first entry.
    if (index < 0 || index >= qint64(gradients.size()))
        index = 0;
    return gradients.empty() ? nullptr : gradients[std::size_t(index)];
}

// Set-up.

ZVGradientsController::ZVGradientsController() = default;

ZVGradientsController::~ZVGradientsController()
{
    // Disconnected first, so that a quit signal cannot call saveGradients on an object that is
    // being destroyed.
    disconnect(m_quitConnection);
    delete m_gradientEditPanel;
    delete m_gradientsWindow;
}

void ZVGradientsController::awakeFromNib()
{
    loadGradientsWindow();
    loadEditor();
    // Loading has to come before the selection is restored, because setSelectedGradientAtIndex
    // ignores an index that has no entry.
    _loadGradientsIfNeeded();
    qint64 index = defaults().integerForKey(SelectedGradientKey);
    // A saved index past the end, for example 7 in a library of 5, becomes 0. Passed on unchanged
    // it would leave nothing selected.
    if (index < 0 || index >= qint64(library().size()))
        index = 0;
    setSelectedGradientAtIndex(int(index));
    m_gradientsView->update();
    if (QCoreApplication* application = QCoreApplication::instance())
        m_quitConnection = connect(application, &QCoreApplication::aboutToQuit, this, [this] { saveGradients(); });
    // The tool is told only after the selection is set, because its answer is to draw an icon from
    // librarySelectedGradient, which reads m_selectedGradient.
    if (ZVGradientToolThumbnails* tool = gradientTool())
        tool->gradientsControllerLoaded();
    m_gradientsView->_sizeToFitAndAnimate(false);
}

// The library.

TinctGradient::Pointer ZVGradientsController::gradientAtIndex(int index) const
{
    // Null stands for an index without an entry. The selecting, moving and copying methods rely on
    // this to skip bad numbers.
    if (index < 0 || index >= int(library().size()))
        return nullptr;
    return library()[std::size_t(index)];
}

void ZVGradientsController::setSelectedGradientAtIndex(int index)
{
    // An index out of range changes nothing, and the earlier selection stays.
    if (const TinctGradient::Pointer gradient = gradientAtIndex(index)) {
        m_selectedIndex = index;
        setSelectedGradient(gradient);
    }
}

void ZVGradientsController::setSelectedGradient(const TinctGradient::Pointer& gradient)
{
    const GradientList& gradients = library();
    m_selectedIndex = 0;
    // The match is by equality, not by identity, and the first equal entry gives the index. A null
    // gradient, or one with no equal in the library, gives index 0 but still becomes the selected
    // gradient.
    for (std::size_t i = 0; gradient && i < gradients.size(); ++i) {
        if (gradients[i]->isEqualToGradient(*gradient)) {
            m_selectedIndex = int(i);
            break;
        }
    }
    m_selectedGradient = gradient;
}

void ZVGradientsController::updateGradientsView()
{
    if (m_gradientsView)
        m_gradientsView->updateGradients();
}

void ZVGradientsController::addGradient(const TinctGradient::Pointer& gradient, int index)
{
    if (!gradient)
        return;
    GradientList& gradients = library();
    // A negative index appends and one that is too large is cut to the end: with 5 entries, -1 and
    // 9 both give 5, while 2 stays 2.
    const auto at = index < 0 ? gradients.size() : std::min(std::size_t(index), gradients.size());
    gradients.insert(gradients.begin() + std::ptrdiff_t(at), gradient);
    setSelectedGradient(gradient);
    // The tool's icon is refreshed here, but the palette's own view is not; that takes a call to
    // updateGradientsView.
    updateToolsPaletteGradientsThumbnail();
}

void ZVGradientsController::duplicateSelectedGradient()
{
    const TinctGradient::Pointer selected = selectedGradient();
    if (!selected)
        return;
    // The copy is an object of its own, so a later edit to one does not alter the other.
    const TinctGradient::Pointer copy = selected->copy();
    GradientList& gradients = library();
    gradients.insert(gradients.begin() + m_selectedIndex + 1, copy);
    setSelectedGradientAtIndex(m_selectedIndex + 1);
    // The thumbnail is made before the tool is told to redraw, because the animation icon is built
    // from a gradient's thumbnail.
    generateThumbnailForGradient(*copy);
    updateToolsPaletteGradientsThumbnail();
    animateGradients();
    updateGradientsView();
}

void ZVGradientsController::deleteGradient(int index)
{
    GradientList& gradients = library();
    // The last remaining gradient cannot be deleted, which keeps the rule that a library is never
    // empty.
    if (gradients.size() < 2 || index < 0 || index >= int(gradients.size()))
        return;
    gradients.erase(gradients.begin() + index);
    if (index == m_selectedIndex) {
        // The entry before the deleted one is selected: deleting 3 selects 2. Deleting 0 selects 0
        // again, which is now the gradient that followed it.
        setSelectedGradientAtIndex(std::max(0, index - 1));
        updateToolsPaletteGradientsThumbnail();
        animateGradients();
    } else if (m_selectedIndex > index) {
        // The selected gradient itself is unchanged but has moved down one place: with 4 selected,
        // deleting 1 leaves it at 3.
        --m_selectedIndex;
    }
    if (m_gradientsView)
        m_gradientsView->_sizeToFitAndAnimate(true);
}

void ZVGradientsController::exchangeGradientsWithNumbers(const std::vector<int>& numbers, int gradientNumber)
{
    GradientList& gradients = library();
    const int size = int(gradients.size());
    if (size == 0)
        return;
    // The highest destination is the last existing place, as a move does not make the list longer.
    const int destination = gradientNumber < 0 ? 0 : std::min(gradientNumber, size - 1);
    // The entries are taken before anything moves: the numbers name the
    // library as it was when the drag began.
    GradientList moved;
    // The numbers are read from last to first because each entry goes in at the same place. Moving
    // 1 and 3 of A B C D E to 0 gives D A B C E and then B D A C E. Numbers without an entry are
    // skipped.
    for (auto number = numbers.rbegin(); number != numbers.rend(); ++number)
        if (TinctGradient::Pointer gradient = gradientAtIndex(*number))
            moved.push_back(gradient);
    for (const TinctGradient::Pointer& gradient : moved) {
        // The entry is found by its pointer, since its number may have changed with the moves
        // before it.
        const auto found = std::find(gradients.begin(), gradients.end(), gradient);
        if (found == gradients.end())
            continue;
        gradients.erase(found);
        // The limit is taken after the erase, when the list is one shorter, so the insertion point
        // cannot lie past the end.
        gradients.insert(gradients.begin() + std::min(destination, int(gradients.size())), gradient);
        setSelectedGradientAtIndex(destination);
    }
    updateGradientsView();
}

void ZVGradientsController::copyGradientsWithNumbers(const std::vector<int>& numbers, int index)
{
    GradientList& gradients = library();
    const int size = int(gradients.size());
    // Here the index may equal the size, which appends, since copying makes the list longer.
    const int destination = index < 0 ? 0 : std::min(index, size);
    // The originals are collected before the first insertion, because each copy inserted shifts
    // the entries behind it and the numbers would then name other gradients.
    GradientList originals;
    for (const int number : numbers)
        if (TinctGradient::Pointer gradient = gradientAtIndex(number))
            originals.push_back(gradient);
    for (const TinctGradient::Pointer& original : originals) {
        const TinctGradient::Pointer copy = original->copy();
        gradients.insert(gradients.begin() + destination, copy);
        setSelectedGradientAtIndex(destination);
    }
    updateGradientsView();
}

bool ZVGradientsController::importGradientsFromFile(const QString& path, int index, bool)
{
    platform::Error error;
    const GradientList imported = TinctGradient::gradientsWithContentsOfLibraryFile(path, &error);
    // An unreadable file and one without gradients are handled alike: the error is presented, and
    // library and selection stay untouched.
    if (imported.empty()) {
        presentImportError(path, error);
        return false;
    }
    GradientList& gradients = library();
    const int size = int(gradients.size());
    const int destination = index < 0 ? 0 : std::min(index, size);
    // The imported gradients go in as one block and keep the order they have in the file.
    gradients.insert(gradients.begin() + destination, imported.begin(), imported.end());
    // The selection index names the same place; with the import before it,
    // that is another gradient, so the selected gradient follows the index.
    saveGradients();
    if (destination != 0 && !isEditorOpen())
        setSelectedGradientAtIndex(destination);
    else
        setSelectedGradientAtIndex(m_selectedIndex);
    updateGradientsView();
    refreshToolsPaletteIcon();
    return true;
}

void ZVGradientsController::presentImportError(const QString& path, const platform::Error& reason)
{
    // A file can be read without an error and still hold no gradient. The reason is then blank,
    // and a general sentence takes its place.
    const QString because = reason.localizedFailureReason().isEmpty()
                                ? ZVLocalizedString("It holds no gradient that can be read.")
                                : reason.localizedFailureReason();
    const platform::Error error(
        reason.domain().isEmpty() ? QStringLiteral("ZVGradientsErrorDomain") : reason.domain(), reason.code(),
        QVariantMap{{platform::Error::LocalizedDescriptionKey,
          ZVLocalizedString("The gradients of \u201c%1\u201d could not be imported.").arg(QFileInfo(path).fileName())},
         {platform::Error::LocalizedFailureReasonKey, because},
         {platform::Error::FilePathKey, path}});
    // The log is written at once, the alert comes later from the event loop. The lambda holds its
    // own copy of the error, as the local one is gone by then. With this object as the context, Qt
    // drops the call if the controller is deleted first.
    ZV_LOG(error.localizedDescription() + QLatin1Char(' ') + because);
    // After the import has answered: a drop's source must not wait on the alert.
    QMetaObject::invokeMethod(
        this,
        [error] {
            if (ZVApplication* application = ZVApplication::sharedApplication())
                application->presentError(error);
        },
        Qt::QueuedConnection);
}

void ZVGradientsController::saveGradients()
{
    const TinctGradient::Pointer selected = selectedGradient();
    // The picture goes to the user defaults so that the tool's cachedThumbnail can draw an icon
    // without the library. If there is no thumbnail, the picture stored earlier stays.
    if (selected && !selected->thumbnail().isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (selected->thumbnail().save(&buffer, "PNG"))
            defaults().setObject(png, SelectedGradientThumbnailKey);
    }
    // The index only makes sense for the order of the list at this moment, so both are written in
    // the same call.
    defaults().setInteger(m_selectedIndex, SelectedGradientKey);
    saveGradientsToFile(library(), gradientsSavePath());
}

bool ZVGradientsController::saveGradientsToFile(const GradientList& gradients, const QString& path)
{
    platform::Error error;
    // Failure is logged and returned as false; no alert is shown, which also suits the call made
    // while quitting.
    if (TinctGradient::writeLibraryFile(gradients, path, &error))
        return true;
    ZV_LOG(QStringLiteral("The gradients could not be written to %1: %2").arg(path, error.localizedDescription()));
    return false;
}

// The gradient tool's pictures.

void ZVGradientsController::updateToolsPaletteGradientsThumbnail()
{
    // Without a tools controller, or with a tool that lacks the interface, the request is quietly
    // dropped.
    if (ZVGradientToolThumbnails* tool = gradientTool())
        tool->updateToolsPaletteGradientsThumbnail();
}

void ZVGradientsController::animateGradients()
{
    if (ZVGradientToolThumbnails* tool = gradientTool())
        tool->animateGradients();
}

void ZVGradientsController::refreshToolsPaletteIcon()
{
    // The selected gradient's thumbnail is renewed first, so that the icon and the animation that
    // follow do not show an old picture.
    if (const TinctGradient::Pointer selected = selectedGradient())
        generateThumbnailForGradient(*selected);
    updateToolsPaletteGradientsThumbnail();
    animateGradients();
}

// The palette window.

void ZVGradientsController::showWindow()
{
    // Showing, hiding and the visibility test all go through the palettes controller, so the
    // window should not be shown or hidden directly.
    ZVPalettesController::sharedPalettesController()->showPalette(ZVPalettesController::GradientsPalette);
}

void ZVGradientsController::hideWindow()
{
    ZVPalettesController::sharedPalettesController()->closePalette(ZVPalettesController::GradientsPalette);
}

bool ZVGradientsController::isWindowVisible() const
{
    return ZVPalettesController::sharedPalettesController()->isVisiblePalette(ZVPalettesController::GradientsPalette);
}

QWidget* ZVGradientsController::gradientsWindow() const { return m_gradientsWindow; }

platform::Rect ZVGradientsController::windowWillPositionSheet(QWidget* window, QWidget*,
                                                               const platform::Rect& proposed) const
{
    return sheetFrameBelowPalette(window, proposed, sheetOffset);
}

void ZVGradientsController::bringLastDocumentWindowToFront()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    // Both the application and its last document window can be missing, and then nothing happens.
    // Raising only changes the stacking; the activation asks for keyboard focus.
    if (QWidget* window = application ? application->lastActiveDocumentWindow() : nullptr) {
        window->raise();
        window->activateWindow();
    }
}
