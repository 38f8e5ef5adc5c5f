/*
 * Keeps two sets of data per palette: the registration, with its defaults, loaded flag and Tab
 * mark, and the saved record, with open flag, size and position. Windows come through
 * windowForPalette, which on first success applies the record and installs an event filter. From
 * then on moves flow back into the record, and a will-close notification clears its open flag.
 * Records change in memory until savePalettesDefaults writes them out, so that call has to come
 * before the manager is released. Positions are top-left corners as fractions of a screen, with y
 * growing upward.
 */
#include "app/ZVPalettesController.h"

#include "controls/UmbraPanel.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QEvent>
#include <QPointF>
#include <QSizeF>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// A QPointer goes null by itself when the manager is deleted, so exists() and the next
// sharedPalettesController() need no separate reset.
QPointer<ZVPalettesController>& sharedController()
{
    static QPointer<ZVPalettesController> controller;
    return controller;
}

const QString kWillCloseNotification = QStringLiteral("NSWindowWillCloseNotification");
const QString kPaletteHideSetting = QStringLiteral("preferences_general_paletteHide");

// The photo browser's content needs this width.
constexpr double kPhotoBrowserMinimumWidth = 300;

// How far a frame may stay beyond the visible part of its screen.
constexpr double kSideMargin = 8;
constexpr double kTopBottomMargin = 5;

// One row of the built-in table. Without a size the record gets none either, so the window keeps
// the size it comes with.
struct PaletteDefinition {
    const QString& name;
    bool visible;
    std::optional<QSizeF> size;
    // Horizontal distance from the gravity's side edge to the window's left edge, and vertical
    // distance from its top or bottom edge to the window's top edge.
    QPointF distance;
    const QString& gravity;
    // Looked up letter for letter in the user defaults, so respelling one loses the value stored
    // under it.
    const char* oldVisibilityKey;
};

} // namespace

ZVPalettesController* ZVPalettesController::sharedPalettesController()
{
    QPointer<ZVPalettesController>& controller = sharedController();
    if (!controller)
        controller = new ZVPalettesController;
    return controller;
}

bool ZVPalettesController::exists()
{
    return !sharedController().isNull();
}

void ZVPalettesController::releaseSharedPalettesController()
{
    // Nothing is saved here: record changes since the last savePalettesDefaults are dropped with
    // the manager.
    delete sharedController().data();
}

ZVPalettesController::ZVPalettesController()
{
    // The notification's object is an untyped pointer and the cast checks nothing, so a poster
    // must pass a QWidget*. windowWillClose merely compares it by address, which lets windows that
    // are no palettes fall through.
    m_willCloseObserver = platform::NotificationCenter::defaultCenter().addObserver(
        kWillCloseNotification, nullptr, [this](const platform::Notification& notification) {
            windowWillClose(static_cast<QWidget*>(const_cast<void*>(notification.object)));
        });
    registerDefaultPalettes();
}

ZVPalettesController::~ZVPalettesController()
{
    // The observer's lambda holds this, so it is removed before anything else is torn down.
    platform::NotificationCenter::defaultCenter().removeObserver(m_willCloseObserver);
    for (const auto& animation : std::as_const(m_alphaAnimations))
        delete animation.data();
    for (const auto& animation : std::as_const(m_frameAnimations))
        delete animation.data();
    // Windows delivered by other providers belong to their owners and are left alone. A window
    // that is already gone reads as null here, and deleting null does nothing.
    for (auto& [name, window] : m_ownWindows)
        delete window.data();
}

