#pragma once

// The welcome window's animated scene: the application icon, a title whose
// letters fly in, three buttons that spring up with their captions flying in
// beside them, the team badge, and in the Open Recent button a tilted
// thumbnail of the most recent document. The welcome view owns and paints it.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <memory>

class QWidget;
class ZVWelcomeLayer;
namespace platform {
class OperationQueue;
}

class ZVWelcomeScreen : public QObject {
    Q_OBJECT

public:
    static constexpr double PressedOpacity = 0.6;

    ZVWelcomeScreen();
    ~ZVWelcomeScreen() override;

    // Sets up the root layer with the icon for the view; the view repaints
    // while animations run.
    void initWithView(QWidget* view);

    // Replaces the scene by a new one whose start times are `delay` later.
    void showWelcomeScreenDelay(double delay);
    void showWelcomeScreen() { showWelcomeScreenDelay(0); }
    void createWelcomeLayer();
    // Stops the animations and the thumbnail work and takes the scene away.
    void removeLayers();

    void pressLayer(const QString& name);
    void keepPressedLayer();
    void normalizePressedLayer();

    ZVWelcomeLayer* openRecentImageThumnbnailLayer();
    ZVWelcomeLayer* createPopUpImage(const QRectF& rect, const QString& filename, double duration, double delay);

    ZVWelcomeLayer* mainLayer() const { return m_mainLayer.get(); }
    ZVWelcomeLayer* welcomeLayer() const { return m_welcomeLayer; }
    ZVWelcomeLayer* pressedLayer() const { return m_pressedLayer; }
    ZVWelcomeLayer* startUsing() const { return m_startUsing; }
    ZVWelcomeLayer* openRecentOverlay() const { return m_openRecentOverlay; }
    ZVWelcomeLayer* thumbnailLayer() const { return m_openRecentImageThumnbnailLayer; }
    platform::OperationQueue& queue() const { return *m_queue; }
    double delay() const { return m_delay; }

    // Sets every animation of the scene to `seconds` after its start and
    // holds it there.
    void setSceneTime(double seconds);

public Q_SLOTS:
    void imageThumbnailLoaded(const QImage& image);

private:
    void addFlyInText(const QString& text, double pointSize, const QRectF& frame, double start, double duration,
                      bool isTitle);

    QPointer<QWidget> m_view;
    double m_delay = 0;
    std::unique_ptr<ZVWelcomeLayer> m_mainLayer;
    std::unique_ptr<platform::OperationQueue> m_queue;
    ZVWelcomeLayer* m_openRecentImageThumnbnailLayer = nullptr;
    ZVWelcomeLayer* m_welcomeLayer = nullptr;
    ZVWelcomeLayer* m_pressedLayer = nullptr;
    ZVWelcomeLayer* m_startUsing = nullptr;
    ZVWelcomeLayer* m_openRecentOverlay = nullptr;
    // The thumbnail's receiver for the current scene: gone with the scene,
    // so that a late thumbnail reaches nobody.
    QPointer<QObject> m_thumbnailReceiver;
    int m_repaintTimer = 0;

protected:
    void timerEvent(QTimerEvent* event) override;
};

// Draws the scene's named images into the kit's registry (once).
void registerWelcomeImages();
