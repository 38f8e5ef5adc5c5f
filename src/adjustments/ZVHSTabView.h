#pragma once

// ZVHSTabView: the row of seven channel tabs over a hue wheel (Master,
// Reds, Yellows, Greens, Cyans, Blues, Magentas). A tab picked with the
// mouse or with Ctrl-` and Ctrl-1 … Ctrl-6 (by key position, anywhere in its
// window) selects the wheel's channel and posts
// ZVHSControlView::ChannelChangedNotification with the wheel as object;
// setSelectedTag() selects without posting. Frames are y-up.

#include <QPointer>
#include <QWidget>

#include <array>

class ZVHSControlView;
class ZVPlatformButton;

class ZVHSTabView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTabCount = 7;
    // The size of the "HueTab" frame.
    static constexpr int kWidth = 205;
    static constexpr int kHeight = 22;

    explicit ZVHSTabView(QWidget* parent = nullptr);
    ~ZVHSTabView() override;

    // Makes the seven tab buttons.
    void awakeFromNib();

    ZVHSControlView* hsControlView() const;
    void setHSControlView(ZVHSControlView* wheel);

    void hueTabButtonAction(QWidget* sender);
    void setSelectedTag(int tag);
    int selectedTag() const { return m_selectedTag; }

    ZVPlatformButton* tabButton(int tag) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tab a key press picks: Ctrl with the key at the grave or digit 1 … 6 position; −1 otherwise.
    int tagForKeyEquivalent(const QEvent* event) const;

    QPointer<ZVHSControlView> m_hsCotrolView;
    std::array<ZVPlatformButton*, kTabCount> m_buttons{};
    int m_selectedTag = 0;
};
