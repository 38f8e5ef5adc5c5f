#pragma once

// What the Send To tests share: documents with their windows (the window
// tests' fixture), the sheets' alerts and help requests recorded, and the
// JPEG files read back with libjpeg.

#include "../window/WindowTestSupport.h"
#include "support/WebFileReadBack.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVMainMenu.h"
#include "document/ZVDocumentSheets.h"
#include "model/IMBitmapLayer.h"
#include "model/ZVColor.h"
#include "sharing/ZVSendToController.h"
#include "sharing/ZVSharingShellService.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVWindowsShellService.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>

#include <optional>

namespace sendtotest {

using JPEGHeader = webreadback::JPEGTables;

inline std::optional<JPEGHeader> readJPEGHeader(const QByteArray& bytes) { return webreadback::tablesOfJPEG(bytes); }

inline std::optional<JPEGHeader> readJPEGHeaderOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readJPEGHeader(file.readAll());
}

// The windows' and sharing's services as the executable installs them, and
// the real main menu on a menu bar of its own.
class InstalledMainMenu {
public:
    InstalledMainMenu()
    {
        ZVShellService<ZVShellWindows>::install(&m_services.shell);
        ZVShellService<ZVShellSharing>::install(&m_services.sharing);
        m_bar.menuBar()->setNativeMenuBar(false);
        menu = std::make_unique<ZVMainMenu>(m_bar.menuBar(), m_delegate);
    }
    ~InstalledMainMenu()
    {
        menu.reset();
        ZVShellService<ZVShellSharing>::install(nullptr);
        ZVShellService<ZVShellWindows>::install(nullptr);
    }
    QMenu* sendTo() const { return menu->submenuWithTag(ZVMainMenu::SendToTag); }

    std::unique_ptr<ZVMainMenu> menu;

private:
    struct {
        ZVWindowsShellService shell;
        ZVSharingShellService sharing;
    } m_services;
    ZVApplicationDelegate m_delegate;
    QMainWindow m_bar;
};

// The document windows, the renderer and a fresh Send To state for each test;
// the sheets' alerts and help tags are recorded.
class SendToFixture : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        windowtest::WindowFixture::SetUp();
        if (IsSkipped())
            return;
        alerts.clear();
        helpTags.clear();
        ZVDocumentSheets sheets;
        sheets.showAlert = [](QWidget*, const QString& message) { alerts.push_back(message); };
        sheets.showContextSpecificMenuForTag = [](int tag) { helpTags.push_back(tag); };
        m_previousSheets = ZVDocumentSheets::setShared(sheets);
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZVSendToController::MailSizeDefaultsKey);
        ZVSendToController::setFailureInjectionForTesting({});
    }
    void TearDown() override
    {
        if (canShowOpenGL()) {
            ZVSendToController::setFailureInjectionForTesting({});
            ZVDocumentSheets::setShared(m_previousSheets);
        }
        windowtest::WindowFixture::TearDown();
    }

    // A document of one opaque layer of the colour (red, green, blue, 0 to 1).
    ZVDocument& makeColouredDocument(platform::Size size, float red = 0.2f, float green = 0.6f, float blue = 0.9f)
    {
        const ZVColor::Pointer colour = ZVColor::colorWithRed(red, green, blue, 1);
        return *makeDocument(size, colour.get()).zvDocument();
    }

    // A new document's window shown and active, its document known to the controller.
    ZVDrawWindowController& showActiveDocumentWindow(ZVDocumentController& documents)
    {
        ZVDrawWindowController& controller = makeDocument({120, 90});
        documents.addDocument(this->documents.back());
        controller.documentWindow()->show();
        controller.documentWindow()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(controller.documentWindow()));
        return controller;
    }
    static void closeDocumentWindow(ZVDocumentController& documents, ZVDrawWindowController& controller)
    {
        controller.documentWindow()->hide();
        documents.removeDocument(controller.zvDocument());
    }

    static inline std::vector<QString> alerts;
    static inline std::vector<int> helpTags;

private:
    ZVDocumentSheets m_previousSheets;
};

} // namespace sendtotest
