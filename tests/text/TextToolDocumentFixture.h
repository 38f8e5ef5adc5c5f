#pragma once

// A 400 × 300 document at 72 pixels per inch that the text tool works on,
// with a layers palette the test fills and the text-editing flag it sets.

#include "TextTestSupport.h"

#include "../document/DocumentTestSupport.h"
#include "app/ZVShellServices.h"
#include "platform/UndoManager.h"
#include "tools/ZVSelectionController.h"

#include <gtest/gtest.h>

#include <QTextCursor>

namespace texttest {

// The character format of the layer's character at the position.
inline QTextCharFormat formatAt(const IMTextLayer_Cadra& layer, int position)
{
    QTextCursor cursor(layer.TT_getTextView()->textStorage());
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// The layers palette's selection, as the test sets it.
class SelectedLayers : public ZVShellLayers {
public:
    ZVLayerList selectedLayersForPropertiesChangingWithMasksFiltered() const override { return selected; }
    ZVLayerList selectedLayers() const override { return selected; }
    void reloadTable() override {}

    ZVLayerList selected;
};

template <class Layers>
class TextToolDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        textTool();
        IMMagickWand::Collaborators model = IMMagickWand::setCollaborators({});
        m_previousModel = model;
        model.makeSelectionController = [] { return ZVSelectionController::create(); };
        IMMagickWand::setCollaborators(std::move(model));
        ZVDocumentCollaborators collaborators;
        collaborators.isTextEditing = [this] { return m_textEditing; };
        m_collaborators.emplace(std::move(collaborators));
        m_document = std::make_shared<ZVDocument>();
        m_document->magickWand().newImageWithSize({400, 300}, 72, 1, nullptr, true);
        m_document->magickWand().rootLayer()->removeAllSublayers();
        undo().setGroupsByEvent(false);
        textTool().TT_setCurrentDocument(m_document.get());
        textTool().TT_setCurrentTextLayer(nullptr);
        ZVShellService<ZVShellLayers>::install(&m_layers);
    }
    void TearDown() override
    {
        ZVShellService<ZVShellLayers>::install(nullptr);
        textTool().TT_setCurrentDocument(nullptr);
        textTool().TT_setCurrentTextLayer(nullptr);
        m_document.reset();
        m_collaborators.reset();
        IMMagickWand::setCollaborators(std::move(m_previousModel));
    }

    platform::UndoManager& undo() { return *m_document->_realUndoManager(); }
    IMMagickWand& model() { return m_document->magickWand(); }
    // Runs the change in one undo group.
    template <class Change>
    void step(Change&& change)
    {
        undo().beginUndoGrouping();
        change();
        undo().endUndoGrouping();
    }

    RendererInstalled m_renderer;
    IMMagickWand::Collaborators m_previousModel;
    bool m_textEditing = false;
    std::optional<documenttest::InstalledCollaborators> m_collaborators;
    std::shared_ptr<ZVDocument> m_document;
    Layers m_layers;
};

} // namespace texttest
