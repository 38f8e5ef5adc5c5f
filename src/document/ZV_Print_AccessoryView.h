#pragma once

// The print panel's "Image" tab: the print controller's four choices as
// controls bound to it, the summary of the choices and a small preview of
// the page drawn by the print view. Everything shown is refreshed whenever
// the controller announces "updatePrintPreview".

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QSpinBox;
class ZV_Print_Controller;

class ZV_Print_AccessoryView : public QWidget {
    Q_OBJECT

public:
    // The controller must outlive the view (the document keeps it).
    explicit ZV_Print_AccessoryView(ZV_Print_Controller& controller, QWidget* parent = nullptr);

    QCheckBox* autoRotateButton() const { return m_autoRotate; }
    QCheckBox* centerImageButton() const { return m_centerImage; }
    // Ids 0 (Scale To Fit) and 1 (Percentage).
    QButtonGroup* scaleTypeGroup() const { return m_scaleType; }
    QSpinBox* scaleFactorField() const { return m_scaleFactor; }
    QLabel* summaryLabel() const { return m_summary; }
    QWidget* preview() const { return m_preview; }
    int previewRedraws() const;

private:
    void updateFromController();

    ZV_Print_Controller& m_controller;
    QCheckBox* m_autoRotate;
    QCheckBox* m_centerImage;
    QButtonGroup* m_scaleType;
    QSpinBox* m_scaleFactor;
    QLabel* m_summary;
    QWidget* m_preview;
};
