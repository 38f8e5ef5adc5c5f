#pragma once

// ZVChromacode: the colour panel's page of hexadecimal colour codes. The code
// field takes a code or a web colour name and sets the panel's colour on
// every keystroke; the panel's colour comes back through setColor and is
// shown as "#rrggbb". "Copy to Clipboard" puts the code and the colour on the
// clipboard.

#include "app/ZVColorPickerPlugIn.h"

#include <QColor>
#include <QHash>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>

class QColorDialog;

// The help text: no background of its own, follows no link and loads nothing
// from outside the plug-in's resources.
class ChromacodeWebView : public QTextBrowser {
    Q_OBJECT
public:
    explicit ChromacodeWebView(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

class ZVChromacode : public QObject, public ZVColorPickerPlugIn {
    Q_OBJECT
public:
    explicit ZVChromacode(QColorDialog* panel);
    ~ZVChromacode() override;

    // The 147 CSS colour keywords, lower case, each to "#RRGGBB".
    static const QHash<QString, QString>& keywordTable();
    // The picker's form of the code for `text`, and its colour.
    static QString codeForText(const QString& text, bool uppercase, QColor* color = nullptr);
    // The picker's form of the code for `color`; "#000000" for an invalid one.
    static QString codeForColor(const QColor& color, bool uppercase);
    // The resource folder the help page's relative references resolve in.
    static QString resourceFolder();

    bool supportsMode(int mode) const override;
    int currentMode() const override;
    QWidget* provideNewView(bool initialRequest) override;
    QImage provideNewButtonImage() const override;
    QSize minContentSize() const override;
    QString buttonToolTip() const override;
    void setColor(const QColor& color) override;

    bool uppercasesHex() const { return m_uppercasesHex; }
    void setUppercasesHex(bool uppercase) { m_uppercasesHex = uppercase; }
    QColor currentColor() const { return m_currColor; }
    QLineEdit* codeField() const { return m_colorHex; }
    QPushButton* copyButton() const { return m_copyButton; }
    ChromacodeWebView* helpView() const { return m_infoWebView; }

    void controlTextDidChange();
    void colorChanged();
    void copyToClipboard();

protected:
    // Builds the pane and sets the fields; false when it could not be made.
    virtual bool loadPane();

private:
    QString syncFieldAndColorWithoutChangingString();
    void syncColorAndField();
    void fillHelpView();

    QPointer<QColorDialog> m_panel;
    QPointer<QWidget> m_colorPickerView;
    QPointer<QLineEdit> m_colorHex;
    QPointer<QPushButton> m_copyButton;
    QPointer<ChromacodeWebView> m_infoWebView;
    QColor m_currColor;
    bool m_holdTheFormat = false;
    bool m_uppercasesHex = false;
};
