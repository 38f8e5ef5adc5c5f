#pragma once

// The dark sheet panel the application's sheets are made of: borderless,
// not opaque, filled by an UmbraSheetContentView (white 15/255 at alpha 0.9).

#include "platform/Geometry.h"

#include <QPointer>
#include <QWidget>

class UmbraSheetContentView;
class ZVPlatformButton;

class UmbraSheet : public QWidget {
    Q_OBJECT

public:
    explicit UmbraSheet(const platform::Rect& contentRect, unsigned styleMask = 0, QWidget* parent = nullptr);
    ~UmbraSheet() override;

    UmbraSheetContentView* contentView() const { return m_contentView; }
    // Moves the children of `view` into the sheet's content view, in order,
    // after removing the content view's own.
    void setContentView(QWidget* view);

    // For sheets set up after creation: not opaque, clear background.
    void awakeFromNib();

    void setCancelButtonOutlet(ZVPlatformButton* button);
    // Sends the Cancel button's action when there is a Cancel button.
    void fix_performSheetCancelAction();

    void setSheetNeedsToDrawTopLine(bool needs) { m_sheetNeedToDrawTopLine = needs; }
    bool sheetNeedsToDrawTopLine() const { return m_sheetNeedToDrawTopLine; }
    QVariant sheetNeedsToDrawTopLine_byNSNumber() const { return QVariant(m_sheetNeedToDrawTopLine); }

    bool hasShadow() const { return true; }
    bool canBecomeKeyWindow() const { return true; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    UmbraSheetContentView* m_contentView = nullptr;
    QPointer<ZVPlatformButton> m_cancelButtonOutlet;
    bool m_sheetNeedToDrawTopLine = true;
};
