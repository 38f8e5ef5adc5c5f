// The character attributes the tool changes (size, family, colour,
// alignment) on the edited selection, on the selected layers with one undo
// step, or on the last typing attributes; and reading them back.

#include "text/ZVTextTool.h"

#include "app/ZVShellServices.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentServices.h"
#include "model/IMLayerProtocols.h"
#include "model/IMMagickWand.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "text/ZVTT_PointTextLayout.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>

namespace {

std::pair<float, int> resolutionOf(const ZVDocument* document)
{
    if (!document)
        return {72, 1};
    const IMMagickWand& model = document->magickWand();
    return {float(model.imageResolution().width), model.imageUnits()};
}

float fontSizeOf(const QTextCharFormat& format)
{
    return float(format.fontPointSize() > 0 ? format.fontPointSize() : format.font().pointSizeF());
}

QString familyOf(const QTextCharFormat& format)
{
    const QStringList families = format.fontFamilies().toStringList();
    return families.isEmpty() ? format.font().family() : families.first();
}

// The cursor over [location, location + length) of the text.
QTextCursor rangeCursor(QTextDocument& text, int location, int length)
{
    QTextCursor cursor(&text);
    cursor.setPosition(location);
    cursor.setPosition(location + length, QTextCursor::KeepAnchor);
    return cursor;
}

// Each character run of the text clipped to [from, to), in order.
template <class Visit>
void forEachRun(QTextDocument& text, int from, int to, Visit&& visit)
{
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (start < end)
                visit(start, end, fragment.charFormat());
        }
}

} // namespace

float ZVTextTool::TT_convertFontSize(float size, float resolution, int unit, bool toImage)
{
    // Unit 2 is pixels per centimetre; no resolution means 72 per inch.
    float r = resolution;
    if (unit == 2)
        r = float(double(r) * 2.54);
    if (r == 0)
        r = 72;
    if (r == 72)
        return size;
    const double factor = double(r) / 72.0;
    return float(toImage ? double(size) * factor : double(size) / factor);
}

float ZVTextTool::TT_adjustFontSizeAccordingDPIForView(float size) const
{
    const auto [resolution, unit] = resolutionOf(TT_currentDocument());
    return TT_convertFontSize(size, resolution, unit, true);
}

float ZVTextTool::TT_adjustFontSizeAccordingDPIFromView(float size) const
{
    const auto [resolution, unit] = resolutionOf(TT_currentDocument());
    return TT_convertFontSize(size, resolution, unit, false);
}

int ZVTextTool::TT_alignmentFromTag(int tag)
{
    switch (tag) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    default: return 4;
    }
}

int ZVTextTool::TT_alignmentTagFromAlignment(int alignment)
{
    switch (alignment) {
    case 0: case 4: return 0;
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    default: return -4;
    }
}

std::vector<std::shared_ptr<IMTextLayer_Cadra>> ZVTextTool::TT_getSelectedNonRasterizedTextLayers() const
{
    std::vector<std::shared_ptr<IMTextLayer_Cadra>> layers;
    for (IMBaseLayer::Pointer layer :
         ZVShellService<ZVShellLayers>::shared().selectedLayersForPropertiesChangingWithMasksFiltered()) {
        // A selected mask stands for its layer.
        if (const auto* mask = dynamic_cast<const IMLayerMaskProtocol*>(layer.get()); mask && mask->maskParentLayer())
            layer = mask->maskParentLayer();
        auto text = std::dynamic_pointer_cast<IMTextLayer_Cadra>(layer);
        if (text && !text->TT_isRasterized())
            layers.push_back(std::move(text));
    }
    return layers;
}

bool ZVTextTool::TT_applicationIsEditing() const
{
    // The flag the documents read, as the application sets it.
    const auto& isEditing = ZVDocument::installedCollaborators().isTextEditing;
    return isEditing && isEditing();
}

