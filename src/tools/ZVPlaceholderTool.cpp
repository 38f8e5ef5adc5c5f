/*
 * Answers for a palette tool with stored names, a centred label as its options page and a letter
 * icon.
 */
#include "tools/ZVPlaceholderTool.h"

#include "platform/LocalizedString.h"
#include "tools/ZVToolsPaletteImages.h"

#include <QLabel>

ZVPlaceholderTool::ZVPlaceholderTool(QString className, QString settingsIdentifier, QString title,
                                     QString baseClassName)
    : m_className(std::move(className)),
      m_settingsIdentifier(std::move(settingsIdentifier)),
      m_title(std::move(title)),
      m_baseClassName(std::move(baseClassName))
{
}

bool ZVPlaceholderTool::isKindOfClass(const QString& name) const
{
    // Matches the tool's own class, its named base or whatever ZVTool accepts. The empty check
    // keeps a tool without a base from matching an empty name through that field.
    return name == m_className || (!m_baseClassName.isEmpty() && name == m_baseClassName) || ZVTool::isKindOfClass(name);
}

QWidget* ZVPlaceholderTool::makeOptionsView()
{
    auto* label = new QLabel(ZVLocalizedString("%1 is not available yet.").arg(m_title));
    label->setObjectName(m_settingsIdentifier);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QImage ZVPlaceholderTool::iconForAnimation() { return placeholderToolIcon(m_iconLetter, 48); }
