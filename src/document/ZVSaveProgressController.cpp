/*
 * Builds a sheet holding a caption and a determinate bar, then pushes rounded percentages into the
 * bar and paints them synchronously.
 */
#include "document/ZVSaveProgressController.h"

#include "controls/UmbraSheet.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/ZVProgressView.h"
#include "document/ZVColorSyncPanelsLayout.h"

#include <cmath>

ZVSaveProgressController::ZVSaveProgressController()
{
    m_saveWindow = new UmbraSheet(platform::Rect(0, 0, 320, 64));
    m_saveWindow->setObjectName(QStringLiteral("SaveProgressPanel"));
    m_saveWindow->awakeFromNib();
    QWidget* view = m_saveWindow->contentView();
    makeSheetCaption("Saving\u2026", view, 20, 12, 280);
    m_progressView = new ZVProgressView(QRect(20, 36, 280, 9), view);
    // Must follow the creation of m_progressView, which this call dereferences.
    awakeFromNib();
}

ZVSaveProgressController::~ZVSaveProgressController()
{
    // QPointer turns null if the sheet was already destroyed elsewhere, and deleting null does
    // nothing.
    delete m_saveWindow.data();
}

void ZVSaveProgressController::awakeFromNib()
{
    m_progressView->setMaxValue(100);
    m_progressView->setMinValue(0);
    m_progressView->setIndeterminate(false);
    m_progressView->setDoubleValue(0);
}

QWidget* ZVSaveProgressController::saveWindow() const { return m_saveWindow; }

float ZVSaveProgressController::roundedProgress(float progress)
{
    return std::round(progress * 100.0f) / 100.0f;
}

void ZVSaveProgressController::setProgress(float progress)
{
    const float rounded = roundedProgress(progress);
    // The cast compares both sides at float precision. After 41.234 shows as 41.23, a call with
    // 41.2312 rounds to the same value and skips the costly repaint.
    if (rounded == float(m_progressView->doubleValue()))
        return;
    m_progressView->setDoubleValue(rounded);
    // No animation can run while the write holds the main thread.
    m_progressView->setProgress(m_progressView->progress(), false);
    // repaint() paints before returning, whereas update() would wait for the event loop.
    m_progressView->repaint();
}
