#pragma once

// What the undo store and the pixels holders need to tell the person: the
// low-disk alert and errors that lose pixels. The model has no windows, so the
// application installs a presenter that shows them
// (ZVUndoStoreManager::setAlertPresenter); until then, and in tests that do
// not replace it, they are logged.

#include "platform/Error.h"

#include <QString>

class ZVUndoStoreAlertPresenter {
public:
    virtual ~ZVUndoStoreAlertPresenter() = default;

    // A modal alert with one button; returns when the person dismissed it.
    // Main thread.
    virtual void runAlert(const QString& title, const QString& message, const QString& button) = 0;

    // An error to show; main thread, never from inside a pixel access.
    virtual void presentError(const platform::Error& error) = 0;
};

// Writes both to the log.
class ZVLoggingUndoStoreAlertPresenter : public ZVUndoStoreAlertPresenter {
public:
    void runAlert(const QString& title, const QString& message, const QString& button) override;
    void presentError(const platform::Error& error) override;
};
