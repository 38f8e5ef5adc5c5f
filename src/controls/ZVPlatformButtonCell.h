#pragma once

// The button cell the dark button cells derive from: button type, bezel
// style, border, alternate image and key equivalent, and a plain light
// drawing for buttons that keep it.

#include "controls/ZVPlatformCell.h"

enum ZVButtonType : int {
    ZVMomentaryLightButton = 0,
    ZVPushOnPushOffButton = 1,
    ZVToggleButton = 2,
    ZVSwitchButton = 3,
    ZVRadioButton = 4,
    ZVMomentaryChangeButton = 5,
    ZVOnOffButton = 6,
    ZVMomentaryPushInButton = 7,
};

enum ZVBezelStyle : int {
    ZVRoundedBezelStyle = 1,
    ZVRegularSquareBezelStyle = 2,
    ZVThickSquareBezelStyle = 3,
    ZVThickerSquareBezelStyle = 4,
    ZVDisclosureBezelStyle = 5,
    ZVShadowlessSquareBezelStyle = 6,
    ZVCircularBezelStyle = 7,
    ZVTexturedSquareBezelStyle = 8,
    ZVHelpButtonBezelStyle = 9,
    ZVSmallSquareBezelStyle = 10,
    ZVTexturedRoundedBezelStyle = 11,
    ZVRoundRectBezelStyle = 12,
    ZVRecessedBezelStyle = 13,
    ZVRoundedDisclosureBezelStyle = 14,
};

// What a highlighted cell changes in its look.
enum ZVCellHighlightMask : int {
    ZVNoCellMask = 0,
    ZVPushInCellMask = 1,
    ZVContentsCellMask = 2,
    ZVChangeGrayCellMask = 4,
    ZVChangeBackgroundCellMask = 8,
};

// The settings a button copies from its old cell into the new one it installs.
enum ZVButtonSetting : unsigned {
    ZVCopyAction = 1u << 0,
    ZVCopyTitle = 1u << 1,
    ZVCopyImage = 1u << 2,
    ZVCopyAlternateImage = 1u << 3,
    ZVCopyKeyEquivalent = 1u << 4,
    ZVCopyBezelStyle = 1u << 5,
    ZVCopyState = 1u << 6,
    ZVCopyBordered = 1u << 7,
    ZVCopyEnabled = 1u << 8,
};

class ZVPlatformButtonCell : public ZVPlatformCell {
public:
    ZVPlatformButtonCell();
    explicit ZVPlatformButtonCell(const QString& title);

    int buttonType() const { return m_buttonType; }
    void setButtonType(int type);
    int bezelStyle() const { return m_bezelStyle; }
    void setBezelStyle(int style) { m_bezelStyle = style; }
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered) { m_bordered = bordered; }
    QImage alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const QImage& image) { m_alternateImage = image; }
    // One character: "\r" for Return, "\x1b" for Escape, or the character itself.
    QString keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(const QString& key) { m_keyEquivalent = key; }
    int highlightsBy() const { return m_highlightsBy; }
    void setHighlightsBy(int mask) { m_highlightsBy = mask; }

    // Copies the chosen settings (ZVButtonSetting bits) of another cell.
    void copySettings(const ZVPlatformButtonCell& from, unsigned settings);

    // The bezel when bordered, then the interior.
    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;
    // The image that fits the state (alternate image while pressed or on, for
    // the types that show one), then the title.
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;
    // An image centred in the frame, darkened while highlighted when the cell
    // highlights by pushing in or changing grey.
    virtual void drawImage(QPainter& painter, const QImage& image, const QRectF& frame, QWidget* controlView);

private:
    int m_buttonType = ZVMomentaryPushInButton;
    int m_bezelStyle = ZVRoundedBezelStyle;
    bool m_bordered = true;
    QImage m_alternateImage;
    QString m_keyEquivalent;
    int m_highlightsBy = ZVPushInCellMask | ZVChangeGrayCellMask;
};
