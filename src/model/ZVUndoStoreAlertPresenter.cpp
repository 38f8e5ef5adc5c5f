/*
 * Joins the two texts of an alert or error with a space and logs them, leaving out the button
 * title.
 */
#include "model/ZVUndoStoreAlertPresenter.h"

#include "platform/Log.h"

void ZVLoggingUndoStoreAlertPresenter::runAlert(const QString& title, const QString& message, const QString&)
{
    ZV_LOG(title + QLatin1Char(' ') + message);
}

void ZVLoggingUndoStoreAlertPresenter::presentError(const platform::Error& error)
{
    ZV_LOG(error.localizedDescription() + QLatin1Char(' ') + error.localizedFailureReason());
}
