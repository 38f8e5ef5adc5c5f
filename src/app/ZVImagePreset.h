#pragma once

// An image preset: a named canvas size (width and height in a size unit), a
// resolution in a resolution unit, and one of five groups. Presets fill the
// preset pop-ups of the New Image and Image Size sheets and are kept in the
// presets library (ZVImagePresetsManager) in their dictionary form, which is
// also the whole content of an exported ".zvip" file.
//
//   auto preset = ZVImagePreset::newPresetWithTitle(QStringLiteral("Letter"), ZVImagePreset::PrintGroup,
//                                                   {8.5, 11}, ZVImagePreset::Inches, 300, ZVImagePreset::PixelsPerInch);
//   QVariantMap stored = preset->representationDictionary();
//   auto back = ZVImagePreset::newPresetWithDictionary(stored); // null when a key is missing or a value is invalid
//
// Lists find presets by identity (the pointer); isEqualTo() compares values.

#include "platform/Geometry.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

class ZVImagePreset {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    using Pointer = std::shared_ptr<ZVImagePreset>;

    enum Group : std::int32_t { ScreenGroup = 0, WebGroup = 1, PhotoGroup = 2, PrintGroup = 3, OtherGroup = 4 };
    enum SizeUnit : std::int32_t { Pixels = 0, Inches = 1, Centimeters = 2 };
    enum ResolutionUnit : std::int32_t { PixelsPerInch = 0, PixelsPerCentimeter = 1 };

    // The dictionary keys.
    static inline const QString IDKey = QStringLiteral("ID");
    static inline const QString GroupKey = QStringLiteral("GROUP");
    static inline const QString TitleKey = QStringLiteral("TITLE");
    static inline const QString SizeKey = QStringLiteral("SIZE");
    static inline const QString SizeUnitsKey = QStringLiteral("SIZEUNITS");
    static inline const QString ResolutionKey = QStringLiteral("RESOLUTION");
    static inline const QString ResolutionUnitsKey = QStringLiteral("RESOLUTIONUNITS");
    static inline const QString IsGroupKey = QStringLiteral("ISGROUP");

    // Every generated ID has this length: prefix, UUID, hyphen, time stamp.
    static constexpr int generatedIDLength = 79;

    // A fresh generated ID, no title, group 0, size 0 by 0, units 0, resolution 0.
    explicit ZVImagePreset(ConstructionKey);

    static Pointer newGroupTitlePreset(const QString& title);
    // A missing or empty title becomes "<width> x <height>", each rounded.
    static Pointer newPresetWithTitle(const QString& title, std::int32_t group, platform::Size size,
                                      std::int32_t sizeUnits, float resolution, std::int32_t resolutionUnits);
    // Null when a key is missing, a value has the wrong kind, or the preset
    // would not describe a canvas (a size or resolution of 0 or less, an
    // unknown unit); a refusal is logged. The title passes through the
    // string table, and an ID shorter than a generated one is replaced.
    static Pointer newPresetWithDictionary(const QVariantMap& dictionary);

    // Every value, the ID included.
    Pointer copy() const;

    const QString& getID() const { return m_uniqueID; }
    void _setID(const QString& identifier);
    // The empty string when the title is unset or empty.
    QString getTitle() const { return m_title; }
    void setTitle(const QString& title);
    std::int32_t getGroup() const { return m_group; }
    void setGroup(std::int32_t group) { m_group = group; }
    platform::Size getSize() const { return m_size; }
    void setSize(platform::Size size);
    // One side in single precision; the stored size stays double.
    float getWidth() const;
    float getHeight() const;
    void setWidth(float width) { m_size.width = width; }
    void setHeight(float height) { m_size.height = height; }
    // Unit codes only: changing a unit converts nothing.
    std::int32_t getSizeUnit() const { return m_sizeUnits; }
    void setSizeUnit(std::int32_t unit) { m_sizeUnits = unit; }
    double getResolution() const { return m_resolution; }
    void setResolution(double resolution) { m_resolution = resolution; }
    std::int32_t getResolutionUnit() const { return m_resolutionUnits; }
    void setResolutionUnit(std::int32_t unit) { m_resolutionUnits = unit; }
    bool isGroupTitlePreset() const { return m_isGroupTitlePreset; }
    void setIsGroupTitlePreset(bool isGroupTitle) { m_isGroupTitlePreset = isGroupTitle; }

    static QString _generateID();
    void _regenerateID() { m_uniqueID = _generateID(); }

    // The title without colons and semicolons, for file names.
    QString getFileTitle() const;

    QVariantMap representationDictionary() const;
    // Same ID, title, size, group, units, resolution (exactly) and flag.
    bool isEqualTo(const ZVImagePreset* other) const;
    QString description() const;

    static QString _stringRepresentationOfGroup(std::int32_t group);
    static QString _stringRepresentationOfSizeUnit(std::int32_t unit);
    static QString _stringRepresentationOfResolutionUnit(std::int32_t unit);
    // The braced size text of the "SIZE" key, and its reader (nothing when
    // the text is not two decimal numbers in braces).
    static QString stringFromSize(platform::Size size);
    static std::optional<platform::Size> sizeFromString(const QString& text);
    // Narrowing to single precision; beyond its range the result is infinite.
    static float singlePrecision(double value);

private:
    QString m_uniqueID;
    QString m_title;
    std::int32_t m_group = ScreenGroup;
    platform::Size m_size;
    std::int32_t m_sizeUnits = Pixels;
    double m_resolution = 0;
    std::int32_t m_resolutionUnits = PixelsPerInch;
    bool m_isGroupTitlePreset = false;
};

Q_DECLARE_METATYPE(ZVImagePreset::Pointer)
