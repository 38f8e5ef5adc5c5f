#pragma once

// What the camera and scanner views of the import window share: the device
// work on the window's queue with its results brought back to the main
// thread, the downloads folder (the Pictures folder at first) with its
// visible control, and the progress, Cancel button and status line of a
// download or scan.

#include "platform/Error.h"

#include <QPointer>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QProgressBar;
class UmbraButton;
namespace platform {
class OperationQueue;
}

class ZVCaptureDeviceView : public QWidget {
    Q_OBJECT

public:
    ZVCaptureDeviceView(platform::OperationQueue& queue, QWidget* parent);

    QString downloadsFolder() const { return m_downloadsFolder; }
    void setDownloadsFolder(const QString& folder);
    QString statusText() const;
    // A download or scan is running.
    bool isBusy() const { return m_busy; }
    double progress() const;

    // A label in the kit's text font and colour.
    static QLabel* makeLabel(QWidget* parent);

protected:
    // The work for one device: it ends when the device is taken away.
    struct Session {
        std::atomic<bool> ended = false;
        std::atomic<bool> cancelled = false;
    };

    // Ends the current device's session and closes it on the queue, then
    // starts a session for the next device (none for null). False when the
    // device stays the same.
    template <class Device>
    bool replaceDevice(std::shared_ptr<Device>& current, std::shared_ptr<Device> next)
    {
        if (next == current)
            return false;
        if (m_session)
            m_session->ended = true;
        if (current)
            performOnQueue([old = current] {
                old->close();
                return std::function<void()>();
            });
        current = std::move(next);
        m_session = current ? std::make_shared<Session>() : nullptr;
        setBusy(false);
        setStatusText({});
        return true;
    }
    const std::shared_ptr<Session>& session() const { return m_session; }

    // Runs the block on the queue; its result block runs later on the main
    // thread while this view still exists.
    void performOnQueue(std::function<std::function<void()>()> block);
    // From any thread: runs the block on the main thread while the view,
    // taken on the main thread, still exists.
    static void postToMainThread(const QPointer<ZVCaptureDeviceView>& view, std::function<void()> block);

    void setStatusText(const QString& text);
    // A failed file: the status line names it and the reason.
    void reportFailure(const QString& fileName, const platform::Error& error);
    void setBusy(bool busy);
    void setProgress(double fraction);
    // The Cancel button was pressed during a download or scan.
    virtual void cancelRequested() = 0;

    // The row of controls the subclasses place below their own content.
    QWidget* controlsRow() const { return m_controls; }
    UmbraButton* makeButton(const QString& title, QWidget* parent, std::function<void()> action);

private:
    void chooseDownloadsFolder();

    platform::OperationQueue& m_queue;
    QString m_downloadsFolder;
    QWidget* m_controls = nullptr;
    QLabel* m_folderLabel = nullptr;
    QLabel* m_statusLine = nullptr;
    QProgressBar* m_progressBar = nullptr;
    UmbraButton* m_cancelButton = nullptr;
    std::shared_ptr<Session> m_session;
    bool m_busy = false;
};
