/*
 * Keeps a widget's callbacks attached to one shared gradient and repaints when they fire.
 * setGradient detaches from the old gradient, swaps the pointer and attaches to the new one, in
 * that order, because detaching works through m_gradient. m_observers holds the notification
 * tokens, while the per-property callbacks live in the gradient and its stops under this widget's
 * address.
 */
#include "paint/TesselGradientWell.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

TesselGradientWell::TesselGradientWell(QWidget* parent) : QWidget(parent) {}

TesselGradientWell::~TesselGradientWell()
{
    // The callbacks capture this, and the shared gradient may outlive the widget, so they have to
    // go first.
    stopObservingGradient();
}

void TesselGradientWell::setGradient(const TinctGradient::Pointer& gradient)
{
    if (gradient == m_gradient)
        return;
    stopObservingGradient();
    m_gradient = gradient;
    observeGradient();
    update();
}

void TesselGradientWell::syncGradientToControlSettings()
{
    update();
    // The call runs on a local copy, so an action that calls setAction does not destroy the
    // function while it is executing.
    const Action action = m_action;
    if (action)
        action(this);
}

QMenu* TesselGradientWell::menu()
{
    auto* menu = new QMenu(QStringLiteral("GradientWell"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

bool TesselGradientWell::validateMenuItem(const QAction* item) const
{
    if (!m_gradient)
        return false;
    if (item->objectName() == QLatin1String("paste:")) {
        const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
        return clipboard && clipboard->hasFormat(TinctGradient::PasteboardType);
    }
    return true;
}

void TesselGradientWell::observeGradient()
{
    if (!m_gradient)
        return;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // The callbacks follow the stops: off every stop before a change of the
    // list (so a removed stop keeps none), on every stop after it.
    const auto letGo = [this](const platform::Notification&) { m_gradient->tearDownKVOForObserver(this); };
    const auto observeAndRedraw = [this](const platform::Notification&) {
        // Removing first keeps a stop that was already observed from holding two callbacks and
        // repainting twice per change.
        m_gradient->tearDownKVOForObserver(this);
        m_gradient->setUpKVOForObserver(this, [this](auto&&...) { update(); });
        update();
    };
    for (const QString& name : {TinctGradient::WillAddColorStopNotification,
                                TinctGradient::WillRemoveColorStopNotification})
        m_observers.push_back(center.addObserver(name, m_gradient.get(), letGo));
    for (const QString& name : {TinctGradient::DidAddColorStopNotification,
                                TinctGradient::DidRemoveColorStopNotification, TinctGradient::DidChangeNotification})
        m_observers.push_back(center.addObserver(name, m_gradient.get(), observeAndRedraw));
    m_gradient->setUpKVOForObserver(this, [this](auto&&...) { update(); });
}

void TesselGradientWell::stopObservingGradient()
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    for (const platform::NotificationCenter::Token token : m_observers)
        center.removeObserver(token);
    // Clearing the tokens makes a second call harmless, as when the destructor follows an earlier
    // detach.
    m_observers.clear();
    if (m_gradient)
        m_gradient->tearDownKVOForObserver(this);
}
