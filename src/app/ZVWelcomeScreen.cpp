/*
 * Builds the welcome scene as a tree of layers and keeps it repainting while it is shown. The root
 * layer with the icon is made once by initWithView, which must come first because showing a scene
 * uses both the root and the queue. Each scene is a single child of that root, so replacing it
 * means dropping one subtree and building another. The root owns the layers, and the raw pointers
 * kept beside it lead into the current scene and are cleared with it. A thumbnail is loaded
 * through the queue and comes back through a receiver that lives no longer than its scene.
 */
#include "app/ZVWelcomeScreen.h"

#include "app/ZVDocumentController.h"
#include "app/ZVFlyInTextLayer.h"
#include "app/ZVImageThumbnailOperation.h"
#include "app/ZVWelcomeLayer.h"
#include "controls/UmbraImages.h"
#include "controls/ZVBezierEvaluator.h"
#include "controls/ZVSecondOrderResponseEvaluator.h"
#include "platform/LocalizedString.h"
#include "platform/OperationQueue.h"

#include <QAbstractAnimation>
#include <QTimerEvent>
#include <QWidget>

#include <cmath>

namespace {

// Takes the thumbnail for one scene; it goes with the scene.
class ThumbnailReceiver : public QObject {
    Q_OBJECT

public:
    // The screen is the parent, so a receiver still alive when the screen is destroyed goes with
    // it; removeLayers normally deletes it earlier.
    explicit ThumbnailReceiver(ZVWelcomeScreen* screen) : QObject(screen), m_screen(screen) {}

public Q_SLOTS:
    void imageThumbnailLoaded(const QImage& image) { m_screen->imageThumbnailLoaded(image); }

private:
    ZVWelcomeScreen* m_screen;
};

struct FlyInText {
    const char* text;
    double pointSize;
    QRectF frame;
    double start;
    double duration;
};

const QString kScaleKey = QStringLiteral("scaleAnimation");
const QString kOpacityKey = QStringLiteral("opacity");

// In milliseconds: 16 gives about 60 repaints a second.
constexpr int kRepaintInterval = 16;

} // namespace

ZVWelcomeScreen::ZVWelcomeScreen() = default;

ZVWelcomeScreen::~ZVWelcomeScreen()
{
    // With the pointer cleared first, a thumbnail that arrives during the cancelling is dropped by
    // imageThumbnailLoaded.
    m_openRecentImageThumnbnailLayer = nullptr;
    if (m_queue)
        m_queue->cancelAllOperations();
    m_queue.reset();
}

void ZVWelcomeScreen::initWithView(QWidget* view)
{
    registerWelcomeImages();
    m_delay = 0;
    // A QPointer, which turns null when the widget is destroyed; hence the check before each
    // update().
    m_view = view;
    m_mainLayer = std::make_unique<ZVWelcomeLayer>();
    m_mainLayer->anchorPoint = QPointF(0, 0);
    // The size is read once. Later scenes copy these bounds, so a view resized afterwards does not
    // change them here.
    m_mainLayer->bounds = view ? QSizeF(view->size()) : QSizeF();
    m_mainLayer->position = QPointF(0, 0);
    // The icon hangs on the root and not on the scene, and its zero duration means no animation:
    // it stays in place while scenes come and go.
    m_mainLayer->addSublayer(
        std::unique_ptr<ZVWelcomeLayer>(createPopUpImage(QRectF(133.5, 124.5, 203, 215), "ZanvoraIcon", 0, 0)));
    m_queue = std::make_unique<platform::OperationQueue>(QStringLiteral("ZVWelcomeScreen"));
}

void ZVWelcomeScreen::showWelcomeScreenDelay(double delay)
{
    // Set before the scene is built, because the start times of captions and buttons are worked
    // out from it.
    m_delay = delay;
    // The old scene goes at once; there are no implicit animations here.
    removeLayers();
    auto scene = std::make_unique<ZVWelcomeLayer>();
    scene->anchorPoint = QPointF(0, 0);
    scene->bounds = m_mainLayer->bounds;
    // createWelcomeLayer and addFlyInText add to m_welcomeLayer, so it must point at the new scene
    // before they run. It stays valid after the move below, which hands over ownership without
    // moving the layer.
    m_welcomeLayer = scene.get();
    createWelcomeLayer();
    m_mainLayer->addSublayer(std::move(scene));
    // The ticks go on after the last animation has ended, until removeLayers stops them.
    if (!m_repaintTimer)
        m_repaintTimer = startTimer(kRepaintInterval);
    if (m_view)
        m_view->update();
}