// The common walk: the transform gets each run's format and returns the
// format to merge over it, or nothing to leave the run.
void ZVTextTool::walkCharacterRuns(const std::function<std::optional<QTextCharFormat>(const QTextCharFormat&)>& transform)
{
    const auto layers = TT_getSelectedNonRasterizedTextLayers();
    QVariantList records;
    const auto applyRuns = [&](QTextDocument& text, int from, int to) {
        // Runs are collected first: merging splits fragments.
        std::vector<std::pair<std::pair<int, int>, QTextCharFormat>> runs;
        forEachRun(text, from, to,
                   [&](int start, int end, const QTextCharFormat& format) { runs.push_back({{start, end}, format}); });
        for (const auto& [span, format] : runs)
            if (const auto changed = transform(format))
                rangeCursor(text, span.first, span.second - span.first).mergeCharFormat(*changed);
    };
    for (const auto& layer : layers) {
        ZVTT_TextView* view = layer->TT_getTextView().get();
        if (!view || !view->textStorage())
            continue;
        QTextDocument& text = *view->textStorage();
        const bool borrowed = !m_currentLayer;
        if (borrowed)
            m_currentLayer = layer;
        const auto typing = [&] {
            if (const auto changed = transform(view->typingAttributes())) {
                QTextCharFormat copy = view->typingAttributes();
                copy.merge(*changed);
                view->setTypingAttributes(copy);
            }
        };
        if (layer->TT_isEditing()) {
            const ZVTT_TextView::Range range = view->selectedRange();
            if (range.length == 0)
                typing();
            else
                applyRuns(text, int(range.location), int(range.location + range.length));
            _private_textDidChanged_inTextLayer(layer, true);
        } else {
            records.append(TT_undoRedo_SaveCurrentInfoForTextLayer(layer));
            if (text.isEmpty()) {
                typing();
            } else {
                applyRuns(text, 0, text.characterCount() - 1);
                _private_textDidChanged_inTextLayer(layer, true);
            }
        }
        if (borrowed)
            m_currentLayer.reset();
    }
    if (!records.isEmpty())
        registerRecordsHandler(&ZVTextTool::TT_undoRedo_ActionForLayers, records, "Edit Text Layer",
                               "Edit Text Layers");
}

void ZVTextTool::TT_Action_FontSizeChanged(float points)
{
    const float pixels = TT_adjustFontSizeAccordingDPIForView(points);
    if (TT_getSelectedNonRasterizedTextLayers().empty()) {
        // The last typing attributes keep points on every path.
        m_lastTypingAttributes.setFontPointSize(points);
        return;
    }
    walkCharacterRuns([pixels](const QTextCharFormat&) {
        QTextCharFormat sized;
        sized.setFontPointSize(pixels);
        return std::optional<QTextCharFormat>(sized);
    });
}

void ZVTextTool::TT_Action_FontNameChanged(const QString& family)
{
    if (family.isEmpty())
        return;
    if (TT_getSelectedNonRasterizedTextLayers().empty()) {
        m_lastTypingAttributes.setFontFamilies({family});
        return;
    }
    walkCharacterRuns([family](const QTextCharFormat&) {
        QTextCharFormat named;
        named.setFontFamilies({family});
        return std::optional<QTextCharFormat>(named);
    });
}

void ZVTextTool::TT_Action_FontColorChanged(const QColor& color)
{
    // While editing, colour reaches the text through the view.
    if (TT_applicationIsEditing() || !color.isValid())
        return;
    const auto layers = TT_getSelectedNonRasterizedTextLayers();
    if (layers.empty()) {
        m_lastTypingAttributes.setForeground(color);
        return;
    }
    QVariantList records;
    for (const auto& layer : layers) {
        if (!layer->TT_isEditing())
            records.append(TT_undoRedo_SaveCurrentInfoForTextLayer(layer));
        TT_ChangeColorOfLayer(layer, color, true);
    }
    if (!records.isEmpty())
        registerRecordsHandler(&ZVTextTool::TT_undoRedo_ActionForLayers, records, "Edit Text Layer",
                               "Edit Text Layers");
}

