#pragma once

// ZVSmartColorWellView: the colour well of the dark adjustment panels, in
// its plain form: a framed square of its colour. A press claims the shared
// colour panel (ZVColorsController::setPanelActivationView), puts the well's
// colour in it and shows it; while the well owns the panel, the panel's
// changes become the well's colour and send its action. The shared colours
// never see them: only a dual well's changes reach those.
//
//   auto* well = new ZVSmartColorWellView(panel);
//   well->setColor(foreground->NSColorRepresentation());
//   well->setAction([](QWidget*) { ... well->color() ... });
//   ...
//   well->deactivateIfNeeded();   // the panel closes when this well opened it

#include "controls/ZVPlatformCell.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QColorDialog;

class ZVSmartColorWellView : public QWidget {
    Q_OBJECT

public:
    explicit ZVSmartColorWellView(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    // Redraws; sends no action.
    void setColor(const QColor& color);
    void setAction(ZVAction action) { m_action = std::move(action); }

    // Whether the shared colour panel's changes come to this well now.
    bool isActive() const;
    // Closes the shared colour panel when this well opened it, and lets it go.
    void deactivateIfNeeded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColorDialog* colorPanel();

    QColor m_color = Qt::black;
    ZVAction m_action;
    bool m_active = false;
    QPointer<QColorDialog> m_observedPanel;
    // The well's own writes to the panel never come back as changes.
    bool m_updatingPanel = false;
};
