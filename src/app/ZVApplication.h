#pragma once

// The application object: created first, it writes the default settings and
// holds the little process-wide state that many parts of the editor share.

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <optional>

class ZVApplication : public QApplication {
    Q_OBJECT

public:
    ZVApplication(int& argc, char** argv);
    ~ZVApplication() override;

    static ZVApplication* sharedApplication();

    // Writes every missing default setting; safe to call again, it only fills gaps.
    void checkPreferences();

    // Quits unless a modal window runs, which the person must finish first.
    void terminate();

    int numberOfCPUs() const { return m_numberOfCPUs; }
    // 1 when the host cannot say how many processors it has.
    static int numberOfCPUsFromHostCount(std::optional<long> hostMaximumCount);

    void TT_setIsEditing(bool editing) { m_TT_isEditing = editing; }
    bool TT_isEditing() const { return m_TT_isEditing; }

    void _setUseMouseDownAsPicker(bool useAsPicker) { m_useMousedownInCanvasAsPicker = useAsPicker; }
    bool _useMousedownAsPicker() const { return m_useMousedownInCanvasAsPicker; }

    void setTabFromPreciseNumber(bool fromPreciseNumber) { m_tabFromPreciseNumber = fromPreciseNumber; }
    bool tabFromPreciseNumber() const { return m_tabFromPreciseNumber; }

    bool UPDATE_isUpdatePanelPending() const { return m_softwareUpdatePanelIsWaiting; }
    // Once pending, the panel stays pending until it is shown: the argument is ignored.
    void UPDATE_setIsUpdatePanelPending(bool) { m_softwareUpdatePanelIsWaiting = true; }

    void setLastDocumentKeyWindow(QWidget* window);
    QWidget* lastDocumentKeyWindow() const { return m_lastDocumentKeyWindow; }
    void restoreLastDocumentKeyWindow();

    QWidget* lastActiveDocumentWindow() const { return m_lastActiveDocumentWindow; }

    bool didApplicationPerformWindowRestoration() const { return m_didApplicationPerformWindowRestoration; }

    bool infoLabelsAreEnabled() const;
    bool hasSheet() const { return false; }

    // "Zanvora" in the user's data folder ($XDG_DATA_HOME, else ~/.local/share,
    // created then); brushes, gradients, swatches and presets live there.
    static QString zanvoraApplicationSupportFolder();

    // The editor behaves as on the newer desktop systems everywhere.
    static bool isLeopard() { return isLeopardForVersion(appKitVersionNumber()); }
    static bool isLionOrLater() { return isLionOrLaterForVersion(appKitVersionNumber()); }
    static double appKitVersionNumber() { return 1138.0; }
    static bool isLeopardForVersion(double version) { return static_cast<long>(version) > 824; }
    static bool isLionOrLaterForVersion(double version) { return static_cast<long>(version) > 1038; }

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    // The platform's own termination; a seam for tests.
    virtual void performStandardTermination();

private:
    void newWindowBecomeKey(QWidget* window);
    void mainWindowWillClose(QWidget* window);

    int m_numberOfCPUs = 1;
    bool m_tabFromPreciseNumber = false;
    bool m_TT_isEditing = false;
    bool m_softwareUpdatePanelIsWaiting = false;
    bool m_useMousedownInCanvasAsPicker = false;
    bool m_didApplicationPerformWindowRestoration = false;
    QPointer<QWidget> m_lastDocumentKeyWindow;
    QPointer<QWidget> m_lastActiveDocumentWindow;
    quint64 m_didBecomeKeyObserver = 0;
    quint64 m_willCloseObserver = 0;
};
