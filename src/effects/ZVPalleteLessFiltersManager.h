#pragma once

// ZVPalleteLessFiltersManager: the filters that need no settings (Invert,
// Desaturate, False Color, Mask To Alpha, Blur Median, Constant Color,
// Random Generator, Comic Effect, Equalize, Auto Enhance), every Image Unit
// without parameters and every composition without parameters. Each request
// runs at once on the main thread through one filter operation, commits with
// undo and shows an action tip; its end step runs at the next turn of the
// event loop.
//
//   manager->applyFilter(QStringLiteral("Invert"));     // from the filters controller
//
// Requests that arrive before the previous run's end step (a menu command
// still on the event queue, or one delivered by a nested event loop during
// a run) wait in a first-in first-out queue. Everything runs on the main
// thread, so a busy flag and the queue take the place of locks: a lock held
// for a whole run would deadlock as soon as a nested loop delivered a second
// request.

#include "filters/ZVFilterManager.h"
#include "filters/ZVFilterOperation.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

class IMBitmapLayer;
class ZVColorProfile;
class ZVImageBuffer;

class ZVPalleteLessFiltersManager : public ZVFilterManager, public ZVFilterOperationDelegate {
public:
    using Histogram = std::array<std::uint64_t, 256>;

    ZVPalleteLessFiltersManager();
    ~ZVPalleteLessFiltersManager() override;

    // The entry point: prepares the selected layers, then runs the identifier
    // now or, while a run is still finishing, queues it. A null or empty
    // identifier runs nothing.
    void applyFilter(const QString& filterID) override;
    void applyCustomFilterName(const QString& name) { applyFilter(name); }
    // Runs one identifier now, shows its tip and queues the end step.
    void launchThreadForFilter(const QString& filterID);
    // The end step: the oldest queued request runs, else the manager is free.
    void _filterThreadDone();
    void lockThreads() { _threadDone = false; }
    void unlockThreads() { _threadDone = true; }
    bool isThreadDone() const { return _threadDone; }
    // Oldest first.
    const std::deque<QString>& delayedFilters() const { return _delayedFilters; }
    void reachedProgress(std::int32_t percent) override;

    // The run operations.
    void applyInvertFilterWithThread();
    void applyDesaturateFilterWithThread();
    void applyFalseColorFilterWithThread();
    void applyMaskToAlphaFilterWithThread();
    void applyBlurMedianFilterWithThread();
    void applyConstantColorFilterWithThread();
    void applyRandomGeneratorFilterWithThread();
    void applyComicEffectFilterWithThread();
    void applyEqualizeFilterWithThread();
    // "__TEST_HUE__", which no menu offers: two ZVSmartHueFilter bands
    // (registered by the adjustments) committed as one chain.
    void apply_TEST_HUE_FilterWithThread();
    // False when it did nothing and shows no tip (not a bitmap layer: a beep).
    bool applyEnhanceFilterWithThread();
    void applyQCCompositionWithID(const QString& identifier);
    // False for a name no filter has.
    bool reallyApplyCustomFilterWithName(const QString& name);

    // The tip of an identifier: a composition's title (the identifier when
    // the host has none) or the identifier, each word capitalised, through
    // the string table.
    static QString actionTipMessage(const QString& filterID);
    // First letter of every word upper case, the rest lower case; words are
    // separated by white space.
    static QString capitalizedString(const QString& text);

    // Equalize's computations. Y = trunc(0.3 R + 0.59 G + 0.11 B) of packed
    // unpremultiplied red, green, blue bytes.
    static Histogram luminanceHistogram(const std::uint8_t* rgb, std::size_t pixels);
    struct EqualizeClip {
        std::uint64_t limit = 0;
        int lo = 0;
        int hi = 255;
    };
    static EqualizeClip equalizeClipPoints(const Histogram& histogram, std::uint64_t pixels);
    // The clip points of a portion as read: the luminances of its
    // unpremultiplied pixels counted.
    static EqualizeClip equalizeClipOfPortion(const ZVImageBuffer& portion);
    // The kernel's (gain, offset); none when the clip points coincide or cross.
    static std::optional<ci::Vector> equalizeParameters(int lo, int hi);

    // Auto Enhance's computations on packed 8-bit Lab (L first).
    static Histogram lightnessHistogram(const std::uint8_t* lab, std::size_t pixels);
    struct EnhanceClip {
        int lo = 0;
        int hi = 255;
    };
    static EnhanceClip enhanceClipPoints(const Histogram& histogram, std::size_t width, std::size_t height);
    // L below lo to 0, above hi to 255, between to trunc((L − lo) × 255 / (hi − lo)); hi > lo.
    static void stretchLightness(std::uint8_t* lab, std::size_t pixels, int lo, int hi);
    // The pixel work of Auto Enhance on a portion, in place: unpremultiplied,
    // through Lab from the source profile and back, premultiplied. False
    // (the buffer unchanged) when the clip points coincide or cross, or the
    // profiles cannot convert.
    static bool enhanceBuffer(ZVImageBuffer& buffer, ZVColorProfile& sourceProfile);
    // lcms2's Lab profile (D50), made once.
    static ZVColorProfile& labProfile();

protected:
    // Seams for the tests; both log.
    virtual void filterWillRun(const QString& filterID);
    virtual void chainWillRun(const ZVFilterOperation::FilterChain& chain);

private:
    // False when the run shows no tip.
    bool runFilterID(const QString& filterID);
    // The common run: the chain committed on the layer selected for editing;
    // true when the operation wrote it.
    bool commitChain(const ZVFilterOperation::FilterChain& chain, bool repeatable, bool ignoreAdjustmentArea = false,
                     const QString& compositionID = {});
    void endPreviewState(const std::shared_ptr<IMBitmapLayer>& layer);
    void imageChanged() const;
    // Arms the last-filter record for the commit that follows.
    void armRepeat() const;
    void scheduleEndStep();

    bool _threadDone = true;
    std::deque<QString> _delayedFilters;
    // The queued end steps run through this object's event queue.
    QObject m_queue;
};
