#pragma once

// The document window the Fill and Stroke panel tests work on: a 40 × 40
// canvas whose one layer holds an opaque red square at (10, 10, 20, 20),
// selected for editing (unless noLayer), with a selection model, the
// document's stroke and fill operations and blue over white as the shared
// colours; and the Edit menu and the canvas menu to open the panels from.

#include "../window/WindowTestSupport.h"
#include "EditPanelTestSupport.h"
#include "PaintTestSupport.h"

#include "app/ZVApplicationDelegate.h"
#include "app/ZVDocumentController.h"
#include "app/ZVMainMenu.h"
#include "model/IMBitmapLayer.h"
#include "model/IMSelectionServices.h"
#include "model/ZVLayerEditor.h"
#include "paint/ZVColorsController.h"
#include "paint/ZVDocumentStroke.h"
#include "paint/ZVPaintFilters.h"
#include "platform/UndoManager.h"
#include "tools/ZVSelectionController.h"
#include "window/ZVWindowsShellService.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <memory>

namespace painttest {

class EditPanelFixture : public windowtest::WindowFixture {
protected:
    static constexpr int kCanvas = 40;
    static inline const platform::Rect kSquare{10, 10, 20, 20};

    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped())
            return;
        IMMagickWand::Collaborators model = IMMagickWand::setCollaborators({});
        model.makeSelectionController = [] { return ZVSelectionController::create(); };
        IMMagickWand::setCollaborators(std::move(model));
        ZVDocumentCollaborators documentCollaborators = ZVDocument::setCollaborators({});
        ZVDocumentStroke::installInDocuments(documentCollaborators);
        ZVDocument::setCollaborators(std::move(documentCollaborators));
        registerPaintFilters();

        removeSwatchesFile();
        ZVColorsController::releaseSharedInstance();
        defaults().setObject(archivedRGB(0, 0, 1), ZVColorsController::ForegroundColorKey);
        defaults().setObject(archivedRGB(1, 1, 1), ZVColorsController::BackgroundColorKey);

        openDocument({kCanvas, kCanvas});
        fillLayerRect(*layer, kSquare);
        ZVLayerEditor::setLayerForEditingSource([this] { return noLayer ? nullptr : layer; });
        original = state();
    }
    void TearDown() override
    {
        if (!canShowOpenGL())
            return;
        // Before its window goes.
        m_canvasMenu.reset();
        ZVLayerEditor::setLayerForEditingSource({});
        ZVColorsController::releaseSharedInstance();
        removeSwatchesFile();
        WindowFixture::TearDown();
    }

    // A new document of the size, shown, whose first layer is `layer`.
    void openDocument(platform::Size size)
    {
        ZVDrawWindowController& controller = makeDocument(size);
        document = dynamic_cast<ZVDocument*>(controller.document());
        model_ = &document->magickWand();
        layer = std::dynamic_pointer_cast<IMBitmapLayer>(model_->layersList().front());
        window = controller.window();
        window->move(40, 40);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        view = window->findChild<ZVView*>();
    }

    Pixel pixel(int x, int y) const { return layerPixel(*layer, x, y); }
    LayerState state() const { return layerState(*layer); }
    ZVDocumentStroke& operations() const { return *dynamic_cast<ZVDocumentStroke*>(document->strokeOperations()); }
    platform::UndoManager& undo() const { return *document->undoManager(); }
    void select(const platform::Rect& rect) const
    {
        std::vector<std::uint8_t> mask(std::size_t(rect.size.width * rect.size.height), 255);
        model_->selectionController()->selectBitmap(mask, rect, IMSelectionServices::kModeNew, false);
    }
    // The canvas menu's item of the tag, as a click on the canvas shows it.
    QAction* canvasMenuItem(int tag)
    {
        m_canvasMenu.reset(view->menuForEvent({}));
        if (!m_canvasMenu)
            return nullptr;
        for (QAction* action : m_canvasMenu->actions())
            if (action->data().toInt() == tag)
                return action;
        return nullptr;
    }

    // The application's Edit menu over the document, its window active.
    class EditMenu {
    public:
        explicit EditMenu(EditPanelFixture& fixture) : m_fixture(fixture)
        {
            m_controller.addDocument(fixture.documents.front());
            // The Edit menu's items need the document windows.
            ZVShellService<ZVShellWindows>::install(&m_windows);
            m_menuWindow.menuBar()->setNativeMenuBar(false);
            m_menu = std::make_unique<ZVMainMenu>(m_menuWindow.menuBar(), m_delegate);
            fixture.window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(fixture.window));
            EXPECT_EQ(ZVApplication::currentDocument(), fixture.document);
        }
        ~EditMenu()
        {
            m_controller.removeDocument(m_fixture.documents.front().get());
            ZVShellService<ZVShellWindows>::install(nullptr);
        }
        // The item, after the menu validated its items as it does when it opens.
        QAction* item(int tag)
        {
            m_menu->validateMenu(m_menu->submenuWithTag(3000));
            return m_menu->itemWithTag(tag);
        }

    private:
        EditPanelFixture& m_fixture;
        ZVDocumentController m_controller;
        ZVWindowsShellService m_windows;
        ZVApplicationDelegate m_delegate;
        QMainWindow m_menuWindow;
        std::unique_ptr<ZVMainMenu> m_menu;
    };

    ZVDocument* document = nullptr;
    IMMagickWand* model_ = nullptr;
    std::shared_ptr<IMBitmapLayer> layer;
    bool noLayer = false;
    QWidget* window = nullptr;
    ZVView* view = nullptr;
    LayerState original;

private:
    std::unique_ptr<QMenu> m_canvasMenu;
};

} // namespace painttest
