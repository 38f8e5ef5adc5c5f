#pragma once

// The layers palette, as the document windows ask it until the palette
// exists: its window is asked for so that it is loaded before the first
// document window shows; there is none yet.

class QWidget;

class ZVLayersPaletteStandIn {
public:
    static ZVLayersPaletteStandIn& sharedInstance();

    QWidget* window();
    int windowRequests() const { return m_windowRequests; }

private:
    int m_windowRequests = 0;
};
