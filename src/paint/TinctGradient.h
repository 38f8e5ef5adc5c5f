#pragma once

// TinctGradient: the program's gradient value, shared by the gradient
// library, the gradient tool and the gradient editor. An ordered list of
// stops, a type (0 linear, 1 radial, 2 angular, 3 shape), an angle in
// radians, a colour blending (0 RGB, 1 HSB, 2 wavelength stops), an
// interpolation curve, extension data for radial and angular settings, a
// thumbnail and a unique ID that keeps equal-looking library entries apart.
//
//   auto gradient = std::make_shared<TinctGradient>();
//   gradient->addColor(ZVColor::colorWithRed(1, 0, 0, 1), 0.2f);
//   gradient->addColor(ZVColor::colorWithRed(0, 0, 1, 1), 0.8f);
//   ZVColor::Pointer middle = gradient->colorAtValue(0.5f);
//   QPainter painter(&image);
//   gradient->fillRect(painter, image.rect());
//
// Changes are announced through platform::NotificationCenter with the
// gradient as object; views also register change callbacks on the gradient
// and its stops (setUpKVOForObserver). Main thread only.

#include "paint/TesselPlistKeyValueCoding.h"
#include "paint/TinctColorStop.h"
#include "paint/TinctPropertyObservers.h"
#include "platform/Error.h"
#include "platform/Geometry.h"

#include <QImage>
#include <QPainterPath>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;
class QPainter;
class TinctGradientMimeData;

class TinctGradient {
public:
    using Pointer = std::shared_ptr<TinctGradient>;
    using Stops = std::vector<TinctColorStop::Pointer>;

    enum GradientType { LinearType = 0, RadialType = 1, AngularType = 2, ShapeType = 3 };
    enum Blending { RGBBlending = 0, HSBBlending = 1, WavelengthBlending = 2 };

    static inline const QString WillAddColorStopNotification =
        QStringLiteral("kTinctNotificationGradientWillAddColorStop");
    static inline const QString DidAddColorStopNotification =
        QStringLiteral("kTinctNotificationGradientDidAddColorStop");
    static inline const QString WillRemoveColorStopNotification =
        QStringLiteral("kTinctNotificationGradientWillRemoveColorStop");
    static inline const QString DidRemoveColorStopNotification =
        QStringLiteral("kTinctNotificationGradientDidRemoveColorStop");
    static inline const QString WillChangeNotification = QStringLiteral("kTinctNotificationGradientWillChange");
    static inline const QString DidChangeNotification = QStringLiteral("kTinctNotificationGradientDidChange");

    static inline const QString ClassName = QStringLiteral("TinctGradient");

    static inline const QString GradientTypeProperty = QStringLiteral("gradientType");
    static inline const QString AngleProperty = QStringLiteral("angle");

    static inline const QString RadialStartingPointKey = QStringLiteral("radialstartingpoint");
    static inline const QString RadialEndingPointKey = QStringLiteral("radialendingpoint");
    static inline const QString RadialStartingRadiusKey = QStringLiteral("radialstartingradius");
    static inline const QString RadialEndingRadiusKey = QStringLiteral("radialendingradius");
    static inline const QString AngularSegmentsKey = QStringLiteral("angularsegments");

    // Entries of the table that linear and radial fills sample.
    static constexpr int shadingSamples = 1024;

    // Where one sequential evaluation stands: the pair of stops reached and
    // the next stop. Each drawing pass keeps its own.
    struct EvaluationCursor {
        bool isSet = false;
        int lower = 0;
        int upper = 1;
        int next = 2;
    };

    // Empty, with the defaults, and no unique ID: equal to nothing.
    TinctGradient() = default;
    TinctGradient(const TinctGradient&) = delete;
    TinctGradient& operator=(const TinctGradient&) = delete;

    // The named gradients; each call makes a new one.
    static Pointer defaultGradient();
    static Pointer aquaSelectedGradient();
    static Pointer aquaNormalGradient();
    static Pointer aquaPressedGradient();
    static Pointer unifiedSelectedGradient();
    static Pointer unifiedNormalGradient();
    static Pointer unifiedPressedGradient();
    static Pointer unifiedDarkGradient();
    static Pointer sourceListSelectedGradient();
    static Pointer sourceListUnselectedGradient();

    // Identity and persistence.
    // The same settings, a copy of each stop added in order (so sorted, and
    // equal stops once), the same thumbnail, its own extension data and a new ID.
    Pointer copy() const;
    // The stored values; the unique ID is not written.
    void encodeWithCoder(TesselPlistKeyValueCoding& coder) const;
    // Stops in the stored order (values that are not stops left out); old
    // extension keys converted; a new ID.
    static Pointer initWithCoder(const TesselPlistKeyValueCoding& coder);
    const QString& uniqueID() const { return m_uniqueID; }
    void setUniqueID(const QString& uniqueID) { m_uniqueID = uniqueID; }
    void generateUniqueID();
    bool isEqual(const TinctGradient* other) const { return other && isEqualToGradient(*other); }
    // Same angle, type, blending, interpolation, angle tracking, stops in
    // order and unique ID; never equal when either has no ID.
    bool isEqualToGradient(const TinctGradient& other) const;
    const QImage& thumbnail() const { return m_thumbnail; }
    void setThumbnail(const QImage& thumbnail) { m_thumbnail = thumbnail; }

