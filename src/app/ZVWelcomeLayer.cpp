/*
 * Keeps a tree of layers and paints it recursively, each layer in its parent's coordinates.
 * Parents own their sublayers and layers own their keyed animations; the plain pointers handed out
 * are borrowed and end with their owner. Animations write opacity and scale through the Qt
 * properties, and paint reads whatever values are current. Positions count upwards while the
 * painter counts downwards, so paint flips them at each level.
 */
#include "app/ZVWelcomeLayer.h"

#include "controls/ZVCustomAnimation.h"

#include <QPainter>
#include <QPauseAnimation>
#include <QSequentialAnimationGroup>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Holds each key value until the next one.
class DiscreteKeyFrameAnimation : public ZVCustomAnimation {
public:
    using ZVCustomAnimation::ZVCustomAnimation;

protected:
    // progress runs from 0 to 1 between two neighbouring key values. Halfway from 0 to 1 the
    // answer is still 0; it becomes 1 when the step is complete.
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override
    {
        return progress >= 1.0 ? to : from;
    }
};

// The group carries a pointer to its key-frame animation under this name: addAnimation stores it,
// lookup and removal read it.
const char* const kKeyFrameProperty = "zvKeyFrameAnimation";

// Translates a key path to the Qt property the animation writes; "opacity" already has the
// property's name. removeAnimationForKey translates back.
QByteArray propertyForKeyPath(const QByteArray& keyPath)
{
    return keyPath == "transform.scale" ? QByteArray("scale") : keyPath;
}

} // namespace

ZVWelcomeLayer::ZVWelcomeLayer() = default;

ZVWelcomeLayer::~ZVWelcomeLayer()
{
    // The animations point at this layer: they go first.
    m_animations.clear();
}

// Uses the current anchor, so the anchor has to be set first. With the anchor in the middle, a 100
// x 40 frame at (10, 20) gives the position (60, 40).
void ZVWelcomeLayer::setFrame(const QRectF& frame)
{
    bounds = frame.size();
    position = QPointF(frame.x() + anchorPoint.x() * frame.width(), frame.y() + anchorPoint.y() * frame.height());
}

// The inverse of setFrame; scale and rotation are not included.
QRectF ZVWelcomeLayer::frame() const
{
    return QRectF(position.x() - anchorPoint.x() * bounds.width(), position.y() - anchorPoint.y() * bounds.height(),
                  bounds.width(), bounds.height());
}

// Takes ownership of a layer that must not be null. The answered pointer survives growth of the
// list, since the list moves the owners and not the layers. The newest layer is painted on top.
ZVWelcomeLayer* ZVWelcomeLayer::addSublayer(std::unique_ptr<ZVWelcomeLayer> layer)
{
    layer->m_superlayer = this;
    m_sublayers.push_back(std::move(layer));
    return m_sublayers.back().get();
}

// Earlier in the list means painted earlier, hence below. If the sibling is not a sublayer here,
// the search ends at the list's end and the new layer goes on top.
ZVWelcomeLayer* ZVWelcomeLayer::insertSublayerBelow(std::unique_ptr<ZVWelcomeLayer> layer,
                                                    const ZVWelcomeLayer* sibling)
{
    auto at = std::find_if(m_sublayers.begin(), m_sublayers.end(),
                           [sibling](const auto& sublayer) { return sublayer.get() == sibling; });
    layer->m_superlayer = this;
    return m_sublayers.insert(at, std::move(layer))->get();
}

std::unique_ptr<ZVWelcomeLayer> ZVWelcomeLayer::removeFromSuperlayer()
{
    if (!m_superlayer)
        return nullptr;
    auto& siblings = m_superlayer->m_sublayers;
    auto at = std::find_if(siblings.begin(), siblings.end(),
                           [this](const auto& sublayer) { return sublayer.get() == this; });
    // Ownership is moved out before the erase, which would otherwise destroy this very layer. A
    // caller that drops the result destroys it then.
    std::unique_ptr<ZVWelcomeLayer> self = std::move(*at);
    siblings.erase(at);
    m_superlayer = nullptr;
    return self;
}

// Replaces a running animation of the same key. The evaluator is dereferenced and must be set.
void ZVWelcomeLayer::addAnimation(const QString& key, const Animation& animation)
{
    removeAnimationForKey(key);
    auto keyFrames = animation.discrete ? std::make_unique<DiscreteKeyFrameAnimation>()
                                        : std::make_unique<ZVCustomAnimation>();
    // A negative step count becomes 0; converted unchecked, -1 would turn into an enormous
    // unsigned number.
    keyFrames->calculateKeyFramesWithEvaluationObject(*animation.evaluator, animation.startValue, animation.endValue,
                                                      std::uint64_t(std::max(animation.interstitialSteps, 0)));
    keyFrames->setTargetObject(this);
    keyFrames->setPropertyName(propertyForKeyPath(animation.keyPath));
    keyFrames->setDuration(int(std::lround(animation.duration * 1000)));

    auto group = std::make_unique<QSequentialAnimationGroup>();
    // During the pause the layer keeps the value it has; the first key value is applied when the
    // pause is over. A negative begin counts as no pause.
    group->addPause(int(std::lround(std::max(animation.begin, 0.0) * 1000)));
    // The group takes ownership in addAnimation, so the unique pointer has to let go first.
    ZVCustomAnimation* keyFrameAnimation = keyFrames.release();
    group->addAnimation(keyFrameAnimation);
    group->setProperty(kKeyFrameProperty, QVariant::fromValue(static_cast<QObject*>(keyFrameAnimation)));
    // An animation that fills forwards gets no handler: it stays in the map after its end, and its
    // key is still listed until removed.
    if (!animation.fillsForwards) {
        const QByteArray keyPath = animation.keyPath;
        connect(group.get(), &QAbstractAnimation::finished, this, [this, key, keyPath] {
            // Deleted later: this runs inside the group's own signal.
            auto found = m_animations.find(key);
            if (found == m_animations.end())
                return;
            found->second.release()->deleteLater();
            m_animations.erase(found);
            restoreValue(keyPath);
        });
    }
    // The map entry must exist before the start, because an animation without length can finish
    // inside start() and its handler looks the key up.
    QAbstractAnimation* started = group.get();
    m_animations[key] = std::move(group);
    started->start();
}

