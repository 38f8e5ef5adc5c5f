#pragma once

// The New Layer sheet: asks for the name, opacity and blend mode of a new
// empty bitmap layer and adds it to the document with one undo step, in the
// place of the palette's first selected row when the document is the one
// the palette shows, else on top of the root. A document window controller
// makes one on first use and keeps it.
//
//   ZVNewLayerSheetController sheet;
//   sheet.showNewLayerSheetForWindow(window, document);

#include "app/ZVShellServices.h"
#include "controls/UmbraSheet.h"

#include <QPointer>

#include <memory>

class UmbraPopUpButton;
class UmbraSlider;
class UmbraTextField;
class ZVDocument;
namespace platform {
class Document;
}

class ZVNewLayerSheetController final : public ZVShellNewLayerSheet {
public:
    static inline const QString nibName = QStringLiteral("NewLayerSheet");

    ZVNewLayerSheetController();
    ~ZVNewLayerSheetController() override;

    void showNewLayerSheetForWindow(QWidget* window, ZVDocument* document) override;
    void newLayerOpacityChanged();
    void newLayerOK();
    void newLayerCancel();

    UmbraSheet* newLayerWindow() const { return m_newLayerWindow; }
    UmbraSlider* newLayerOpacitySlider() const { return m_newLayerOpacitySlider; }
    UmbraTextField* newLayerName() const { return m_newLayerName; }
    UmbraPopUpButton* newLayerBlendsPopUp() const { return m_newLayerBlendsPopUp; }
    UmbraTextField* newLayerOpacityField() const { return m_newLayerOpacityField; }

private:
    void awakeFromNib();
    void newLayerSheetDidEnd(int returnCode);

    QPointer<UmbraSheet> m_newLayerWindow; // owned while no window holds it
    UmbraSlider* m_newLayerOpacitySlider = nullptr;
    UmbraTextField* m_newLayerName = nullptr;
    UmbraPopUpButton* m_newLayerBlendsPopUp = nullptr;
    UmbraTextField* m_newLayerOpacityField = nullptr;
    // The document the open sheet works on, kept alive until its end.
    ZVDocument* m_lastOperationDocument = nullptr;
    std::shared_ptr<platform::Document> m_lastOperationDocumentLifetime;
};
