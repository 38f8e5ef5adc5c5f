/*
 * Supplies the working sound player, timer and screen flash behind the capture interfaces.
 * standard() fills a struct of functions: two of them make a new player or timer per call, owned
 * by the caller, and the third starts the flash and returns at once. The flash windows look after
 * their own lifetime, while sounds and timers end with the object that holds them.
 */
#include "sharing/ZVCaptureServices.h"

#include "platform/Bundle.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSequentialAnimationGroup>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <map>

namespace {

// Keeps one effect per name, loaded at first use and reused after that, so stop() reaches the same
// object that play() started.
class SoundEffectPlayer : public ZVCaptureSoundPlayer {
public:
    void play(const QString& name) override
    {
        if (QSoundEffect* effect = effectNamed(name))
            effect->play();
    }
    void stop(const QString& name) override
    {
        if (QSoundEffect* effect = effectNamed(name))
            effect->stop();
    }
    bool isPlaying(const QString& name) const override
    {
        // A lookup instead of effectNamed keeps this method const and loads nothing. The entry may
        // hold a null pointer, left by a name without a sound file, hence the middle test.
        const auto found = m_effects.find(name);
        return found != m_effects.end() && found->second && found->second->isPlaying();
    }

private:
    QSoundEffect* effectNamed(const QString& name)
    {
        std::unique_ptr<QSoundEffect>& effect = m_effects[name];
        if (!effect) {
            const QString path = platform::Bundle::mainBundle().pathForResource(name, QStringLiteral("wav"));
            // A missing file makes play and stop do nothing. The entry stays null, so the next
            // call looks for the file again.
            if (path.isEmpty())
                return nullptr;
            effect = std::make_unique<QSoundEffect>();
            effect->setSource(QUrl::fromLocalFile(path));
        }
        return effect.get();
    }

    std::map<QString, std::unique_ptr<QSoundEffect>> m_effects;
};

class RepeatingTimer : public ZVCaptureTimer {
public:
    void start(int intervalMilliseconds, std::function<void()> tick) override
    {
        // Dropping the old connection first means a restart replaces the tick; otherwise both the
        // old and the new one would run at every timeout.
        m_timer.disconnect();
        QObject::connect(&m_timer, &QTimer::timeout, std::move(tick));
        m_timer.start(intervalMilliseconds);
    }
    void invalidate() override
    {
        m_timer.stop();
        m_timer.disconnect();
    }
    bool isValid() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

// No display fader here: a white frameless window over each screen fades
// in and out (without a compositor it only shows and hides).
void flashScreens()
{
    constexpr int kFadeMilliseconds = 200;
    for (QScreen* screen : QGuiApplication::screens()) {
        auto* window = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                                                Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
        // Nothing else holds the window, so closing it must also delete it, and its animations go
        // with it as children.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->setStyleSheet(QStringLiteral("background: white"));
        window->setGeometry(screen->geometry());
        // The window is made transparent before it is shown, so the fade does not begin with a
        // full white frame.
        window->setWindowOpacity(0);
        window->show();
        auto* fades = new QSequentialAnimationGroup(window);
        // The two fades run in sequence, 0 to 1 and then 1 to 0, so a flash lasts 400
        // milliseconds.
        for (const auto& [from, to] : {std::pair{0.0, 1.0}, std::pair{1.0, 0.0}}) {
            auto* fade = new QPropertyAnimation(window, "windowOpacity", fades);
            fade->setDuration(kFadeMilliseconds);
            fade->setStartValue(from);
            fade->setEndValue(to);
            fades->addAnimation(fade);
        }
        // Closing on the group's end, not on a single fade's, lets the window fade out before it
        // is deleted.
        QObject::connect(fades, &QAbstractAnimation::finished, window, &QWidget::close);
        fades->start();
    }
}

} // namespace

ZVCaptureServices ZVCaptureServices::standard()
{
    return {
        .makeSoundPlayer = [] { return std::make_unique<SoundEffectPlayer>(); },
        .makeTimer = [] { return std::make_unique<RepeatingTimer>(); },
        .flash = flashScreens,
    };
}
