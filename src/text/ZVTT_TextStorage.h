#pragma once

// The text document of a text layer. It loads no resource: whatever a text
// names (a style sheet, an image, a background) is answered with nothing,
// so no text can make the program read a file.

#include <QTextDocument>

class ZVTT_TextStorage : public QTextDocument {
public:
    explicit ZVTT_TextStorage(QObject* parent = nullptr);

    // Replaces this text by a copy of the other: characters, character
    // formats and block formats.
    void setContentsOf(const QTextDocument& text);
    // From now until a view lays it out, the text is not laid out: a text
    // is filled and checked before any layout measures it.
    void stopLayingOut();
    bool isLaidOut() const;

protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};
