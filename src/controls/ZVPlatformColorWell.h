#pragma once

// ZVPlatformColorWell: a colour well over the program's one shared colour
// dialog. One well at a time is active in the whole program: while it is,
// the dialog's changes become its colour and send its action. A click
// activates it (or, when active, deactivates it); activating another well,
// or a click on the dual colour well, ends its activation.
//
//   auto* well = new ZVPlatformColorWell(panel);
//   well->setAction([](QWidget* sender) { ... });
//   well->activate(true);          // the dialog shows the well's colour
//
// The dialog and the palette that holds it come from the application
// (UmbraApplicationServices); the colours controller installs the hook that
// records which control opened the dialog. Main thread only.

#include "controls/ZVPlatformCell.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QColorDialog;
class QImage;
class QPainter;

class ZVPlatformColorWell : public QWidget {
    Q_OBJECT

public:
    static inline const QString ColorPaletteName = QStringLiteral("ZVColorPalette");

    explicit ZVPlatformColorWell(QWidget* parent = nullptr);
    ~ZVPlatformColorWell() override;

    QColor color() const { return m_color; }
    // Redraws; sends no action. An invalid colour is ignored.
    virtual void setColor(const QColor& color);
    void setAction(ZVAction action) { m_action = std::move(action); }
    bool sendAction();

    // Takes the dialog (the previous active well lets go), puts the well's
    // colour in it and shows it.
    virtual void activate(bool exclusive);
    virtual void deactivate();
    bool isActive() const { return activeWell() == this; }
    static ZVPlatformColorWell* activeWell();
    // Ends whichever well is active.
    static void deactivateActiveWell();

    // The dialog hides or shows its alpha channel for every well.
    static void setIgnoresAlpha(bool ignores);
    static bool ignoresAlpha();

    // Called with the well on each activation (the colours controller records it).
    using ActivationHook = std::function<void(QObject* well)>;
    static void setActivationHook(ActivationHook hook);

protected:
    static QColorDialog* colorDialog();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The dark wells' look: their art at the bottom-left corner, then their
    // colour, opaque, in a strip given y-up from that corner.
    void drawArtAndColor(QPainter& painter, const QImage& art, const QRectF& stripUpward) const;

private:
    void observe(QColorDialog* dialog);

    QColor m_color = Qt::black;
    ZVAction m_action;
    QPointer<QColorDialog> m_observedDialog;
    // The well's own writes to the dialog never come back as changes.
    bool m_updatingDialog = false;
};
