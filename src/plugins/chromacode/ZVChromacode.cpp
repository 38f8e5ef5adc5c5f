/*
 * Provides a colour dialog pane with a hex code field, a copy button and a help page, and keeps
 * the field and the dialog's colour in step. Typed text goes through codeForText to the panel, and
 * colours arriving through setColor go through codeForColor to the field. The m_holdTheFormat flag
 * breaks that circle while the user types. The pane is built on the first initial request, so the
 * methods that use its widgets check that they exist.
 */
#include "plugins/chromacode/ZVChromacode.h"

#include "platform/LocalizedString.h"

#include <QClipboard>
#include <QColorDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>
#include <QtDebug>

#include <cmath>

// Qt resources of a static library are registered by hand, outside any namespace.
static void registerChromacodeResources()
{
    // The static local runs the registration once, however many pickers are made. It must happen
    // before anything under resourcePrefix() is read.
    static const bool registered = [] {
        Q_INIT_RESOURCE(chromacode);
        return true;
    }();
    (void)registered;
}

namespace {

const QString& resourcePrefix()
{
    static const QString prefix = QStringLiteral(":/chromacode/");
    return prefix;
}

// Accepts capitals only, because codeForText turns its input to upper case first.
bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

QString formatCode(int red, int green, int blue, bool uppercase)
{
    const QString code = QString::asprintf("#%02X%02X%02X", red, green, blue);
    return uppercase ? code : code.toLower();
}

int toByte(float component)
{
    // Rounds to the nearest byte, so 0.5 gives 127.5 and then 128. The clamp covers components
    // outside 0 to 1.
    return std::clamp(static_cast<int>(std::lround(component * 255.0f)), 0, 255);
}

} // namespace

ChromacodeWebView::ChromacodeWebView(QWidget* parent) : QTextBrowser(parent)
{
    // With both off, clicking a link neither replaces the help page nor opens a browser.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    // The pane shows through the help text.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
}

QVariant ChromacodeWebView::loadResource(int type, const QUrl& name)
{
    // Relative names resolve against the base URL set by fillHelpView. Only qrc URLs under the
    // plugin's own folder are loaded; others give an empty result. mid(1) drops the ':' of the
    // prefix, which a URL path doesn't have.
    const QUrl url = document()->baseUrl().resolved(name);
    if (url.scheme() != QLatin1String("qrc") || !url.path().startsWith(resourcePrefix().mid(1)))
        return {};
    return QTextBrowser::loadResource(type, url);
}

ZVChromacode::ZVChromacode(QColorDialog* panel) : m_panel(panel)
{
    registerChromacodeResources();
    (void)keywordTable();
}

ZVChromacode::~ZVChromacode()
{
    // A pane the panel never took is still ours.
    if (m_colorPickerView && !m_colorPickerView->parent())
        delete m_colorPickerView.data();
}

QString ZVChromacode::resourceFolder()
{
    return resourcePrefix();
}

// A colour keyword is looked up first, in any letter case, and replaced by its table entry.
// Otherwise the first run of hex digits counts: "#f80" gives "#FF8800" in upper case. The result
// is always a full code, and color may be null when only the code is wanted.
QString ZVChromacode::codeForText(const QString& text, bool uppercase, QColor* color)
{
    const auto keyword = keywordTable().constFind(text.toLower());
    const QString work = (keyword != keywordTable().constEnd() ? *keyword : text).toUpper();

    // Skips spaces, then whatever is not a hex digit, then spaces again. "# 1e90ff;" thus yields
    // 1E90FF, and the run ends at the semicolon.
    qsizetype at = 0;
    while (at < work.size() && work.at(at).isSpace())
        ++at;
    while (at < work.size() && !isHexDigit(work.at(at)))
        ++at;
    while (at < work.size() && work.at(at).isSpace())
        ++at;
    qsizetype end = at;
    while (end < work.size() && isHexDigit(work.at(end)))
        ++end;
    QString digits = work.mid(at, end - at);
    if (digits.isEmpty())
        digits = QStringLiteral("000000");

    QString r, g, b;
    // One digit fills all six places (7 gives 777777), two are a grey level (A0 gives A0A0A0), and
    // three are doubled one by one. Four or five give black, and from six on the first six count,
    // so 11223344 gives 112233.
    switch (digits.size()) {
    case 1:
        r = g = b = digits + digits;
        break;
    case 2:
        r = g = b = digits;
        break;
    case 3:
        r = QString(2, digits.at(0));
        g = QString(2, digits.at(1));
        b = QString(2, digits.at(2));
        break;
    case 4:
    case 5:
        r = g = b = QStringLiteral("00");
        break;
    default:
        r = digits.mid(0, 2);
        g = digits.mid(2, 2);
        b = digits.mid(4, 2);
        break;
    }
    const int red = r.toInt(nullptr, 16);
    const int green = g.toInt(nullptr, 16);
    const int blue = b.toInt(nullptr, 16);
    if (color)
        *color = QColor::fromRgb(red, green, blue);
    return formatCode(red, green, blue, uppercase);
}

QString ZVChromacode::codeForColor(const QColor& color, bool uppercase)
{
    if (!color.isValid())
        return formatCode(0, 0, 0, uppercase);
    // QColor answers the RGB components of an HSV or CMYK colour itself.
    return formatCode(toByte(static_cast<float>(color.redF())), toByte(static_cast<float>(color.greenF())),
        toByte(static_cast<float>(color.blueF())), uppercase);
}

bool ZVChromacode::supportsMode(int mode) const
{
    return mode == CustomMode;
}

int ZVChromacode::currentMode() const
{
    return CustomMode;
}