void ZVTextTool::TT_Action_FontAlignmentChanged(int tag)
{
    const Qt::Alignment qtAlignment = ZVTT_TextSystem::qtAlignment(TT_alignmentFromTag(tag));
    // Blocks read natural as left.
    const int wanted = TT_alignmentFromTag(tag) == ZVTT_TypeSetter::natural ? ZVTT_TypeSetter::left
                                                                             : TT_alignmentFromTag(tag);
    const auto alignAll = [qtAlignment](QTextDocument& text, int from, int to) {
        QTextCursor cursor = rangeCursor(text, from, to - from);
        QTextBlockFormat block;
        block.setAlignment(qtAlignment);
        cursor.mergeBlockFormat(block);
    };
    if (TT_applicationIsEditing()) {
        if (!m_currentLayer || !m_currentLayer->TT_getTextView())
            return;
        ZVTT_TextView& view = *m_currentLayer->TT_getTextView();
        const ZVTT_TextView::Range range = view.selectedRange();
        QTextDocument& text = *view.textStorage();
        for (QTextBlock block = text.findBlock(int(range.location));
             block.isValid() && block.position() <= int(range.location + range.length); block = block.next())
            if (ZVTT_TextSystem::alignmentOfBlock(block) != wanted)
                m_needSaveUndo = true;
        alignAll(text, int(range.location), int(range.location + range.length));
        _private_textDidChanged_inTextLayer(m_currentLayer, true);
        return;
    }
    const auto layers = TT_getSelectedNonRasterizedTextLayers();
    if (layers.empty()) {
        m_lastTypingAlignment = TT_alignmentFromTag(tag);
        return;
    }
    QVariantList records;
    for (const auto& layer : layers) {
        // Every layer is recorded, changed or not.
        records.append(TT_undoRedo_SaveCurrentInfoForTextLayer(layer));
        QTextDocument* text = layer->TT_getTextView() ? layer->TT_getTextView()->textStorage() : nullptr;
        if (!text || text->isEmpty())
            continue;
        alignAll(*text, 0, text->characterCount() - 1);
        _private_textDidChanged_inTextLayer(layer, true);
    }
    registerRecordsHandler(&ZVTextTool::TT_undoRedo_ActionForLayers, records, "Edit Text Layer", "Edit Text Layers");
}

// Reading back.

ZVTextTool::FontReadBack ZVTextTool::TT_getFontOfTextLayers(const std::vector<std::shared_ptr<IMTextLayer_Cadra>>& layers,
                                                            bool useLastTypingAttr) const
{
    FontReadBack read;
    bool first = true;
    const auto compare = [&](const QTextCharFormat& format) {
        const QString family = familyOf(format);
        const QString face = QFontDatabase::styleString(format.font());
        const float size = fontSizeOf(format);
        if (first) {
            first = false;
            read.family = family;
            read.typeface = face;
            read.size = size;
            read.firstFont = format.font();
            read.onlyReference = true;
            return;
        }
        if (read.family && *read.family != family)
            read.family.reset();
        if (read.typeface && *read.typeface != face)
            read.typeface.reset();
        if (read.size != size)
            read.size = -1;
        if (format.font() != read.firstFont)
            read.onlyReference = false;
    };
    const auto walk = [&](QTextDocument& text, int from, int to) {
        forEachRun(text, from, to, [&](int, int, const QTextCharFormat& format) { compare(format); });
    };
    if (useLastTypingAttr) {
        compare(m_lastTypingAttributes);
        return read;
    }
    if (!TT_applicationIsEditing()) {
        for (const auto& layer : layers) {
            ZVTT_TextView* view = layer->TT_getTextView().get();
            if (!view || !view->textStorage())
                continue;
            if (view->textStorage()->isEmpty())
                compare(view->typingAttributes());
            else
                walk(*view->textStorage(), 0, view->textStorage()->characterCount() - 1);
        }
        return read;
    }
    if (layers.empty() || !layers.back()->TT_getTextView())
        return read;
    ZVTT_TextView& view = *layers.back()->TT_getTextView();
    const ZVTT_TextView::Range range = view.selectedRange();
    if (range.length == 0)
        compare(view.typingAttributes());
    else
        walk(*view.textStorage(), int(range.location), int(range.location + range.length));
    return read;
}

std::optional<QColor> ZVTextTool::TT_getFontColorInTextLayers(
    const std::vector<std::shared_ptr<IMTextLayer_Cadra>>& layers, bool useLastTypingAttr) const
{
    // A run without a colour is black.
    const auto colorOf = [](const QTextCharFormat& format) {
        return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor(Qt::black);
    };
    if (useLastTypingAttr)
        return colorOf(m_lastTypingAttributes);
    std::optional<QColor> held;
    bool mixed = false;
    const auto compare = [&](const QTextCharFormat& format) {
        const QColor color = colorOf(format);
        if (!held)
            held = color;
        else if (*held != color)
            mixed = true;
    };
    const auto walk = [&](QTextDocument& text, int from, int to) {
        forEachRun(text, from, to, [&](int, int, const QTextCharFormat& format) { compare(format); });
    };
    const bool editing = TT_applicationIsEditing();
    const auto& walked = editing && !layers.empty() ? std::vector{layers.back()} : layers;
    for (const auto& layer : walked) {
        ZVTT_TextView* view = layer->TT_getTextView().get();
        if (!view || !view->textStorage())
            continue;
        QTextDocument& text = *view->textStorage();
        const ZVTT_TextView::Range range = view->selectedRange();
        if (editing && range.length == 0)
            compare(view->typingAttributes());
        else if (editing)
            walk(text, int(range.location), int(range.location + range.length));
        else if (text.isEmpty())
            compare(view->typingAttributes());
        else
            walk(text, 0, text.characterCount() - 1);
    }
    if (mixed)
        return std::nullopt;
    return held;
}

