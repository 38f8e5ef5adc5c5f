#pragma once

// What the X server itself says about the windows, for tests that must not
// trust Qt's own flags: the stacking order of the top-level windows, the
// window with the input focus, a screenshot of the root. And a private
// X server for tests that need the stacking and the focus to themselves
// while other tests run against the shared display.

#include <QImage>
#include <QProcess>
#include <QString>

#include <vector>

struct xcb_connection_t;

namespace zvtest {

struct X11Window {
    quint32 id = 0;
    QString name;
    bool viewable = false;
};

// The root's children, bottom to top.
std::vector<X11Window> x11StackingOrder(xcb_connection_t* connection);
// The names of the viewable ones among `names`, bottom to top.
QStringList x11ViewableStacking(xcb_connection_t* connection, const QStringList& names);
// The viewable top-level window named so (the first from the top), or 0.
quint32 x11WindowNamed(xcb_connection_t* connection, const QString& name);
quint32 x11InputFocus(xcb_connection_t* connection);
QImage x11Screenshot(xcb_connection_t* connection);

// The connection of this process's Qt, when it runs on X11.
xcb_connection_t* qtX11Connection();

class PrivateXServer {
public:
    PrivateXServer() = default;
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Starts Xvfb on a free display and connects to it.
    bool start(const QString& screen = QStringLiteral("1600x1000x24"));
    QString display() const { return m_display; }
    xcb_connection_t* connection() const { return m_connection; }

private:
    QProcess m_server;
    QString m_display;
    xcb_connection_t* m_connection = nullptr;
};

} // namespace zvtest