QAbstractAnimation* ZVWelcomeLayer::animationForKey(const QString& key) const
{
    auto found = m_animations.find(key);
    return found == m_animations.end() ? nullptr : found->second.get();
}

ZVCustomAnimation* ZVWelcomeLayer::keyFrameAnimationForKey(const QString& key) const
{
    QAbstractAnimation* group = animationForKey(key);
    return group ? static_cast<ZVCustomAnimation*>(group->property(kKeyFrameProperty).value<QObject*>()) : nullptr;
}

QStringList ZVWelcomeLayer::animationKeys() const
{
    QStringList keys;
    for (const auto& [key, animation] : m_animations)
        keys.append(key);
    return keys;
}

void ZVWelcomeLayer::removeAnimationForKey(const QString& key)
{
    auto found = m_animations.find(key);
    if (found == m_animations.end())
        return;
    // Read before the erase, which destroys the group together with the key-frame animation that
    // holds the name.
    const QByteArray property = static_cast<ZVCustomAnimation*>(
        found->second->property(kKeyFrameProperty).value<QObject*>())->propertyName();
    m_animations.erase(found);
    restoreValue(property == "scale" ? QByteArray("transform.scale") : property);
}

void ZVWelcomeLayer::removeAllAnimations()
{
    // The key passed on lives in the very entry being removed, so removeAnimationForKey must not
    // use it after its erase. Sublayers keep their animations.
    while (!m_animations.empty())
        removeAnimationForKey(m_animations.begin()->first);
}

// Without its animation a layer shows its own value: full size. Its opacity
// is the value last set, kept.
void ZVWelcomeLayer::restoreValue(const QByteArray& keyPath)
{
    if (keyPath == "transform.scale")
        m_scale = 1;
}

std::vector<QAbstractAnimation*> ZVWelcomeLayer::allAnimations() const
{
    std::vector<QAbstractAnimation*> animations;
    for (const auto& [key, animation] : m_animations)
        animations.push_back(animation.get());
    for (const auto& sublayer : m_sublayers) {
        const auto below = sublayer->allAnimations();
        animations.insert(animations.end(), below.begin(), below.end());
    }
    return animations;
}

// A layer with no opacity hides its whole subtree. Opacities multiply: 0.5 inside 0.5 paints at
// 0.25. The clamp catches values an animation carries beyond 1.
void ZVWelcomeLayer::paint(QPainter& painter, double parentHeight) const
{
    if (m_opacity <= 0)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * std::clamp(m_opacity, 0.0, 1.0));
    // Flips the height: in a parent 300 high, y = 40 lies 260 below the top. The origin is now the
    // anchor, so the rotation and scale that follow turn and grow around it.
    painter.translate(position.x(), parentHeight - position.y());
    if (rotation != 0)
        painter.rotate(-rotation * 180.0 / std::numbers::pi);
    if (m_scale != 1)
        painter.scale(m_scale, m_scale);
    // Moves from the anchor to the top left corner, from which everything below is drawn. For a
    // height of 40, an anchor y of 0.5 moves up 20, and one of 0, the bottom edge, moves up 40.
    painter.translate(-anchorPoint.x() * bounds.width(), -(1 - anchorPoint.y()) * bounds.height());
    const QRectF rect(QPointF(0, 0), bounds);

    // Set before the sublayers are painted, so it crops them too; intersecting keeps a parent's
    // mask in force.
    if (masksToBounds)
        painter.setClipRect(rect, Qt::IntersectClip);
    if (backgroundColor.isValid())
        painter.fillRect(rect, backgroundColor);
    if (!contents.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smoothMinification);
        QRectF source(QPointF(0, 0), QSizeF(contents.size()));
        if (contentsGravity == ContentsGravity::ResizeAspectFill && !rect.isEmpty() && !source.isEmpty()) {
            // Fill the bounds and crop what sticks out.
            const double fill = std::max(rect.width() / source.width(), rect.height() / source.height());
            // The visible part in image pixels: 200 x 200 shown in 100 x 50 has a fill of 0.5, so
            // 200 x 100 remains, taken from the image's middle. The test for empty sizes above
            // prevents a division by zero.
            const QSizeF shown(rect.width() / fill, rect.height() / fill);
            source = QRectF(source.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
        }
        painter.drawImage(rect, contents, source);
    }
    if (!text.isEmpty()) {
        painter.setFont(font);
        // Drawn first so that the text covers it; the inner save and restore keep the reduced
        // opacity away from the text.
        if (shadowOpacity > 0) {
            painter.save();
            painter.setOpacity(painter.opacity() * shadowOpacity);
            painter.setPen(Qt::black);
            painter.drawText(rect.translated(shadowOffset.x(), -shadowOffset.y()), Qt::AlignCenter, text);
            painter.restore();
        }
        painter.setPen(textColor);
        painter.drawText(rect, Qt::AlignCenter, text);
    }
    // Sublayers inherit this layer's transform, opacity and clip, and flip their positions against
    // its height.
    for (const auto& sublayer : m_sublayers)
        sublayer->paint(painter, bounds.height());
    painter.restore();
}
