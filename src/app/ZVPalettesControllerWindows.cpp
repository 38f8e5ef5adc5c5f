// The palettes manager's work on windows: fades, frames in the records'
// upward coordinates, the stand-in palette windows and the system panels.
#include "app/ZVPalettesController.h"

#include "app/ZVApplication.h"
#include "app/ZVColorPanelWindow.h"
#include "controls/UmbraContentViewHost.h"
#include "controls/UmbraPanel.h"
#include "platform/Bundle.h"
#include "platform/LocalizedString.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Dynamic property in which setAlphaValue stores a window's exact alpha for alphaValue to read
// back.
const char* const kAlphaValueProperty = "zvAlphaValue";

// The name is held by reference, so the string must outlive the table. The title is a lookup key
// that is translated when the panel is made.
struct StandInPalette {
    const QString& name;
    const char* title;
    QSize size;
};

// Until their owners take over, these palettes are empty dark panels of
// about the size their content will have. The tools, tool options, layers,
// masks, swatches, scratch, gradients and photo browser palettes have their
// owners: the editor gives the manager their windows.
const StandInPalette kStandInPalettes[] = {
    {ZVPalettesController::BrushesPalette, "Brushes", {220, 250}},
};

// The records measure y upward from the bottom of the first screen; the
// window system measures it downward from the top of its desktop.
QRect firstScreenGeometry()
{
    // Without a screen this is an empty rectangle at 0, 0, and the two conversions below still
    // work, flipping around y = 0.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

// The lower edge becomes the origin. On a first screen of 1920 by 1080 at 0, 0, a rectangle at
// (100, 50) of 300 by 200 gets y = 1080 - (50 + 200) = 830.
platform::Rect toRecordSpace(const QRectF& rect)
{
    // y() + height() is the true lower edge; QRect::bottom() is one less and would shift the
    // result by a pixel.
    const QRect first = firstScreenGeometry();
    return {rect.x() - first.x(), (first.y() + first.height()) - (rect.y() + rect.height()), rect.width(),
            rect.height()};
}

// Undoes toRecordSpace as long as the first screen has not changed: y = 830 with height 200 goes
// back to 1080 - (830 + 200) = 50.
QRectF toScreenSpace(const platform::Rect& rect)
{
    const QRect first = firstScreenGeometry();
    return QRectF(rect.origin.x + first.x(), (first.y() + first.height()) - (rect.origin.y + rect.size.height),
                  rect.size.width, rect.size.height);
}

// Writes the fewest digits that read back as the same double, so a frame does not drift when it is
// saved and loaded again; 220.0 becomes "220".
QString shortestNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<std::pair<double, double>> pairFromString(const QString& string)
{
    // The items may hold neither commas nor braces, so "{1, 2}" matches while "{1}" and "{1, 2,
    // 3}" do not. Space around the items is dropped.
    static const QRegularExpression pattern(QStringLiteral("^\\s*\\{\\s*([^,{}]+?)\\s*,\\s*([^,{}]+?)\\s*\\}\\s*$"));
    const QRegularExpressionMatch match = pattern.match(string);
    if (!match.hasMatch())
        return std::nullopt;
    bool firstOk = false;
    bool secondOk = false;
    const double first = match.captured(1).toDouble(&firstOk);
    const double second = match.captured(2).toDouble(&secondOk);
    if (!firstOk || !secondOk || !std::isfinite(first) || !std::isfinite(second))
        return std::nullopt;
    return std::pair{first, second};
}

// Menus and tooltips can be children of a palette; childWindows uses this to keep them out of its
// fades.
bool isTransientWindow(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip;
}

} // namespace

// Frames.

QList<platform::Rect> ZVPalettesController::screenFrames()
{
    // The primary screen comes first, and its frame starts at 0, 0 in record space. The others
    // follow in Qt's order.
    QList<platform::Rect> frames;
    const QScreen* first = QGuiApplication::primaryScreen();
    if (first)
        frames.append(toRecordSpace(QRectF(first->geometry())));
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != first)
            frames.append(toRecordSpace(QRectF(screen->geometry())));
    }
    return frames;
}

