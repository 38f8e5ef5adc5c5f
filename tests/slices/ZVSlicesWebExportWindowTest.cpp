// Export for Web on a shown document: the menu item's validation, the folder
// chooser of a document with slices, and document mode end to end, its save
// panel, its cancel, a write error and its help.

#include "ModalAlertAnswerer.h"
#include "SlicesCanvasTestSupport.h"

#include "document/ZVDocumentSheets.h"
#include "platform/AtomicFile.h"
#include "platform/KeyCodes.h"
#include "platform/RunLoop.h"
#include "slices/ZVSharedSlicesPanelController.h"

#include <QFileDialog>
#include <QProgressBar>
#include <QTemporaryDir>

namespace ZVSlicesWebExportWindowTest {

namespace {

using Slice = ZVDocumentSlices::Slice;

QVariantMap png24() { return {{ZVSliceKeys::format, ZVSliceKeys::formatPNG24}}; }

class SlicesWebExportWindowTest : public slicestest::SlicesCanvasFixture {
protected:
    void SetUp() override
    {
        SlicesCanvasFixture::SetUp();
        if (IsSkipped())
            return;
        ZVDocumentCollaborators collaborators = ZVDocument::setCollaborators({});
        collaborators.makeOptimizePanel = [](ZVDocument&) { return std::make_shared<ZVSharedSlicesPanelController>(); };
        ZVDocument::setCollaborators(std::move(collaborators));
        ASSERT_TRUE(folder.isValid());
        m_previousSheets = ZVDocumentSheets::shared();
        ZVDocumentSheets sheets = m_previousSheets;
        sheets.showContextSpecificMenuForTag = [this](int tag) { helpTags.push_back(tag); };
        ZVDocumentSheets::setShared(sheets);
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("ZVLastSliceInfoDataKey"));
        open({60, 40});
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            platform::AtomicFile::setFailureInjectionForTesting({});
            ZVDocumentSheets::setShared(m_previousSheets);
            if (document)
                document->cleanupAfterWebExport();
            // The panel goes at the end of the turn, before the palettes do.
            platform::RunLoop::runPendingActionsForTesting();
        }
        SlicesCanvasFixture::TearDown();
    }

    ZVSharedSlicesPanelController* panel() const
    {
        return dynamic_cast<ZVSharedSlicesPanelController*>(document->_privateSlicesPanelController());
    }
    bool inDocumentMode() const { return view->isSaveForWebInProgress(); }
    template <class Sheet>
    Sheet* sheetNamed(const QString& name) const
    {
        for (Sheet* sheet : window->findChildren<Sheet*>(name))
            if (sheet->isVisible())
                return sheet;
        return nullptr;
    }
    QStringList filesInFolder() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    ZVDocumentController documentController;
    QTemporaryDir folder;
    std::vector<int> helpTags;
    slicestest::ModalAlertAnswerer answerer;

private:
    ZVDocumentSheets m_previousSheets;
};

} // namespace

TEST_F(SlicesWebExportWindowTest, TheMenuItemIsOffDuringACropOrTheMode)
{
    EXPECT_TRUE(document->validateMenuItem(ZVDocument::ExportForWebMenuTag));
    chain()->addDelegate(std::make_shared<ZVViewInterfaceDelegate>(), 4000, ZVView::cropOperationName);
    EXPECT_FALSE(document->validateMenuItem(ZVDocument::ExportForWebMenuTag));
    chain()->removeDelegateWithName(ZVView::cropOperationName);
    document->menu_ExportForWeb();
    ASSERT_TRUE(inDocumentMode()) << "a document without slices enters the mode";
    EXPECT_FALSE(document->validateMenuItem(ZVDocument::ExportForWebMenuTag));
}

TEST_F(SlicesWebExportWindowTest, WithSlicesTheChosenFolderGetsTheFilesAndBecomesTheExportFolder)
{
    add({0, 0, 20, 20}, QStringLiteral("Logo"), png24());
    add({30, 0, 20, 20}, QStringLiteral("Menu bar"), png24());
    document->menu_ExportForWeb();
    EXPECT_FALSE(inDocumentMode());
    auto* chooser = sheetNamed<QFileDialog>(QStringLiteral("ZVSliceFolderChooser"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(chooser->labelText(QFileDialog::Accept), QStringLiteral("Export"));
    chooser->setDirectory(folder.path());
    chooser->selectFile(folder.path());
    // A file of that name asks; meanwhile the window shows its progress.
    QFile older(folder.filePath(QStringLiteral("Logo.png")));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.close();
    bool progressShown = false;
    answerer.whileUp = [&] {
        QWidget* sheet = ZVApplication::sharedApplication()->attachedSheet(window);
        progressShown = sheet && sheet->findChild<QProgressBar*>();
    };
    answerer.answer({QStringLiteral("Replace")});
    const QPointer<QFileDialog> closed(chooser);
    static_cast<QDialog*>(chooser)->accept();
    // The export runs once the chooser's end is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.alerts.empty(); }));
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(answerer.alerts.size(), 1u);
    EXPECT_EQ(ZVApplication::sharedApplication()->attachedSheet(window), nullptr) << "the progress sheet ends";
    EXPECT_EQ(filesInFolder(), (QStringList{QStringLiteral("Logo.png"), QStringLiteral("Menu-bar.png")}));
    EXPECT_GT(QFileInfo(folder.filePath(QStringLiteral("Logo.png"))).size(), 0);
    EXPECT_EQ(QDir(document->export_getLastUsedPath()), QDir(folder.path()));
    EXPECT_EQ(QDir(documentController.export_getGlobalLastUsedPath()), QDir(folder.path()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); })) << "the chooser goes once it ends";
}

