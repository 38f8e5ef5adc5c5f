#pragma once

// ZVGradientsController: the gradient library, its Gradients palette and the
// gradient editor sheet. The library is kept by the class, so the gradient
// tool can ask for the selected gradient before the palette exists; it comes
// from "SavedGradients.zvg" in the application-support folder, or from the
// bundled "DefaultGradients.zvg", and is written back at quit and after every
// import. Main thread only.
//
//   ZVGradientsController& gradients = ZVGradientsController::sharedInstance();
//   gradients.importGradientsFromFile(path, 9999, true);
//   TinctGradient::Pointer painted = ZVGradientsController::librarySelectedGradient();

#include "app/ZVSheetPositionDelegate.h"
#include "app/ZVShellServices.h"
#include "paint/TinctGradient.h"
#include "platform/Geometry.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class QAction;
class QMenu;
class QWidget;
class TesselGradientControl;
class UmbraPanel;
class ZVGradientEditorSheet;
class ZVGradientWell;
class ZVGradientsView;

class ZVGradientsController : public QObject, public ZVShellGradientLibrary, public ZVSheetPositionDelegate {
    Q_OBJECT

public:
    using GradientList = std::vector<TinctGradient::Pointer>;

    static inline const QString SelectedGradientKey = QStringLiteral("selectedGradient");
    static inline const QString SelectedGradientThumbnailKey = QStringLiteral("selectedGradientCachedThumbnail");
    static inline const QString GradientsUpdatedKey = QStringLiteral("gradients_updated");
    static inline const QString SavedGradientsFileName = QStringLiteral("SavedGradients.zvg");
    static inline const QString DefaultGradientsResource = QStringLiteral("DefaultGradients");
    // Sheets of the Gradients window sit this far below its top edge.
    static constexpr double sheetOffset = 23;

    // What OK does in the editor.
    enum OperationType { NoOperation = 0, AddOperation = 1, ReplaceOperation = 2 };

    // Context-menu tags.
    enum MenuTag {
        NewGradientTag = 20,
        EditGradientTag = 21,
        DuplicateGradientTag = 22,
        DeleteGradientTag = 23,
        ImportGradientsTag = 24,
    };

    // The shared instance, made after the brush controller's set-up.
    static ZVGradientsController& sharedInstance();
    static bool exists();
    // Tests: forgets the instance and, with the library, the class's gradients.
    static void releaseSharedInstance(bool library = true);
    // The palettes manager gets the Gradients window from the controller.
    static void installPaletteWindowProvider();

    // The library, loaded once.
    static GradientList& library();
    static void _loadGradientsIfNeeded();
    static void _noCustomGradientsFileFound();
    // Creates the application-support folder when it is missing.
    static QString gradientsSavePath();
    // With the instance, a copy of its selected gradient; without, the
    // library entry at the stored index (0 when out of range), not a copy.
    static TinctGradient::Pointer librarySelectedGradient();
    // The one-time update of gradients written before it existed: radial
    // settings brought to start radius 0 and end radius 0.5, stops capped at 1.
    static void updateOldGradient(TinctGradient& gradient);

    ~ZVGradientsController() override;

    const GradientList& gradients() const { return library(); }
    TinctGradient::Pointer gradientAtIndex(int index) const;
    int selectedIndex() const { return m_selectedIndex; }
    TinctGradient::Pointer selectedGradient() const { return gradientAtIndex(m_selectedIndex); }
    void setSelectedGradientAtIndex(int index);
    void setSelectedGradient(const TinctGradient::Pointer& gradient);
    void updateGradientsView();
    // At the end when the index is negative.
    void addGradient(const TinctGradient::Pointer& gradient, int index = -1);

    // The editor.
    void newGradient();
    void editSelectedGradient();
    void editGradient(const TinctGradient::Pointer& gradient);
    void resetGradient();
    void gradientPanelOk();
    void gradientPanelCancel();
    void editGradientSheetDidEnd(int returnCode);
    void setGradientType(int type);
    void _prepareForShowingGradientPanel();
    void _gradientChangedInGradientView();
    void _gradientChangedInGradientControl();
    bool isEditorOpen() const { return m_editedGradient != nullptr; }
    int opType() const { return m_opType; }
    const TinctGradient::Pointer& editedGradient() const { return m_editedGradient; }
    ZVGradientEditorSheet* gradientEditPanel() const { return m_gradientEditPanel; }
    ZVGradientWell* gradientEditView() const { return m_gradientEditView; }
    TesselGradientControl* gradientEditControl() const { return m_gradientEditControl; }

    // Library commands.
    void duplicateSelectedGradient();
    void deleteGradient(int index);
    // The entries are taken first, then moved (or copied) to the index.
    void exchangeGradientsWithNumbers(const std::vector<int>& numbers, int gradientNumber);
    void copyGradientsWithNumbers(const std::vector<int>& numbers, int index);
    // False, telling the person after the call returns, when the file holds
    // no gradient that can be read.
    bool importGradientsFromFile(const QString& path, int index, bool createNewCollections) override;
    void saveGradients();
    bool saveGradientsToFile(const GradientList& gradients, const QString& path);

    // The palette's context menu and the import panel.
    void gradientContextMenuAction(const QAction* item);
    bool validateMenuItem(const QAction* item) const;
    QMenu* gradientMenu() const { return m_gradientMenu; }
    void showImportGradientsOpenPanel();
    // Library files (any case of "zvg") and folders that are no packages.
    static bool panelShouldEnableURL(const QString& path);
    void gradientsImportOpenPanelDidEnd(const QStringList& paths);

    // The gradient tool's pictures.
    void refreshToolsPaletteIcon();
    static void updateToolsPaletteGradientsThumbnail();
    static void animateGradients();

    // The palette window.
    void showWindow();
    void hideWindow();
    bool isWindowVisible() const;
    QWidget* gradientsWindow() const;
    ZVGradientsView* gradientsView() const { return m_gradientsView; }
    platform::Rect windowWillPositionSheet(QWidget* window, QWidget* sheet,
                                           const platform::Rect& proposed) const override;

private:
    ZVGradientsController();
    void awakeFromNib();
    void loadGradientsWindow();
    void loadEditor();
    void bringLastDocumentWindowToFront();
    void presentImportError(const QString& path, const platform::Error& error);

    UmbraPanel* m_gradientsWindow = nullptr;
    ZVGradientsView* m_gradientsView = nullptr;
    QMenu* m_gradientMenu = nullptr;
    ZVGradientEditorSheet* m_gradientEditPanel = nullptr;
    ZVGradientWell* m_gradientEditView = nullptr;
    TesselGradientControl* m_gradientEditControl = nullptr;
    TinctGradient::Pointer m_selectedGradient;
    TinctGradient::Pointer m_preservedGradient;
    TinctGradient::Pointer m_editedGradient;
    int m_selectedIndex = 0;
    int m_opType = NoOperation;
    QMetaObject::Connection m_quitConnection;
};
