#pragma once

// ZVEyeDropperView: the eyedropper's loupe and sampling engine. While the
// eyedropper is the active tool it follows the pointer anywhere on the
// screen: each capture grabs the 18 × 18 pixel square of the screen around
// the pointer, shows it magnified eight times and computes the colour under
// the pointer with the tool's sample size. Over a document canvas the colour
// comes from the document's composite in its working colour space; anywhere
// else it is the screen's colour, matched into the current document's
// embedded profile.
//
// X11 has no listen-only tap on the pointer, so while the loupe is active a
// timer reads the pointer position 60 times a second and reports only
// changes (globalMouseMoved). On Wayland the pointer outside our windows
// cannot be read, and a failed grab leaves the last colour and shows only
// the loupe's frame.
//
//   auto* loupe = new ZVEyeDropperView(holder);   // 113 × 106
//   loupe->setImage(ZVEyeDropperView::loupeImage());
//   loupe->activate();
//   loupe->captureColor();
//   loupe->color()->components;
//
// Main thread only.

#include "ci/ColorSpace.h"
#include "model/ZVColor.h"

#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class IMMagickWand;
class ZVView;
struct ZVViewBitmap;

// A sampled colour: components in the colour space they were made in.
struct ZVEyeDropperColor {
    ZVColor::Components components{0, 0, 0};
    ci::ColorSpace colorSpace;

    // As the shared colours hold colours (Generic RGB), opaque.
    ZVColor::Pointer color() const { return ZVColor::colorWithComponents(components, 1, colorSpace); }
    // The components taken as RGB, for showing the colour as it was sampled.
    QColor displayColor() const { return QColor::fromRgbF(components[0], components[1], components[2]); }
};

class ZVEyeDropperView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGrabSide = 18;
    static constexpr int kMagnification = 8;
    static constexpr int kWidth = 113;
    static constexpr int kHeight = 106;
    // Where the last mouse location starts, so that the next check captures.
    static constexpr QPoint kNoLocation{-9999, -9999};
    static constexpr int kPollInterval = 16;

    // "loupe.tif": the magnifier's frame, drawn by our code.
    static QImage loupeImage();

    explicit ZVEyeDropperView(QWidget* parent = nullptr);
    ~ZVEyeDropperView() override;

    // The frame picture drawn over the magnified snapshot.
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }

    void activate();
    void deactivate();
    bool isActive() const { return m_active; }
    // False while the eyedropper's context menu is open; true checks at once.
    void setShouldCapture(bool capture);
    bool shouldCapture() const { return m_capture; }
    // The pointer moved: captures when active and capturing (colorChanged).
    void globalMouseMoved();
    // Captures unless the application is inactive, the loupe cannot be seen
    // or the pointer has not moved since the last capture.
    void colorChanged();
    // Grabs, samples and updates the snapshot, colour and tool read-out now.
    void captureColor();
    // The eyedropper tool's sample size, at least 1.
    int sampleSize() const;

    void setSnapshot(const QImage& snapshot);
    const QImage& snapshot() const { return m_snapshot; }
    // The current document's image model; not owned, may be none.
    void setMagickWand(IMMagickWand* magickWand) { m_magickWand = magickWand; }
    IMMagickWand* magickWand() const { return m_magickWand; }
    // With matching, a colour is converted into the embedded profile's space
    // when the document has one.
    void setColor(const ZVEyeDropperColor& color, bool matchToEmbedded = true);
    const std::optional<ZVEyeDropperColor>& color() const { return m_color; }
    QPoint lastMouseLocation() const { return m_lastMouseLocation; }

    // The steps of a capture, for the tests.

    // The grab square around the pointer, moved wholly onto the screen.
    static QRect grabRectForPointer(QPoint pointer, const QRect& screenGeometry);
    // The screen colour (0 … 255 each) of a grabbed square for a sample size.
    static std::array<int, 3> screenSample(const QImage& grab, int sampleSize);
    // The unpremultiplied average of the non-transparent pixels of a canvas
    // bitmap (alpha first); none when every pixel is transparent.
    static std::optional<std::array<int, 3>> canvasSample(const ZVViewBitmap& bitmap);
    // The canvas of a document window under a global point, when the point
    // lies in the canvas's visible area.
    static ZVView* canvasAtScreenPoint(QPoint globalPoint);
    // The image area a canvas sample of the size reads around a global point;
    // empty outside the image.
    static QRect canvasSampleArea(ZVView& view, QPoint globalPoint, int sampleSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void pollPointer();
    void sampleCanvas(ZVView& view, QPoint globalPoint, int sampleSize);
    void updateToolReadOut();

    QImage m_image;
    QImage m_snapshot;
    // The last grab failed: the frame shows without a snapshot.
    bool m_grabFailed = false;
    std::optional<ZVEyeDropperColor> m_color;
    IMMagickWand* m_magickWand = nullptr;
    QPoint m_lastMouseLocation = kNoLocation;
    QPoint m_lastPolledLocation = kNoLocation;
    bool m_capture = true;
    bool m_active = false;
    QTimer m_pollTimer;
};
