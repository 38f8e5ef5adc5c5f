#pragma once

// A white spinner of 12 frames turning once a second, small (16 points) or
// large (32 points). Starting shows it, stopping hides it.

#include <QImage>
#include <QList>
#include <QVariantAnimation>
#include <QWidget>

class ZVActivityIndicatorView : public QWidget {
    Q_OBJECT

public:
    enum Style { Small = 0, Large = 1 };

    // A frame 16 wide gives the small style, 32 wide the large one; any other
    // width keeps the small style.
    explicit ZVActivityIndicatorView(const QRect& frame, QWidget* parent = nullptr);
    static ZVActivityIndicatorView* createWithActivityIndicatorStyle(int style, QWidget* parent = nullptr);

    int style() const { return m_style; }
    // Neither reloads nor restarts anything.
    void setStyle(int style) { m_style = style; }

    void loadImages();
    QList<QImage> animationImages();

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    // The keys of the running animations ("indicatorImage" while it turns).
    QStringList animationKeys() const;
    int currentFrameIndex() const { return m_frameIndex; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_style = Small;
    bool m_animating = false;
    int m_frameIndex = 0;
    QList<QImage> m_frames;
    QVariantAnimation* m_indicatorAnimation = nullptr;
};
