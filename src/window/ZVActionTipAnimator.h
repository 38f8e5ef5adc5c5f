#pragma once

// ZVActionTipAnimator: the one process-wide object that shows action tips, a
// short message on a dark rounded plate in the middle of a document's
// visible canvas that pops in with a springy scale and fades out by itself
// 1.6 s later. Commands call startAnimationWithZVDocument after an action
// whose effect is easy to miss; a press on the canvas, the closing of a
// document window and the application going inactive hide the tip at once.
//
//   ZVActionTipAnimator::sharedAnimator().startAnimationWithZVDocument(document, ZVLocalizedString("Show Grid"));
//
// The tip is a click-through child widget laid over the whole document
// window (a translucent top-level window needs a compositing manager). Its
// two animations run in one group: the scale (0.48 s) beside a pause of
// 0.9 s followed by the fade (0.7 s); the end of the group hides the tip.
// "show_action_tips" stored as NO switches tips off; nothing writes it.
//
// Main thread only.

#include "platform/Geometry.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QParallelAnimationGroup;
class QVariantAnimation;
class QWidget;
class ZVDocument;
class ZVView;
struct ZVViewCollaborators;
struct ZVDocumentCollaborators;

class ZVActionTipAnimator : public QObject {
    Q_OBJECT

public:
    static inline const QString showActionTipsKey = QStringLiteral("show_action_tips");
    static constexpr int scaleDurationMilliseconds = 480;
    static constexpr int fadeDelayMilliseconds = 900;
    static constexpr int fadeDurationMilliseconds = 700;
    // Text size plus the margins: 12 left and right, 3 below and above.
    static constexpr int plateWidthMargin = 24;
    static constexpr int plateHeightMargin = 6;

    static ZVActionTipAnimator& sharedAnimator();
    static ZVActionTipAnimator* sharedAnimatorIfExists();
    static void hideAnimatorIfRunning();
    // Tests: the shared animator and its tip widget go.
    static void releaseSharedAnimator();

    ~ZVActionTipAnimator() override;

    void startAnimationWithZVDocument(ZVDocument& document, const QString& message);
    // The same over a canvas the caller already has.
    void startAnimationWithView(ZVView& canvas, const QString& message);
    void hideAnimation();
    // Hides the tip whichever document is closing.
    void documentWillClose(ZVDocument* document);

    // The bold system sans of 12 points, white at 0.9.
    static QFont messageFont();

    // What the tip shows now, for the tests and the painting.
    QWidget* tipWidget() const { return m_tipWidget; }
    bool isTipVisible() const;
    QString message() const { return m_message; }
    // The plate at scale 1, in the document window's coordinates.
    QRect plateRect() const { return m_plateRect; }
    double currentScale() const;
    double currentOpacity() const;
    // Both animations in one group; tests drive it by its current time.
    QParallelAnimationGroup* animationGroup() const { return m_group; }

private:
    class TipWidget;

    ZVActionTipAnimator();
    void animationDidStop();

    QPointer<QWidget> m_tipWidget;
    QString m_message;
    QRect m_plateRect;
    QParallelAnimationGroup* m_group = nullptr;
    QVariantAnimation* m_scale = nullptr;
    QVariantAnimation* m_fade = nullptr;
};

// The tip hooks of the canvas (its commands and the press that hides a
// tip), of the document (undo and redo) and of the application's shortcuts.
void addActionTipCollaborators(ZVViewCollaborators& collaborators);
void addActionTipCollaborators(ZVDocumentCollaborators& collaborators);
void installActionTipShellService();
