#pragma once

// Bringing a window forward for a request that came from outside the
// process (a second editor handing its files over): raised, and asked to
// become the active window. On X11 the launch's startup-notification id,
// when one is given, goes with the request, so the window manager knows
// the person asked for the window, and the launch feedback ends.

#include <QByteArray>

class QWidget;

void activateWindowForLaunch(QWidget* window, const QByteArray& startupId);

// The time the person launched, as the id's "_TIME<n>" ending gives it; 0
// when it has none.
quint32 timestampFromStartupId(const QByteArray& startupId);
