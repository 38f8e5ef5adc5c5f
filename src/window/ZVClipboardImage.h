#pragma once

// Pixels on the clipboard. Copy and Cut put the copied pixels there as TIFF
// ("image/tiff") and also offer PNG of the same pixels, which most desktop
// programs read and few read TIFF; the PNG is encoded only when a program
// asks for it. Paste reads the TIFF first, else any image Qt decodes.

#include "model/ZVImageBuffer.h"

#include <QByteArray>
#include <QImage>
#include <QMimeData>

class ZVClipboardImage : public QMimeData {
    Q_OBJECT

public:
    static inline const QString tiffType = QStringLiteral("image/tiff");
    static inline const QString pngType = QStringLiteral("image/png");
    // A pasted image of more pixels than this on a side is refused.
    static constexpr std::size_t maximumPastedSide = 30000;

    // The clipboard's contents from now on: the TIFF data.
    static void putTIFFData(const QByteArray& tiff);
    // The clipboard holds an image, whether or not it decodes.
    static bool clipboardHasImage();
    // The first image of the clipboard in premultiplied blue, green, red,
    // alpha; null when there is none, it does not decode, or a side is over
    // the maximum.
    static ZVImageBuffer::Pointer pastedBuffer();
    static ZVImageBuffer::Pointer bufferFromMimeData(const QMimeData& data);

    explicit ZVClipboardImage(QByteArray tiff);

    bool hasFormat(const QString& mimeType) const override;
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QImage picture() const;

    QByteArray m_tiff;
    mutable QByteArray m_png;
};