// Takes `start` relative to the scene and adds the scene's delay itself, unlike createPopUpImage,
// whose callers add it. Passing a start that already holds m_delay would count it twice.
void ZVWelcomeScreen::addFlyInText(const QString& text, double pointSize, const QRectF& frame, double start,
                                   double duration, bool isTitle)
{
    auto layer = std::make_unique<ZVFlyInTextLayer>();
    layer->setFrame(frame);
    // For a scene delayed by 0.5, a caption with start 0.97 begins at 1.47 seconds.
    layer->masterDelay = m_delay + start;
    layer->masterDuration = duration;
    layer->string = text;
    layer->stringFont = QFont(QStringLiteral("DejaVu Sans"));
    layer->stringFont.setBold(true);
    layer->stringFont.setPointSizeF(pointSize);
    layer->stringColor = Qt::white;
    layer->shadowOpacity = isTitle ? 1.0 : 0.75;
    layer->shadowOffset = isTitle ? QPointF(0, 0) : QPointF(0.75, -1.5);
    layer->shadowRadius = isTitle ? 2.0 : 0.7;
    // The layer is displayed as soon as the scene is, so its characters are
    // made now and their begin times count from here.
    layer->display();
    m_welcomeLayer->addSublayer(std::move(layer));
}

// Fills the scene that showWelcomeScreenDelay has just put in m_welcomeLayer. Without delay the
// three buttons start at 0, 0.5 and 1.0 seconds, their captions at 0.97, 1.22 and 1.47, and the
// badge comes last at 1.95.
void ZVWelcomeScreen::createWelcomeLayer()
{
    addFlyInText(ZVLocalizedString("Welcome to Zanvora"), 30.5, QRectF(269, 238, 320, 50), 0, 0.9, true);
    addFlyInText(ZVLocalizedString("Create New Image"), 12, QRectF(325, 170, 400, 30), 0.97, 0.3, false);
    addFlyInText(ZVLocalizedString("Open Existing Image"), 12, QRectF(325, 117, 400, 30), 1.22, 0.3, false);
    addFlyInText(ZVLocalizedString("Open Recent Image"), 12, QRectF(325, 65, 400, 30), 1.47, 0.3, false);

    ZVWelcomeLayer* newImage = createPopUpImage(QRectF(291.5, 161, 45, 46), "NewImage", 0.43, m_delay + 0);
    // pressLayer finds a button by this name, and the view passes the same string; change them
    // together.
    newImage->name = QStringLiteral("newImage");
    m_welcomeLayer->addSublayer(std::unique_ptr<ZVWelcomeLayer>(newImage));
    ZVWelcomeLayer* openImage = createPopUpImage(QRectF(291.5, 108, 45, 46), "OpenImage", 0.43, m_delay + 0.5);
    openImage->name = QStringLiteral("openImage");
    m_welcomeLayer->addSublayer(std::unique_ptr<ZVWelcomeLayer>(openImage));

    std::unique_ptr<ZVWelcomeLayer> startUsing(
        createPopUpImage(QRectF(291.5, 55, 45, 46), "OpenRecentBase", 0.43, m_delay + 1.0));
    startUsing->name = QStringLiteral("startUsing");
    auto overlay = std::make_unique<ZVWelcomeLayer>();
    overlay->setFrame(QRectF(0, 0, startUsing->bounds.width(), startUsing->bounds.height()));
    overlay->contents = UmbraImages::imageNamed(QStringLiteral("OpenRecentOverlay"));
    // Must be set before the thumbnail layer is asked for, which finds the button as this
    // overlay's superlayer.
    m_openRecentOverlay = startUsing->addSublayer(std::move(overlay));
    ZVWelcomeLayer* thumbnail = openRecentImageThumnbnailLayer();
    // Stands in until the real thumbnail replaces it, and remains when there is no recent document
    // or no thumbnail arrives.
    thumbnail->contents = UmbraImages::imageNamed(QStringLiteral("SmallPalmTree"));
    m_startUsing = m_welcomeLayer->addSublayer(std::move(startUsing));

    ZVWelcomeLayer* team = createPopUpImage(QRectF(594, 32.5, 48, 25), "ZanvoraTeam", 0.3, m_delay + 1.95);
    team->name = QStringLiteral("zanvoraTeam");
    m_welcomeLayer->addSublayer(std::unique_ptr<ZVWelcomeLayer>(team));

    const ZVDocumentController* documents = ZVDocumentController::sharedDocumentController();
    const QList<QUrl> recent = documents ? documents->recentDocumentURLs() : QList<QUrl>();
    if (!recent.isEmpty()) {
        auto* receiver = new ThumbnailReceiver(this);
        // Kept so that removeLayers can delete the receiver, which cuts the path from a load still
        // under way to the next scene.
        m_thumbnailReceiver = receiver;
        if (auto operation = ZVImageThumbnailOperation::operationWithURL(recent.first(), QSizeF(60, 100), receiver))
            m_queue->addOperation(operation);
    }
}

// Made inside the Open Recent button, below its overlay, on first use after
// each removal.
ZVWelcomeLayer* ZVWelcomeScreen::openRecentImageThumnbnailLayer()
{
    if (m_openRecentImageThumnbnailLayer)
        return m_openRecentImageThumnbnailLayer;
    // Without a scene there is no overlay, so the result is null and nothing is created.
    ZVWelcomeLayer* button = m_openRecentOverlay ? m_openRecentOverlay->superlayer() : nullptr;
    if (!button)
        return nullptr;
    auto layer = std::make_unique<ZVWelcomeLayer>();
    layer->setFrame(QRectF(12, 14.5, 21, 18.5));
    layer->rotation = 0.29;
    layer->backgroundColor = Qt::white;
    // An image filling the frame while keeping its proportions overhangs on one axis; masking cuts
    // that off. A 60 by 100 image scaled to the width of 21 is 35 high, of which 18.5 shows.
    layer->masksToBounds = true;
    layer->smoothMinification = true;
    layer->contentsGravity = ZVWelcomeLayer::ContentsGravity::ResizeAspectFill;
    m_openRecentImageThumnbnailLayer = button->insertSublayerBelow(std::move(layer), m_openRecentOverlay);
    return m_openRecentImageThumnbnailLayer;
}

