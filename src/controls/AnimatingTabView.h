#pragma once

// A tab view that animates every change of page: it captures the old page
// and the new one, hides the new page and for 0.3 seconds draws a transition
// between the two captures in its place. Loaded views use the dissolve.

#include "ci/Image.h"
#include "controls/ZVAnimation.h"
#include "controls/ZVTabView.h"

#include <QImage>
#include <QPointer>

#include <memory>

class TabViewAnimation;

// Blanks a bitmap to fully transparent before a page is drawn into it; a
// bitmap without pixels is left alone.
void ClearBitmapImageRep(QImage& bitmap);

class AnimatingTabView : public ZVTabView, public ZVAnimationDelegate {
    Q_OBJECT

public:
    // The transition styles; any style above the slide is the ripple.
    enum TransitionStyle { CopyMachine = 0, DisintegrateWithMask = 1, Dissolve = 2, Flash = 3, Mod = 4,
        PageCurl = 5, Ripple = 6, Swipe = 7, Slide = 8 };

    static constexpr double kTransitionDuration = 0.3;

    explicit AnimatingTabView(QWidget* parent = nullptr);
    ~AnimatingTabView() override;

    // Sets the dissolve, as loading a tab view does.
    void awakeFromNib() { setTransitionStyle(Dissolve); }
    void initAddedProperties() { setTransitionStyle(Mod); }
    int transitionStyle() const { return m_transitionStyle; }
    void setTransitionStyle(int style) { m_transitionStyle = style; }

    void selectTabViewItem(int index) override;

    // The running transition, or none.
    TabViewAnimation* animation() const { return m_animation; }
    bool isTransitionRunning() const { return m_animation != nullptr; }
    QRect imageRect() const { return m_imageRect; }
    // The transition frame at a time from 0 to 1, as drawn into imageRect.
    QImage transitionImageAtTime(float time) const;

    // The mask of the disintegration and the shading of the page curl and
    // the ripple; nothing sets them, so those styles run without.
    void setInputMaskImage(const ci::Image& image) { m_inputMaskImage = image; }
    void setInputShadingImage(const ci::Image& image) { m_inputShadingImage = image; }

    void animationDidEnd(ZVAnimation* animation) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct TransitionFilter;

    QImage capturePage(QWidget* page, const QRect& rect) const;
    void createTransitionFilterForRect(const QRect& rect, const QImage& initialImage, const QImage& finalImage);
    void finishRunningTransition();

    int m_transitionStyle = 0;
    TabViewAnimation* m_animation = nullptr;
    std::unique_ptr<TransitionFilter> m_transitionFilter;
    QRect m_imageRect;
    QPointer<QWidget> m_hiddenPage;
    ci::Image m_inputMaskImage;
    ci::Image m_inputShadingImage;
};