void ZVPalettesController::registerDefaultPalettes()
{
    const PaletteDefinition palettes[] = {
        {ToolsPalette, true, std::nullopt, {12, 38}, GravityTopLeft, "panels_visibile_tools"},
        {ToolOptionsPalette, true, std::nullopt, {12, 270}, GravityBottomLeft, "panels_visibile_toolsOptions"},
        {LayersPalette, true, QSizeF(270, 364), {282, 40}, GravityTopRight, "panels_visibile_layers"},
        {MasksPalette, false, QSizeF(250, 200), {726, 412}, GravityTopRight, "panels_visibile_masks"},
        {BrushesPalette, true, std::nullopt, {250, 270}, GravityBottomRight, "panels_visibile_brush"},
        {GradientsPalette, false, std::nullopt, {470, 270}, GravityBottomRight, "panels_visibile_gradients"},
        {SwatchesPalette, true, std::nullopt, {250, 412}, GravityTopRight, "panels_visibile_swatches"},
        {ScratchPalette, false, std::nullopt, {467, 412}, GravityTopRight, "panels_visibile_scratch"},
        {PhotoBrowserPalette, false, QSizeF(300, 364), {591, 40}, GravityTopRight, "panels_visibile_photobrowser"},
        {ColorPalette, false, QSizeF(190, 349), {511, 40}, GravityTopLeft, "panels_visibile_colors"},
        {FontPalette, false, QSizeF(370, 349), {116, 40}, GravityTopLeft, "panels_visibile_fonts"},
    };
    for (const PaletteDefinition& palette : palettes) {
        const QString name = palette.name;
        if (name == ColorPalette)
            m_windowProviders[name] = [this] { return colorPanelWindow(); };
        else if (name == FontPalette)
            m_windowProviders[name] = [this] { return sharedFontPanel(); };
        else
            m_windowProviders[name] = [this, name] { return standInWindow(name); };

        QVariantMap options{
            {DefaultsVisibleKey, palette.visible},
            {DefaultsFrameOriginKey, palette.distance},
            {DefaultsFrameOriginGravityKey, palette.gravity},
            {OldDefaultsVisibleKey, QString::fromLatin1(palette.oldVisibilityKey)},
        };
        if (palette.size)
            options.insert(DefaultsFrameSizeKey, *palette.size);
        addPalette(name, options);
    }
}

void ZVPalettesController::setWindowProviderForPalette(const QString& name, WindowProvider provider)
{
    // Placement and the event filter are done once, for the first window a palette delivers, so a
    // provider should be set before the first windowForPalette call that succeeds.
    m_windowProviders[name] = std::move(provider);
}

void ZVPalettesController::addPalette(const QString& name, const QVariantMap& options)
{
    if (m_palettesDictionary.count(name))
        return;
    QVariantMap registration = options;
    // Overrides any loaded flag in the options, so that the first fetch of the window still sets
    // it up.
    registration.insert(LoadedKey, false);
    m_palettesDictionary.emplace(name, registration);
    // Has to follow the emplace, since it finds the registration by name. It fills in the record
    // without creating a window.
    updateDefaultsForPalette(name);
}

const QString* ZVPalettesController::paletteNameObject(const QString& name) const
{
    const auto found = m_palettesDictionary.find(name);
    // The address of a std::map key stays the same while other entries are added, so listeners can
    // hold on to this pointer as long as the manager lives.
    return found == m_palettesDictionary.end() ? nullptr : &found->first;
}

// Saved records.

const std::map<QString, QVariantMap>& ZVPalettesController::palettesDefaults()
{
    // The user defaults are read once. Later changes made there by others go unnoticed until a new
    // manager is created.
    if (!m_palettesDefaultsRead) {
        m_palettesDefaultsRead = true;
        platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
        if (!defaults.hasValueForKey(PalettesDefaultsKey))
            defaults.setObject(QVariantMap(), PalettesDefaultsKey);
        const QVariantMap stored = defaults.dictionaryForKey(PalettesDefaultsKey);
        // A stored value that is no map becomes an empty record, which updateDefaultsForPalette
        // then fills from the registration.
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            m_palettesDefaults[it.key()] = it.value().toMap();
    }
    return m_palettesDefaults;
}

QVariantMap& ZVPalettesController::savedRecord(const QString& name)
{
    // Called for its side effect: if the stored records were read after a change made here, they
    // would overwrite it. The lookup below creates an empty record for an unknown name, and that
    // would be saved too.
    palettesDefaults();
    return m_palettesDefaults[name];
}

