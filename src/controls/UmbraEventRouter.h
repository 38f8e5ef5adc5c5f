#pragma once

// One application-wide filter over input events that gives the dark kit
// its window-level event handling: a dark panel sees the input of its own
// widgets before they do (UmbraPanel::dispatchEvent), and a content view
// whose hits are disabled takes the clicks meant for its controls.

#include <QObject>
#include <QPointer>
#include <QWidget>

class UmbraEventRouter : public QObject {
    Q_OBJECT

public:
    // Installs the filter on the application once; harmless to call again.
    static void install();

    // Whether `widget` is where a key event started, rather than a parent
    // it reached because the widgets below it ignored it.
    static bool isFirstReceiverOfKeyEvent(const QWidget* widget, const QEvent* event);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit UmbraEventRouter(QObject* parent) : QObject(parent) {}

    bool redirectToHitDisabledContentView(QWidget* receiver, QEvent* event);

    void followKeyEvent(QWidget* receiver, QEvent* event);

    bool m_redirecting = false;
    // The key event on its way up the parents, and where it started.
    const QEvent* m_keyEvent = nullptr;
    QPointer<QWidget> m_keyReceiver;
    QPointer<QWidget> m_keyFirstReceiver;
};
