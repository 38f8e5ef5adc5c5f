#pragma once

// The transparent view over the visible part of a canvas in which interface
// delegates draw their overlays. It lets every pointer event through to the
// canvas below and hands its painting to its view interface controller,
// with a painter already in overlay coordinates (y up). Once its link is
// cleared it draws nothing.

#include <QPointer>
#include <QWidget>

class ZVViewInterfaceController;

class ZVViewInterfaceOverlayContentView : public QWidget {
    Q_OBJECT

public:
    ZVViewInterfaceOverlayContentView(QWidget* parent, ZVViewInterfaceController* controller);

    ZVViewInterfaceController* controller() const { return m_controller; }
    void _performCleanUp() { m_controller = nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ZVViewInterfaceController> m_controller;
};