void ZVPalettesController::setPaletteVisible(const QString& name, bool visible)
{
    savedRecord(name).insert(VisibleKey, visible);
}

bool ZVPalettesController::isVisiblePalette(const QString& name)
{
    // Uses find rather than savedRecord, so asking about an unknown name leaves no empty record
    // behind. The answer is the open flag, whether or not a window is loaded or lies on a screen.
    const auto& records = palettesDefaults();
    const auto found = records.find(name);
    return found != records.end() && found->second.value(VisibleKey).toBool();
}

// Turns the registered distances into a top-left corner with y upward. On a 1440 by 900 screen,
// {282, 40} from the top right gives (1158, 860), and {12, 270} from the bottom left gives (12,
// 270).
platform::Point ZVPalettesController::defaultTopLeft(const QVariantMap& registration, const platform::Rect& screen) const
{
    const QPointF distance = registration.value(DefaultsFrameOriginKey).toPointF();
    const QString gravity = registration.value(DefaultsFrameOriginGravityKey).toString();
    const double dx = distance.x();
    const double dy = distance.y();
    if (gravity == GravityTopRight)
        return {screen.size.width - dx, screen.size.height - dy};
    if (gravity == GravityBottomRight)
        return {screen.size.width - dx, dy};
    if (gravity == GravityBottomLeft)
        return {dx, dy};
    // Top left, and the choice for a registration without a gravity.
    return {screen.origin.x + dx, screen.size.height - dy};
}

// Fills in missing keys of the record and, once the window is loaded, refreshes its size and
// position. Runs at registration, on window moves and before saving.
void ZVPalettesController::updateDefaultsForPalette(const QString& name)
{
    const auto registrationEntry = m_palettesDictionary.find(name);
    if (registrationEntry == m_palettesDictionary.end())
        return;
    const QVariantMap& registration = registrationEntry->second;
    const platform::Rect screen = mainScreenFrame();
    if (platform::isEmptyRect(screen))
        return; // no screen to measure against: the record stays as it is

    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    QVariantMap& record = savedRecord(name);

    // A saved flag wins, then the flag under the old key, then the registered default. The old key
    // is removed once taken over, so it cannot be applied a second time.
    if (!record.contains(VisibleKey)) {
        const QString oldKey = registration.value(OldDefaultsVisibleKey).toString();
        if (!oldKey.isEmpty() && defaults.hasValueForKey(oldKey)) {
            record.insert(VisibleKey, defaults.boolForKey(oldKey));
            defaults.removeObjectForKey(oldKey);
        }
    }
    if (!record.contains(VisibleKey))
        record.insert(VisibleKey, registration.value(DefaultsVisibleKey).toBool());

    // Looks in the loaded windows instead of calling windowForPalette, so that recording never
    // creates a window. The pointer is null if the window has since been destroyed.
    const bool loaded = registration.value(LoadedKey).toBool();
    const auto loadedEntry = m_loadedPalettes.find(name);
    QWidget* window = loaded && loadedEntry != m_loadedPalettes.end() ? loadedEntry->second.data() : nullptr;

    // The first pass stores the default size and later ones the real size. A palette with neither
    // a saved nor a default size gets no entry.
    if (!record.contains(FrameSizeKey) && registration.contains(DefaultsFrameSizeKey))
        record.insert(FrameSizeKey, stringFromSize(platform::Size::fromQSizeF(registration.value(DefaultsFrameSizeKey).toSizeF())));
    else if (record.contains(FrameSizeKey) && window)
        record.insert(FrameSizeKey, stringFromSize(frameOfWindow(window).size));

    // The first position comes from the defaults, not from the window. For (1158, 860) on a 1440
    // by 900 screen the stored fractions are about 0.804 and 0.956.
    if (!record.contains(FrameOriginKey)) {
        const platform::Point topLeft = defaultTopLeft(registration, screen);
        record.insert(FrameOriginKey,
                      stringFromPoint({topLeft.x / screen.size.width, topLeft.y / screen.size.height}));
        return;
    }
    if (!window)
        return;

    // With y upward the top edge is minY plus height. A 364 high frame at (144, 100) on a 1440 by
    // 900 first screen is stored as 0.1 and 464 / 900, about 0.516.
    const platform::Rect frame = frameOfWindow(window);
    const QList<platform::Rect> screens = screenFrames();
    const platform::Rect first = screens.value(0);
    const platform::Point origin{(minX(first) + minX(frame)) / width(first),
                                 (minY(first) + minY(frame) + height(frame)) / height(first)};
    record.insert(FrameOriginKey, stringFromPoint(origin));

    // A window on no screen has no own-screen position to keep.
    const std::optional<platform::Rect> own = screenFrameOfWindow(frame, false);
    // The last relative position stays in the record, and updateFrameForPalette falls back on it
    // once the window is off all screens.
    if (!own)
        return;
    // The same corner measured on the window's own screen. With a 1920 wide screen starting at x =
    // 1440, a frame at x = 1632 has the relative fraction 192 / 1920 = 0.1, while the first
    // screen's fraction is 1632 / 1440, about 1.13.
    const platform::Point relative{(minX(frame) - minX(*own)) / width(*own),
                                   (minY(frame) - minY(*own) + height(frame)) / height(*own)};
    // On a first screen that starts at zero both points agree, so the extra key is kept just for
    // windows on other screens.
    if (relative == origin)
        record.remove(FrameRelativeOriginKey);
    else
        record.insert(FrameRelativeOriginKey, stringFromPoint(relative));
}