    // Stops.
    const Stops& colorStops() const { return m_colorStops; }
    int countOfColorStops() const { return int(m_colorStops.size()); }
    TinctColorStop::Pointer objectInColorStopsAtIndex(int index) const;
    // Kept in the given order.
    void setColorStops(const Stops& stops);
    TinctColorStop::Pointer addColor(const ZVColor::Pointer& color, float at);
    // Nothing when an equal stop is present; otherwise appended, then sorted.
    void addColorStop(const TinctColorStop::Pointer& stop);
    // Removes every equal stop; nothing when none is present.
    void removeColorStop(const TinctColorStop::Pointer& stop);
    void removeLastColor();
    void removeAllColors();
    // By position; stops at equal positions keep their order.
    void sortColorStops();
    // Every position p becomes 1 - p, then sorted.
    void reverseColorStops();

    // Properties.
    int gradientType() const { return m_gradientType; }
    // Type 2 without extension data first stores a radial starting point of
    // (0.5, 0.5); type 1 without radial settings stores the radial defaults.
    void setGradientType(int gradientType);
    float angle() const { return m_angle; }
    // Announced even when the angle stays the same; a non-number becomes 0.
    void setAngle(float angle);
    // Modulo 360, keeping the sign.
    float angleInDegrees() const;
    void setAngleInDegrees(float degrees);
    int gradientBlending() const { return m_blending; }
    void setGradientBlending(int blending);
    // 0 and 1 linear, 2 quadratic, 3 cubic, 4 and 5 sine.
    int gradientInterpolation() const { return m_interpolation; }
    void setGradientInterpolation(int interpolation);
    bool tracksObjectAngle() const { return m_tracksObjectAngle; }
    void setTracksObjectAngle(bool tracks) { m_tracksObjectAngle = tracks; }
    const std::optional<QVariantMap>& extensionData() const { return m_extensionData; }

    // Extension data.
    void initExtensionData();
    void setRadialStartingPoint(platform::Point point);
    void setRadialEndingPoint(platform::Point point);
    void setRadialStartingRadius(float radius);
    void setRadialEndingRadius(float radius);
    void setNumberOfAngularSegments(int segments);
    // The fills use the centre of the area, whatever is stored.
    platform::Point radialStartingPoint() const { return {0.5, 0.5}; }
    platform::Point radialEndingPoint() const { return {0.5, 0.5}; }
    float radialStartingRadius() const;
    float radialEndingRadius() const;
    // Always automatic.
    int numberOfAngularSegments() const { return 0; }
    bool hasRadialSettings() const;
    static platform::Point mapPointToRect(platform::Point point, const platform::Rect& rect);
    // 0 along a side of no length.
    static platform::Point mapPointFromRect(platform::Point point, const platform::Rect& rect);
    // Points stored as one value become two numbers under ".x" and ".y".
    void convertOldKeys();
    void convertOldKey(const QString& key);

    // Evaluation.
    // Grey 0.5 without stops, the only stop's colour with one; with more the
    // last stop's colour from 1.0 up, the mixed colour below.
    ZVColor::Pointer colorAtValue(float value) const;
    // Writes red, green, blue and alpha for the value, at random when the
    // cursor is null, sequentially otherwise; nothing with fewer than two
    // stops or when a blending other than RGB and HSB has to mix.
    void private_colorAtValue(float value, double components[4], EvaluationCursor* cursor) const;

    // Drawing with the painter, clipped to the path.
    void fillRect(QPainter& painter, const QRectF& rect) const;
    // Start and end derived from the path's bounds, the type and the
    // settings; the offset moves the start where no settings apply.
    void fillPath(QPainter& painter, const QPainterPath& path, QPointF centreOffset = {}) const;
    void fillPathStartingAtPoint(QPainter& painter, const QPainterPath& path, QPointF start, float startRadius,
                                 QPointF end, float endRadius) const;
    // Wedges of the sequential colours round the centre, value 0 on the one
    // centred on the starting angle; 0 segments: one per 3 units of the
    // circumference through the farthest corner.
    void angularGradientInRect(QPainter& painter, const QRectF& rect, QPointF centrePoint, float startingAngle,
                               int segments) const;
    // One outline per unit of the larger side, scaled towards the centre, the
    // path itself in the colour at 0.
    void shapeGradientWithPath(QPainter& painter, const QPainterPath& path) const;
    // Filled over the whole image, with a one-pixel grey frame when asked.
    QImage swatchImageWithSize(QSize size, bool withBorder) const;
    QImage standardSwatchImage() const { return swatchImageWithSize({20, 20}, true); }

