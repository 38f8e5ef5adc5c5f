#pragma once

// The dark scroll view. The editor behaves as on the newer desktop systems,
// where a scroll view keeps the platform's scrollers and drawing: here the
// platform scrollers are styled dark, the view draws no background of its
// own, and its scroll amounts are reset to those of a default scroll view.
// The dark tables and outlines, which scroll themselves, use the same
// scrollers and amounts.

#include <QScrollArea>

class UmbraScrollView : public QScrollArea {
    Q_OBJECT

public:
    // The four amounts of a default scroll view, read once for the process:
    // line steps, and how much of a page stays in view when paging.
    struct ScrollAmounts {
        int horizontalLineScroll = 0;
        int verticalLineScroll = 0;
        int horizontalPageScroll = 0;
        int verticalPageScroll = 0;
        friend bool operator==(const ScrollAmounts&, const ScrollAmounts&) = default;
    };
    static ScrollAmounts defaultScrollAmounts();

    explicit UmbraScrollView(QWidget* parent = nullptr);

    // Set-up, once per view: dark scrollers and the default amounts, which
    // replace amounts set before.
    void _init();
    bool isOpaque() const { return true; }

    ScrollAmounts scrollAmounts() const { return m_amounts; }
    void setScrollAmounts(const ScrollAmounts& amounts);

    // The dark look and the default amounts for any scrolling view of the kit.
    static void styleScrollersDark(QAbstractScrollArea* area);
    static void applyScrollAmounts(QAbstractScrollArea* area, const ScrollAmounts& amounts);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_didInit = false;
    ScrollAmounts m_amounts;
};
