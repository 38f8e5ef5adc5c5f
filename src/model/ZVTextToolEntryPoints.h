#pragma once

// What the layers below the text tool (documents, windows, transforms) ask
// of it: laying a text layer out again, rendering it, placing its text view
// for the zoom, and making and reading text layers for the layered format.
// The executable installs the text tool; until then every entry does nothing
// and no text layer can be made.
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

class ZVTextToolEntryPoints {
public:
    virtual ~ZVTextToolEntryPoints() = default;

    // The installed text tool, or one that does nothing.
    static ZVTextToolEntryPoints& installed();
    // Not owned; nullptr goes back to the one that does nothing.
    static void install(ZVTextToolEntryPoints* entryPoints);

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
    // when the record is not one a text layer can hold.
    virtual IMBitmapLayer::Pointer makeTextLayer(const ZVTextLayerRecord& record, const QString& name,
                                                 QString* whyRefused)
    {
        if (whyRefused)
            *whyRefused = QStringLiteral("text layers are not available");
        return nullptr;
    }
    // The record of an unrasterized text layer; none for any other layer.
    virtual std::optional<ZVTextLayerRecord> textLayerRecord(const IMBaseLayer& layer) const { return std::nullopt; }
};
