#pragma once

// The small sheet with a progress bar that hangs on a document window while
// the document is written in the layered format. The write keeps the main
// thread busy, so each new value redraws the bar at once instead of waiting
// for the event loop.
//
//   ZVSaveProgressController progress;
//   progress.setProgress(0);
//   sheets.beginSheet(progress.saveWindow(), window, ...);
//   progress.setProgress(41.234f);   // the bar shows 41.23 and is redrawn now
//
// Main thread only.

#include <QPointer>

class QWidget;
class UmbraSheet;
class ZVProgressView;

class ZVSaveProgressController {
public:
    ZVSaveProgressController();
    ~ZVSaveProgressController();
    ZVSaveProgressController(const ZVSaveProgressController&) = delete;
    ZVSaveProgressController& operator=(const ZVSaveProgressController&) = delete;

    // The sheet, which the document begins and ends.
    QWidget* saveWindow() const;
    ZVProgressView* progressView() const { return m_progressView; }

    // Percent, 0 to 100, rounded to two decimals (halves away from zero); a
    // value equal to the one shown changes and redraws nothing.
    void setProgress(float progress);
    static float roundedProgress(float progress);

private:
    void awakeFromNib();

    QPointer<UmbraSheet> m_saveWindow;
    ZVProgressView* m_progressView = nullptr;
};