// Picks the screen that shares the largest area with the frame; on a tie the earlier one stays. A
// frame that overlaps no screen gives nullopt, for example one recorded on a display since
// unplugged.
std::optional<platform::Rect> ZVPalettesController::screenFrameOfWindow(const platform::Rect& frame, bool visiblePart)
{
    const QScreen* best = nullptr;
    double bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const platform::Rect overlap = platform::intersectionRect(toRecordSpace(QRectF(screen->geometry())), frame);
        const double area = width(overlap) * height(overlap);
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    if (!best)
        return std::nullopt;
    // The choice was made on whole screens; visiblePart merely selects which rectangle of the
    // winner is returned, with or without the space that taskbars and docks reserve.
    return toRecordSpace(QRectF(visiblePart ? best->availableGeometry() : best->geometry()));
}

// Follows the active window's screen and falls back to the primary one, so the answer can change
// when another window is activated. With no screen it is zeroRect.
platform::Rect ZVPalettesController::mainScreenFrame()
{
    const QWidget* keyWindow = QApplication::activeWindow();
    const QScreen* screen = keyWindow && keyWindow->screen() ? keyWindow->screen() : QGuiApplication::primaryScreen();
    return screen ? toRecordSpace(QRectF(screen->geometry())) : platform::zeroRect;
}

platform::Rect ZVPalettesController::mainScreenVisibleFrame()
{
    const QWidget* keyWindow = QApplication::activeWindow();
    const QScreen* screen = keyWindow && keyWindow->screen() ? keyWindow->screen() : QGuiApplication::primaryScreen();
    return screen ? toRecordSpace(QRectF(screen->availableGeometry())) : platform::zeroRect;
}

// This is the outer frame, title bar and borders included; setFrameOfWindow expects the same.
platform::Rect ZVPalettesController::frameOfWindow(const QWidget* window)
{
    return toRecordSpace(QRectF(window->frameGeometry()));
}

void ZVPalettesController::setFrameOfWindow(QWidget* window, const platform::Rect& frame)
{
    const QRectF onScreen = toScreenSpace(frame);
    // The dark windows keep their own frame rules.
    if (auto* host = dynamic_cast<UmbraContentViewHost*>(window)) {
        // The host gets the rectangle already flipped to y downward, not in record coordinates.
        host->setFrame(platform::Rect::fromQRectF(onScreen), true);
        return;
    }
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    // setGeometry takes the area inside the decorations. With a 30 pixel title bar and no borders,
    // a frame of 300 by 230 leaves 300 by 200 inside. Without this step the window would grow by
    // its decorations at each save and restore.
    const QMargins decorations(inner.left() - outer.left(), inner.top() - outer.top(),
                               outer.right() - inner.right(), outer.bottom() - inner.bottom());
    window->setGeometry(onScreen.toRect().marginsRemoved(decorations));
}

// Moves the window and keeps its size. The origin is the bottom left corner, so a top left at y =
// 900 for a window 250 high means an origin at y = 650.
void ZVPalettesController::setFrameTopLeftPoint(QWidget* window, const platform::Point& topLeft)
{
    const platform::Rect frame = frameOfWindow(window);
    setFrameOfWindow(window, {topLeft.x, topLeft.y - height(frame), width(frame), height(frame)});
}

QString ZVPalettesController::stringFromPoint(const platform::Point& point)
{
    return QStringLiteral("{%1, %2}").arg(shortestNumber(point.x), shortestNumber(point.y));
}

QString ZVPalettesController::stringFromSize(const platform::Size& size)
{
    return QStringLiteral("{%1, %2}").arg(shortestNumber(size.width), shortestNumber(size.height));
}

