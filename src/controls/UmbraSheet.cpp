/*
 * Builds a frameless, translucent sheet whose single content view is kept at the sheet's full
 * size. Content set from outside is moved into that view, which itself is never replaced.
 */
#include "controls/UmbraSheet.h"

#include "controls/UmbraContentView.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/ZVPlatformButton.h"

UmbraSheet::UmbraSheet(const platform::Rect& contentRect, unsigned, QWidget* parent)
    : QWidget(parent, Qt::Sheet | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(contentRect.toQRectF().toRect());
    m_contentView = new UmbraSheetContentView(this);
    m_contentView->setGeometry(rect());
}

UmbraSheet::~UmbraSheet() = default;

void UmbraSheet::awakeFromNib()
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void UmbraSheet::setContentView(QWidget* view)
{
    // Adopting from the content view itself would mean clearing the very children to be moved.
    if (!view || view == m_contentView)
        return;
    umbraAdoptSubviews(m_contentView, view);
}

void UmbraSheet::setCancelButtonOutlet(ZVPlatformButton* button)
{
    m_cancelButtonOutlet = button;
}

void UmbraSheet::fix_performSheetCancelAction()
{
    // The QPointer turns null when the button is destroyed, so a late cancel does nothing.
    if (m_cancelButtonOutlet)
        m_cancelButtonOutlet->sendAction();
}

void UmbraSheet::resizeEvent(QResizeEvent* event)
{
    m_contentView->setGeometry(rect());
    QWidget::resizeEvent(event);
}
