#pragma once

// What the window tests share: the editor's application object (so the
// main-window, full-screen and listener services are the real ones), the
// document windows installed as the executable installs them, and a
// document over a small image whose window the test opens.

#include "../app/AppTestSupport.h"
#include "app/ZVApplication.h"
#include "app/ZVDocumentController.h"
#include "document/ZVDocument.h"
#include "document/ZVSavePanel.h"
#include "document/ZVSavePanelController.h"
#include "model/IMMagickWand.h"
#include "platform/UserDefaults.h"
#include "render/ZVRenderer.h"
#include "render/ZVView.h"
#include "window/ZVDocumentWindows.h"
#include "window/ZVDrawWindowController.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace windowtest {

class TestApplication : public ZVApplication {
public:
    using ZVApplication::ZVApplication;
    static inline int beeps = 0;
    static inline int terminations = 0;
    void beep() override { ++beeps; }

protected:
    // A quit that got through ends nothing but is counted.
    void performStandardTermination() override { ++terminations; }
};

// Installs the windows' collaborators and the renderer for one test.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every document window holds an OpenGL canvas.
        if (!canShowOpenGL())
            GTEST_SKIP() << "needs a display with OpenGL";
        // A fresh palettes manager: each document window loads the layers palette.
        zvtest::relaunchPalettes();
        previousModel = IMMagickWand::setCollaborators(
            {.makeRenderer = [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); }});
        ZVViewCollaborators view;
        addDocumentWindowCollaborators(view);
        ZVView::setCollaborators(std::move(view));
        previousDocument = ZVDocument::setCollaborators({});
        installDocumentWindowFactory();
        // Choices a test made stay in the process's defaults: each test starts from none.
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("defaultFullscreenBackgroundColor"));
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZVDrawWindowController::RulersVisibleKey);
    }
    void TearDown() override
    {
        if (!canShowOpenGL())
            return;
        documents.clear();
        ZVView::setCollaborators({});
        ZVDocument::setCollaborators(previousDocument);
        IMMagickWand::setCollaborators(previousModel);
    }

    static bool canShowOpenGL() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

    // A document of the size, one opaque layer of the colour, with its window made.
    ZVDrawWindowController& makeDocument(platform::Size size, const ZVColor* color = nullptr)
    {
        auto document = std::make_shared<ZVDocument>();
        document->magickWand().newImageWithSize(size, 72, 1, color, color == nullptr);
        document->makeWindowControllers();
        documents.push_back(document);
        return *static_cast<ZVDrawWindowController*>(document->mainWindowController());
    }

    // The Save As options, as the editor makes them; TearDown takes them away.
    static void installSavePanelOptions()
    {
        ZVDocumentCollaborators collaborators = ZVDocument::setCollaborators({});
        collaborators.makeSavePanelController = [](ZVDocument&) { return std::make_shared<ZVSavePanelController>(); };
        ZVDocument::setCollaborators(std::move(collaborators));
    }

    std::vector<std::shared_ptr<ZVDocument>> documents;
    IMMagickWand::Collaborators previousModel;
    ZVDocumentCollaborators previousDocument;
};

// The save panel shown as a sheet on the document's window, or none.
inline ZVSavePanel* savePanelOf(ZVDocument& document)
{
    for (ZVSavePanel* panel : document.mainWindowController()->window()->findChildren<ZVSavePanel*>()) {
        if (panel->isVisible())
            return panel;
    }
    return nullptr;
}

// Types the name and presses the panel's Save button.
inline void saveFromPanel(ZVSavePanel& panel, const QString& name)
{
    auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setText(name);
    auto* buttons = panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    QPushButton* save = nullptr;
    for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            save = qobject_cast<QPushButton*>(button);
    }
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
}

// Documents opened from files through the editor's document controller, as
// the person opens them; closed at the end of the test.
class OpenedDocumentsFixture : public WindowFixture {
protected:
    void TearDown() override
    {
        if (!canShowOpenGL())
            return;
        // A closed document leaves the controller's list.
        const auto opened = controller.documents();
        for (const auto& document : opened)
            document->close();
        QTest::qWait(50);
        WindowFixture::TearDown();
    }

    std::shared_ptr<ZVDocument> open(const QString& path)
    {
        platform::Error error;
        auto document = std::dynamic_pointer_cast<ZVDocument>(
            controller.openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), true, &error));
        EXPECT_TRUE(document) << error.localizedDescription().toStdString();
        return document;
    }

    ZVDocumentController controller;
};

} // namespace windowtest
