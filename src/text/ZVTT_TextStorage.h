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

protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};
