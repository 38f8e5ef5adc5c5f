#pragma once

// What the camera and scanner views of the import window share: the device
// work on the window's queue with its results brought back to the main
// thread, the downloads folder (the Pictures folder at first) with its
// visible control, and the progress, Cancel button and status line of a
// download or scan.

#include "platform/Error.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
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

protected:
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
    bool m_busy = false;
};