TEST_F(SlicesWebExportWindowTest, ExportStoresTheSettingsAndWritesOneFile)
{
    document->menu_ExportForWeb();
    ASSERT_TRUE(inDocumentMode());
    ASSERT_NE(panel(), nullptr);
    const Slice whole = slices->selectedSlice();
    ASSERT_TRUE(whole);
    whole->settings = {{ZVSliceKeys::format, ZVSliceKeys::formatWebP}, {ZVSliceKeys::quality, 70}};
    document->export_setLastUsedPath(folder.path(), true);

    panel()->documentModeExport();
    EXPECT_EQ(slices->_documentLastSliceInfo(), std::optional<QVariantMap>(whole->settings));
    EXPECT_EQ(ZVSharedSlicesPanelController::_lastSliceInfo(), std::optional<QVariantMap>(whole->settings));
    EXPECT_FALSE(panel()->optimizeWindow()->isVisible()) << "the panel window is ordered out";
    auto* save = sheetNamed<ZVSavePanel>(QStringLiteral("ZVDocumentWebExportSavePanel"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->nameFieldStringValue(), whole->name + QStringLiteral(".webp"));
    EXPECT_EQ(save->allowedFileTypes(), QStringList{QStringLiteral("webp")});

    windowtest::saveFromPanel(*save, QStringLiteral("page"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !inDocumentMode(); }));
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("page.webp")});
    EXPECT_EQ(document->_privateSlicesPanelController(), nullptr);
    EXPECT_TRUE(answerer.alerts.empty());
}

TEST_F(SlicesWebExportWindowTest, CancellingTheSavePanelEndsTheModeAndRestoresTheSlices)
{
    const Slice first = add({0, 0, 20, 20}, QStringLiteral("first"), png24());
    const Slice second = add({30, 0, 20, 20}, QStringLiteral("second"), png24());
    slices->selectSlice(first, true);
    document->prepareForWebExport();
    ASSERT_TRUE(inDocumentMode());
    EXPECT_EQ(slices->slices().size(), 1u);
    panel()->documentModeExport();
    auto* save = sheetNamed<ZVSavePanel>(QStringLiteral("ZVDocumentWebExportSavePanel"));
    ASSERT_NE(save, nullptr);
    save->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !inDocumentMode(); }));
    EXPECT_EQ(slices->slices(), (ZVDocumentSlices::SliceList{first, second}));
    EXPECT_EQ(slices->selectedSlices(), ZVDocumentSlices::SliceList{first});
    EXPECT_TRUE(filesInFolder().isEmpty());
}

TEST_F(SlicesWebExportWindowTest, AWriteErrorIsPresentedAndTheModeStillEnds)
{
    document->menu_ExportForWeb();
    ASSERT_TRUE(inDocumentMode());
    slices->selectedSlice()->settings = png24();
    document->export_setLastUsedPath(folder.path(), true);
    panel()->documentModeExport();
    auto* save = sheetNamed<ZVSavePanel>(QStringLiteral("ZVDocumentWebExportSavePanel"));
    ASSERT_NE(save, nullptr);
    // Only the rename into the export folder fails, not the settings' own.
    const QString exportFolder = folder.path();
    platform::AtomicFile::setFailureInjectionForTesting([exportFolder](platform::AtomicFile::Step step) {
        return step != platform::AtomicFile::Step::Rename
               || QDir(exportFolder).entryList({QStringLiteral(".zvsave-*")}, QDir::Files | QDir::Hidden).isEmpty();
    });
    windowtest::saveFromPanel(*save, QStringLiteral("page"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !inDocumentMode(); }));
    EXPECT_EQ(answerer.alerts.size(), 1u);
    EXPECT_TRUE(filesInFolder().isEmpty());
}

TEST_F(SlicesWebExportWindowTest, TheButtonsCancelAndAskForHelp)
{
    document->menu_ExportForWeb();
    ASSERT_TRUE(inDocumentMode());
    panel()->showExportHelp();
    EXPECT_EQ(helpTags, std::vector<int>{10318});
    // Escape typed on the canvas is the Cancel button's.
    ZVViewEvent escape;
    escape.type = ZVViewEvent::Type::KeyDown;
    escape.keyCode = platform::MacKey::Escape;
    EXPECT_TRUE(panel()->performKeyEquivalent(escape));
    EXPECT_FALSE(inDocumentMode());
    EXPECT_EQ(slices->slices().size(), 0u);
}

}  // namespace ZVSlicesWebExportWindowTest