QWidget* ZVChromacode::provideNewView(bool initialRequest)
{
    // Later requests get the pane already built. A request that is not the initial one never
    // builds it, so the answer can be null.
    if (initialRequest && !m_colorPickerView) {
        if (loadPane() && m_colorPickerView)
            fillHelpView();
    }
    if (!m_colorPickerView)
        qCritical("colorPickerView is nil!");
    return m_colorPickerView;
}

bool ZVChromacode::loadPane()
{
    // Has no parent until the panel takes it; the destructor relies on this to know whether the
    // pane is still its own to delete.
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("ChromacodePane"));
    auto* layout = new QVBoxLayout(pane);
    auto* field = new QLineEdit(pane);
    field->setObjectName(QStringLiteral("colorHex"));
    auto* copy = new QPushButton(ZVLocalizedString("Copy to Clipboard"), pane);
    copy->setObjectName(QStringLiteral("copyToClipboard"));
    auto* help = new ChromacodeWebView(pane);
    help->setObjectName(QStringLiteral("infoWebView"));
    layout->addWidget(field);
    layout->addWidget(copy);
    layout->addWidget(help, 1);

    // textEdited fires for the user's typing but not for setText, so writing a code into the field
    // doesn't come back as an edit.
    connect(field, &QLineEdit::textEdited, this, &ZVChromacode::controlTextDidChange);
    connect(field, &QLineEdit::returnPressed, this, &ZVChromacode::colorChanged);
    connect(copy, &QPushButton::clicked, this, &ZVChromacode::copyToClipboard);

    m_colorPickerView = pane;
    m_colorHex = field;
    m_copyButton = copy;
    m_infoWebView = help;
    // Must follow the assignments above, as it does nothing while m_colorHex is unset.
    syncColorAndField();
    return true;
}

void ZVChromacode::fillHelpView()
{
    if (!m_infoWebView)
        return;
    QFile file(resourcePrefix() + QStringLiteral("info.html"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString page = QString::fromUtf8(file.readAll());
    static const char* const sentences[] = {
        QT_TRANSLATE_NOOP("Zanvora", "Select the desired color."),
        QT_TRANSLATE_NOOP("Zanvora", "Click the <b>Copy to Clipboard</b> button on this palette."),
        QT_TRANSLATE_NOOP("Zanvora",
            "Paste the color code in any selected location, regardless of whether it is associated with an HTML or "
            "CSS editor."),
    };
    // The sentences serve both as translation keys and as the text searched for in info.html. One
    // reworded in the page alone no longer matches and stays untranslated.
    for (const char* sentence : sentences)
        page.replace(QString::fromUtf8(sentence), platform::localizedString(sentence), Qt::CaseInsensitive);
    // Set before the page so that its relative names resolve to qrc:/chromacode/, the only place
    // loadResource accepts.
    m_infoWebView->document()->setBaseUrl(QUrl(QStringLiteral("qrc") + resourcePrefix()));
    m_infoWebView->setHtml(page);
}

QImage ZVChromacode::provideNewButtonImage() const
{
    return QImage(resourcePrefix() + QStringLiteral("icon.png"));
}

QSize ZVChromacode::minContentSize() const
{
    return QSize(120, 210);
}

QString ZVChromacode::buttonToolTip() const
{
    return ZVLocalizedString("Web Colors");
}

void ZVChromacode::setColor(const QColor& color)
{
    // The colour is remembered even while the field is held, so the next syncColorAndField shows
    // the latest one.
    m_currColor = color;
    if (!m_holdTheFormat)
        syncColorAndField();
}

QString ZVChromacode::syncFieldAndColorWithoutChangingString()
{
    QColor color;
    const QString code = codeForText(m_colorHex ? m_colorHex->text() : QString(), m_uppercasesHex, &color);
    // Must be set before the panel gets the colour. Typing "#f8" sends F8F8F8, and a setColor call
    // coming back in the meantime would otherwise overwrite the half-typed text.
    m_holdTheFormat = true;
    // The dialog focuses a well that holds the colour (black, for text that is
    // no colour yet), which would end the typing after one key.
    const bool typing = m_colorHex && m_colorHex->window()->focusWidget() == m_colorHex;
    if (m_panel)
        m_panel->setCurrentColor(color);
    // Focus is given back only if the field had it before and lost it during the call above.
    if (typing && m_colorHex->window()->focusWidget() != m_colorHex)
        m_colorHex->setFocus(Qt::OtherFocusReason);
    m_holdTheFormat = false;
    return code;
}

void ZVChromacode::syncColorAndField()
{
    if (!m_colorHex)
        return;
    m_colorHex->setEnabled(true);
    m_colorHex->setText(codeForColor(m_currColor, m_uppercasesHex));
}

void ZVChromacode::controlTextDidChange()
{
    syncFieldAndColorWithoutChangingString();
}

void ZVChromacode::colorChanged()
{
    // The panel is updated first, from the text as typed; then the field takes the full code, so
    // Return turns "f80" into "#ff8800" or its upper-case form.
    const QString code = syncFieldAndColorWithoutChangingString();
    if (m_colorHex)
        m_colorHex->setText(code);
}

void ZVChromacode::copyToClipboard()
{
    if (!m_colorHex)
        return;
    // A selection, such as the digits without the '#', is copied instead of the whole text.
    const QString text = m_colorHex->hasSelectedText() ? m_colorHex->selectedText() : m_colorHex->text();
    auto* data = new QMimeData;
    data->setText(text);
    data->setColorData(m_panel ? m_panel->currentColor() : m_currColor);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}
