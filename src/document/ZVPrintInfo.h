#pragma once

// The document's print settings as a plain dictionary, which the layered
// format stores as it is: the page layout under keys of our own, the page
// setup's scaling factor and the fit-in-page choice. A value of the wrong
// type or out of range, as a damaged file may hold, reads as the default.
//
//   QVariantMap info = ZVPrintInfo::defaultPrintInfo();
//   info = ZVPrintInfo::withPageLayout(info, dialogPrinter.pageLayout());
//   const QPageLayout layout = ZVPrintInfo::pageLayout(info);

#include <QPageLayout>
#include <QString>
#include <QVariantMap>

class ZVPrintInfo {
public:
    static inline const QString paperSizeIDKey = QStringLiteral("ZVPaperSizeID");
    static inline const QString paperWidthKey = QStringLiteral("ZVPaperWidth");   // points
    static inline const QString paperHeightKey = QStringLiteral("ZVPaperHeight"); // points
    static inline const QString orientationKey = QStringLiteral("ZVOrientation"); // 0 portrait, 1 landscape
    static inline const QString leftMarginKey = QStringLiteral("ZVLeftMargin");   // points, as the others
    static inline const QString topMarginKey = QStringLiteral("ZVTopMargin");
    static inline const QString rightMarginKey = QStringLiteral("ZVRightMargin");
    static inline const QString bottomMarginKey = QStringLiteral("ZVBottomMargin");
    static inline const QString scalingFactorKey = QStringLiteral("ZVScalingFactor");
    static inline const QString scaleToFitKey = QStringLiteral("ZVScaleToFit");
    // A print setting of our own: the job goes to this PDF file instead of a printer.
    static inline const QString outputFileNameKey = QStringLiteral("ZVPrintOutputFileName");

    // The printer's default page layout, scaling factor 1.
    static QVariantMap defaultPrintInfo();
    // The layout the dictionary holds, the default layout where it holds none.
    static QPageLayout pageLayout(const QVariantMap& printInfo);
    // The dictionary with the layout's values in place of its own.
    static QVariantMap withPageLayout(QVariantMap printInfo, const QPageLayout& layout);
    // 1 when absent or not a finite number; the layout decides what range it accepts.
    static double scalingFactor(const QVariantMap& printInfo);
    static bool isLandscape(const QVariantMap& printInfo);
};
