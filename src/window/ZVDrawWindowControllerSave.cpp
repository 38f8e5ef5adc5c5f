// The document window's two sheets of a Save: the alert that offers to save
// the layers merged into the flat file the document came from, and the JPEG
// quality sheet. The document decides when they show; their buttons answer it.

#include "window/ZVDrawWindowController.h"

#include "app/ZVApplication.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/UmbraSlider.h"
#include "document/ZVColorSyncPanelsLayout.h"
#include "document/ZVDocument.h"
#include "platform/LocalizedString.h"

#include <QLabel>
#include <QPointer>

struct ZVDrawWindowController::SaveSheets {
    QPointer<UmbraSheet> saveMerged_outlet_sheetWindow;
    QLabel* saveMerged_caption = nullptr;
    QPointer<UmbraSheet> jpegSave_window;
    UmbraSlider* jpegSave_slider = nullptr;
    float tempJpegQValue = 0;

    ~SaveSheets()
    {
        delete saveMerged_outlet_sheetWindow.data();
        delete jpegSave_window.data();
    }
};

namespace {

QLabel* makeWrappedCaption(const QString& text, QWidget* parent, const QRect& frame)
{
    auto* caption = new QLabel(text, parent);
    caption->setWordWrap(true);
    caption->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 204);"));
    caption->setGeometry(frame);
    return caption;
}

QString mergedLayersMessage()
{
    return ZVLocalizedString("This document has more than one layer. Saving it in its current format merges the "
                             "layers into one. Save it merged anyway, or save it as a layered document?");
}

void beginOnWindow(QWidget* sheet, QWidget* window)
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->beginSheet(sheet, window, [](QWidget* ended, int) { ended->hide(); });
}

void endSheet(QWidget* sheet)
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->endSheet(sheet);
}

} // namespace

ZVDrawWindowController::SaveSheets& ZVDrawWindowController::saveSheets() const
{
    if (m_saveSheets)
        return *m_saveSheets;
    m_saveSheets = std::make_shared<SaveSheets>();
    auto* self = const_cast<ZVDrawWindowController*>(this);

    auto* merged = new UmbraSheet(platform::Rect(0, 0, 440, 130));
    merged->setObjectName(QStringLiteral("SaveMergedAlert"));
    merged->awakeFromNib();
    QWidget* view = merged->contentView();
    m_saveSheets->saveMerged_caption = makeWrappedCaption(mergedLayersMessage(), view, QRect(20, 14, 400, 76));
    UmbraButton* cancel = makeSheetButton("Cancel", view, 20, 96, 84);
    cancel->setKeyEquivalent(QStringLiteral("\x1b"));
    cancel->setAction([self](QWidget*) { self->saveMerged_action_cancel(); });
    UmbraButton* saveAs = makeSheetButton("Save As...", view, 228, 96, 90);
    saveAs->setAction([self](QWidget*) { self->saveMerged_action_saveAs(); });
    UmbraButton* anyway = makeSheetButton("Save Anyway", view, 326, 96, 96);
    anyway->setKeyEquivalent(QStringLiteral("\r"));
    anyway->setAction([self](QWidget*) { self->saveMerged_action_saveAnyway(); });
    merged->setCancelButtonOutlet(cancel);
    m_saveSheets->saveMerged_outlet_sheetWindow = merged;

    auto* jpeg = new UmbraSheet(platform::Rect(0, 0, 400, 110));
    jpeg->setObjectName(QStringLiteral("JpegQualitySheet"));
    jpeg->awakeFromNib();
    view = jpeg->contentView();
    makeSheetCaption("JPEG Quality:", view, 20, 18, 90);
    auto* slider = new UmbraSlider(view);
    slider->setGeometry(112, 16, 268, 22);
    slider->setMinValue(0);
    slider->setMaxValue(100);
    slider->awakeFromNib();
    m_saveSheets->jpegSave_slider = slider;
    UmbraButton* reset = makeSheetButton("Reset", view, 20, 74, 84);
    reset->setAction([self](QWidget*) { self->jpegSave_resetAction(); });
    UmbraButton* jpegCancel = makeSheetButton("Cancel", view, 204, 74, 84);
    jpegCancel->setKeyEquivalent(QStringLiteral("\x1b"));
    jpegCancel->setAction([self](QWidget*) { self->jpegSave_cancelAction(); });
    UmbraButton* ok = makeSheetButton("OK", view, 296, 74, 84);
    ok->setKeyEquivalent(QStringLiteral("\r"));
    ok->setAction([self](QWidget*) { self->jpegSave_okAction(); });
    jpeg->setCancelButtonOutlet(jpegCancel);
    m_saveSheets->jpegSave_window = jpeg;
    return *m_saveSheets;
}

QWidget* ZVDrawWindowController::saveMergedSheetWindow() const { return saveSheets().saveMerged_outlet_sheetWindow; }
QWidget* ZVDrawWindowController::jpegSaveWindow() const { return saveSheets().jpegSave_window; }
UmbraSlider* ZVDrawWindowController::jpegSaveSlider() const { return saveSheets().jpegSave_slider; }

// The save-merged alert.

// Says what Save in the current format would lose: the layers, the deeper
// channels, or both.
void ZVDrawWindowController::showSaveMergedImageAlertSheet()
{
    SaveSheets& sheets = saveSheets();
    QStringList losses;
    if (!m_document->_saveAs_canPerformSaveOperation())
        losses.append(mergedLayersMessage());
    if (m_document->_save_keepsFewerBitsPerChannel())
        losses.append(ZVLocalizedString("\u201c%1\u201d has %2 bits per channel; saving it here keeps 8.")
                          .arg(m_document->displayName())
                          .arg(m_document->fileBitsPerChannel()));
    if (!losses.isEmpty())
        sheets.saveMerged_caption->setText(losses.join(QLatin1Char(' ')));
    beginOnWindow(sheets.saveMerged_outlet_sheetWindow, window());
}

void ZVDrawWindowController::saveMerged_action_cancel() { endSheet(saveSheets().saveMerged_outlet_sheetWindow); }

void ZVDrawWindowController::saveMerged_action_saveAnyway()
{
    endSheet(saveSheets().saveMerged_outlet_sheetWindow);
    m_document->saveMerged_setSaveMergedValue(true);
    m_document->saveDocument();
}

void ZVDrawWindowController::saveMerged_action_saveAs()
{
    endSheet(saveSheets().saveMerged_outlet_sheetWindow);
    m_document->saveMerged_setSaveMergedValue(false);
    m_document->saveDocument();
}

// The JPEG quality sheet.

void ZVDrawWindowController::jpegSave_showSheetWithQuaityValue(float quality)
{
    SaveSheets& sheets = saveSheets();
    sheets.jpegSave_slider->setDoubleValue(quality);
    sheets.tempJpegQValue = quality;
    beginOnWindow(sheets.jpegSave_window, window());
}

void ZVDrawWindowController::jpegSave_resetAction()
{
    saveSheets().jpegSave_slider->setDoubleValue(saveSheets().tempJpegQValue);
}

void ZVDrawWindowController::jpegSave_cancelAction() { endSheet(saveSheets().jpegSave_window); }

void ZVDrawWindowController::jpegSave_okAction()
{
    endSheet(saveSheets().jpegSave_window);
    m_document->setSaveJpegQualityIsSavedWithValue(saveSheets().jpegSave_slider->floatValue());
    m_document->performDirectSave();
}

void ZVDrawWindowController::synchronizeWindowTitleWithDocumentName()
{
    if (QWidget* shown = window())
        shown->setWindowTitle(m_document->displayName());
}
