#pragma once

// The image well: shows one image by its scaling mode and, when editable,
// takes an image dropped on it: image files (text/uri-list, the first that
// decodes) or image data (image/*), decoded by the flat-image readers (the
// first page). A drop that decodes to nothing keeps the image it had.
// Subclasses hear of a taken drop through concludeDragOperation().
//
//   auto* well = new ZVPlatformImageView(palette);
//   well->setImage(texture);
//   QByteArray data = well->TIFFRepresentation();   // equal images, equal data

#include <QByteArray>
#include <QImage>
#include <QWidget>

class QMimeData;

class ZVPlatformImageView : public QWidget {
    Q_OBJECT

public:
    enum class ImageScaling { ProportionallyDown, AxesIndependently, None, ProportionallyUpOrDown };

    explicit ZVPlatformImageView(QWidget* parent = nullptr);

    const QImage& image() const { return m_image; }
    void setImage(const QImage& image);
    ImageScaling imageScaling() const { return m_imageScaling; }
    void setImageScaling(ImageScaling scaling);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    // The image as uncompressed 8-bit RGBA TIFF data with associated alpha;
    // empty without an image.
    QByteArray TIFFRepresentation() const;
    // The same of any image.
    static QByteArray TIFFRepresentationOf(const QImage& image);
    // The first page of image file data, premultiplied; null when the data
    // is no image the readers know.
    static QImage imageFromData(const QByteArray& data);
    // Where the image is drawn in the view's rectangle.
    QRectF imageRect() const;

protected:
    // Takes the image of a drop; false, and the image unchanged, when none decodes.
    virtual bool performDragOperation(const QMimeData& data);
    // After a drop was taken.
    virtual void concludeDragOperation() {}

    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool offersImage(const QMimeData* data) const;

    QImage m_image;
    ImageScaling m_imageScaling = ImageScaling::ProportionallyDown;
    bool m_editable = true;
};
