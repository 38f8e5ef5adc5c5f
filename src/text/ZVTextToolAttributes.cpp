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
#include "controls/ZVPlatformPopUpButton.h"
#include "text/ZVTT_ColorWell.h"
#include "text/ZVTT_PointTextLayout.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// The resolution and unit here feed both size conversions below. Text in a layer holds sizes
// scaled to the image, while the font panel and the last typing attributes hold points. Without a
// document the pair is 72 and 1, which TT_convertFontSize passes through unchanged.
std::pair<float, int> resolutionOf(const ZVDocument* document)
{
    if (!document)
        return {72, 1};
    const IMMagickWand& model = document->magickWand();
    return {float(model.imageResolution().width), model.imageUnits()};
}

// An explicit point size wins. When it is unset Qt reports 0 and the size comes from the resolved
// font, which gives -1 for a font sized in pixels, so callers that scale the result first test
// that it is above 0.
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
    // The first setPosition places the anchor and the second moves only the caret, leaving the
    // range selected. A length of 0 gives a bare caret, which still addresses its block for block
    // formats.
    QTextCursor cursor(&text);
    cursor.setPosition(location);
    cursor.setPosition(location + length, QTextCursor::KeepAnchor);
    return cursor;
}

// Each character run of the text clipped to [from, to), in order.
template <class Visit>
void forEachRun(QTextDocument& text, int from, int to, Visit&& visit)
{
    // Fragments never span blocks, so a range over two paragraphs is visited as at least two runs
    // when both hold text. With fragments 0-5 and 5-10, the range 3 to 8 is visited as 3-5 and
    // 5-8. Empty blocks have no fragments, and an empty range visits nothing.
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

// Converts between points and image size by the ratio of the resolution to 72. At 300 per inch the
// factor is 4.1667, so 12 points become 50 in the image and 50 goes back to 12.
float ZVTextTool::TT_convertFontSize(float size, float resolution, int unit, bool toImage)
{
    // Unit 2 is pixels per centimetre; no resolution means 72 per inch.
    float r = resolution;
    // Brings the value to pixels per inch before it is compared with 72: 118.11 per centimetre
    // becomes 300.
    if (unit == 2)
        r = float(double(r) * 2.54);
    // Must come before the factor is computed, since a factor of 0 would collapse sizes to 0 one
    // way and divide by zero the other.
    if (r == 0)
        r = 72;
    if (r == 72)
        return size;
    const double factor = double(r) / 72.0;
    return float(toImage ? double(size) * factor : double(size) / factor);
}

// Points to image size, for values about to be written into a layer's text.
// TT_adjustFontSizeAccordingDPIFromView is the inverse, and applying either one twice scales
// twice.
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

// Tags 1 and 2 are swapped against alignments 1 and 2, so a tag must not be stored or compared as
// an alignment. Tags outside 0 to 3 give 4.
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

// Not a full inverse of TT_alignmentFromTag: alignments 0 and 4 both read back as tag 0. The value
// -4 stands for an unknown alignment here and for differing alignments in
// TT_getAlignmentTagForTextLayers.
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
        // The cast drops layers that are not text. An empty result is what the callers take as the
        // cue to change the last typing attributes instead of a layer.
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
    // An unset callback counts as not editing.
    return isEditing && isEditing();
}