// Fetching and placing windows.

QWidget* ZVPalettesController::windowForPalette(const QString& name)
{
    const auto registrationEntry = m_palettesDictionary.find(name);
    if (registrationEntry == m_palettesDictionary.end())
        return nullptr;
    const auto provider = m_windowProviders.find(name);
    // The provider runs on each call, so it should hand back the same window every time. A null
    // result leaves the palette unloaded, and the next call tries again.
    QWidget* window = provider != m_windowProviders.end() && provider->second ? provider->second() : nullptr;
    if (!window)
        return nullptr;
    QVariantMap& registration = registrationEntry->second;
    if (registration.value(LoadedKey).toBool())
        return window;

    // Widens a narrower saved size before it is applied below: a saved 250 by 364 becomes 300 by
    // 364.
    if (name == PhotoBrowserPalette) {
        QVariantMap& record = savedRecord(name);
        if (record.contains(FrameSizeKey)) {
            const platform::Size size = sizeFromString(record.value(FrameSizeKey).toString());
            if (size.width < kPhotoBrowserMinimumWidth)
                record.insert(FrameSizeKey, stringFromSize({kPhotoBrowserMinimumWidth, size.height}));
        }
    }

    // Must be set before loadDefaultsForPalette, which calls this method again. The flag makes
    // that inner call return at once instead of recursing without end.
    registration.insert(LoadedKey, true);
    m_loadedPalettes[name] = window;
    // Runs before the event filter is installed, so that its own resizing and moving do not come
    // back as moves and overwrite the record being applied.
    loadDefaultsForPalette(name);
    // Moves and closes of the window reach the manager as its delegate's would.
    window->installEventFilter(this);
    // A click on a palette leaves the keys with the document.
    if (auto* panel = qobject_cast<UmbraPanel*>(window))
        panel->setBecomesKeyOnlyIfNeeded(true);
    return window;
}

QString ZVPalettesController::paletteForWindow(const QWidget* window) const
{
    if (!window)
        return {};
    // Finds loaded palettes alone: a window is unknown here until windowForPalette has set it up.
    for (const auto& [name, loaded] : m_loadedPalettes) {
        if (loaded == window)
            return name;
    }
    return {};
}

