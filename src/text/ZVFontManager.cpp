/*
 * Reads families and faces from Qt's font database, converts fonts between them, and carries font
 * dialog changes to a target. A dialog change reaches panelFontChanged, which stores the fonts
 * before and after it and calls the target at once. The target calls back into convertFont and
 * convertAttributes, which read that stored pair. Once the target returns the pair is made equal
 * again, so those two change nothing outside such a call.
 */
#include "text/ZVFontManager.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>

#include <cstdlib>
#include <limits>

ZVFontManager& ZVFontManager::sharedFontManager()
{
    // Made on the first call and never deleted, so it outlives static destruction at exit.
    static ZVFontManager* manager = new ZVFontManager;
    return *manager;
}

QStringList ZVFontManager::availableFontFamilies() const { return QFontDatabase::families(); }

// The database gives one name per family and face: that is the name shown.
QString ZVFontManager::localizedNameForFamily(const QString& family, const QString& face) const
{
    return face.isEmpty() ? family : face;
}

std::vector<ZVFontManager::Member> ZVFontManager::availableMembersOfFontFamily(const QString& family) const
{
    std::vector<Member> members;
    if (family.isEmpty())
        return members;
    // Aliases have styles of their own, though the database says it has no such family.
    for (const QString& style : QFontDatabase::styles(family)) {
        Member member;
        member.family = family;
        member.styleName = style;
        member.weight = QFontDatabase::weight(family, style);
        // Oblique faces slant too.
        const bool slanted = QFontDatabase::font(family, style, 12).style() != QFont::StyleNormal;
        // Bold starts at DemiBold (600): a 600 face has the trait, a 500 face does not.
        member.traits = (slanted ? ItalicTrait : 0) | (member.weight >= QFont::DemiBold ? BoldTrait : 0);
        members.push_back(member);
    }
    return members;
}

QString ZVFontManager::faceNameOfFont(const QFont& font) const
{
    const std::vector<Member> members = availableMembersOfFontFamily(font.family());
    const auto has = [&](const QString& style) {
        for (const Member& member : members)
            if (member.styleName == style)
                return true;
        return false;
    };
    // A style name the family lacks gives an empty result at once; weight and slant are not tried
    // for it.
    if (!font.styleName().isEmpty())
        return has(font.styleName()) ? font.styleName() : QString();
    // Without a style name the face is the one the font matches; a family
    // the database resolves elsewhere (an alias) by weight and slant.
    const QString matched = QFontInfo(font).styleName();
    if (has(matched))
        return matched;
    // Weight and slant must both match exactly here, and the first such member in database order
    // wins.
    for (const Member& member : members)
        if (member.weight == int(font.weight()) && bool(member.traits & ItalicTrait) == font.italic())
            return member.styleName;
    return QString();
}

std::optional<QFont> ZVFontManager::convertFontToFamily(const QFont& font, const QString& family) const
{
    const std::vector<Member> members = availableMembersOfFontFamily(family);
    if (members.empty())
        return std::nullopt;
    // The same style name, else the nearest weight with the same slant.
    const QString face = faceNameOfFont(font);
    const Member* nearest = nullptr;
    int best = std::numeric_limits<int>::max();
    for (const Member& member : members) {
        // An equal style name ends the search, whatever its weight or slant.
        if (!face.isEmpty() && member.styleName == face) {
            nearest = &member;
            break;
        }
        // Font weights run from 1 to 1000, so the 1000 for a wrong slant outweighs a difference in
        // weight. For an italic 400 font, Regular 400 scores 1000 and Bold Italic 700 scores 300,
        // so Bold Italic is taken.
        const int distance = std::abs(member.weight - int(font.weight()))
                             + ((member.traits & ItalicTrait) != (font.italic() ? ItalicTrait : 0) ? 1000 : 0);
        // On a tie the earlier member stays: for weight 500, the first listed of 400 and 600. The
        // list is not empty here, so nearest is set when the loop ends.
        if (distance < best) {
            best = distance;
            nearest = &member;
        }
    }
    return convertFontToFace(font, family, nearest->styleName);
}

std::optional<QFont> ZVFontManager::convertFontToFace(const QFont& font, const QString& family,
                                                      const QString& styleName) const
{
    for (const Member& member : availableMembersOfFontFamily(family)) {
        if (member.styleName != styleName)
            continue;
        // Starting from a copy keeps the size, underline and strike-out. The family list is
        // replaced whole, so former fallback families are dropped.
        QFont converted = font;
        converted.setFamilies({family});
        converted.setStyleName(styleName);
        // Weight and slant are set along with the style name because faceNameOfFont and
        // convertFontToFamily read them when matching by name fails.
        converted.setWeight(QFont::Weight(member.weight));
        converted.setItalic(member.traits & ItalicTrait);
        return converted;
    }
    return std::nullopt;
}

QFont ZVFontManager::convertFontToSize(const QFont& font, double size)
{
    QFont converted = font;
    // A font sized in pixels reports a point size of -1; such a value leaves the size as it was.
    if (size > 0)
        converted.setPointSizeF(size);
    return converted;
}