// The common walk. Runs are collected before any is changed: merging
// splits fragments.
void ZVTextTool::walkCharacterRuns(const RunTransform& transform, const bool* changed)
{
    // Applies transform to the character formats of each selected text layer. An empty result
    // leaves a run alone; any other is merged, so properties it does not set survive. Layers being
    // edited are changed only in their selection and add no undo record here; the others are
    // changed throughout and share one undo step.
    const auto layers = TT_getSelectedNonRasterizedTextLayers();
    QVariantList records;
    const auto applyRuns = [&](QTextDocument& text, int from, int to, bool editing) {
        std::vector<std::pair<std::pair<int, int>, QTextCharFormat>> runs;
        forEachRun(text, from, to,
                   [&](int start, int end, const QTextCharFormat& format) { runs.push_back({{start, end}, format}); });
        // Merging a format moves no characters, so the collected positions stay valid through the
        // whole loop.
        for (const auto& [span, format] : runs)
            if (const auto result = transform(format, editing))
                rangeCursor(text, span.first, span.second - span.first).mergeCharFormat(*result);
    };
    for (const auto& layer : layers) {
        ZVTT_TextView* view = layer->TT_getTextView().get();
        if (!view || !view->textStorage())
            continue;
        QTextDocument& text = *view->textStorage();
        // m_currentLayer is lent to the layer only when none is set, and cleared below only if it
        // was lent, so a layer already current stays current after the walk.
        const bool borrowed = !m_currentLayer;
        if (borrowed)
            m_currentLayer = layer;
        const bool editing = layer->TT_isEditing();
        // With no characters to change, the result goes into the view's typing attributes. They
        // are copied, merged and set back, which keeps the properties the transform did not touch.
        const auto typing = [&] {
            if (const auto result = transform(view->typingAttributes(), editing)) {
                QTextCharFormat copy = view->typingAttributes();
                copy.merge(*result);
                view->setTypingAttributes(copy);
            }
        };
        if (editing) {
            const ZVTT_TextView::Range range = view->selectedRange();
            if (range.length == 0)
                typing();
            else
                applyRuns(text, int(range.location), int(range.location + range.length), true);
            _private_textDidChanged_inTextLayer(layer, true);
        } else {
            // Saved before the runs change, because the record has to hold the state that undo
            // returns to.
            records.append(TT_undoRedo_SaveCurrentInfoForTextLayer(layer));
            if (text.isEmpty()) {
                typing();
            } else {
                // characterCount includes the final paragraph separator, hence the minus one:
                // "abc" counts 4 and the range is 0 to 3.
                applyRuns(text, 0, text.characterCount() - 1, false);
                _private_textDidChanged_inTextLayer(layer, true);
            }
        }
        if (borrowed)
            m_currentLayer.reset();
    }
    // The flag is read through a pointer because transform sets it during the walk. A null pointer
    // means the step is registered whenever a layer was recorded, even if its text ends up the
    // same.
    if (!records.isEmpty() && (!changed || *changed))
        registerRecordsHandler(&ZVTextTool::TT_undoRedo_ActionForLayers, records, "Edit Text Layer",
                               "Edit Text Layers");
}

// The font panel is given the first converted font in points, marked as
// multiple when the results differ; the family action also selects its face.
void ZVTextTool::changeFontsOfSelection(const std::function<std::optional<QFont>(const QFont&)>& convert,
                                        bool familyAction, std::optional<float> chosenPoints)
{
    ZVFontManager& fonts = ZVFontManager::sharedFontManager();
    // Unset until the first font; empty once the fonts differ.
    std::optional<std::optional<QFont>> reference;
    bool mixed = false;
    // Read once up front, as it selects both what is converted here and how the panel size is
    // computed at the end.
    const bool fromLastTyping = TT_getSelectedNonRasterizedTextLayers().empty();
    if (fromLastTyping) {
        // The last typing attributes hold points.
        if (const auto converted = convert(ZVFontManager::fontOfFormat(m_lastTypingAttributes))) {
            m_lastTypingAttributes.merge(ZVFontManager::charFormatOfFont(*converted));
            reference = converted;
        }
    } else {
        walkCharacterRuns([&](const QTextCharFormat& format, bool) -> std::optional<QTextCharFormat> {
            const std::optional<QFont> converted = convert(ZVFontManager::fontOfFormat(format));
            if (!reference)
                reference = converted;
            else if (*reference && (!converted || !fonts.isSameFont(**reference, *converted))) {
                // Empties the inner optional only. The outer one stays set, so later runs cannot
                // become a new reference: after 12, 12 and 14 points the third run empties it, and
                // a fourth at 12 leaves it empty.
                reference->reset();
                mixed = true;
            }
            if (!converted)
                return std::nullopt;
            return ZVFontManager::charFormatOfFont(*converted);
        });
    }
    // Reached when no font was visited, when the first could not be converted, or when the results
    // differ. The panel then gets the system font at 12 points marked as multiple, and the family
    // action passes an empty face title.
    if (!reference || !*reference) {
        if (familyAction)
            selectTypefaceTitled(QString());
        QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        // QFontInfo resolves the family actually in use, so the panel receives a concrete family
        // name rather than a system alias.
        system.setFamilies({QFontInfo(system).family()});
        system.setPointSizeF(12);
        fonts.setSelectedFont(system, true);
        return;
    }
    const QFont& font = **reference;
    if (familyAction)
        selectTypefaceTitled(localizedFontFamilyMember(fonts.faceNameOfFont(font)));
    // A size the user chose is shown as given, avoiding rounding from a trip through the image
    // scale. Last typing fonts are already in points; a font from a layer is scaled back, so 50 at
    // 300 per inch shows as 12.
    const float points = chosenPoints ? *chosenPoints
                         : fromLastTyping ? float(font.pointSizeF())
                                          : TT_adjustFontSizeAccordingDPIFromView(float(font.pointSizeF()));
    fonts.setSelectedFont(ZVFontManager::convertFontToSize(font, points), mixed);
}