void ZVPalettesController::loadDefaultsForPalette(const QString& name)
{
    QWidget* window = windowForPalette(name);
    if (!window)
        return;
    const platform::Rect screen = mainScreenFrame();
    const QVariantMap& record = savedRecord(name);
    // The colour and font panels keep the size they come with, though their records hold one.
    if (record.contains(FrameSizeKey) && name != ColorPalette && name != FontPalette) {
        const platform::Size size = sizeFromString(record.value(FrameSizeKey).toString());
        const platform::Rect frame = frameOfWindow(window);
        // Resizes with the top edge fixed. A frame from y = 100 to 400 given the height 364 starts
        // at y = 36.
        setFrameOfWindow(window, {minX(frame), maxY(frame) - size.height, size.width, size.height});
    }
    const platform::Point fractions = pointFromString(record.value(FrameOriginKey).toString());
    setFrameTopLeftPoint(window, {fractions.x * screen.size.width, fractions.y * screen.size.height});
}

void ZVPalettesController::updateFrameForPalette(const QString& name)
{
    QWidget* window = windowForPalette(name);
    if (!window)
        return;
    const QVariantMap& registration = m_palettesDictionary.at(name);
    const QVariantMap& record = savedRecord(name);
    const platform::Rect frame = frameOfWindow(window);

    // Off all screens, for instance after a monitor was unplugged: first try the position relative
    // to its former screen, now on the main one, then the registered default.
    if (!screenFrameOfWindow(frame, false)) {
        const platform::Rect screen = mainScreenFrame();
        if (record.contains(FrameRelativeOriginKey)) {
            const platform::Point relative = pointFromString(record.value(FrameRelativeOriginKey).toString());
            setFrameTopLeftPoint(window, {relative.x * screen.size.width, relative.y * screen.size.height});
        }
        // The frame is read again because the step above may have moved the window.
        if (!screenFrameOfWindow(frameOfWindow(window), false))
            setFrameTopLeftPoint(window, defaultTopLeft(registration, screen));
        return;
    }

    const std::optional<platform::Rect> visible = screenFrameOfWindow(frame, true);
    if (!visible || platform::containsRect(*visible, frame))
        return;
    // Clamping a frame shrunk by the margins lets the real one stand out by that much. With a
    // visible part from x = 0 to 1440, a 270 wide frame at 1300 shrinks to 254 at 1308, is clamped
    // to 1186 and grows back to 1178, ending at 1448.
    const platform::Rect inner{minX(frame) + kSideMargin, minY(frame) + kTopBottomMargin,
                               width(frame) - 2 * kSideMargin, height(frame) - 2 * kTopBottomMargin};
    const platform::Rect clamped = clampRect(inner, *visible);
    animateFrame(window,
                 {minX(clamped) - kSideMargin, minY(clamped) - kTopBottomMargin,
                  width(clamped) + 2 * kSideMargin, height(clamped) + 2 * kTopBottomMargin},
                 MoveDuration);
}

platform::Rect ZVPalettesController::clampRect(const platform::Rect& rect, const platform::Rect& target)
{
    const auto clampAxis = [](double origin, double size, double targetOrigin, double targetSize) {
        // Tested first, since a size beyond the target would fail at one edge or the other
        // wherever it went. A size of 300 in a target from 0 to 200 starts at -50, with 50 over on
        // both sides.
        if (size >= targetSize)
            return targetOrigin + targetSize / 2 - size / 2;
        if (origin < targetOrigin)
            return targetOrigin;
        if (origin + size > targetOrigin + targetSize)
            return targetOrigin + targetSize - size;
        return origin;
    };
    return {clampAxis(rect.origin.x, rect.size.width, target.origin.x, target.size.width),
            clampAxis(rect.origin.y, rect.size.height, target.origin.y, target.size.height),
            rect.size.width, rect.size.height};
}

bool ZVPalettesController::isVisibleOnScreenPalette(const QString& name)
{
    // Fetches the window, so the question itself may load the palette. It concerns position alone,
    // not whether the window is shown.
    QWidget* window = windowForPalette(name);
    return window && screenFrameOfWindow(frameOfWindow(window), false).has_value();
}

// Showing, hiding, closing.

void ZVPalettesController::showPalette(const QString& name, bool animated)
{
    // Drops the palette's Tab mark first, so that the next Tab press does not count it among those
    // to bring back.
    unlockPalette(name);
    updateFrameForPalette(name);
    showWindow(windowForPalette(name), animated);
}