// Reached through the current scene's receiver. With no thumbnail layer the image is dropped.
void ZVWelcomeScreen::imageThumbnailLoaded(const QImage& image)
{
    if (m_openRecentImageThumnbnailLayer) {
        m_openRecentImageThumnbnailLayer->contents = image;
        if (m_view)
            m_view->update();
    }
}

// Returns a layer the caller owns and must hand to a superlayer or a unique_ptr. `delay` already
// includes the scene's delay. A duration of 0 gives a plain visible layer without animations.
ZVWelcomeLayer* ZVWelcomeScreen::createPopUpImage(const QRectF& rect, const QString& filename, double duration,
                                                  double delay)
{
    auto* layer = new ZVWelcomeLayer;
    layer->contents = UmbraImages::imageNamed(filename);
    layer->bounds = rect.size();
    layer->position = rect.topLeft();
    if (duration == 0)
        return layer;

    // Hidden until its delay has passed; otherwise a later button would show at full size before
    // springing up.
    layer->setOpacity(0);
    // Twenty steps a second, rounded down: 0.43 seconds gives 8.
    const int steps = int(duration * 20);
    const ZVSecondOrderResponseEvaluator spring(10, 0.3);
    const ZVBezierEvaluator ease(1.0 / 3.0, 0.75);
    layer->addAnimation(kScaleKey, {"transform.scale", 0.0, 1.0, &spring, steps, delay, duration, false, false});
    layer->addAnimation(kOpacityKey, {"opacity", 0.05, 1.0, &ease, steps, delay, duration, true, false});
    return layer;
}

// Looks only at the scene's direct children. A name that matches none leaves the pressed layer as
// it was.
void ZVWelcomeScreen::pressLayer(const QString& name)
{
    if (!m_welcomeLayer)
        return;
    for (const auto& layer : m_welcomeLayer->sublayers()) {
        if (layer->name != name)
            continue;
        // A button may be pressed while still springing up. Its animations go first, so that they
        // cannot overwrite the pressed opacity.
        layer->removeAllAnimations();
        layer->setOpacity(PressedOpacity);
        m_pressedLayer = layer.get();
    }
    if (m_view)
        m_view->update();
}

void ZVWelcomeScreen::keepPressedLayer()
{
    if (m_pressedLayer)
        m_pressedLayer->setOpacity(PressedOpacity);
    if (m_view)
        m_view->update();
}

// Only the look is restored. m_pressedLayer stays set, so a drag that returns to the button can
// dim it again through keepPressedLayer.
void ZVWelcomeScreen::normalizePressedLayer()
{
    if (m_pressedLayer)
        m_pressedLayer->setOpacity(1.0);
    if (m_view)
        m_view->update();
}

// Can be called with no scene present, as it is before the first one; every step then finds
// nothing to do.
void ZVWelcomeScreen::removeLayers()
{
    if (m_welcomeLayer) {
        m_welcomeLayer->removeAllAnimations();
        // Points into the scene about to be removed, so it must not outlive it.
        m_pressedLayer = nullptr;
        m_welcomeLayer->removeFromSuperlayer();
    }
    // The reference goes before the work is cancelled: a late thumbnail
    // finds no layer.
    m_openRecentImageThumnbnailLayer = nullptr;
    // Deleting a QObject also breaks its connections, and the QPointer becomes null by itself.
    // With no receiver this deletes null, which does nothing.
    delete m_thumbnailReceiver.data();
    if (m_queue)
        m_queue->cancelAllOperations();
    m_welcomeLayer = nullptr;
    m_startUsing = nullptr;
    m_openRecentOverlay = nullptr;
    if (m_repaintTimer) {
        killTimer(m_repaintTimer);
        m_repaintTimer = 0;
    }
    if (m_view)
        m_view->update();
}

// Pausing stops the clock from moving the animations on after their time is set.
void ZVWelcomeScreen::setSceneTime(double seconds)
{
    if (!m_welcomeLayer)
        return;
    for (QAbstractAnimation* animation : m_welcomeLayer->allAnimations()) {
        if (animation->state() == QAbstractAnimation::Running)
            animation->pause();
        // Rounded because the product can fall just short: 1.005 * 1000 comes to 1004.999...,
        // which plain truncation would make 1004. Qt limits the time to the animation's length.
        animation->setCurrentTime(int(std::lround(seconds * 1000)));
    }
    if (m_view)
        m_view->update();
}

void ZVWelcomeScreen::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_repaintTimer && m_view)
        m_view->update();
}

#include "ZVWelcomeScreen.moc"
