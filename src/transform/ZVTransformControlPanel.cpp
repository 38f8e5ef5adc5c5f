#include "transform/ZVTransformControlPanel.h"

#include "controls/UmbraContentView.h"
#include "platform/LocalizedString.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>

ZVTransformControlPanel::ZVTransformControlPanel()
    : UmbraPanel(platform::Rect(0, 0, 300, 44), UmbraTitledWindowMask)
{
    setObjectName(QStringLiteral("Transforms"));
    setTitle(ZVLocalizedString("Transform"));
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto* layout = new QHBoxLayout(contentView());
    layout->setContentsMargins(8, 6, 8, 6);
    m_actionButton = new QPushButton(QString(QChar(0x2699)), contentView());
    m_actionButton->setObjectName(QStringLiteral("actionButton"));
    m_actionButton->setFixedWidth(32);
    layout->addWidget(m_actionButton);
    m_pages = new QStackedWidget(contentView());
    for (const QString& identifier : pageIdentifiers) {
        auto* page = new QWidget(m_pages);
        page->setObjectName(identifier);
        m_pages->addWidget(page);
    }
    layout->addWidget(m_pages, 1);
    m_cancelButton = new QPushButton(ZVLocalizedString("Cancel"), contentView());
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(m_cancelButton);
    m_okButton = new QPushButton(ZVLocalizedString("OK"), contentView());
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setDefault(true);
    layout->addWidget(m_okButton);
}

void ZVTransformControlPanel::selectPageWithIdentifier(const QString& identifier)
{
    const int index = pageIdentifiers.indexOf(identifier);
    if (index >= 0)
        m_pages->setCurrentIndex(index);
}

QString ZVTransformControlPanel::selectedPageIdentifier() const
{
    return pageIdentifiers.value(m_pages->currentIndex());
}
