#pragma once

// ZVTT_AlignButtonsView: the text options' four alignment buttons (tags 0
// left, 1 centre, 2 right, 3 justify) over their frame, with the selector
// under the selected one. A click selects its button and posts
// "ZVTT_Notification_AlignmentChanged" with the view as object; a tag
// outside 0 to 3 (the mixed tag -4) marks no button. Main thread only.

#include <QWidget>

class ZVPlatformButton;

class ZVTT_AlignButtonsView : public QWidget {
    Q_OBJECT

public:
    static inline const QString AlignmentChangedNotification = QStringLiteral("ZVTT_Notification_AlignmentChanged");
    static constexpr int kWidth = 99;
    static constexpr int kHeight = 21;

    explicit ZVTT_AlignButtonsView(QWidget* parent = nullptr);

    int selectedTag() const { return m_selectedTag; }
    // Redraws without posting.
    void setSelectedTag(int tag);
    void setDisableJustifyButton(bool disabled);
    bool isJustifyDisabled() const { return m_justifyDisabled; }
    // The button of a tag, 0 to 3.
    ZVPlatformButton* button(int tag) const;
    void alignButtonAction(QWidget* sender);

    static void registerImages();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_selectedTag = 0;
    bool m_justifyDisabled = false;
};
