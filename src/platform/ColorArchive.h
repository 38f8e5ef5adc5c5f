#pragma once

// Colours kept in settings, files and the clipboard: a dictionary of four
// components in 0..1 with the name of their colour space, so that a reader
// gets back the same space and components without decoding any object.

#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

inline const QString CalibratedRGBColorSpace = QStringLiteral("NSCalibratedRGBColorSpace");
inline const QString DeviceRGBColorSpace = QStringLiteral("NSDeviceRGBColorSpace");

struct ArchivedColor {
    QString colorSpace;
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    friend bool operator==(const ArchivedColor&, const ArchivedColor&) = default;
};

QVariantMap archiveColor(const ArchivedColor& color);

// Empty when the value is not an archived colour (wrong kind, unknown space,
// missing or non-numeric components); components are clamped to 0..1.
std::optional<ArchivedColor> unarchiveColor(const QVariant& value);

} // namespace platform
