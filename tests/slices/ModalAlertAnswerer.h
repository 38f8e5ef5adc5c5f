#pragma once

// Answers the message boxes that run modally while it lives, in our modal
// session or as document alerts: records each one's texts and presses the
// button it is told to (the default one otherwise). It looks again at every
// turn of the event loop, so it answers as soon as an alert is up.

#include "app/ZVApplication.h"
#include "platform/Document.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

namespace slicestest {

class ModalAlertAnswerer {
public:
    struct Alert {
        QString text;
        QString informativeText;
    };

    ModalAlertAnswerer()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answerModalWindow(); });
        m_timer.start();
        m_previousRunner = platform::setDocumentAlertRunner([this](const platform::DocumentAlert& alert) {
            alerts.push_back({alert.messageText, alert.informativeText});
            const QString answer = nextAnswer();
            const qsizetype index = alert.buttons.indexOf(answer);
            return index < 0 ? 0 : int(index);
        });
    }
    ~ModalAlertAnswerer() { platform::setDocumentAlertRunner(std::move(m_previousRunner)); }
    ModalAlertAnswerer(const ModalAlertAnswerer&) = delete;
    ModalAlertAnswerer& operator=(const ModalAlertAnswerer&) = delete;

    // The buttons to press, in order; the default one once they run out.
    void answer(std::initializer_list<QString> titles) { m_answers.insert(m_answers.end(), titles); }

    std::vector<Alert> alerts;
    // Called while each alert is up, before it is answered.
    std::function<void()> whileUp;

private:
    QString nextAnswer()
    {
        if (m_answers.empty())
            return {};
        QString answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    void answerModalWindow()
    {
        ZVApplication* application = ZVApplication::sharedApplication();
        auto* box = application ? qobject_cast<QMessageBox*>(application->modalWindow()) : nullptr;
        if (!box || !box->isVisible() || box->property(answeredProperty).toBool())
            return;
        box->setProperty(answeredProperty, true);
        alerts.push_back({box->text(), box->informativeText()});
        if (whileUp)
            whileUp();
        const QString answer = nextAnswer();
        QAbstractButton* chosen = box->defaultButton();
        for (QAbstractButton* button : box->buttons())
            if (!answer.isEmpty() && button->text() == answer)
                chosen = button;
        if (!chosen && !box->buttons().isEmpty())
            chosen = box->buttons().front();
        if (chosen)
            chosen->click();
    }

    QTimer m_timer;
    std::deque<QString> m_answers;
    static constexpr const char* answeredProperty = "answeredByTest";
    platform::DocumentAlertRunner m_previousRunner;
};

} // namespace slicestest
