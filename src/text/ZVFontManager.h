#pragma once

// ZVFontManager: the program's one font manager over the font database and
// the fonts palette (a non-modal QFontDialog). It lists the families in the
// database's order and each family's members, converts fonts to a family
// (keeping the nearest style), a face or a size, and keeps the selected font
// and attributes with their "multiple" mark.
//
// A face is named by its family and style name; that pair is what every
// comparison of faces uses. When the panel's font changes, its target hears
// `changeFont` (family, style or size) or `changeAttributes` (underline,
// strike-out) and converts its own fonts through convertFont and
// convertAttributes, which apply only what differs from the panel's
// previous font. Main thread only.

#include <QFont>
#include <QFontDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTextCharFormat>

#include <optional>
#include <vector>

class ZVFontManager : public QObject {
    Q_OBJECT

public:
    // Traits of a member.
    static constexpr int ItalicTrait = 1;
    static constexpr int BoldTrait = 2;

    // A family member: its face, its style name as shown, weight, traits.
    struct Member {
        QString family;
        QString styleName;
        int weight = QFont::Normal;
        int traits = 0;
    };

    class Target {
    public:
        virtual ~Target() = default;
        virtual void changeFont(ZVFontManager& sender) = 0;
        virtual void changeAttributes(ZVFontManager& sender) = 0;
    };

    static ZVFontManager& sharedFontManager();

    QStringList availableFontFamilies() const;
    // The name shown for a family, or for a face within it.
    QString localizedNameForFamily(const QString& family, const QString& face = {}) const;
    // None for a family the database does not have.
    std::vector<Member> availableMembersOfFontFamily(const QString& family) const;
    // The style name of the member the font is set in; empty for none.
    QString faceNameOfFont(const QFont& font) const;

    // None when the family or the face is not installed.
    std::optional<QFont> convertFontToFamily(const QFont& font, const QString& family) const;
    std::optional<QFont> convertFontToFace(const QFont& font, const QString& family, const QString& styleName) const;
    static QFont convertFontToSize(const QFont& font, double size);

    // What the panel changed, applied to the font or the attributes.
    QFont convertFont(const QFont& font) const;
    QTextCharFormat convertAttributes(const QTextCharFormat& attributes) const;

    // The panel shows the font (it has no mixed state; the mark is kept here).
    void setSelectedFont(const QFont& font, bool isMultiple);
    const QFont& selectedFont() const { return m_selectedFont; }
    bool isSelectedFontMultiple() const { return m_selectedFontMultiple; }
    void setSelectedAttributes(const QTextCharFormat& attributes, bool isMultiple);
    const QTextCharFormat& selectedAttributes() const { return m_selectedAttributes; }
    bool areSelectedAttributesMultiple() const { return m_selectedAttributesMultiple; }

    // Not owned.
    void setTarget(Target* target) { m_target = target; }
    Target* target() const { return m_target; }
    // The fonts palette whose changes go to the target; none detaches.
    void attachPanel(QFontDialog* panel);
    QFontDialog* panel() const { return m_panel; }

    // A character format that sets exactly the font's family, face and size.
    static QTextCharFormat charFormatOfFont(const QFont& font);
    // The font a format sets (its size as stored).
    static QFont fontOfFormat(const QTextCharFormat& format);
    // Same family, face and size.
    bool isSameFont(const QFont& a, const QFont& b) const;

private:
    ZVFontManager() = default;
    void panelFontChanged(const QFont& font);

    Target* m_target = nullptr;
    QPointer<QFontDialog> m_panel;
    QMetaObject::Connection m_panelConnection;
    bool m_updatingPanel = false;
    // The panel's font before and after its last change.
    QFont m_panelBefore;
    QFont m_panelAfter;
    QFont m_selectedFont;
    bool m_selectedFontMultiple = false;
    QTextCharFormat m_selectedAttributes;
    bool m_selectedAttributesMultiple = false;
};
