#pragma once

// ZVRefineSelectionController: Refine Selection for one document. Its panel
// (a dark HUD window built in code, run modally) grows or shrinks the
// selection's edge (Size), smooths it (Smooth) and feathers it (Feather),
// showing the result on the canvas as a red tint over the unselected area;
// OK puts the refined mask into the selection as one undo step "Refine
// Selection".
//
//   auto refine = std::make_shared<ZVRefineSelectionController>();
//   refine->setDocument(&document);
//   refine->showSheet();          // returns when OK or Cancel ends the run
//
// The Size step strokes the mask's edge by one pass per pixel of width; the
// passes made so far are kept (the stroke cache) so dragging Size inward
// reuses them and dragging outward adds only the new ones. Main thread only.

#include "ci/Image.h"
#include "document/ZVDocumentServices.h"

#include "controls/UmbraSlider.h"

#include <functional>
#include <memory>

class QDialog;
class QLineEdit;
class ZVDocument;
class ZVView;
namespace ci {
class ImageAccumulator;
}

// A panel slider of the dark kit that knows whether the pointer holds it.
class ZVRefineSelectionTrackingSlider : public UmbraSlider {
public:
    using UmbraSlider::UmbraSlider;
    // From the press to the release.
    bool isInAction() const { return isTracking(); }
    // Whole steps, as the field shows them.
    int intValue() const { return int(doubleValue()); }
};

class ZVRefineSelectionController final : public ZVDocumentRefineSelection {
public:
    ZVRefineSelectionController();
    ~ZVRefineSelectionController() override;

    void setDocument(ZVDocument* document) override;
    ZVDocument* document() const { return m_document; }
    void showSheet() override;

    // The panel's actions.
    void leopardUpdateFromInterface();
    void lReset();
    void lOK();
    void lCancel();

    // The refined mask for the current settings; the flag does not change the chain.
    ci::Image filteredImageWithCurrentSettingsFromMaskImage(const ci::Image& mask, bool highQuality);
    // The Gaussian radius of a Feather value: v / 10 below 10, v² / 100
    // from there, to a tenth.
    static float featherValueFromSliderValue(float value);

    void showRefinePreview();
    void lUpdateFieldsWithSliderSettings();
    void lSetSettingsToDefault();
    void clearStrokeCache();
    void leopardCleanup();
    bool lIsInAction() const;

    // The panel and its controls.
    QDialog* panel() const { return m_panel; }
    ZVRefineSelectionTrackingSlider* sizeSlider() const { return m_sizeSlider; }
    ZVRefineSelectionTrackingSlider* smoothSlider() const { return m_smoothSlider; }
    ZVRefineSelectionTrackingSlider* featherSlider() const { return m_featherSlider; }
    QLineEdit* sizeField() const { return m_sizeField; }
    QLineEdit* smoothField() const { return m_smoothField; }
    QLineEdit* featherField() const { return m_featherField; }
    int strokeIterationsAccumulated() const { return m_strokeIterationsAccumulated; }

    // How the panel is run; by default a modal run of it. Tests show it
    // without blocking.
    void setModalRunner(std::function<void(QDialog&)> runner) { m_runModal = std::move(runner); }

private:
    void buildPanel();
    ZVView* canvas() const;
    ci::Image selectionMaskImage() const;
    void endRun();

    ZVDocument* m_document = nullptr;
    QDialog* m_panel = nullptr;
    ZVRefineSelectionTrackingSlider* m_sizeSlider = nullptr;
    ZVRefineSelectionTrackingSlider* m_smoothSlider = nullptr;
    ZVRefineSelectionTrackingSlider* m_featherSlider = nullptr;
    QLineEdit* m_sizeField = nullptr;
    QLineEdit* m_smoothField = nullptr;
    QLineEdit* m_featherField = nullptr;
    std::unique_ptr<ci::ImageAccumulator> m_strokeAccumulator;
    int m_strokeIterationsAccumulated = 0;
    std::function<void(QDialog&)> m_runModal;
    bool m_running = false;
};
