/*
 * Turns layers dragged from the palette list into a command on the shared ZVLayersController,
 * chosen by the button's tag. Drag events arrive through event() while the button is enabled and
 * through the event filter on the parent while it is disabled, and both paths meet in
 * handleDragEvent(). The drop goes on to performDragOperation(), whose answer decides whether the
 * drop is accepted. The opacity effect carries the hover state between enter and leave or drop.
 */
#include "layers_palette/ZVLayersButton.h"

#include "layers_palette/ZVLayersController.h"
#include "platform/PropertyList.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>

ZVLayersButton::ZVLayersButton(int tag, const QString& title, QWidget* parent)
    : UmbraButton(parent), m_opacity(new QGraphicsOpacityEffect(this))
{
    setTag(tag);
    setTitle(title);
    m_opacity->setOpacity(1.0);
    setGraphicsEffect(m_opacity);
    setAcceptDrops(true);
}

double ZVLayersButton::dragOpacity() const { return m_opacity->opacity(); }

bool ZVLayersButton::event(QEvent* event)
{
    // Putting the button into a layout reparents it, so the filter has to follow the new parent.
    if (event->type() == QEvent::ParentChange)
        watchParent();
    return handleDragEvent(event) || UmbraButton::event(event);
}

void ZVLayersButton::watchParent()
{
    // The old parent may already be gone, in which case the guarded pointer is null.
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = parentWidget();
    if (!m_watchedParent)
        return;
    m_watchedParent->installEventFilter(this);
    // Only a parent that takes drops is handed them.
    m_watchedParent->setAcceptDrops(true);
}

bool ZVLayersButton::eventFilter(QObject* watched, QEvent* event)
{
    // An enabled button gets its drags through event(); answering here too would run the command
    // twice for one drop.
    if (watched != m_watchedParent || isEnabled())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // Position and geometry are both in the parent's coordinates, so they compare without
        // mapping.
        if (!geometry().contains(static_cast<QDropEvent*>(event)->position().toPoint()))
            return false;
        return handleDragEvent(event);
    default:
        return false;
    }
}

bool ZVLayersButton::handleDragEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        // Returning true means the event was a drag's, not that the drop is welcome; ignore() does
        // the refusing.
        if (!enter->mimeData() || !enter->mimeData()->hasFormat(layerPboardType)) {
            enter->ignore();
            return true;
        }
        if (isEnabled())
            m_opacity->setOpacity(0.5);
        enter->setDropAction(Qt::MoveAction);
        enter->accept();
        return true;
    }
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        move->setDropAction(Qt::MoveAction);
        move->accept();
        return true;
    }
    case QEvent::DragLeave:
        m_opacity->setOpacity(1.0);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const bool performed = performDragOperation(drop->mimeData());
        m_opacity->setOpacity(1.0);
        if (performed) {
            drop->setDropAction(Qt::MoveAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}

bool ZVLayersButton::performDragOperation(const QMimeData* data)
{
    if (!data || !data->hasFormat(layerPboardType))
        return false;
    // The payload is a property list holding an array of layer ID strings; any other root type is
    // refused.
    const std::optional<QVariant> list = platform::PropertyList::fromData(data->data(layerPboardType));
    if (!list || list->typeId() != QMetaType::QVariantList)
        return false;
    ZVLayersController& palette = ZVLayersController::sharedInstance();
    ZVLayersController::LayerList layers;
    for (const QVariant& uniqueID : list->toList()) {
        // Entries that are not strings, and IDs the shown document does not know, are skipped
        // rather than failing the drop.
        if (uniqueID.typeId() != QMetaType::QString)
            continue;
        if (auto layer = palette.layerWithID(uniqueID.toString()))
            layers.push_back(std::move(layer));
    }
    if (layers.empty())
        return false;
    switch (tag()) {
    case addTag:
        palette.duplicateLayers(layers);
        return true;
    case deleteTag:
        // At least one layer has to remain: with 3 layers a drop of 2 removes them, a drop of 3 is
        // refused.
        if (palette.layersCount() < 2 || int(layers.size()) >= palette.layersCount())
            return false;
        palette.removeLayers(layers);
        return true;
    case linkTag:
        if (layers.size() < 2)
            return false;
        palette.linkLayersArray(layers);
        return true;
    case preserveTransparencyTag:
        palette.togglePreserveTransparencyForLayers(layers);
        return true;
    default:
        return false;
    }
}