// Text that does not parse gives the zero point, which a caller cannot tell from a stored "{0,
// 0}".
platform::Point ZVPalettesController::pointFromString(const QString& string)
{
    const auto values = pairFromString(string);
    return values ? platform::Point{values->first, values->second} : platform::Point{};
}

platform::Size ZVPalettesController::sizeFromString(const QString& string)
{
    const auto values = pairFromString(string);
    return values ? platform::Size{values->first, values->second} : platform::Size{};
}

void ZVPalettesController::animateFrame(QWidget* window, const platform::Rect& frame, int duration)
{
    // Two animations on one window would pull it towards two targets. Because the old one stops
    // first, the start value below is the place it had reached.
    if (QVariantAnimation* running = m_frameAnimations.value(window))
        running->stop();
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(duration);
    animation->setStartValue(frameOfWindow(window).toQRectF());
    animation->setEndValue(frame.toQRectF());
    // The animation belongs to the manager and may outlast the window; the guarded pointer then
    // turns the remaining steps into nothing.
    QPointer<QWidget> target = window;
    connect(animation, &QVariantAnimation::valueChanged, this, [target](const QVariant& value) {
        if (target)
            setFrameOfWindow(target, platform::Rect::fromQRectF(value.toRectF()));
    });
    m_frameAnimations.insert(window, animation);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Alpha.

double ZVPalettesController::alphaValue(const QWidget* window)
{
    // QWidget keeps opacity in steps of 1/255, so 0.001 would read back as 0 and animationDidStop
    // would take a hidden window for a closed one. The property keeps the exact value.
    const QVariant alpha = window->property(kAlphaValueProperty);
    return alpha.isValid() ? alpha.toDouble() : window->windowOpacity();
}

// The property and the real opacity must change together, as alphaValue prefers the property. A
// running fade is not stopped here; setAlphaAtOnce does that.
void ZVPalettesController::setAlphaValue(QWidget* window, double alpha)
{
    window->setProperty(kAlphaValueProperty, alpha);
    window->setWindowOpacity(alpha);
}

// A fade left running would overwrite the new value at its next step.
void ZVPalettesController::setAlphaAtOnce(QWidget* window, double alpha)
{
    if (QVariantAnimation* running = m_alphaAnimations.value(window))
        running->stop();
    setAlphaValue(window, alpha);
}

// Starts from the present alpha, so a fade that reverses another goes on from where that one
// stopped instead of jumping.
void ZVPalettesController::animateAlpha(QWidget* window, double alpha)
{
    if (QVariantAnimation* running = m_alphaAnimations.value(window))
        running->stop(); // a fade cut short ends unfinished: nothing is ordered out
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(FadeDuration);
    animation->setStartValue(alphaValue(window));
    animation->setEndValue(alpha);
    QPointer<QWidget> target = window;
    connect(animation, &QVariantAnimation::valueChanged, this, [target](const QVariant& value) {
        if (target)
            setAlphaValue(target, value.toDouble());
    });
    connect(animation, &QVariantAnimation::finished, this, [this, target, alpha] {
        if (!target)
            return;
        // A palette's end of fade goes through the sweep in animationDidStop, whatever the target
        // alpha was. The sweep acts on windows at exactly 0.0, so ending a fade in removes
        // nothing.
        if (!paletteForWindow(target).isEmpty())
            animationDidStop(true);
        else if (alpha == 0.0)
            // A window at opacity 0 still takes clicks here: one that is not a
            // palette leaves the screen when its close fade ends.
            orderOutFadedWindow(target);
    });
    m_alphaAnimations.insert(window, animation);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Fades.

QList<QWidget*> ZVPalettesController::childWindows(const QWidget* window) const
{
    QList<QWidget*> windows;
    const QWidget* sheet = sheetOfWindow(window);
    for (QObject* child : window->children()) {
        if (!child->isWidgetType())
            continue;
        auto* childWindow = static_cast<QWidget*>(child);
        // Takes direct children that are on screen now. The sheet is left out because the callers
        // treat it separately.
        if (childWindow->isWindow() && childWindow->isVisible() && childWindow != sheet && !isTransientWindow(childWindow))
            windows.append(childWindow);
    }
    return windows;
}

QWidget* ZVPalettesController::sheetOfWindow(const QWidget* window) const
{
    const ZVApplication* application = ZVApplication::sharedApplication();
    return application ? application->attachedSheet(window) : nullptr;
}

// Brings the window forward without asking for it to be activated.
void ZVPalettesController::orderFront(QWidget* window)
{
    if (auto* panel = qobject_cast<UmbraPanel*>(window)) {
        panel->orderFront();
        return;
    }
    window->show();
    window->raise();
}

void ZVPalettesController::showWindow(QWidget* window, bool animated)
{
    if (!window)
        return;
    const QString name = paletteForWindow(window);
    if (!name.isEmpty()) {
        // The record changes before the notification goes out, so a handler already finds the
        // palette marked visible.
        setPaletteVisible(name, true);
        postPaletteNotification(PaletteWillAppearNotification, name);
    }
    QList<QWidget*> windows{window};
    windows += childWindows(window);
    for (QWidget* each : windows) {
        if (animated) {
            // Set before the window is ordered front, so that it does not flash at full opacity.
            // The value is above 0 because another palette's fade may end meanwhile, and its sweep
            // orders out palettes at exactly 0.0.
            if (!each->isVisible())
                setAlphaAtOnce(each, 0.01);
            orderFront(each);
            animateAlpha(each, 1.0);
        } else {
            orderFront(each);
            setAlphaAtOnce(each, 1.0);
        }
    }
    if (QWidget* sheet = sheetOfWindow(window)) {
        setAlphaAtOnce(sheet, 1.0);
        // A sheet left the screen with its palette; it comes back with it.
        if (!sheet->isVisible()) {
            sheet->show();
            sheet->raise();
        }
    }
}

// Makes windows all but invisible without closing them: the record stays as it is and no
// notification is posted. Fading to 0.001 and not 0 keeps animationDidStop from ordering them out.
void ZVPalettesController::hideWindow(QWidget* window, bool animated)
{
    if (!window)
        return;
    QList<QWidget*> windows{window};
    windows += childWindows(window);
    for (QWidget* each : windows) {
        if (animated)
            animateAlpha(each, 0.001);
        else
            setAlphaAtOnce(each, 0.001);
    }
    if (QWidget* sheet = sheetOfWindow(window))
        setAlphaAtOnce(sheet, 0.001);
}

// Unlike hideWindow, this records the palette as closed and fades to exactly 0.0, the value that
// marks a window for ordering out.
void ZVPalettesController::closeWindow(QWidget* window, bool animated)
{
    if (!window)
        return;
    const QString name = paletteForWindow(window);
    if (!name.isEmpty()) {
        setPaletteVisible(name, false);
        postPaletteNotification(PaletteWillCloseNotification, name);
    }
    QList<QWidget*> windows{window};
    windows += childWindows(window);
    for (QWidget* each : windows) {
        if (animated)
            animateAlpha(each, 0.0);
        else
            setAlphaAtOnce(each, 0.0);
    }
    // The sheet starts a fade even when animated is false; orderOutFadedWindow below then stops it
    // and hides the sheet at once.
    if (QWidget* sheet = sheetOfWindow(window))
        animateAlpha(sheet, 0.0);
    // Without a fade nothing would take the window off the screen, where it
    // would still take clicks.
    if (!animated)
        orderOutFadedWindow(window);
}

void ZVPalettesController::animationDidStop(bool finished)
{
    if (!finished)
        return;
    QList<QPointer<QWidget>> faded;
    // Looks at every loaded palette, not just the one whose fade ended. Windows are collected
    // first because hiding them runs event handlers, which should not happen while the map is
    // being walked.
    for (const auto& [name, window] : m_loadedPalettes) {
        if (window && alphaValue(window) == 0.0)
            faded.append(window);
    }
    for (const QPointer<QWidget>& window : faded) {
        // Ordering out an earlier window may have destroyed this one.
        if (window)
            orderOutFadedWindow(window);
    }
}

void ZVPalettesController::orderOutFadedWindow(QWidget* window)
{
    // Must be read before anything is hidden, since childWindows lists visible windows.
    QList<QWidget*> windows = childWindows(window);
    if (QWidget* sheet = sheetOfWindow(window))
        windows.append(sheet);
    for (QWidget* each : windows) {
        each->hide();
        setAlphaAtOnce(each, 1.0);
    }
    window->hide();
    // Back to full alpha once off screen, so a later show does not start from 0 and later sweeps
    // pass over the window.
    setAlphaAtOnce(window, 1.0);
}

// The palette windows the manager makes itself.

QWidget* ZVPalettesController::standInWindow(const QString& name)
{
    // Made on first request and reused. If the window has been destroyed the guarded pointer is
    // null, and a new one is made.
    QPointer<QWidget>& window = m_ownWindows[name];
    if (window)
        return window;
    for (const StandInPalette& standIn : kStandInPalettes) {
        if (standIn.name != name)
            continue;
        auto* panel = new UmbraPanel(platform::Rect(0, 0, standIn.size.width(), standIn.size.height()),
                                     UmbraTitledWindowMask | UmbraClosableWindowMask);
        panel->setObjectName(name);
        panel->setTitle(platform::localizedString(standIn.title));
        // Palettes come to the front without taking the keys from the document.
        panel->setAttribute(Qt::WA_ShowWithoutActivating);
        window = panel;
        return window;
    }
    // Palettes missing from the table get no window from here, so callers must expect null.
    return nullptr;
}

QWidget* ZVPalettesController::colorPanelWindow()
{
    QPointer<QWidget>& window = m_ownWindows[ColorPalette];
    if (!window) {
        auto* panel = new ZVColorPanelWindow;
        panel->setObjectName(ColorPalette);
        panel->setWindowTitle(ZVLocalizedString("Colors"));
        panel->setAttribute(Qt::WA_ShowWithoutActivating);
        ZVApplication::setWorksWhenModal(panel, true);
        // Escape closes the panel without a close event: the record follows.
        connect(panel, &ZVColorPanelWindow::closeRequested, this, [this] {
            // When the manager has already recorded the palette as closed there is nothing to
            // follow, and this check avoids closing it a second time.
            if (isVisiblePalette(ColorPalette))
                closePalette(ColorPalette, false);
        });
        panel->loadPickers(platform::Bundle::mainBundle().builtInPlugInsPath() + QStringLiteral("/ColorPickers"));
        window = panel;
    }
    return window;
}

QWidget* ZVPalettesController::sharedColorPanel()
{
    // The cast relies on colorPanelWindow storing nothing but a ZVColorPanelWindow under this
    // name. Callers get the dialog inside that window, not the window itself.
    auto* panel = static_cast<ZVColorPanelWindow*>(colorPanelWindow());
    return panel->colorDialog();
}

QWidget* ZVPalettesController::sharedFontPanel()
{
    QPointer<QWidget>& window = m_ownWindows[FontPalette];
    if (!window) {
        auto* panel = new QFontDialog;
        panel->setObjectName(FontPalette);
        // No OK or Cancel, as the panel stays open beside the document. The Qt dialog is used
        // because a native one would not be an ordinary widget that the manager can fade and
        // place.
        panel->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
        panel->setWindowTitle(ZVLocalizedString("Fonts"));
        panel->setAttribute(Qt::WA_ShowWithoutActivating);
        ZVApplication::setWorksWhenModal(panel, true);
        connect(panel, &QDialog::finished, this, [this] {
            // finished also arrives when Escape or the close box ends the dialog, so the palette
            // record is brought into line here.
            if (isVisiblePalette(FontPalette))
                closePalette(FontPalette, false);
        });
        window = panel;
    }
    return window;
}