QFont ZVFontManager::convertFont(const QFont& font) const
{
    QFont converted = font;
    // With only the family changed, each font keeps its nearest own style: if the panel goes from
    // A Regular to B Regular, a bold A font becomes B Bold. With only the face changed, each font
    // stays in its own family. With both changed, that exact face is needed. A font that cannot be
    // converted keeps its family and face.
    const bool familyChanged = m_panelBefore.family() != m_panelAfter.family();
    const bool faceChanged = faceNameOfFont(m_panelBefore) != faceNameOfFont(m_panelAfter);
    if (familyChanged && faceChanged) {
        if (auto face = convertFontToFace(converted, m_panelAfter.family(), faceNameOfFont(m_panelAfter)))
            converted = *face;
    } else if (familyChanged) {
        if (auto family = convertFontToFamily(converted, m_panelAfter.family()))
            converted = *family;
    } else if (faceChanged) {
        if (auto face = convertFontToFace(converted, converted.family(), faceNameOfFont(m_panelAfter)))
            converted = *face;
    }
    // The panel's new size is set as it is, not as a difference: after a change from 10 to 12, a
    // 36 point font becomes 12 too.
    if (m_panelBefore.pointSizeF() != m_panelAfter.pointSizeF())
        converted = convertFontToSize(converted, m_panelAfter.pointSizeF());
    return converted;
}

QTextCharFormat ZVFontManager::convertAttributes(const QTextCharFormat& attributes) const
{
    // Properties the panel did not change stay as they are, so mixed strike-out survives a change
    // of underline.
    QTextCharFormat converted = attributes;
    if (m_panelBefore.underline() != m_panelAfter.underline())
        converted.setFontUnderline(m_panelAfter.underline());
    if (m_panelBefore.strikeOut() != m_panelAfter.strikeOut())
        converted.setFontStrikeOut(m_panelAfter.strikeOut());
    return converted;
}

void ZVFontManager::setSelectedFont(const QFont& font, bool isMultiple)
{
    m_selectedFont = font;
    m_selectedFontMultiple = isMultiple;
    if (!m_panel)
        return;
    // The panel's own echo of the change is not a change of the user's.
    m_updatingPanel = true;
    m_panel->setCurrentFont(font);
    m_updatingPanel = false;
    // Read back from the panel, which may settle on another font than the one asked for; the next
    // change is then measured from what it shows.
    m_panelBefore = m_panelAfter = m_panel->currentFont();
}

void ZVFontManager::setSelectedAttributes(const QTextCharFormat& attributes, bool isMultiple)
{
    m_selectedAttributes = attributes;
    m_selectedAttributesMultiple = isMultiple;
}

void ZVFontManager::attachPanel(QFontDialog* panel)
{
    // Connecting the same panel twice would report each change twice.
    if (m_panel == panel)
        return;
    disconnect(m_panelConnection);
    // The QPointer turns null when the dialog is destroyed, so the panel may go first.
    m_panel = panel;
    if (!panel)
        return;
    m_panelBefore = m_panelAfter = panel->currentFont();
    m_panelConnection = connect(panel, &QFontDialog::currentFontChanged, this, &ZVFontManager::panelFontChanged);
}

void ZVFontManager::panelFontChanged(const QFont& font)
{
    if (m_updatingPanel)
        return;
    // The pair must be in place before the target is called, because its conversions read it.
    m_panelBefore = m_panelAfter;
    m_panelAfter = font;
    const bool fontChanged = m_panelBefore.family() != font.family()
                             || faceNameOfFont(m_panelBefore) != faceNameOfFont(font)
                             || m_panelBefore.pointSizeF() != font.pointSizeF();
    const bool attributesChanged =
        m_panelBefore.underline() != font.underline() || m_panelBefore.strikeOut() != font.strikeOut();
    // One change can cause both calls, the font first; each handler sees the same pair.
    if (fontChanged && m_target)
        m_target->changeFont(*this);
    if (attributesChanged && m_target)
        m_target->changeAttributes(*this);
    // Later changes are measured from here.
    m_panelBefore = m_panelAfter;
}

QTextCharFormat ZVFontManager::charFormatOfFont(const QFont& font)
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList{font.family()});
    format.setFontStyleName(font.styleName());
    format.setFontWeight(font.weight());
    format.setFontItalic(font.italic());
    // Without a point size the property stays unset, so merging this format leaves the text's size
    // alone.
    if (font.pointSizeF() > 0)
        format.setFontPointSize(font.pointSizeF());
    return format;
}

QFont ZVFontManager::fontOfFormat(const QTextCharFormat& format)
{
    QFont font = format.font();
    const QStringList families = format.fontFamilies().toStringList();
    // The format's own families and point size win over those in font(); an absent one leaves
    // font()'s value.
    if (!families.isEmpty())
        font.setFamilies(families);
    if (format.fontPointSize() > 0)
        font.setPointSizeF(format.fontPointSize());
    return font;
}

bool ZVFontManager::isSameFont(const QFont& a, const QFont& b) const
{
    // Two fonts whose faces are not found both give an empty name, so family and size alone
    // decide. Sizes are compared exactly.
    return a.family() == b.family() && faceNameOfFont(a) == faceNameOfFont(b) && a.pointSizeF() == b.pointSizeF();
}