int ZVTextTool::TT_getAlignmentTagForTextLayers(const std::vector<std::shared_ptr<IMTextLayer_Cadra>>& layers,
                                                bool useLastTypingAttr) const
{
    if (useLastTypingAttr)
        return TT_alignmentTagFromAlignment(m_lastTypingAlignment);
    std::optional<int> held;
    for (const auto& layer : layers) {
        ZVTT_TextView* view = layer->TT_getTextView().get();
        if (!view || !view->textStorage())
            continue;
        QTextDocument& text = *view->textStorage();
        if (text.isEmpty())
            continue;
        int from = 0;
        int to = text.characterCount() - 1;
        if (layer->TT_isEditing()) {
            const ZVTT_TextView::Range range = view->selectedRange();
            from = int(range.location);
            to = int(range.location + range.length);
        }
        for (QTextBlock block = text.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
            const int a = ZVTT_TextSystem::alignmentOfBlock(block);
            if (!held)
                held = a;
            else if (*held != a)
                return -4;
        }
    }
    return TT_alignmentTagFromAlignment(held.value_or(0));
}

// The last typing attributes.

namespace {

const QString lastTypingKey = QStringLiteral("TT_lastTypingAttributes");

} // namespace

void ZVTextTool::TT_saveLastTypingAttributes()
{
    const QTextCharFormat& typing = m_lastTypingAttributes;
    QVariantMap stored;
    stored.insert(QStringLiteral("family"), familyOf(typing));
    stored.insert(QStringLiteral("style"), typing.fontStyleName().toString());
    stored.insert(QStringLiteral("size"), double(fontSizeOf(typing)));
    stored.insert(QStringLiteral("color"), typing.foreground().color().name(QColor::HexArgb));
    stored.insert(QStringLiteral("alignment"), m_lastTypingAlignment);
    platform::UserDefaults::standardUserDefaults().setObject(stored, lastTypingKey);
}

void ZVTextTool::TT_loadLastTypingAttributes()
{
    const QVariantMap stored = platform::UserDefaults::standardUserDefaults().objectForKey(lastTypingKey).toMap();
    if (stored.isEmpty())
        return;
    // Only these entries are read: background, kerning, indents and
    // spacings never come back.
    if (const QString family = stored.value(QStringLiteral("family")).toString(); !family.isEmpty())
        m_lastTypingAttributes.setFontFamilies({family});
    if (const QString style = stored.value(QStringLiteral("style")).toString(); !style.isEmpty())
        m_lastTypingAttributes.setFontStyleName(style);
    if (const double size = stored.value(QStringLiteral("size")).toDouble(); size > 0)
        m_lastTypingAttributes.setFontPointSize(size);
    if (const QColor color(stored.value(QStringLiteral("color")).toString()); color.isValid())
        m_lastTypingAttributes.setForeground(color);
    const int alignment = stored.value(QStringLiteral("alignment"), 0).toInt();
    m_lastTypingAlignment = alignment >= 0 && alignment <= 4 ? alignment : 0;
}

QTextCharFormat ZVTextTool::TT_adjustedDPIattributesFromViewAttributes(const QTextCharFormat& attributes) const
{
    QTextCharFormat adjusted = attributes;
    if (const float size = fontSizeOf(attributes); size > 0)
        adjusted.setFontPointSize(TT_adjustFontSizeAccordingDPIFromView(size));
    return adjusted;
}

QTextCharFormat ZVTextTool::TT_adjustColorInTypingAttributes(const QTextCharFormat& attributes) const
{
    QTextCharFormat adjusted = attributes;
    adjusted.clearBackground();
    adjusted.clearProperty(QTextFormat::FontLetterSpacing);
    adjusted.clearProperty(QTextFormat::FontKerning);
    if (!adjusted.hasProperty(QTextFormat::ForegroundBrush))
        adjusted.setForeground(QColor(Qt::black));
    if (const float size = fontSizeOf(attributes); size > 0)
        adjusted.setFontPointSize(TT_adjustFontSizeAccordingDPIForView(size));
    return adjusted;
}

int ZVTextTool::TT_alignmentForNewLayer(bool pointText) const
{
    if (pointText && m_lastTypingAlignment == ZVTT_TypeSetter::justified)
        return ZVTT_TypeSetter::left;
    return m_lastTypingAlignment;
}