    // Pasteboard and file forms (TinctGradientPasteboard.cpp).
    static inline const QString PasteboardType = QStringLiteral("ZVGradientPboardType");
    static inline const QString TIFFPasteboardType = QStringLiteral("image/tiff");
    static inline const QString PDFPasteboardType = QStringLiteral("application/pdf");
    static inline const QString PostScriptPasteboardType = QStringLiteral("application/postscript");
    static inline const QString FileNamesPasteboardType = QStringLiteral("text/uri-list");
    static inline const QString SingleGradientExtension = QStringLiteral("gradient");
    static inline const QString SingleGradientFileName = QStringLiteral("untitled gradient.gradient");
    // The private type, then file names.
    static const QStringList& readablePasteboardTypes();
    // The private type.
    static const QStringList& writablePasteboardTypes();
    static bool canInitalizeFromPasteboard(const QMimeData* pasteboard);
    // From the first readable type offered: the private type's property
    // list, or exactly one file named "*.gradient"; null otherwise.
    static Pointer gradientWithPasteboard(const QMimeData* pasteboard);
    // Clears the pasteboard, then writes the private type, PDF and TIFF;
    // whether the private type was written.
    bool writeToPasteboard(TinctGradientMimeData& pasteboard) const;
    // Adds one type; false for PostScript, which has no writer here, and for
    // any type that is not a gradient form.
    bool writeType(const QString& type, TinctGradientMimeData& pasteboard) const;
    // Clears the pasteboard, then offers file names (written when asked) and
    // writes the private type and PDF; whether the private type was written.
    bool writeFileToPasteboard(TinctGradientMimeData& pasteboard) const;
    // Of the TIFF and PDF forms, for every gradient; 256 × 256 at first.
    static void setPasteboardImageSize(QSize size);
    static QSize pasteboardImageSize();
    // One page of the picture size showing the gradient.
    QByteArray pdf() const;
    // The gradient's entry, with "isa".
    QVariantMap plistRepresentation() const;
    // The entry as an XML property list: a single-gradient file.
    QByteArray fileRepresentation() const;
    // Through a temporary file renamed over the path when atomically, with
    // mode 0644.
    bool writeToFile(const QString& path, bool atomically, platform::Error* error = nullptr) const;
    // Null when the property list is not a gradient entry.
    static Pointer gradientWithPlist(const QVariantMap& plist);
    // Null, with an error, when the file is not a single-gradient file.
    static Pointer gradientWithContentsOfFile(const QString& path, platform::Error* error = nullptr);

    // Library files: an XML property list whose root holds only "gradients",
    // the array of entries in library order.
    static inline const QString LibraryGradientsKey = QStringLiteral("gradients");
    static inline const QString LibraryExtension = QStringLiteral("zvg");
    // Entries that are not gradients are left out; empty, with an error, when
    // the file cannot be read or is not a library.
    static std::vector<Pointer> gradientsWithContentsOfLibraryFile(const QString& path,
                                                                   platform::Error* error = nullptr);
    // Through a temporary file renamed over the path.
    static bool writeLibraryFile(const std::vector<Pointer>& gradients, const QString& path,
                                 platform::Error* error = nullptr);

    // Tests: called with each wedge or outline the angular and shape fills
    // draw, and its colour.
    using DrawingObserver = std::function<void(const QPainterPath& shape, const QColor& color)>;
    void setDrawingObserverForTesting(DrawingObserver observer) { m_drawingObserver = std::move(observer); }

    // Other operations.
    // A copy whose stops take the colour's hue and saturation and keep their
    // own brightness and alpha.
    Pointer gradientByColorizingWithColor(const ZVColor::Pointer& color) const;
    // Callbacks for "gradientType" and "angle" of the gradient and "color" and
    // "position" of every current stop, with old and new values.
    void setUpKVOForObserver(const void* observer, const TinctPropertyObservers::Callback& callback);
    void tearDownKVOForObserver(const void* observer);
    QString description() const;

private:
    void post(const QString& name) const;
    // Will-change, the change, did-change.
    void changeAnnounced(const std::function<void()>& change);
    // The colour components for sampling: the mixed colour, or the only
    // colour there is with fewer than two stops.
    void sampleComponents(float value, double components[4], EvaluationCursor& cursor) const;
    void fillLinearOrRadial(QPainter& painter, const QPainterPath& path, QPointF start, float startRadius,
                            QPointF end, float endRadius) const;
    void drawObserved(QPainter& painter, const QPainterPath& shape, const QColor& color, bool fill,
                      bool stroke) const;

    Stops m_colorStops;
    std::optional<QVariantMap> m_extensionData;
    float m_angle = 0;
    int m_gradientType = LinearType;
    int m_blending = RGBBlending;
    int m_interpolation = 0;
    bool m_tracksObjectAngle = true;
    QImage m_thumbnail;
    QString m_uniqueID;
    TinctPropertyObservers m_observers;
    DrawingObserver m_drawingObserver;
};

// Points and numbers in a string-keyed dictionary: a point is two numbers
// under its key followed by ".x" and ".y"; a missing number reads as 0.
namespace TinctStructEncoding {
void setPoint(QVariantMap& dictionary, platform::Point point, const QString& key);
platform::Point pointForKey(const QVariantMap& dictionary, const QString& key);
void setFloat(QVariantMap& dictionary, float value, const QString& key);
float floatForKey(const QVariantMap& dictionary, const QString& key);
} // namespace TinctStructEncoding
