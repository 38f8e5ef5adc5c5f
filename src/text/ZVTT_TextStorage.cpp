#include "text/ZVTT_TextStorage.h"

#include "text/ZVTT_PointTextLayout.h"

#include <QTextBlock>
#include <QTextCursor>

ZVTT_TextStorage::ZVTT_TextStorage(QObject* parent) : QTextDocument(parent)
{
    setResourceProvider([](const QUrl&) { return QVariant(); });
    setUndoRedoEnabled(false);
    ZVTT_TextSystem::prepareDocument(*this);
}

void ZVTT_TextStorage::setContentsOf(const QTextDocument& text)
{
    if (&text == this)
        return;
    setDefaultFont(text.defaultFont());
    clear();
    QTextCursor cursor(this);
    cursor.beginEditBlock();
    bool first = true;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        if (first)
            cursor.setBlockFormat(block.blockFormat());
        else
            cursor.insertBlock(block.blockFormat(), block.charFormat());
        if (first)
            cursor.setBlockCharFormat(block.charFormat());
        first = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                cursor.insertText(fragment.text(), fragment.charFormat());
        }
    }
    cursor.endEditBlock();
    ZVTT_TextSystem::prepareDocument(*this);
}
