/*
 * Keeps one alert panel behind a guarded pointer and reuses its widgets with new texts each time
 * it is shown. The labels and the button are children of the content view, laid out once from
 * fixed sizes. Showing blocks in the application's modal run until the button's action, or another
 * show call, aborts it. Without an application object the texts are still set, but the call
 * returns the abort code at once.
 */
#include "app/ZVApplicationAlertWindow.h"

#include "app/ZVApplication.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraTextField.h"
#include "platform/LocalizedString.h"

#include <QLabel>
#include <QPointer>

namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 150;

// QPointer clears itself when the window is destroyed, so after a release the next request builds
// a new window instead of returning a dangling one.
QPointer<ZVApplicationAlertWindow>& sharedWindow()
{
    static QPointer<ZVApplicationAlertWindow> window;
    return window;
}

QLabel* makeField(QWidget* parent, int pointSize, bool bold)
{
    auto* field = new QLabel(parent);
    QFont font = UmbraTextField::fieldFont();
    font.setPointSize(pointSize);
    font.setBold(bold);
    field->setFont(font);
    QPalette palette = field->palette();
    palette.setColor(QPalette::WindowText, UmbraTextField::textColor());
    field->setPalette(palette);
    field->setWordWrap(true);
    field->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return field;
}

} // namespace

ZVApplicationAlertWindow& ZVApplicationAlertWindow::sharedAlertWindow()
{
    QPointer<ZVApplicationAlertWindow>& window = sharedWindow();
    if (!window)
        window = new ZVApplicationAlertWindow;
    return *window;
}

void ZVApplicationAlertWindow::releaseSharedAlertWindow()
{
    delete sharedWindow().data();
}

ZVApplicationAlertWindow::ZVApplicationAlertWindow()
    : UmbraPanel(platform::Rect(0, 0, kWidth, kHeight), UmbraTitledWindowMask)
{
    setObjectName(QStringLiteral("ZVApplicationAlertWindow"));
    UmbraContentView* content = contentView();
    m_titleField = makeField(content, 13, true);
    m_titleField->setGeometry(20, 26, kWidth - 40, 20);
    m_messageField = makeField(content, 11, false);
    // The message gets 150 - 52 - 44 = 54 in height and so ends at y 106, just above the button,
    // whose top is 150 - 16 - 24 = 110.
    m_messageField->setGeometry(20, 52, kWidth - 40, kHeight - 52 - 44);

    m_button = new UmbraButton(content);
    m_button->setTitle(ZVLocalizedString("OK"));
    m_button->setKeyEquivalent(QStringLiteral("\r"));
    m_button->setGeometry(kWidth - 20 - 82, kHeight - 16 - 24, 82, 24);
    m_button->setAction([this](QWidget*) { alert_abortInfoAlertModal(); });
}

int ZVApplicationAlertWindow::showAlertModalWithMessage(const QString& message, const QString& title)
{
    ZVApplication* application = ZVApplication::sharedApplication();
    if (isVisible()) {
        if (application)
            application->abortModal();
        hide();
    }
    m_messageField->setText(message.isNull() ? QString(QLatin1String("")) : message);
    m_titleField->setText(title.isNull() ? ZVLocalizedString("Alert") : title);
    return application ? application->runModalForWindow(this) : ZVApplication::ModalResponseAbort;
}

void ZVApplicationAlertWindow::alert_abortInfoAlertModal()
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->abortModal();
    hide();
}

QString ZVApplicationAlertWindow::message() const
{
    return m_messageField->text();
}

QString ZVApplicationAlertWindow::title() const
{
    return m_titleField->text();
}
