#pragma once

// The small application-modal alert: a title, a message and one button that
// ends its modal run. Showing it while it is up replaces its texts; the run
// it was in is ended first, so runs never stack.

#include "controls/UmbraPanel.h"

class QLabel;
class UmbraButton;

class ZVApplicationAlertWindow : public UmbraPanel {
    Q_OBJECT

public:
    // Made on first use, kept until the application object goes.
    static ZVApplicationAlertWindow& sharedAlertWindow();
    static void releaseSharedAlertWindow();

    // A null message shows as empty, a null title as "Alert". Returns when
    // the alert's run ends, with the run's code.
    int showAlertModalWithMessage(const QString& message, const QString& title);
    // The button's action: aborts the modal run and orders the alert out.
    void alert_abortInfoAlertModal();

    QString message() const;
    QString title() const;
    UmbraButton* button() const { return m_button; }

private:
    ZVApplicationAlertWindow();

    QLabel* m_titleField = nullptr;
    QLabel* m_messageField = nullptr;
    UmbraButton* m_button = nullptr;
};
