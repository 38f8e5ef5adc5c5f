/*
 * Lays the print image out on the page from the stored choices, the paper's rectangle, the
 * resolution and the print settings. A choice setter goes through setChoice, which stores, lays
 * out and announces under one lock; the job's own values are plain stores, so whoever changes them
 * has to ask for the layout afterwards. The layout leaves a rectangle and a turned flag for the
 * print view to read when it draws. One flag holds back both layout and announcement.
 */
#include "document/ZV_Print_Controller.h"

#include "document/ZVPrintInfo.h"
#include "document/ZV_Print_AccessoryView.h"
#include "document/ZV_Print_PrintView.h"
#include "platform/LocalizedString.h"

#include <algorithm>
#include <cmath>

ZV_Print_Controller::ZV_Print_Controller()
{
    initValues();
}

// Defined here because deleting the print view through the unique_ptr needs its complete type,
// which the header only forward-declares.
ZV_Print_Controller::~ZV_Print_Controller() = default;

void ZV_Print_Controller::initValues()
{
    setShouldAutoRotateImage(true);
    setShouldCenterImage(true);
    setScalePercentFactor(100);
    setScaleModeTag(ScaleToFitMode);
    setPrintPaperImageableRect({20, 20, 100, 100});
    setPrintImageDPIinInches(72);
    // The rectangle and the resolution are stored after the last choice setter has run, so its
    // layout has not seen them yet.
    if (!m_ignoreCalculationAndPreviewUpdatesByValuesSet)
        _calculateDrawValues();
}

double ZV_Print_Controller::printImageDPIinInches() const
{
    return m_printImageDPIinInches > 0 ? m_printImageDPIinInches : 72;
}

ZV_Print_PrintView& ZV_Print_Controller::printView()
{
    // Storing a new rectangle does not touch the view, so a view made earlier catches up here.
    if (!m_printView)
        m_printView = std::make_unique<ZV_Print_PrintView>(m_printImageableRect, this);
    else if (m_printView->frame() != m_printImageableRect)
        m_printView->setFrame(m_printImageableRect);
    return *m_printView;
}

// The choices.

template <class Store>
void ZV_Print_Controller::setChoice(const Store& store)
{
    // The lock has to be recursive: the layout calls setScalePercentFactor, which comes back here
    // on the same thread.
    const std::lock_guard<std::recursive_mutex> locked(m_lock);
    store();
    _calculateDrawValues();
    _updatePreviewIfNeeded();
}

void ZV_Print_Controller::setShouldAutoRotateImage(bool rotate)
{
    setChoice([&] { m_shouldAutoRotateImage = rotate; });
}

void ZV_Print_Controller::setShouldCenterImage(bool center)
{
    setChoice([&] { m_shouldCenterImage = center; });
}

void ZV_Print_Controller::setScaleModeTag(std::int64_t tag)
{
    setChoice([&] { m_scaleModeTag = tag; });
}

void ZV_Print_Controller::setScalePercentFactor(double percent)
{
    // std::round rounds halves away from zero.
    const double whole = std::isfinite(percent) ? std::round(percent) : 1;
    // 12.5 is stored as 13, while 0.4 and infinity end as 1. In Scale To Fit with an image set,
    // the unguarded layout then replaces the number by the fitted one.
    setChoice([&] { m_scalePercentFactor = std::clamp(whole, 1.0, 10000.0); });
}