void ZVPalettesController::hidePalette(const QString& name, bool animated)
{
    hideWindow(windowForPalette(name), animated);
}

void ZVPalettesController::closePalette(const QString& name)
{
    QWidget* window = windowForPalette(name);
    if (!window || sheetOfWindow(window))
        return;
    closeWindow(window, true);
}

void ZVPalettesController::closePalette(const QString& name, bool animated)
{
    // Unlike the form with one argument, this one does not look for an attached sheet before
    // calling closeWindow.
    closeWindow(windowForPalette(name), animated);
}

void ZVPalettesController::togglePalette(const QString& name)
{
    // Decides by the open flag, so an open palette that lies off screen is closed rather than
    // brought back.
    if (isVisiblePalette(name))
        closePalette(name);
    else
        showPalette(name);
}

QStringList ZVPalettesController::visiblePaletteNames()
{
    // The names are collected up front, so callers can show or close palettes while the flags they
    // were chosen by change.
    QStringList names;
    for (const auto& [name, registration] : m_palettesDictionary) {
        if (isVisiblePalette(name))
            names.append(name);
    }
    return names;
}

void ZVPalettesController::showPalettesAnimated(bool animated)
{
    if (isLocked())
        return;
    for (const QString& name : visiblePaletteNames())
        showPalette(name, animated);
}

void ZVPalettesController::hidePalettesAnimated(bool animated)
{
    for (const QString& name : visiblePaletteNames())
        hidePalette(name, animated);
}

void ZVPalettesController::closePalettes()
{
    for (const QString& name : visiblePaletteNames())
        closePalette(name, true);
}

// The Tab key.

void ZVPalettesController::togglePalettes()
{
    // One remaining mark is enough to choose bringing back. If Tab closed two palettes and one was
    // reopened by name, the next Tab returns the other.
    const bool anyClosedByTab = std::any_of(m_palettesDictionary.begin(), m_palettesDictionary.end(),
        [](const auto& entry) { return entry.second.value(ToggleLockKey).toBool(); });
    if (anyClosedByTab) {
        // Restores the open flags that showPalettes goes by, so it has to come first. While a lock
        // token is held the flags still return, though nothing is shown.
        unlockPalettes();
        showPalettes();
    } else {
        // Marks must be set before closing, because lockPalette takes only palettes whose open
        // flag is set and closing clears it.
        lockPalettes();
        closePalettes();
    }
}

void ZVPalettesController::lockPalettes()
{
    // Changing values while looping is fine here, since lockPalette adds and removes no map
    // entries.
    for (const auto& [name, registration] : m_palettesDictionary)
        lockPalette(name);
}

void ZVPalettesController::lockPalette(const QString& name)
{
    const auto found = m_palettesDictionary.find(name);
    if (found != m_palettesDictionary.end() && isVisiblePalette(name))
        found->second.insert(ToggleLockKey, true);
}

void ZVPalettesController::unlockPalettes()
{
    for (const auto& [name, registration] : m_palettesDictionary)
        unlockPalette(name);
}

void ZVPalettesController::unlockPalette(const QString& name)
{
    const auto found = m_palettesDictionary.find(name);
    if (found == m_palettesDictionary.end() || !found->second.value(ToggleLockKey).toBool())
        return;
    // Only a marked palette reaches this point, so unlocking never opens one that was closed
    // before Tab was pressed.
    found->second.insert(ToggleLockKey, false);
    setPaletteVisible(name, true);
}

// Lock tokens.

void ZVPalettesController::lockWithKey(const QString& key)
{
    // Tokens are not counted: after two locks with the same key, a single unlockWithKey releases
    // both.
    m_lockKeys.append(key);
}

void ZVPalettesController::unlockWithKey(const QString& key)
{
    m_lockKeys.removeAll(key);
}

bool ZVPalettesController::hideUnnecessaryPalettes() const
{
    return platform::UserDefaults::standardUserDefaults().integerForKey(kPaletteHideSetting) != 0;
}

