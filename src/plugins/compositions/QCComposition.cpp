/*
 * Translates the description of a frei0r effect into the ports and protocols of a composition. The
 * constructor does all the work: it adds the image inputs for the effect's type, then goes through
 * the parameters in order. Each input is recorded twice, as a port map in m_attributes and as an
 * Input in m_inputs that says where its value goes; the other methods only read these.
 */
#include "plugins/compositions/QCComposition.h"

#include <QFileInfo>

using namespace frei0r;

std::shared_ptr<const QCComposition> QCComposition::compositionWithEffect(EffectInfo effect)
{
    // The constructor has no protocol for a mixer of three, so such an effect is turned away
    // before it is built.
    if (effect.pluginType == Mixer3)
        return nullptr;
    return std::make_shared<const QCComposition>(std::move(effect));
}

QCComposition::QCComposition(EffectInfo effect)
    : m_effect(std::move(effect))
{
    if (!m_effect.name.isEmpty())
        m_attributes[QCCompositionAttributeNameKey] = m_effect.name;

    const auto add = [&](Input input, const QVariantMap& extra = {}) {
        QVariantMap port = extra;
        port[QCPortAttributeTypeKey] = input.type;
        if (!input.name.isEmpty())
            port[QCPortAttributeNameKey] = input.name;
        // The key is read here before the next line moves the input away, so these two must keep
        // their order.
        m_attributes[input.key] = port;
        m_inputs.push_back(std::move(input));
    };
    switch (m_effect.pluginType) {
    case Filter:
        m_protocols = {QCCompositionProtocolImageFilter};
        add({QCCompositionInputImageKey, QCPortTypeImage, QStringLiteral("Image"), 0});
        break;
    case Source:
        m_protocols = {QCCompositionProtocolGraphicAnimation};
        break;
    case Mixer2:
        m_protocols = {QCCompositionProtocolGraphicTransition};
        add({QCCompositionInputSourceImageKey, QCPortTypeImage, QStringLiteral("Source Image"), 0});
        add({QCCompositionInputDestinationImageKey, QCPortTypeImage, QStringLiteral("Destination Image"), 1});
        break;
    }

    // Double parameters in frei0r run from 0 to 1, whatever they control.
    const QVariantMap unitRange{{QCPortAttributeMinimumValueKey, 0.0}, {QCPortAttributeMaximumValueKey, 1.0}};
    bool firstPosition = true;
    for (int index = 0; index < m_effect.parameters.size(); ++index) {
        const ParameterInfo& parameter = m_effect.parameters[index];
        // Numbers count every parameter, so keys can have gaps: a position at index 1 leaves
        // "inputParameter0" followed by "inputParameter2".
        const QString key = QStringLiteral("inputParameter%1").arg(index);
        switch (parameter.type) {
        case Bool:
            add({key, QCPortTypeBoolean, parameter.name, -1, index});
            break;
        case Double:
            add({key, QCPortTypeNumber, parameter.name, -1, index}, unitRange);
            break;
        case Color:
            add({key, QCPortTypeColor, parameter.name, -1, index});
            break;
        case String:
            add({key, QCPortTypeString, parameter.name, -1, index});
            break;
        case Position: {
            // With positions at indexes 1 and 3, the first gives "inputX" and "inputY", the second
            // "inputParameter3X" and "inputParameter3Y".
            const QString x = firstPosition ? QCCompositionInputXKey : key + QLatin1Char('X');
            const QString y = firstPosition ? QCCompositionInputYKey : key + QLatin1Char('Y');
            firstPosition = false;
            add({x, QCPortTypeNumber, parameter.name + QStringLiteral(" X"), -1, index, 0});
            add({y, QCPortTypeNumber, parameter.name + QStringLiteral(" Y"), -1, index, 1});
            break;
        }
        }
    }
}

QStringList QCComposition::inputKeys() const
{
    QStringList keys;
    for (const Input& input : m_inputs)
        keys << input.key;
    return keys;
}

// The pointer leads into m_inputs and is good only while the composition lives.
const QCComposition::Input* QCComposition::inputWithKey(const QString& key) const
{
    for (const Input& input : m_inputs) {
        if (input.key == key)
            return &input;
    }
    return nullptr;
}

QString QCComposition::displayName() const
{
    // Only the last suffix is dropped: "soft.glow.so" shows as "soft.glow".
    return m_effect.name.isEmpty() ? QFileInfo(m_effect.path).completeBaseName() : m_effect.name;
}
