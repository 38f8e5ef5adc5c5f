#pragma once

// The Brushes palette over a fresh collection folder: its window, its grid,
// the centre of a brush's cell, drops delivered to the grid as the window
// system would, and the import alerts, answered.

#include "../app/AppTestSupport.h"
#include "BrushCollectionTestSupport.h"
#include "controls/UmbraPanel.h"
#include "paint/ZVBrushesView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QMessageBox>
#include <QMimeData>

namespace brushtest {

class BrushesPaletteFixture : public CollectionFixture {
protected:
    void SetUp() override
    {
        zvtest::resetPaletteState();
        CollectionFixture::SetUp();
    }
    void TearDown() override
    {
        ZVBrushesView::setDragRunnerForTesting({});
        CollectionFixture::TearDown();
        ZVPalettesController::releaseSharedPalettesController();
    }

    static ZVBrushesView& view() { return *controller().brushesView(); }
    static UmbraPanel& window() { return *static_cast<UmbraPanel*>(controller().brushesWindow()); }
    static QPoint cellCentre(int index)
    {
        return {ZVBrushesView::cellSize * (index % 6) + 16, ZVBrushesView::cellSize * (index / 6) + 16};
    }
    static void showPalette()
    {
        controller().showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        zvtest::waitForAnimations();
    }
};

// Enters, moves over and drops on the grid at the point, as a drag from
// another window would; the operation the grid accepted, or none.
inline Qt::DropAction dropOnGrid(QWidget& grid, QMimeData* data, QPoint point,
                                 Qt::KeyboardModifiers modifiers = {},
                                 Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction)
{
    QDragEnterEvent enter(point, offered, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(&grid, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(QPointF(point), offered, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(&grid, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

inline QMimeData* fileDrop(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// The texts of the alerts shown once the events queued so far have run
// (each its message, a line break and its informative text), each answered.
inline QStringList answerAlerts()
{
    QStringList texts;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&texts] {
        if (auto* box = qobject_cast<QMessageBox*>(zvtest::app().modalWindow())) {
            texts << box->text() + QLatin1Char('\n') + box->informativeText();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answerer.start(10);
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
    return texts;
}

} // namespace brushtest
