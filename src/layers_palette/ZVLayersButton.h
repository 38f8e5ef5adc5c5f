#pragma once

// A button under the layers list (add 1, delete 2, link 3, preserve
// transparency 4, by tag); layers dropped on it come with their own change:
// the add button duplicates them, the delete button removes them, the link
// button links them and the preserve button toggles their transparency lock.
// A drag over an enabled button shows it at half opacity; a disabled button
// still takes the drop.

#include "controls/UmbraButton.h"

#include <QPointer>

class QGraphicsOpacityEffect;
class QMimeData;

class ZVLayersButton : public UmbraButton {
    Q_OBJECT

public:
    static constexpr int addTag = 1;
    static constexpr int deleteTag = 2;
    static constexpr int linkTag = 3;
    static constexpr int preserveTransparencyTag = 4;
    static inline const QString layerPboardType = QStringLiteral("ZVLayerPboardType");

    ZVLayersButton(int tag, const QString& title, QWidget* parent = nullptr);

    // The drag-over state: 0.5 while a drag hovers an enabled button, else 1.
    double dragOpacity() const;
    // Runs the tag's command on the layers the data names; whether one ran.
    bool performDragOperation(const QMimeData* data);

protected:
    bool event(QEvent* event) override;
    // The application hands drags over a disabled widget to its parent, so
    // the button watches its parent for the drags over itself.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Answers whether the event was a drag's.
    bool handleDragEvent(QEvent* event);
    void watchParent();

    QGraphicsOpacityEffect* m_opacity; // owned by the button
    QPointer<QWidget> m_watchedParent;
};
