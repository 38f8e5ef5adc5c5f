#pragma once

// The dark panels of the update manager (the status panel, the error alert,
// the up-to-date window and the release-notes window) and the release-notes
// view.
//
// ZVSU_StatusAlertPanel is an UmbraPanel that the person can still drag by
// its top 24 points, or by its background, while another window runs
// modally (with Alt held it moves without coming to the front); every other
// input is dropped then. A wheel turn goes to the scroll view enclosing the
// content's widget tagged 20 when the pointer is over it, else to the one
// of tag 19 (the dynamic property "tag").
//
// ZVSU_WebView shows the release notes: HTML the manager hands it, drawn
// without a background, with no script, no context menu, no selection and
// no resource loaded from anywhere. Links are reported, never followed.

#include "controls/UmbraPanel.h"

#include <QTextBrowser>

class QAbstractScrollArea;

class ZVSU_StatusAlertPanel : public UmbraPanel {
    Q_OBJECT

public:
    explicit ZVSU_StatusAlertPanel(const platform::Rect& contentRect, unsigned styleMask = UmbraBorderlessWindowMask,
                                   QWidget* parent = nullptr);

    bool dispatchEvent(QWidget* receiver, QEvent* event) override;

    // The scroll view that encloses the content's widget with the tag, if any.
    QAbstractScrollArea* scrollViewForTag(int tag) const;

private:
    bool handOffWheel(QEvent* event);

    bool m_trackingModalDrag = false;
};

class ZVSU_WebView : public QTextBrowser {
    Q_OBJECT

public:
    explicit ZVSU_WebView(QWidget* parent = nullptr);

    // Shows the notes; false when they are not UTF-8 text with something to show.
    bool loadReleaseNotes(const QByteArray& html);

Q_SIGNALS:
    void linkActivated(const QUrl& url);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
