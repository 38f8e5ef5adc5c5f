#pragma once

// ZVTransformControlPanel: the "Transforms" panel of a running transform:
// one page per interactive kind ("FREE", "SKEW", "DISTORT", "PERSPECTIVE";
// their controls come with the panel's fields), OK, Cancel and the action
// button that opens the action menu. The window's transform controller owns
// it and answers its buttons.

#include "controls/UmbraPanel.h"

class QPushButton;
class QStackedWidget;

class ZVTransformControlPanel : public UmbraPanel {
    Q_OBJECT

public:
    static inline const QStringList pageIdentifiers{QStringLiteral("FREE"), QStringLiteral("SKEW"),
                                                    QStringLiteral("DISTORT"), QStringLiteral("PERSPECTIVE")};

    ZVTransformControlPanel();

    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPushButton* actionButton() const { return m_actionButton; }
    // The page shown, by identifier; an unknown one leaves the page as it is.
    void selectPageWithIdentifier(const QString& identifier);
    QString selectedPageIdentifier() const;

private:
    QStackedWidget* m_pages = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_actionButton = nullptr;
};