void ZVTextTool::TT_Action_FontSizeChanged(float points)
{
    // A standard size takes the place of the extra one.
    if (m_fontSizesPopupHasExtraValue && m_fontSizesPopup) {
        // The extra value occupies the first two menu items. They are erased only when the new
        // size exactly equals a standard one; otherwise the menu stays as it is.
        const auto& sizes = TT_standardFontSizes();
        if (std::find(sizes.begin(), sizes.end(), points) != sizes.end()) {
            ZVPlatformPopUpButtonCell* cell = m_fontSizesPopup->popUpCell();
            QList<ZVMenuItem> items = cell->menu();
            items.erase(items.begin(), items.begin() + 2);
            cell->setMenu(items);
            // Erasing shifted the indexes, so the selection is found again by the size each item
            // carries, after the shortened menu is set.
            for (int i = 0; i < items.size(); ++i)
                if (items[i].representedObject.toFloat() == points)
                    cell->selectItemAtIndex(i);
            m_fontSizesPopup->update();
            // Without this the next standard size would erase two more items, this time standard
            // ones.
            m_fontSizesPopupHasExtraValue = false;
        }
    }
    // The last typing attributes keep points on every path.
    const bool toLastTyping = TT_getSelectedNonRasterizedTextLayers().empty();
    // At 300 per inch, 12 points are written to a layer as 50 but to the last typing attributes as
    // 12. The original points travel along separately for the panel.
    const float size = toLastTyping ? points : TT_adjustFontSizeAccordingDPIForView(points);
    changeFontsOfSelection([size](const QFont& font) { return std::optional(ZVFontManager::convertFontToSize(font, size)); },
                           false, points);
}

void ZVTextTool::TT_Action_FontNameChanged(const QString& family)
{
    if (family.isEmpty())
        return;
    // The typeface list follows the chosen family.
    if (m_fontNamesPopup && m_fontTypesPopup) {
        const QString localized = ZVFontManager::sharedFontManager().localizedNameForFamily(family);
        // Items are searched only when the popup shows another family, as when the change did not
        // come from the popup itself. The comparison uses localized names, since those are the
        // item titles.
        if (m_fontNamesPopup->titleOfSelectedItem() != localized)
            for (int i = 0; i < m_fontNamesPopup->numberOfItems(); ++i)
                if (m_fontNamesPopup->popUpCell()->itemAtIndex(i)->title == localized)
                    m_fontNamesPopup->selectItemAtIndex(i);
        // Has to precede the font change, which ends by selecting a face by title and needs the
        // new family's faces to be listed.
        TT_reloadFontTypesPopupWithoutAction();
    }
    const ZVFontManager& fonts = ZVFontManager::sharedFontManager();
    changeFontsOfSelection([&fonts, family](const QFont& font) { return fonts.convertFontToFamily(font, family); },
                           true, std::nullopt);
}

void ZVTextTool::TT_Action_FontTypeChanged(int index)
{
    const ZVFontManager& fonts = ZVFontManager::sharedFontManager();
    // The index is a position in this member list, so the typeface popup must list faces in the
    // same order.
    const auto members = fonts.availableMembersOfFontFamily(selectedFontFamily());
    // No face for an index outside the members.
    std::optional<ZVFontManager::Member> member;
    // The sign is tested before the cast, because -1 would turn into a huge index. With no member,
    // each conversion returns nothing, the runs keep their fonts and the panel gets the fallback
    // font.
    if (index >= 0 && index < int(members.size()))
        member = members[size_t(index)];
    changeFontsOfSelection(
        [&fonts, member](const QFont& font) -> std::optional<QFont> {
            if (!member)
                return std::nullopt;
            return fonts.convertFontToFace(font, member->family, member->styleName);
        },
        false, std::nullopt);
}