// The layout: sizes and positions in points, y up from the lower left of the
// imageable area.
void ZV_Print_Controller::_calculateDrawValues()
{
    if (m_ignoreCalculationAndPreviewUpdatesByValuesSet)
        return;
    const double imageWidth = m_printCGImage.width();
    const double imageHeight = m_printCGImage.height();
    // Without an image there is nothing to place; the document always sets
    // one before it prints.
    if (imageWidth <= 0 || imageHeight <= 0) {
        m_isActuallyRotated = false;
        m_private_printImageDrawRect = platform::zeroRect;
        return;
    }
    const double resolution = printImageDPIinInches();
    double scaling = ZVPrintInfo::scalingFactor(m_printInfo);
    // Put as a negation so that a NaN, which fails both comparisons, becomes 1 as well.
    if (!(scaling >= 0.01 && scaling <= 1000))
        scaling = 1;
    const double areaWidth = m_printImageableRect.size.width;
    const double areaHeight = m_printImageableRect.size.height;

    double width = imageWidth * 72 / resolution * scaling;
    double height = imageHeight * 72 / resolution * scaling;
    // A square counts as not wider than high, so a square image differs from a landscape area but
    // agrees with a portrait one.
    const bool orientationsDiffer = (imageWidth > imageHeight) != (areaWidth > areaHeight);
    double percent = m_scalePercentFactor;
    bool rotated = false;
    if (m_scaleModeTag == PercentageMode) {
        width = width * percent / 100;
        height = height * percent / 100;
        // A fixed percentage turns the image only if it sticks out of the area; the fit below goes
        // by orientation alone.
        rotated = (width > areaWidth || height > areaHeight) && m_shouldAutoRotateImage && orientationsDiffer;
    } else {
        rotated = m_shouldAutoRotateImage && orientationsDiffer;
        const bool square = areaWidth == areaHeight;
        const double shorter = square ? areaWidth : std::min(areaWidth, areaHeight);
        const double longer = square ? areaHeight : std::max(areaWidth, areaHeight);
        double fittedWidth = 0;
        double fittedHeight = 0;
        if (width > height) {
            // Once turned, the image's width runs along the longer side: 720 x 480 on a 540 x 720
            // area keeps its size, while unturned it would shrink to 540 x 360.
            const double target = rotated ? longer : areaWidth;
            const double limit = rotated ? shorter : areaHeight;
            fittedHeight = height / width * target;
            fittedWidth = target;
            if (fittedHeight > limit) {
                // Filling the target overshot the other side: 800 x 400 in 600 x 150 first becomes
                // 600 x 300, then 300 x 150.
                fittedWidth = target / fittedHeight * limit;
                fittedHeight = limit;
            }
        } else {
            const double target = rotated ? longer : areaHeight;
            const double limit = rotated ? shorter : areaWidth;
            fittedWidth = width / height * target;
            fittedHeight = target;
            if (fittedWidth > limit) {
                fittedHeight = target / fittedWidth * limit;
                fittedWidth = limit;
            }
        }
        // That example gives 37.5, stored as 38, while the rectangle keeps its width of 300.
        // Switching to Percentage later starts from the stored number.
        percent = std::clamp(std::round(fittedWidth / width * 100), 1.0, 10000.0);
        width = fittedWidth;
        height = fittedHeight;
    }

    // The print view turns the image about the rectangle's centre, so a
    // centred image stays centred.
    double x = 0;
    double y = areaHeight - height;
    if (m_shouldCenterImage) {
        // The rectangle describes the image before its turn, so x may be negative: 720 wide on an
        // area of 540 gives -90.
        x = (areaWidth - width) / 2;
        y = (areaHeight - height) / 2;
    }

    m_isActuallyRotated = rotated;
    // The field shows the fitted percentage without a second layout.
    const bool ignoring = m_ignoreCalculationAndPreviewUpdatesByValuesSet;
    // Without the flag the setter would start this layout again, without end; the setChoice that
    // led here still announces the change once.
    m_ignoreCalculationAndPreviewUpdatesByValuesSet = true;
    setScalePercentFactor(percent);
    m_ignoreCalculationAndPreviewUpdatesByValuesSet = ignoring;
    m_private_printImageDrawRect = {std::round(x), std::round(y), std::round(width), std::round(height)};
}

void ZV_Print_Controller::_updatePreviewIfNeeded()
{
    if (!m_ignoreCalculationAndPreviewUpdatesByValuesSet)
        Q_EMIT didChangeValueForKey(updatePrintPreviewKey);
}

QList<QVariantMap> ZV_Print_Controller::localizedSummaryItems() const
{
    const auto item = [](const char* name, const QString& description) {
        return QVariantMap{{summaryItemNameKey, platform::localizedString(name)},
                           {summaryItemDescriptionKey, description}};
    };
    const QString on = ZVLocalizedString("On");
    const QString off = ZVLocalizedString("Off");
    return {
        item("Auto Rotate Image", m_shouldAutoRotateImage ? on : off),
        item("Center Image", m_shouldCenterImage ? on : off),
        item("Scale Mode",
             m_scaleModeTag == ScaleToFitMode ? ZVLocalizedString("Scale To Fit") : ZVLocalizedString("Percentage")),
    };
}

QWidget* ZV_Print_Controller::makeAccessoryView()
{
    // Made without a parent, so the caller has to take it, and it must go before this controller,
    // which it refers to.
    return new ZV_Print_AccessoryView(*this);
}
