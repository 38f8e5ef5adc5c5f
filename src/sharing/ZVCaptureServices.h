#pragma once

// What the camera sheet asks of the machine besides the camera: its sounds,
// its countdown timer and the flash of the screens. The controller takes
// each as an interface, so its tests run on a recording player, a clock of
// their own and no flash.

#include <QString>

#include <functional>
#include <memory>

// Plays the bundle's sounds by name ("iSightSound", "CaptureEndSound").
class ZVCaptureSoundPlayer {
public:
    virtual ~ZVCaptureSoundPlayer() = default;
    virtual void play(const QString& name) = 0;
    virtual void stop(const QString& name) = 0;
    virtual bool isPlaying(const QString& name) const = 0;
};

// A repeating timer on the main thread.
class ZVCaptureTimer {
public:
    virtual ~ZVCaptureTimer() = default;
    virtual void start(int intervalMilliseconds, std::function<void()> tick) = 0;
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
};

struct ZVCaptureServices {
    std::function<std::unique_ptr<ZVCaptureSoundPlayer>()> makeSoundPlayer;
    std::function<std::unique_ptr<ZVCaptureTimer>()> makeTimer;
    // Flashes every screen white and back.
    std::function<void()> flash;

    // QSoundEffect, QTimer and white windows over the screens.
    static ZVCaptureServices standard();
};
