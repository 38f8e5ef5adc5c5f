#pragma once

// ZVFilterManager: the base of every filter manager, the object that runs
// the palettes of one family of filters. The filters controller makes each
// manager once, by class name, from the factory its folder registered, and
// hands it filter ids. The base holds the document the manager works on and
// the selection mask captured when a palette opens; it gives subclasses the
// prologue that runs before a palette shows, the preparation of the selected
// layers for a filter operation and the shared colours as engine colours.
//
//   ZVFilterManager::registerClass("ZVBlurFiltersManager",
//                                  [] { return std::make_unique<ZVBlurFiltersManager>(); });
//   ZVFilterManager::registerClass("ZVImageGroupFiltersManager", factory, {"Exposure", "Threshold"});
//   auto manager = ZVFilterManager::createManagerOfClass("ZVBlurFiltersManager");
//
// Main thread only.

#include "app/ZVShellServices.h"
#include "ci/Color.h"
#include "ci/Image.h"
#include "platform/Geometry.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class IMBaseLayer;
class IMBitmapLayer;
class QOpenGLContext;
class ZVDocument;
class ZVDocumentWindowController;
class ZVQCCompositionsManager;
namespace ci {
class Filter;
}

class ZVFilterManager {
public:
    using Factory = std::function<std::unique_ptr<ZVFilterManager>()>;

    // A later registration of the same name replaces the factory; an empty
    // factory removes it. `filterIDs`: the filters the class opens so far
    // (compared exactly); none given: every filter the registry gives it.
    static void registerClass(const QString& className, Factory factory, QStringList filterIDs = {});
    static bool isClassRegistered(const QString& className);
    // Registered, and opening that filter.
    static bool classOpensFilter(const QString& className, const QString& filterID);
    // Null for a name nobody registered.
    static std::unique_ptr<ZVFilterManager> createManagerOfClass(const QString& className);

    virtual ~ZVFilterManager() = default;

    // The prologue; a subclass with palettes calls it first, then shows the
    // palette of the id.
    virtual void showPalleteForFilter(const QString& filterID);
    virtual bool shouldDisableCacheBeforeFilterOperation() const { return true; }
    const ci::Image& getLayerMask() const { return _layerMask; }
    void releaseLayerMask() { _layerMask = ci::Image(); }
    // A subclass loads its palettes; called once, when it is made for a palette.
    virtual void loadNib();
    // Prepares the layers selected for editing.
    virtual void applyFilter(const QString& filterID);
    ZVDocument* currentDocument() const { return _document; }
    // The layer selected for editing when it holds pixels, else null.
    static std::shared_ptr<IMBitmapLayer> layerForEditing();
    ZVDocumentWindowController* mainWindowController() const;
    // The foreground and background colours in the document's colour space.
    ci::Color primaryGlobalColor() const;
    ci::Color secondaryGlobalColor() const;
    // Not owned.
    void setCurrentDocument(ZVDocument* document) { _document = document; }
    void filterOperationPrepareLayers(const ZVLayerList& layers);
    // Called for each filter of a replayed last filter; the generator
    // manager sets its own values.
    virtual void _lastConfigureFilterIfNeeded(ci::Filter& filter, const QVariantMap& info) {}
    // Replays a last-filter record on the layer selected for editing: a new
    // copy of each recorded filter, given to _lastConfigureFilterIfNeeded,
    // committed with one undo step; a composition with a palette gets its
    // recorded values back in the host first.
    virtual void applyLastFilterInfo(const QVariantMap& info);
    // The area a composition renders over: the union of the canvas and the
    // layer, y counted from the top as the host counts it.
    static platform::Rect compositionAreaOfLayer(ZVDocument& document, const IMBaseLayer& layer);
    // Makes the host's renderer for the current composition over that area,
    // in the document's colour space.
    static void createCompositionRenderer(ZVQCCompositionsManager& host, ZVDocument& document,
                                          const platform::Rect& area, QOpenGLContext* viewContext);
    void setIsQCC(bool isQCC) { _isQCC = isQCC; }
    bool isQCC() const { return _isQCC; }
    // None for an invalid colour.
    static std::optional<ci::Color> CIColorFromNSColor(const QColor& color);

protected:
    // Gives up the mask held, then holds the selection's mask of the layer
    // selected for editing when the document has a selection.
    void captureSelectionMask();
    // A cancelled palette's end: the preview on the layer given up, the mask
    // given up, the window redrawn.
    void dropPreview(std::shared_ptr<IMBitmapLayer>& previewLayer);

private:
    ci::Color globalColor(const ZVColor::Pointer& color) const;

    ZVDocument* _document = nullptr;
    ci::Image _layerMask;
    bool _isQCC = false;
};
