#pragma once

// QCComposition: one composition of the system's repository, here one frei0r
// effect installed on the system. Its identifier is the effect file's path;
// its attributes hold the effect's name (QCCompositionAttributeNameKey, when
// it has one) and one port attribute map per input key (type, name and, for
// numbers, the range 0…1). It has no category and does not depend on time.
//
// Protocol by the effect's type: a filter is an image filter (input
// "inputImage"), a source a graphic animation (no image input), a mixer of
// two a graphic transition ("inputSourceImage", "inputDestinationImage").
//
// Inputs by parameter, after the image inputs: a boolean is a Boolean, a
// number a Number, a colour a Color, a string a String, each under
// "inputParameter<N>" (N the parameter's index) named as the effect names
// it. The first position is the two Numbers "inputX" and "inputY", a point;
// any further one the Numbers "inputParameter<N>X" and "inputParameter<N>Y".
// Position ports are named "<name> X" and "<name> Y".

#include "plugins/compositions/host/ZVFrei0rMessages.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

inline const QString QCCompositionProtocolImageFilter = QStringLiteral("imageFilter");
inline const QString QCCompositionProtocolGraphicAnimation = QStringLiteral("graphicAnimation");
inline const QString QCCompositionProtocolGraphicTransition = QStringLiteral("graphicTransition");
inline const QString QCCompositionProtocolScreenSaver = QStringLiteral("screenSaver");

inline const QString QCCompositionAttributeNameKey = QStringLiteral("name");
inline const QString QCCompositionAttributeCategoryKey = QStringLiteral("category");
inline const QString QCCompositionAttributeIsTimeDependentKey = QStringLiteral("isTimeDependent");
inline const QString QCCompositionCategoryDistortion = QStringLiteral("Distortion");
inline const QString QCCompositionCategoryStylize = QStringLiteral("Stylize");

inline const QString QCCompositionInputImageKey = QStringLiteral("inputImage");
inline const QString QCCompositionInputSourceImageKey = QStringLiteral("inputSourceImage");
inline const QString QCCompositionInputDestinationImageKey = QStringLiteral("inputDestinationImage");
inline const QString QCCompositionInputScreenImageKey = QStringLiteral("inputScreenImage");
inline const QString QCCompositionInputPreviewModeKey = QStringLiteral("inputPreviewMode");
inline const QString QCCompositionInputXKey = QStringLiteral("inputX");
inline const QString QCCompositionInputYKey = QStringLiteral("inputY");
inline const QString QCCompositionOutputImageKey = QStringLiteral("outputImage");

inline const QString QCPortAttributeTypeKey = QStringLiteral("type");
inline const QString QCPortAttributeNameKey = QStringLiteral("name");
inline const QString QCPortAttributeMinimumValueKey = QStringLiteral("minimumValue");
inline const QString QCPortAttributeMaximumValueKey = QStringLiteral("maximumValue");
inline const QString QCPortAttributeMenuItemsKey = QStringLiteral("menuItems");

inline const QString QCPortTypeBoolean = QStringLiteral("QCPortTypeBoolean");
inline const QString QCPortTypeIndex = QStringLiteral("QCPortTypeIndex");
inline const QString QCPortTypeNumber = QStringLiteral("QCPortTypeNumber");
inline const QString QCPortTypeString = QStringLiteral("QCPortTypeString");
inline const QString QCPortTypeColor = QStringLiteral("QCPortTypeColor");
inline const QString QCPortTypeImage = QStringLiteral("QCPortTypeImage");
inline const QString QCPortTypeStructure = QStringLiteral("QCPortTypeStructure");

class QCComposition {
public:
    // Where an input's value goes: an input frame, or a parameter (one
    // coordinate of it for a position).
    struct Input {
        QString key;
        QString type;
        QString name;
        // The frame an image input fills, else -1.
        int frame = -1;
        // The parameter a value input sets, else -1.
        int parameter = -1;
        // 0 for x, 1 for y of a position.
        int coordinate = 0;
    };

    // Null when the effect answers none of the protocols (a mixer of three).
    static std::shared_ptr<const QCComposition> compositionWithEffect(frei0r::EffectInfo effect);

    const QString& identifier() const { return m_effect.path; }
    const QVariantMap& attributes() const { return m_attributes; }
    const QStringList& protocols() const { return m_protocols; }
    QStringList inputKeys() const;
    QStringList outputKeys() const { return {QCCompositionOutputImageKey}; }

    const frei0r::EffectInfo& effect() const { return m_effect; }
    const std::vector<Input>& inputs() const { return m_inputs; }
    // Null for a key the composition does not have.
    const Input* inputWithKey(const QString& key) const;
    // The effect's name, or its file's name when it has none.
    QString displayName() const;

    explicit QCComposition(frei0r::EffectInfo effect);

private:
    frei0r::EffectInfo m_effect;
    QVariantMap m_attributes;
    QStringList m_protocols;
    std::vector<Input> m_inputs;
};
