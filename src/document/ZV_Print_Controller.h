#pragma once

// The print panel's accessory and the layout of the print: the four choices
// of the person (auto-rotate, centre, scale mode, percentage), what the
// document tells it of the job (the print image, the paper's imageable
// rectangle, the image's resolution) and, from them, where the image lands
// on the page and whether it is turned by 90°. The print view draws with the
// results; the accessory's preview redraws whenever "updatePrintPreview"
// changes.
//
//   controller.setIgnoreCalculationAndPreviewUpdatesByValuesSet(true);
//   controller.initValues();
//   controller.setPrintPaperImageableRect({0, 0, 540, 720});
//   controller.setPrintCGImage(image);
//   controller.setPrintImageDPIinInches(300);
//   controller.setIgnoreCalculationAndPreviewUpdatesByValuesSet(false);
//   controller._calculateDrawValues();
//   controller.printImageDrawRect(); // origin at the lower left of the area, y up
//
// The choices are set on the main thread under the controller's lock; the
// print's own thread reads the results without it, once the panel is gone.

#include "platform/Geometry.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <mutex>

class QWidget;
class ZV_Print_PrintView;

class ZV_Print_Controller : public QObject {
    Q_OBJECT

public:
    static inline const QString updatePrintPreviewKey = QStringLiteral("updatePrintPreview");
    static inline const QString summaryItemNameKey = QStringLiteral("ZVPrintPanelAccessorySummaryItemName");
    static inline const QString summaryItemDescriptionKey =
        QStringLiteral("ZVPrintPanelAccessorySummaryItemDescription");
    enum ScaleMode : std::int64_t { ScaleToFitMode = 0, PercentageMode = 1 };

    // With the values of initValues.
    ZV_Print_Controller();
    ~ZV_Print_Controller() override;

    // Auto-rotate and centre on, 100 %, Scale To Fit, imageable rectangle
    // (20, 20, 100, 100), 72 pixels per inch; then the layout unless guarded.
    void initValues();

    // Plain stores: no layout follows. The image is not copied.
    void setPrintCGImage(const QImage& image) { m_printCGImage = image; }
    const QImage& printCGImage() const { return m_printCGImage; }
    void setPrintPaperImageableRect(const platform::Rect& rect) { m_printImageableRect = rect; }
    const platform::Rect& printPaperImageableRect() const { return m_printImageableRect; }
    void setPrintImageDPIinInches(double resolution) { m_printImageDPIinInches = resolution; }
    // 72 when the stored value is not above 0.
    double printImageDPIinInches() const;

    // The results.
    const platform::Rect& printImageDrawRect() const { return m_private_printImageDrawRect; }
    bool isActuallyRotated() const { return m_isActuallyRotated; }
    void setIsActuallyRotated(bool rotated) { m_isActuallyRotated = rotated; }

    // The print settings being printed (the panel's represented object):
    // their scaling factor and orientation.
    void setRepresentedObject(const QVariantMap& printInfo) { m_printInfo = printInfo; }
    const QVariantMap& printInfo() const { return m_printInfo; }

    // Made on the first call with the imageable rectangle as frame; later
    // calls give it that frame.
    ZV_Print_PrintView& printView();

    // The choices. Each setter stores under the lock, lays out and announces
    // the preview change. The percentage is rounded (halves away from zero)
    // and kept within 1 ... 10000.
    bool shouldAutoRotateImage() const { return m_shouldAutoRotateImage; }
    void setShouldAutoRotateImage(bool rotate);
    bool shouldCenterImage() const { return m_shouldCenterImage; }
    void setShouldCenterImage(bool center);
    std::int64_t scaleModeTag() const { return m_scaleModeTag; }
    void setScaleModeTag(std::int64_t tag);
    double scalePercentFactor() const { return m_scalePercentFactor; }
    void setScalePercentFactor(double percent);

    // Nothing while guarded.
    void _calculateDrawValues();
    void _updatePreviewIfNeeded();
    QSet<QString> keyPathsForValuesAffectingPreview() const { return {updatePrintPreviewKey}; }
    // Three dictionaries of a name and a description.
    QList<QVariantMap> localizedSummaryItems() const;

    bool ignoreCalculationAndPreviewUpdatesByValuesSet() const { return m_ignoreCalculationAndPreviewUpdatesByValuesSet; }
    void setIgnoreCalculationAndPreviewUpdatesByValuesSet(bool ignore)
    {
        m_ignoreCalculationAndPreviewUpdatesByValuesSet = ignore;
    }

    // A new accessory view for one print panel, which takes it: the four
    // controls bound to the choices, the summary and a preview of the page.
    QWidget* makeAccessoryView();

Q_SIGNALS:
    void didChangeValueForKey(const QString& key);

private:
    template <class Store>
    void setChoice(const Store& store);

    std::recursive_mutex m_lock;
    std::unique_ptr<ZV_Print_PrintView> m_printView;
    QImage m_printCGImage;
    platform::Rect m_printImageableRect;
    double m_printImageDPIinInches = 72;
    QVariantMap m_printInfo;
    bool m_shouldAutoRotateImage = true;
    bool m_shouldCenterImage = true;
    double m_scalePercentFactor = 100;
    std::int64_t m_scaleModeTag = ScaleToFitMode;
    bool m_isActuallyRotated = false;
    bool m_ignoreCalculationAndPreviewUpdatesByValuesSet = false;
    platform::Rect m_private_printImageDrawRect;
};
