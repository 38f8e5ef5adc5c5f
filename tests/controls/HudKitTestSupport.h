#pragma once

// Helpers for the dark kit's tests: mouse events with explicit screen
// positions (a window that moves under the pointer changes what
// mapToGlobal answers), renders of widgets, image comparisons, recorded
// assertions and stand-in application services.

#include "controls/UmbraApplicationServices.h"
#include "platform/Log.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QStringList>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <cstdlib>
#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& string, std::ostream* os)
{
    *os << '"' << string.toStdString() << '"';
}

namespace hudtest {

// Sends a spontaneous mouse event, as the window system would deliver it.
inline bool sendMouse(QWidget* receiver, QEvent::Type type, QPointF local, QPointF global,
                      Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
    QSpontaneKeyEvent::setSpontaneous(&event);
    return QApplication::instance()->notify(receiver, &event);
}

inline void press(QWidget* receiver, QPointF local)
{
    sendMouse(receiver, QEvent::MouseButtonPress, local, receiver->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton);
}

inline void release(QWidget* receiver, QPointF local)
{
    sendMouse(receiver, QEvent::MouseButtonRelease, local, receiver->mapToGlobal(local), Qt::LeftButton, Qt::NoButton);
}

inline void drag(QWidget* receiver, QPointF local)
{
    sendMouse(receiver, QEvent::MouseMove, local, receiver->mapToGlobal(local), Qt::NoButton, Qt::LeftButton);
}

// The widget and its children painted over a transparent image of its size.
inline QImage render(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Whether `image` holds `expected` pixel for pixel with its top left at
// `origin`, each premultiplied channel within `tolerance`.
inline bool containsImageAt(const QImage& image, const QImage& expected, QPoint origin, int tolerance = 0)
{
    const QImage a = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            const QPoint p = origin + QPoint(x, y);
            if (!a.rect().contains(p))
                return false;
            const QRgb pa = reinterpret_cast<const QRgb*>(a.constScanLine(p.y()))[p.x()];
            const QRgb pb = reinterpret_cast<const QRgb*>(b.constScanLine(y))[x];
            if (std::abs(qRed(pa) - qRed(pb)) > tolerance || std::abs(qGreen(pa) - qGreen(pb)) > tolerance
                || std::abs(qBlue(pa) - qBlue(pb)) > tolerance || std::abs(qAlpha(pa) - qAlpha(pb)) > tolerance)
                return false;
        }
    }
    return true;
}

// An image as it looks drawn alone at the given opacity over transparency.
inline QImage atOpacity(const QImage& source, double opacity)
{
    QImage image(source.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(opacity);
    painter.drawImage(0, 0, source);
    painter.end();
    return image;
}

// Records failed assertions instead of aborting, for the life of the scope.
class AssertionRecorder {
public:
    AssertionRecorder()
    {
        m_previous = platform::setAssertionHandler(
            [this](const char*, int, const QString& message) { m_messages.append(message); });
    }
    ~AssertionRecorder() { platform::setAssertionHandler(m_previous); }
    const QStringList& messages() const { return m_messages; }

private:
    platform::AssertionHandler m_previous;
    QStringList m_messages;
};

// Application services a test controls; installed for the life of the scope.
class FakeServices : public UmbraApplicationServices {
public:
    FakeServices() { UmbraApplicationServices::setShared(this); }
    ~FakeServices() override { UmbraApplicationServices::setShared(nullptr); }

    bool hasSheet() const override { return sheet; }
    QWidget* modalWindow() const override { return modal; }
    bool isActive() const override { return active; }
    void activateIgnoringOtherApps(QWidget*) override { ++activations; }
    void closeWindow(QWidget* window, bool animated) override
    {
        closedWindows.append(window);
        closedAnimated = animated;
    }

    bool sheet = false;
    QWidget* modal = nullptr;
    bool active = true;
    int activations = 0;
    QList<QWidget*> closedWindows;
    bool closedAnimated = false;
};

// A coloured desktop with light stripes, to show what is drawn over it.
inline QImage desktopPicture(QSize size)
{
    QImage desktop(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&desktop);
    QLinearGradient sky(0, 0, desktop.width(), desktop.height());
    sky.setColorAt(0.0, QColor(70, 120, 170));
    sky.setColorAt(0.5, QColor(190, 160, 120));
    sky.setColorAt(1.0, QColor(60, 110, 80));
    painter.fillRect(desktop.rect(), sky);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 3));
    for (int x = -desktop.height(); x < desktop.width(); x += 40)
        painter.drawLine(x, desktop.height(), x + desktop.height(), 0);
    return desktop;
}

// The panel over a coloured desktop, so its translucency shows, saved as
// <name> in the test's own folder and copied into $ZV_SCREENSHOT_DIR when set.
// Answers whether the saved picture could be written.
inline bool saveScreenshotOnDesktop(const QImage& panel, const QString& name)
{
    const int margin = 24;
    QImage desktop = desktopPicture(panel.size() + QSize(2 * margin, 2 * margin));
    QPainter painter(&desktop);
    painter.drawImage(margin, margin, panel);
    painter.end();

    return zvtest::saveScreenshot(desktop, name);
}

} // namespace hudtest