// Lets the panel convert each run as if it were in points. At 300 per inch a run of 50 is offered
// as 12; if the panel answers 14 it is stored as about 58.33, and if it answers 12 the exact 50 is
// kept, so repeated changes of face do not drift the size.
void ZVTextTool::changeFont(ZVFontManager& sender)
{
    // Runs are converted in points and scaled back, so only a size the
    // panel changed is scaled to the image.
    bool changed = false;
    walkCharacterRuns([&](const QTextCharFormat& format, bool editing) -> std::optional<QTextCharFormat> {
        QFont old = ZVFontManager::fontOfFormat(format);
        const double pixels = old.pointSizeF();
        QFont inPoints = ZVFontManager::convertFontToSize(old, TT_adjustFontSizeAccordingDPIFromView(float(pixels)));
        QFont converted = sender.convertFont(inPoints);
        converted = ZVFontManager::convertFontToSize(
            converted, converted.pointSizeF() == inPoints.pointSizeF()
                           ? pixels
                           : TT_adjustFontSizeAccordingDPIForView(float(converted.pointSizeF())));
        // Returned even when equal to the old font. The changed flag is left alone because it only
        // governs the undo step for layers not being edited.
        if (editing)
            return ZVFontManager::charFormatOfFont(converted);
        // An unchanged run is skipped and leaves the flag unset; if that holds for each run, no
        // undo step is registered.
        if (sender.isSameFont(converted, old))
            return std::nullopt;
        changed = true;
        return ZVFontManager::charFormatOfFont(converted);
    }, &changed);
    // Runs after the walk so that the panels read the new formats back from the layers.
    TT_updateFontPanelsWithSelectedLayers();
}

void ZVTextTool::changeAttributes(ZVFontManager& sender)
{
    bool changed = false;
    walkCharacterRuns([&](const QTextCharFormat& format, bool) -> std::optional<QTextCharFormat> {
        const QTextCharFormat converted = sender.convertAttributes(format);
        // Compares whole formats, so any differing property counts as a change and allows the undo
        // step.
        if (converted == format)
            return std::nullopt;
        changed = true;
        return converted;
    }, &changed);
    TT_updateFontPanelsWithSelectedLayers();
}

