#pragma once

// The main menu bar, built in code. Items are told apart by integer tags,
// grouped by thousands per menu (the menus carry the multiples of 1000).
// Each item has a target whose validation decides, when its menu opens or
// its key equivalent is pressed, whether it is enabled (and may change its
// title, tag or check mark): the application object, the application
// delegate, the current document, or the document window. Items whose
// subsystem is not installed stay disabled. Every item is disabled while a
// dialog or sheet of the window system's modality is up.
//
// Key equivalents are matched here, before the key reaches any window, so
// each one is validated first; Command-= (with or without Shift or Option)
// performs the item whose key equivalent is Command-+.

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>

class QAction;
class QKeyEvent;
class ZVApplicationDelegate;

class ZVMainMenu : public QObject {
    Q_OBJECT

public:
    enum class Target { Application, Delegate, Document, DocumentController, Window, Filters };
    // Window > Minimize: a tag that no validation rule names.
    static constexpr int MinimizeTag = 7030;
    // The Image menu's size sheets.
    static constexpr int ImageSizeTag = 4001;
    static constexpr int CanvasSizeTag = 4002;
    static constexpr int TrimTag = 4003;
    static constexpr int RevealAllTag = 4004;
    // The Image menu's turns and mirrors of the whole document.
    static constexpr int RotateCanvas180Tag = 4031;
    static constexpr int RotateCanvas90CWTag = 4032;
    static constexpr int RotateCanvas90CCWTag = 4033;
    static constexpr int FlipCanvasHorizontalTag = 4034;
    static constexpr int FlipCanvasVerticalTag = 4035;
    // Layer > New Layer from Camera: a tag of our own.
    static constexpr int NewLayerFromCameraTag = 5030;
    // File > Send To and its Mail and Flickr items.
    static constexpr int SendToTag = 2011;
    static constexpr int SendToMailTag = 0;
    static constexpr int SendToFlickrTag = 2;
    // Posted with the item just before an item performs.
    static inline const QString MenuWillSendActionNotification = QStringLiteral("NSMenuWillSendActionNotification");

    // Fills the bar; the delegate must outlive the menu.
    ZVMainMenu(QMenuBar* menuBar, ZVApplicationDelegate& delegate);
    ~ZVMainMenu() override;

    static int tagOfItem(const QAction* item);
    static void setTagOfItem(QAction* item, int tag);

    QMenuBar* menuBar() const { return m_menuBar; }
    // Anywhere in the bar; null when no item has the tag.
    QAction* itemWithTag(int tag) const;
    // The submenu of the main-menu item with the tag.
    QMenu* submenuWithTag(int tag) const;

    bool validateItem(QAction* item);
    void validateMenu(QMenu* menu);
    // Runs the item's command when validation enables it.
    bool performItem(QAction* item);
    // The item with the tag in the submenu of the main-menu item `menuTag`.
    bool performItemWithTag(int tag, int menuTag);
    bool performKeyEquivalent(QKeyEvent* event);
    QKeySequence keyEquivalentOfItem(const QAction* item) const;

private:
    struct Item {
        Target target = Target::Delegate;
        std::function<bool()> available;
        std::function<void(QAction*)> perform;
        QKeySequence keyEquivalent;
        // The tag of the menu the item is in.
        int parentTag = 0;
    };

    void build(ZVApplicationDelegate& delegate);
    QMenu* addMenu(const QString& title, int tag);
    // A submenu at the end of the menu, validated as an item of the target.
    QMenu* addSubmenu(QMenu* menu, const QString& title, int tag, Target target, std::function<bool()> available);
    void addImageMenuItems(QMenu* image);
    QAction* addItem(QMenu* menu, int tag, const QString& title, const QKeySequence& keyEquivalent, Target target,
                     std::function<void(QAction*)> perform, std::function<bool()> available = {});
    void showKeyEquivalentInTitle(QAction* item) const;
    bool validateByTarget(QAction* item, Target target);

    QPointer<QMenuBar> m_menuBar;
    ZVApplicationDelegate& m_delegate;
    std::map<const QAction*, Item> m_items;
    std::map<int, QPointer<QMenu>> m_menus;
};
