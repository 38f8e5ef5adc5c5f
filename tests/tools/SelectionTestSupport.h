#pragma once

// Fixtures for the selection tests: masks written and read as rows, and a
// stand-in canvas view in a window of a document, carrying the undo path
// (view → window controller → document → undo manager) until the document
// window exists.

#include "model/IMMagickWand.h"
#include "model/ZVDocumentUndo.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVSelectionControllerCanvas.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace selectiontest {

// Mask rows as the tests write them: the first row is the top one (the
// largest y in image points), as a picture of the mask reads.
using Rows = std::vector<std::vector<int>>;

inline Rows rowsOf(const ZVSelectionController& selection)
{
    const auto width = std::size_t(selection.maskSize().width);
    const auto height = std::size_t(selection.maskSize().height);
    Rows rows(height, std::vector<int>(width));
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x)
            rows[height - 1 - y][x] = selection.mask()[y * width + x];
    return rows;
}

// The mask bytes of rows given top row first, bottom row first as stored.
inline QByteArray maskData(const Rows& rows)
{
    QByteArray data;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        for (int value : *row)
            data.append(char(std::uint8_t(value)));
    return data;
}

// Puts the rows in place at the offset; the edges are computed.
inline void setMask(ZVSelectionController& selection, const Rows& rows, platform::Point offset = {0, 0})
{
    const double height = double(rows.size());
    const double width = rows.empty() ? 0 : double(rows.front().size());
    ASSERT_TRUE(selection.restoreSelectionFromData(maskData(rows), {offset, {width, height}}, {}));
}

class StandInDocument : public ZVDocumentUndo {
protected:
    bool isTextEditingOnCanvas() const override { return false; }
    platform::UndoManager* activeTransformUndoManager() const override { return nullptr; }
    platform::UndoManager* quickMaskUndoManager() const override { return nullptr; }
    bool hasFile() const override { return false; }
    bool wasCreatedNewDocumentOnOpen() const override { return false; }
    void setWindowControllersDocumentEdited(bool) override {}
    void mainWindowControllerImageChanged() override {}
    void showActionTip(const QString&) override {}
};

class StandInWindowController : public IMMagickWandWindowController {
public:
    ZVDocumentUndo* document() const override { return shownDocument; }
    void imageChanged(const void* sender) override { imageChangedSenders.push_back(sender); }

    ZVDocumentUndo* shownDocument = nullptr;
    std::vector<const void*> imageChangedSenders;
};

// The canvas: its overlay sits 10 pixels right of and 20 above the view's
// origin, and the view's origin lies at (1000, 2000) on the screen.
class StandInCanvasView : public IMMagickWandView, public ZVSelectionControllerCanvas {
public:
    struct Delegate {
        ZVSelectionController* delegate = nullptr;
        std::int32_t priority = 0;
    };

    void didRedrawImage() override {}
    IMMagickWandWindowController* zvWindowController() const override { return windowController; }

    bool hasInterfaceDelegateNamed(const QString& name) const override { return delegates.count(name) != 0; }
    void addInterfaceDelegate(ZVSelectionController* delegate, std::int32_t priority, const QString& name) override
    {
        delegates[name] = {delegate, priority};
    }
    void removeInterfaceDelegateNamed(const QString& name) override { delegates.erase(name); }
    void updateCursor() override { ++cursorUpdates; }
    double zoom() const override { return viewZoom; }
    platform::Size baseSize() const override { return viewBaseSize; }
    bool isWindowMain() const override { return windowIsMain; }
    platform::Point overlayPointFromBasePoint(platform::Point p) const override
    {
        return {p.x * viewZoom + 10, p.y * viewZoom + 20};
    }
    void setOverlayNeedsDisplayInRect(const platform::Rect& rect) override { overlayRects.push_back(rect); }
    void setOverlayNeedsDisplay() override { ++wholeOverlayRedraws; }
    void displayOverlay() override { ++immediateOverlayRedraws; }
    platform::Point pointerLocationInBasePoints() const override { return pointerInBase; }
    platform::Point pointerScreenLocation() const override { return pointerOnScreen; }
    platform::Point screenPointFromViewPoint(platform::Point p) const override { return {p.x + 1000, p.y + 2000}; }
    void showDisappearingItemEffect(platform::Point screenPoint) override { effects.push_back(screenPoint); }

    IMMagickWandWindowController* windowController = nullptr;
    std::map<QString, Delegate> delegates;
    int cursorUpdates = 0;
    double viewZoom = 1;
    platform::Size viewBaseSize{10, 8};
    bool windowIsMain = true;
    int immediateOverlayRedraws = 0;
    std::vector<platform::Rect> overlayRects;
    int wholeOverlayRedraws = 0;
    platform::Point pointerInBase;
    platform::Point pointerOnScreen;
    std::vector<platform::Point> effects;
};

// Counts "ZVSelectionChanged" from one controller while it lives.
class SelectionChangedCounter {
public:
    explicit SelectionChangedCounter(const void* sender)
        : m_token(platform::NotificationCenter::defaultCenter().addObserver(
              ZVSelectionController::selectionChangedNotification, sender,
              [this](const platform::Notification&) { ++count; }))
    {
    }
    ~SelectionChangedCounter() { platform::NotificationCenter::defaultCenter().removeObserver(m_token); }
    SelectionChangedCounter(const SelectionChangedCounter&) = delete;
    SelectionChangedCounter& operator=(const SelectionChangedCounter&) = delete;

    int count = 0;

private:
    platform::NotificationCenter::Token m_token;
};

// A 10 × 8 image model with the real selection model, shown in a canvas
// view of a document window.
class SelectionFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_previous = IMMagickWand::setCollaborators({makeRenderer(), [] { return ZVSelectionController::create(); }});
        model = std::make_unique<IMMagickWand>();
        makeImage();
        windowController.shownDocument = &document;
        view.windowController = &windowController;
        model->setView(&view);
        model->setZVDocument(&document);
        selection = static_cast<ZVSelectionController*>(model->selectionController());
        endTurn();
    }
    void TearDown() override
    {
        endTurn();
        if (model)
            model->setView(nullptr);
        model.reset();
        IMMagickWand::setCollaborators(std::move(m_previous));
    }

    // The model's renderer (none) and its image (10 × 8, no layers).
    virtual std::function<std::shared_ptr<IMMagickWandRenderer>(IMMagickWand&)> makeRenderer() { return {}; }
    virtual void makeImage() { model->setImageSize({10, 8}); }

    // The end of an event-loop turn: the open undo group closes.
    static void endTurn() { platform::RunLoop::runPendingActionsForTesting(); }
    platform::UndoManager& undoManager() { return *document.undoManager(); }

    StandInDocument document;
    StandInWindowController windowController;
    StandInCanvasView view;
    std::unique_ptr<IMMagickWand> model;
    ZVSelectionController* selection = nullptr;

private:
    IMMagickWand::Collaborators m_previous;
};

} // namespace selectiontest