// Reset and quit.

void ZVPalettesController::resetPalettes()
{
    const platform::Rect screen = mainScreenFrame();
    const platform::Rect visible = mainScreenVisibleFrame();
    for (const auto& [name, registration] : m_palettesDictionary) {
        // Loads palettes not yet fetched as well, and skips those whose owner has no window. Open
        // flags are not changed here.
        QWidget* window = windowForPalette(name);
        if (!window)
            continue;
        const platform::Rect current = frameOfWindow(window);
        const platform::Size size = registration.contains(DefaultsFrameSizeKey)
            ? platform::Size::fromQSizeF(registration.value(DefaultsFrameSizeKey).toSizeF())
            : current.size;
        // Without a registered position the bottom-left corner stays, so a new height moves the
        // top edge.
        platform::Point origin = current.origin;
        if (registration.contains(DefaultsFrameOriginKey)) {
            const QPointF distance = registration.value(DefaultsFrameOriginKey).toPointF();
            const QString gravity = registration.value(DefaultsFrameOriginGravityKey).toString();
            const double dx = distance.x();
            const double dy = distance.y();
            // Frames start at the bottom while the distances fix the top edge, so the height is
            // subtracted. On a 1440 by 900 screen starting at zero, {282, 40} from the top right
            // with height 364 gives (1158, 496).
            const double h = size.height;
            if (gravity == GravityTopRight)
                origin = {minX(screen) + width(screen) - dx, minY(screen) + height(screen) - dy - h};
            else if (gravity == GravityBottomRight)
                origin = {minX(screen) + width(screen) - dx, minY(screen) + dy - h};
            else if (gravity == GravityBottomLeft)
                origin = {minX(screen) + dx, minY(screen) + dy - h};
            else
                origin = {minX(screen) + dx, minY(screen) + height(screen) - dy - h};
        }
        // Clamps the full frame, without the margins updateFrameForPalette allows. The record
        // follows through the window's Move events.
        animateFrame(window, clampRect({origin, size}, visible), ResetDuration);
    }
}

void ZVPalettesController::savePalettesDefaults()
{
    // Palettes closed by Tab count as open again before the records are written, so the next
    // launch shows them. The marks themselves are not saved.
    unlockPalettes();
    for (const auto& [name, registration] : m_palettesDictionary)
        updateDefaultsForPalette(name);
    QVariantMap records;
    // Takes in all cached records, including those of names not registered in this run, so their
    // settings are kept.
    for (const auto& [name, record] : palettesDefaults())
        records.insert(name, record);
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setObject(records, PalettesDefaultsKey);
    defaults.synchronize();
}

// Window delegate.

void ZVPalettesController::windowWillClose(QWidget* window)
{
    const QString name = paletteForWindow(window);
    if (name.isEmpty())
        return;
    // The flag is cleared before posting, so a listener that asks isVisiblePalette already gets
    // the new answer.
    setPaletteVisible(name, false);
    postPaletteNotification(PaletteWillCloseNotification, name);
}

void ZVPalettesController::postPaletteNotification(const QString& notification, const QString& name)
{
    platform::NotificationCenter::defaultCenter().postNotification(notification, paletteNameObject(name));
}

bool ZVPalettesController::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    const QString name = paletteForWindow(window);
    if (name.isEmpty())
        return false;
    switch (event->type()) {
    case QEvent::Move:
        // Runs for each step of an animated move too, which costs no write to the user defaults.
        // Resizes are not watched: a new size is recorded with the next move or save.
        updateDefaultsForPalette(name);
        break;
    case QEvent::Close:
        // The system panels' own close buttons close them through the manager.
        if ((name == ColorPalette || name == FontPalette) && event->spontaneous()) {
            // Ignoring and swallowing the event keeps Qt from closing the panel at once, and
            // closePalette takes over. A close() from code is not spontaneous and passes through,
            // so the manager's own closing is not caught here again.
            event->ignore();
            closePalette(name);
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}
