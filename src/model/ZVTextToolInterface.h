#pragma once

// What the folders below the text tool (model, documents, windows,
// transforms, the layers palette) ask of it: laying a text layer out again,
// rendering it, placing its text view for the zoom, making and reading text
// layers for the layered format, and ending an edit when the layer selection
// changes. The text tool lives above them all; the executable installs it.
// Without an installed tool the callers skip the calls and no text layer can
// be made.
//
//   if (ZVTextToolInterface* textTool = ZVTextToolInterface::installed())
//       textTool->TT_Action_CommitCurrentEditingWithESC();
//
// Main thread only.

#include "model/IMBitmapLayer.h"

#include <QTextDocument>

#include <memory>
#include <optional>
#include <vector>

namespace ci {
class Context;
}

// Everything the layered format keeps of an unrasterized text layer.
struct ZVTextLayerRecord {
    bool hasBox = true;
    bool acceptsDynamicName = true;
    // None in files of older versions: the maker puts it where the first
    // line starts.
    std::optional<platform::Point> originalMouseDownPoint;
    // The outer frame, top-down.
    platform::Point layerOrigin;
    platform::Size layerSize;
    platform::Point drawOffset;
    platform::Rect textViewFrame;
    // Point text only: where its lines are placed about.
    std::optional<float> containerCenter;
    std::shared_ptr<QTextDocument> attributedString;
};

class ZVTextToolInterface {
public:
    virtual ~ZVTextToolInterface() = default;

    // The installed text tool (not owned), or none.
    static ZVTextToolInterface* installed();
    static void install(ZVTextToolInterface* textTool);

    // Ends the text edit in progress and commits it.
    virtual void TT_Action_CommitCurrentEditingWithESC() = 0;
    // Refreshes the text options from the selected text layers.
    virtual void TT_updateFontPanelsWithSelectedLayers() = 0;
    // Writes what new text layers start with to the user defaults.
    virtual void TT_saveLastTypingAttributes() {}
    // Makes the text tool current and starts editing the layer's text.
    virtual void TT_activateTextToolAndStartEditLayer(const IMBitmapLayer::Pointer& layer) {}

    virtual void _private_textDidChanged_inTextLayer(const IMBitmapLayer::Pointer& layer, bool zoomAndRedrawLayer) {}
    virtual void TT_redrawTextLayer(const IMBitmapLayer::Pointer& layer, bool selectionOnly = false,
                                    bool withImageReload = true)
    {
    }
    // A document whose window has just loaded: every text layer laid out
    // and rendered, with the window's context when it has one.
    virtual void TT_redrawTextLayers(const std::vector<std::shared_ptr<IMBaseLayer>>& layers,
                                     const ci::Context* context)
    {
    }
    virtual void TT_zoomTextLayer(const IMBitmapLayer::Pointer& layer, bool withRedraw) {}
    // Set by the layered loader for each opened document.
    virtual void setG_ignoreBaselineFixOnOpen(bool ignore) {}
    virtual bool g_ignoreBaselineFixOnOpen() const { return false; }

    // A new unrasterized text layer of the record; none, with the reason,
    // when the record is not one a text layer can hold or its text is too
    // large to lay out and draw. `renderedSize` receives the size of the
    // layer's rendering once the text is laid out, which for point text is
    // not the stored one.
    virtual IMBitmapLayer::Pointer makeTextLayer(const ZVTextLayerRecord& record, const QString& name,
                                                 QString* whyRefused, platform::Size* renderedSize = nullptr)
    {
        if (whyRefused)
            *whyRefused = QStringLiteral("text layers are not available");
        return nullptr;
    }
    // The record of an unrasterized text layer; none for any other layer.
    virtual std::optional<ZVTextLayerRecord> textLayerRecord(const IMBaseLayer& layer) const { return std::nullopt; }
};