void ZVTextTool::changeColor(const QColor& color)
{
    if (!color.isValid())
        return;
    // The format carries a foreground and nothing else, so merging it keeps each run's font and
    // size. No changed flag is passed, so recolouring with the same colour still registers an undo
    // step for layers not being edited.
    walkCharacterRuns([color](const QTextCharFormat&, bool) {
        QTextCharFormat coloured;
        coloured.setForeground(color);
        return std::optional(coloured);
    });
    TT_updateFontPanelsWithSelectedLayers();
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
        // The record is taken before the colour changes. A layer that is itself being edited is
        // recoloured without one.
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
    // Block formats apply to whole paragraphs, so a selection covering part of a paragraph aligns
    // all of it.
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
        // Checked before aligning, since afterwards no block would differ. The walk starts at the
        // block holding the selection start and includes one that begins exactly at its end; a
        // bare caret checks its own block. The undo flag is only ever raised here, never lowered.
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
        // Stored as an alignment, not as the tag that was passed in; the read-back converts it to
        // a tag.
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
    // Sizes are reported as stored, without scaling: image sizes from layers, points from the last
    // typing attributes. With no run to read, the result keeps its defaults and hasFirstFont is
    // not set here.
    FontReadBack read;
    bool first = true;
    const auto compare = [&](const QTextCharFormat& format) {
        const QString family = familyOf(format);
        const QString face = ZVFontManager::sharedFontManager().faceNameOfFont(ZVFontManager::fontOfFormat(format));
        const float size = fontSizeOf(format);
        if (first) {
            first = false;
            read.family = family;
            read.typeface = face;
            read.size = size;
            read.firstFont = ZVFontManager::fontOfFormat(format);
            read.hasFirstFont = true;
            read.onlyReference = true;
            return;
        }
        // Family, face and size are tracked separately, so runs of one family in two sizes still
        // report the family. Once emptied, a field is not filled again.
        if (read.family && *read.family != family)
            read.family.reset();
        if (read.typeface && *read.typeface != face)
            read.typeface.reset();
        // The -1 is lasting: after 12 and 14 the size is -1, and a further 12 differs from -1 and
        // sets it again.
        if (read.size != size)
            read.size = -1;
        if (!ZVFontManager::sharedFontManager().isSameFont(ZVFontManager::fontOfFormat(format), read.firstFont))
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
    // While editing, only the last layer is read, and only its selection, or its typing attributes
    // when nothing is selected.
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
    // Editing narrows the walk to the last layer. The conditional makes a temporary vector, which
    // the const reference keeps alive for the loop.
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
    // An empty result means either several colours or nothing to read; the caller cannot tell
    // which from the value alone.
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
        // Asked of each layer rather than of the application, so a layer being edited is read in
        // its selection and the others in full.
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
    // Alignments are compared raw and turned into a tag only here, so natural and left would count
    // as different if blocks reported both. With no block read, the result is tag 0.
    return TT_alignmentTagFromAlignment(held.value_or(0));
}

// The last typing attributes.

namespace {

// Shared by the save and load below; changing it, or an entry name in only one of them, loses the
// stored settings.
const QString lastTypingKey = QStringLiteral("TT_lastTypingAttributes");

} // namespace

void ZVTextTool::TT_saveLastTypingAttributes()
{
    const QTextCharFormat& typing = m_lastTypingAttributes;
    QVariantMap stored;
    stored.insert(QStringLiteral("family"), familyOf(typing));
    stored.insert(QStringLiteral("style"), typing.fontStyleName().toString());
    stored.insert(QStringLiteral("size"), double(fontSizeOf(typing)));
    // The form with alpha keeps transparency, and the QColor constructor used when loading parses
    // it.
    stored.insert(QStringLiteral("color"), typing.foreground().color().name(QColor::HexArgb));
    stored.insert(QStringLiteral("alignment"), m_lastTypingAlignment);
    platform::UserDefaults::standardUserDefaults().setObject(stored, lastTypingKey);
}

void ZVTextTool::TT_loadLastTypingAttributes()
{
    const QVariantMap stored = platform::UserDefaults::standardUserDefaults().objectForKey(lastTypingKey).toMap();
    // Nothing stored leaves the current attributes untouched. Each entry is then checked on its
    // own, so a missing family or a size of 0 or less does not stop the others from loading.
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
    // A stored value outside 0 to 4 falls back to 0.
    m_lastTypingAlignment = alignment >= 0 && alignment <= 4 ? alignment : 0;
}

// Takes image-sized attributes to points and leaves all else alone. A size that is not positive is
// not scaled.
QTextCharFormat ZVTextTool::TT_adjustedDPIattributesFromViewAttributes(const QTextCharFormat& attributes) const
{
    QTextCharFormat adjusted = attributes;
    if (const float size = fontSizeOf(attributes); size > 0)
        adjusted.setFontPointSize(TT_adjustFontSizeAccordingDPIFromView(size));
    return adjusted;
}

// Prepares typing attributes for text in the image: point sizes are scaled up, the colour is
// settled, and background, letter spacing and kerning are dropped. Passing attributes already
// scaled to the image would enlarge them again.
QTextCharFormat ZVTextTool::TT_adjustColorInTypingAttributes(const QTextCharFormat& attributes) const
{
    QTextCharFormat adjusted = attributes;
    adjusted.clearBackground();
    adjusted.clearProperty(QTextFormat::FontLetterSpacing);
    adjusted.clearProperty(QTextFormat::FontKerning);
    // The options' well decides the colour; showing several, the shared foreground.
    if (m_fontColorWell) {
        QColor color = m_fontColorWell->color();
        if (m_fontColorWell->TT_isMultipleColors()) {
            const ZVColor::Pointer foreground = ZVShellService<ZVShellColors>::shared().foregroundColor();
            color = foreground ? foreground->NSColorRepresentation() : QColor(Qt::black);
        }
        adjusted.setForeground(color.isValid() ? color : QColor(Qt::black));
    }
    // Covers the case without a colour well: a colour already in the attributes is kept, and a
    // missing one becomes black.
    if (!adjusted.hasProperty(QTextFormat::ForegroundBrush))
        adjusted.setForeground(QColor(Qt::black));
    if (const float size = fontSizeOf(attributes); size > 0)
        adjusted.setFontPointSize(TT_adjustFontSizeAccordingDPIForView(size));
    return adjusted;
}

// Point text takes left in place of justified. The stored alignment is not altered, so a later
// layer that is not point text still gets justified.
int ZVTextTool::TT_alignmentForNewLayer(bool pointText) const
{
    if (pointText && m_lastTypingAlignment == ZVTT_TypeSetter::justified)
        return ZVTT_TypeSetter::left;
    return m_lastTypingAlignment;
}
