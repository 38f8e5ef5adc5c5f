#pragma once

// ZVTextTool: the text tool of the palette (tag 16). This much of it lays
// text layers out, renders them, measures point text, configures text
// views and makes and reads text layers for the layered format; the
// gestures, the editing session and the options palette come later, and
// until then the options tab is the placeholder's.
//
// It answers the folders below it through ZVTextToolInterface, which the
// executable points at the palette's tool.
//
// Main thread only.

#include "model/ZVTextToolInterface.h"
#include "text/IMTextLayer_Cadra.h"
#include "tools/ZVPlaceholderTool.h"

#include <QStringList>

#include <optional>

class ZVTextTool : public ZVPlaceholderTool, public ZVTextToolInterface {
public:
    static inline const QString staticClassName = QStringLiteral("ZVTextTool");

    ZVTextTool();

    // Set-up of every new text view; nothing for none.
    void TT_setupPrimaryParamsForTextView(ZVTT_TextView* view, bool isBoxLayer) const;
    // Only the characters, their character formats (without background
    // colours, letter spacing or anything that names a resource) and each
    // paragraph's alignment. None and empty texts come back as they are.
    static std::shared_ptr<QTextDocument> TT_fixedAttributedString(const std::shared_ptr<QTextDocument>& text);
    // Of the first paragraph: 0 left (also natural), 1 right, 2 centred, 3 justified.
    static int TT_firstAlignmentInAttributedString(const QTextDocument* text);
    // No edit session nor text options exist yet: nothing to commit or refresh.
    void TT_Action_CommitCurrentEditingWithESC() override {}
    void TT_updateFontPanelsWithSelectedLayers() override {}
    void setG_ignoreBaselineFixOnOpen(bool ignore) override { m_ignoreBaselineFixOnOpen = ignore; }
    bool g_ignoreBaselineFixOnOpen() const override { return m_ignoreBaselineFixOnOpen; }

    // Layout after a change: point text takes the size of its text, its
    // first baseline through the anchor (the top there with the fix skipped).
    void _private_textDidChanged_inTextLayer(const IMBitmapLayer::Pointer& layer, bool zoomAndRedrawLayer) override;
    void _private_textDidChanged_inTextLayer(const IMBitmapLayer::Pointer& layer, bool zoomAndRedrawLayer,
                                             bool ignoreBaselineFix);

    // Rendering.
    void TT_redrawTextLayer(const IMBitmapLayer::Pointer& layer, bool selectionOnly = false,
                            bool withImageReload = true) override;
    void TT_redrawTextLayer(const IMBitmapLayer::Pointer& layer, bool selectionOnly, bool withImageReload,
                            bool usesCustomContext, const ci::Context* context);
    void TT_redrawTextLayers(const std::vector<std::shared_ptr<IMBaseLayer>>& layers,
                             const ci::Context* context) override;
    void TT_new_redrawTextLayer(const std::shared_ptr<IMTextLayer_Cadra>& layer, bool selectionOnly,
                                bool useCustomContext, const ci::Context* customContext, bool needReloadImage);
    void TT_redrawTextLayerSelection(const std::shared_ptr<IMTextLayer_Cadra>& layer);
    // The selection the canvas inverts: rectangles in the canvas's bottom-up
    // image coordinates, in their string form; none when nothing is selected.
    const std::optional<QStringList>& TT_selectionRectsArray() const { return m_selectionRects; }
    // Places the text view for the canvas zoom (1 without a canvas).
    void TT_zoomTextLayer(const IMBitmapLayer::Pointer& layer, bool withRedraw) override;

    // Measuring.

    // The used rectangle of point text, measured with 5 pixels of padding
    // at each end of a line, and the anchor's distance from its left edge.
    platform::Rect TT_realUsedRectInTextView(const ZVTT_TextView* view, float* centerPointer,
                                             const IMTextLayer_Cadra* textLayer = nullptr) const;
    // The first and last characters that are not a space or line break; -1 for none.
    static void TT_findFirst(int* first, int* last, const QString& string);
    // Top-down image rectangle about the visible characters; zero for none.
    platform::Rect TT_realRectForClickInTextLayer(const std::shared_ptr<IMTextLayer_Cadra>& layer) const;
    // Container rectangle to the canvas's bottom-up image coordinates.
    static platform::Rect TT_flipRect(const platform::Rect& rect, const IMTextLayer_Cadra& layer);

    // The layered format.
    IMBitmapLayer::Pointer makeTextLayer(const ZVTextLayerRecord& record, const QString& name,
                                         QString* whyRefused) override;
    std::optional<ZVTextLayerRecord> textLayerRecord(const IMBaseLayer& layer) const override;

private:
    void imageChanged() const;

    bool m_ignoreBaselineFixOnOpen = false;
    std::optional<QStringList> m_selectionRects;
};
