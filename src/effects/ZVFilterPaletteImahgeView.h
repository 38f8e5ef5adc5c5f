#pragma once

// ZVFilterPaletteImahgeView: the image well of the filter palettes. It takes
// an image dropped from outside as the platform image view does, shows the
// drag frame from the moment a drag enters until it leaves or the drop is
// concluded, and posts "ZVFilterImageViewImageHasChanged" with itself as
// object once a drop is concluded. The image is fitted by its ratio inside
// the rounded inner rectangle.

#include "ci/Image.h"
#include "controls/ZVPlatformImageView.h"

class ZVFilterPaletteImahgeView : public ZVPlatformImageView {
    Q_OBJECT
    // What a plug-in writes to show a value: image file data, TIFF read back.
    Q_PROPERTY(QByteArray imageData READ TIFFRepresentation WRITE setImageData USER true)

public:
    static inline const QString ImageChangedNotification = QStringLiteral("ZVFilterImageViewImageHasChanged");
    // The frame art's natural size, the generated palettes' well.
    static constexpr int kWidth = 87;
    static constexpr int kHeight = 86;

    explicit ZVFilterPaletteImahgeView(QWidget* parent = nullptr);

    bool dragMode() const { return _dragMode; }
    // Where the image is drawn: fitted by its ratio into the inner rectangle.
    static QRectF fittedImageRect(QSizeF image, const QRectF& bounds);

    // The lit sphere that shading and displacement wells show until an image is dropped.
    static inline const QString lightballImageName = QStringLiteral("lightball.tiff");

    static void registerImages();
    // The engine image of a well's image data (its TIFF representation, or
    // any file data the readers know); null when the data is no image.
    static ci::Image engineImageFromData(const QByteArray& data);
    // Data that is no image leaves the image as it was.
    void setImageData(const QByteArray& data);

protected:
    void concludeDragOperation() override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool _dragMode = false;
    bool m_concluded = false;
};
