#pragma once

// The welcome scene's small layer tree: each layer shows an image or a text
// in its bounds, sits at a position (y upwards in its parent, as the scene's
// coordinates are given) around its anchor, and carries opacity, scale and
// rotation, a shadow and optional masking. Opacity and scale are properties
// that keyed animations drive; the welcome view paints the tree.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class QAbstractAnimation;
class QPainter;
class ZVCustomAnimation;
class ZVEvaluate;

class ZVWelcomeLayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(double scale READ scale WRITE setScale)

public:
    enum class ContentsGravity { Resize, ResizeAspectFill };

    ZVWelcomeLayer();
    ~ZVWelcomeLayer() override;

    QString name;
    QImage contents;
    ContentsGravity contentsGravity = ContentsGravity::Resize;
    QSizeF bounds;
    QPointF position;           // in the parent, y upwards
    QPointF anchorPoint{0.5, 0.5};
    double rotation = 0;        // radians, counter-clockwise on screen
    QColor backgroundColor;     // none when invalid
    bool masksToBounds = false;
    bool smoothMinification = true;
    // A one-line text drawn centred in the bounds.
    QString text;
    QFont font;
    QColor textColor = Qt::white;
    double shadowOpacity = 0;
    QPointF shadowOffset;       // y upwards
    double shadowRadius = 0;

    // The frame in the parent: bounds and position from a y-up rectangle.
    void setFrame(const QRectF& frame);
    QRectF frame() const;

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity) { m_opacity = opacity; }
    // The drawn scale; the layer's own scale is always 1.
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }

    ZVWelcomeLayer* superlayer() const { return m_superlayer; }
    const std::vector<std::unique_ptr<ZVWelcomeLayer>>& sublayers() const { return m_sublayers; }
    ZVWelcomeLayer* addSublayer(std::unique_ptr<ZVWelcomeLayer> layer);
    ZVWelcomeLayer* insertSublayerBelow(std::unique_ptr<ZVWelcomeLayer> layer, const ZVWelcomeLayer* sibling);
    // Takes the layer out of its parent and answers it.
    std::unique_ptr<ZVWelcomeLayer> removeFromSuperlayer();

    // A key-frame animation of `keyPath` ("opacity" or "transform.scale")
    // along the evaluator, `begin` seconds after now, for `duration` seconds.
    // Filling forwards keeps the end value; otherwise the animation is
    // removed at its end and the layer shows its own value again. Discrete
    // animations jump from key value to key value.
    struct Animation {
        QByteArray keyPath;
        double startValue = 0;
        double endValue = 1;
        const ZVEvaluate* evaluator = nullptr;
        int interstitialSteps = 0;
        double begin = 0;
        double duration = 0;
        bool fillsForwards = false;
        bool discrete = false;
    };
    void addAnimation(const QString& key, const Animation& animation);
    // The running animation of the key: a pause of the begin time, then the
    // key-frame animation.
    QAbstractAnimation* animationForKey(const QString& key) const;
    ZVCustomAnimation* keyFrameAnimationForKey(const QString& key) const;
    QStringList animationKeys() const;
    void removeAllAnimations();
    void removeAnimationForKey(const QString& key);

    // Every animation of this layer and of the layers below it.
    std::vector<QAbstractAnimation*> allAnimations() const;

    // Paints the layer and its sublayers; the painter is at the parent's
    // origin, `parentHeight` flips the y-up position.
    void paint(QPainter& painter, double parentHeight) const;

private:
    void restoreValue(const QByteArray& keyPath);

    double m_opacity = 1;
    double m_scale = 1;
    ZVWelcomeLayer* m_superlayer = nullptr;
    std::vector<std::unique_ptr<ZVWelcomeLayer>> m_sublayers;
    std::map<QString, std::unique_ptr<QAbstractAnimation>> m_animations;
};
