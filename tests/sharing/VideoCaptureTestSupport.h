#pragma once

// What the camera sheet's tests share: a source that hands over known
// frames (from the test, or from a thread of its own at a steady rate), a
// clock the test moves on, a player that records what it plays, and
// documents whose camera sheets are made with them.

#include "../window/WindowTestSupport.h"
#include "model/IMMagickWandServices.h"
#include "platform/RunLoop.h"
#include "sharing/ZVCaptureServices.h"
#include "sharing/ZVVideoCaptureController.h"
#include "sharing/ZVVideoFrameSource.h"

#include <QImage>

#include <atomic>
#include <thread>
#include <vector>

namespace capturetest {

class FakeFrameSource : public ZVVideoFrameSource {
public:
    explicit FakeFrameSource(bool available = true) : available(available) {}
    ~FakeFrameSource() override { stopStreaming(); }

    bool open() override
    {
        ++opens;
        return available;
    }
    void start() override { running = true; }
    void stop() override
    {
        stopStreaming();
        running = false;
    }
    bool isRunning() const override { return running; }

    void deliver(const QImage& picture) { deliverFrame(frameWithImage(picture)); }
    void fail() { reportFailure(); }

    // Frames of the size at the rate from a thread of the source's own, frame
    // n filled with grey n % 256, until stopped.
    void startStreaming(QSize size, int framesPerSecond)
    {
        streaming = true;
        m_thread = std::thread([this, size, framesPerSecond] {
            const auto period = std::chrono::microseconds(1000000 / framesPerSecond);
            auto next = std::chrono::steady_clock::now();
            for (int number = 0; streaming; ++number) {
                QImage picture(size, QImage::Format_RGBA8888);
                picture.fill(QColor(number % 256, number % 256, number % 256));
                deliver(picture);
                delivered = number + 1;
                next += period;
                std::this_thread::sleep_until(next);
            }
        });
    }
    void stopStreaming()
    {
        streaming = false;
        if (m_thread.joinable())
            m_thread.join();
    }

    bool available;
    bool running = false;
    int opens = 0;
    std::atomic<bool> streaming{false};
    std::atomic<int> delivered{0};

private:
    std::thread m_thread;
};

// Time as the test moves it; the timers made from it fire as it passes.
class FakeClock {
public:
    class Timer : public ZVCaptureTimer {
    public:
        explicit Timer(FakeClock& clock) : m_clock(clock) { m_clock.m_timers.push_back(this); }
        ~Timer() override { std::erase(m_clock.m_timers, this); }
        void start(int interval, std::function<void()> tick) override
        {
            m_interval = interval;
            m_next = m_clock.now + interval;
            m_tick = std::move(tick);
        }
        void invalidate() override { m_tick = {}; }
        bool isValid() const override { return bool(m_tick); }

    private:
        friend class FakeClock;
        FakeClock& m_clock;
        int m_interval = 0;
        int m_next = 0;
        std::function<void()> m_tick;
    };

    // Fires every tick due up to the new time, in order.
    void advanceTo(int milliseconds)
    {
        for (;;) {
            Timer* due = nullptr;
            for (Timer* timer : m_timers) {
                if (timer->m_tick && timer->m_next <= milliseconds && (!due || timer->m_next < due->m_next))
                    due = timer;
            }
            if (!due)
                break;
            now = due->m_next;
            due->m_next += due->m_interval;
            std::function<void()> tick = due->m_tick;
            tick();
        }
        now = milliseconds;
    }
    void advanceBy(int milliseconds) { advanceTo(now + milliseconds); }

    int now = 0;

private:
    std::vector<Timer*> m_timers;
};

class RecordingPlayer : public ZVCaptureSoundPlayer {
public:
    explicit RecordingPlayer(std::vector<QString>& log) : m_log(log) {}
    void play(const QString& name) override { m_log.push_back(QStringLiteral("play ") + name); }
    void stop(const QString& name) override { m_log.push_back(QStringLiteral("stop ") + name); }
    bool isPlaying(const QString&) const override { return false; }

private:
    std::vector<QString>& m_log;
};

// A palette that records the rows it is asked to select.
class RecordingLayersPalette : public IMMagickWandLayersPalette {
public:
    RecordingLayersPalette() { setShared(this); }
    ~RecordingLayersPalette() override { setShared(nullptr); }
    std::optional<IMLayerList> selectedLayersForPropertiesChanging() override { return std::nullopt; }
    std::shared_ptr<IMLayersOutlineViewExpansionState> outlineViewItemsExpansionState() override { return nullptr; }
    void reloadTable() override { ++reloads; }
    void updateThumbnailOfLayersIfExists(const IMLayerList*) override {}
    void selectLayers(const IMLayerList& layers) override { selected = layers; }
    void scrollSelectedRowToVisible() override {}

    int reloads = 0;
    IMLayerList selected;
};

class CaptureFixture : public windowtest::WindowFixture {
protected:
    ZVCaptureServices fakeServices()
    {
        return {
            .makeSoundPlayer = [this] { return std::make_unique<RecordingPlayer>(sounds); },
            .makeTimer = [this] { return std::make_unique<FakeClock::Timer>(clock); },
            .flash = [this] { ++flashes; },
        };
    }

    // A controller over a fake source, for a sheet of its own.
    std::shared_ptr<ZVVideoCaptureController> makeController(bool cameraAvailable = true)
    {
        auto source = std::make_unique<FakeFrameSource>(cameraAvailable);
        this->source = source.get();
        return std::make_shared<ZVVideoCaptureController>(std::move(source), fakeServices());
    }

    // Documents make their camera sheets over a fake source.
    void installFakeCamera(bool cameraAvailable = true)
    {
        ZVDocumentCollaborators collaborators = ZVDocument::setCollaborators({});
        collaborators.makeVideoCaptureController = [this, cameraAvailable](ZVDocument&) {
            return makeController(cameraAvailable);
        };
        ZVDocument::setCollaborators(std::move(collaborators));
    }

    // A document whose window shows, as the menu item's document does.
    ZVDrawWindowController& shownDocument(platform::Size size)
    {
        ZVDrawWindowController& window = makeDocument(size);
        window.showWindow();
        return window;
    }

    // A shown document of the size with its camera sheet open over a fake camera.
    ZVDrawWindowController& openCameraSheet(platform::Size size, bool cameraAvailable = true)
    {
        installFakeCamera(cameraAvailable);
        ZVDrawWindowController& window = shownDocument(size);
        window.zvDocument()->newLayerFromiSight();
        return window;
    }

    // Whether the window has a step to undo, once the open undo group has closed.
    static bool hasUndoStep(ZVDrawWindowController& window)
    {
        platform::RunLoop::runPendingActionsForTesting();
        return window.undoManager()->canUndo();
    }

    static ZVVideoCaptureController& controllerOf(ZVDocument& document)
    {
        return *static_cast<ZVVideoCaptureController*>(document.videoCaptureController());
    }

    FakeClock clock;
    std::vector<QString> sounds;
    int flashes = 0;
    FakeFrameSource* source = nullptr;
};

} // namespace capturetest
