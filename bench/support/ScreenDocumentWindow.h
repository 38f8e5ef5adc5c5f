#pragma once

// The document's window made and shown filling the screen, as the canvas
// benchmarks draw in it; returns once the window is on the screen.

#include "document/ZVDocument.h"
#include "window/ZVDrawWindowController.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace zvbench {

inline ZVDrawWindowController& showDocumentWindowFillingTheScreen(ZVDocument& document)
{
    document.makeWindowControllers();
    auto& controller = *static_cast<ZVDrawWindowController*>(document.mainWindowController());
    QWidget* window = controller.window();
    window->setGeometry(QGuiApplication::primaryScreen()->geometry());
    window->show();
    while (!window->windowHandle() || !window->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return controller;
}

} // namespace zvbench
