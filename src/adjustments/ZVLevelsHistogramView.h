#pragma once

// ZVLevelsHistogramView: the Levels palette's red, green and blue histograms
// of the layer, overlaid, with a dashed marker at each of the slider view's
// three points. Drawn in y-up view coordinates; the histograms are built
// once per opening and dropped by OK and Cancel.
//
//   view->setLevelsSlider(slider);
//   view->setSpinner(indicator);
//   view->setHistogramImage(operation.layerCIImageForHist(), canvas.ciContext());
//   ...
//   view->resetImageCaches(); // only the markers are drawn until the next build

#include "adjustments/ZVHistogramReadBack.h"

#include <QImage>
#include <QWidget>

#include <array>

class ZVLevelsSliderView;

class ZVLevelsHistogramView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kImageWidth = 256;
    static constexpr int kImageHeight = 100;

    explicit ZVLevelsHistogramView(QWidget* parent = nullptr);

    void setLevelsSlider(ZVLevelsSliderView* slider) { m_levelsSlider = slider; }
    // The palette's progress indicator, hidden once a histogram is built.
    void setSpinner(QWidget* spinner) { m_spinner = spinner; }

    // Builds the three images from the image's histogram and redraws. Without
    // a histogram filter the old images stay and the indicator keeps turning.
    void setHistogramImage(const ci::Image& image, const ci::Context& context);
    // The three images from bucket heights, 0 to 255 each.
    void setHistogramHeights(const HistogramHeights& heights);
    void resetImageCaches();

    // Red, green, blue; null when none. Row y of an image is height y above
    // its bottom.
    const QImage& histogramImage(int channel) const { return m_images[std::size_t(channel)]; }
    bool hasHistogram() const { return !m_images[0].isNull(); }
    // The bucket heights the images were built from, while they exist.
    const std::optional<HistogramHeights>& heights() const { return m_heights; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZVLevelsSliderView* m_levelsSlider = nullptr;
    QWidget* m_spinner = nullptr;
    std::array<QImage, 3> m_images;
    std::optional<HistogramHeights> m_heights;
};
