#pragma once

// Managers that record what the filters controller hands them, registered
// in the factory under every class name of the registry, and a document
// made current through an active stand-in window, with selected layers the
// test sets.

#include "filters/ZVFilterManager.h"
#include "filters/ZVFiltersController.h"
#include "model/IMBitmapLayer.h"
#include "model/ZVLayerEditor.h"
#include "platform/UserDefaults.h"

#include "../document/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>
#include <QTest>

#include <memory>
#include <vector>

namespace filterstest {

// One request a recording manager received.
struct Request {
    QString className;
    const ZVFilterManager* manager = nullptr;
    QString kind; // "show" or "apply"
    QString filterID;
    // The controller's at that moment.
    QString undoName;
    ZVDocument* filteredDocument = nullptr;
};

inline std::vector<Request>& requests()
{
    static std::vector<Request> recorded;
    return recorded;
}

class RecordingManager : public ZVFilterManager {
public:
    RecordingManager(QString className, bool disablesCache)
        : m_className(std::move(className)), m_disablesCache(disablesCache)
    {
    }

    void loadNib() override { ++nibLoads; }
    bool shouldDisableCacheBeforeFilterOperation() const override { return m_disablesCache; }
    void showPalleteForFilter(const QString& filterID) override
    {
        ZVFilterManager::showPalleteForFilter(filterID);
        record("show", filterID);
    }
    void applyFilter(const QString& filterID) override
    {
        ZVFilterManager::applyFilter(filterID);
        record("apply", filterID);
    }

    int nibLoads = 0;

private:
    void record(const char* kind, const QString& filterID)
    {
        const ZVFiltersController* controller = ZVFiltersController::sharedInstance();
        requests().push_back({m_className, this, QString::fromLatin1(kind), filterID, controller->undoLastName(),
                              controller->filteredDocument()});
    }

    QString m_className;
    bool m_disablesCache;
};

// The layers service as the filters see it.
class SelectedLayers : public ZVShellLayers {
public:
    ZVLayerList selectedLayers() const override { return layers; }
    ZVLayerList selectedLayersForEditingWithMasksFiltered() const override { return layers; }
    std::shared_ptr<IMBaseLayer> selectedLayerForEditing() const override
    {
        return layers.empty() ? nullptr : layers.front();
    }
    void TT_rasterizeTextLayers(const ZVLayerList& list) override { rasterized.push_back(list); }

    ZVLayerList layers;
    std::vector<ZVLayerList> rasterized;
};

// A text layer not yet turned into pixels, until it is.
class TextLayer : public IMBitmapLayer {
public:
    TextLayer(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name)
        : IMBitmapLayer(key, std::move(holder), name) {}
    static std::shared_ptr<TextLayer> make()
    {
        return std::make_shared<TextLayer>(ConstructionKey{}, ZVLayerPixelsHolder::smallHolder(), "Text");
    }
    bool isTextLayer() const override { return !rasterized; }
    bool TT_isRasterized() const override { return rasterized; }

    bool rasterized = false;
};

inline QSet<QString> registryClassNames()
{
    QSet<QString> names;
    for (const auto& entry : ZVFiltersController::sharedInstance()->filters())
        names.insert(entry.className);
    return names;
}

// Every class of the registry recorded; the image-group class answers NO
// to disabling the cache, as the adjustments do.
class FilterManagersFixture : public testing::Test {
protected:
    void SetUp() override
    {
        controller = ZVFiltersController::sharedInstance();
        controller->releaseFilterManagers();
        requests().clear();
        for (const QString& name : registryClassNames())
            registerRecording(name, name != QLatin1String("ZVImageGroupFiltersManager"));
        ZVShellService<ZVShellLayers>::install(&selection);
        selection.layers = {IMBitmapLayer::create()};
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZVFiltersController::DoNotAskToRasterizeKey);
    }

    void TearDown() override
    {
        controller->releaseFilterManagers();
        for (const QString& name : registryClassNames())
            ZVFilterManager::registerClass(name, {});
        ZVShellService<ZVShellLayers>::install(nullptr);
        ZVLayerEditor::setLayerForEditingSource(nullptr);
        if (document)
            documents.removeDocument(document.get());
    }

    static void registerRecording(const QString& name, bool disablesCache)
    {
        ZVFilterManager::registerClass(name, [name, disablesCache] {
            return std::make_unique<RecordingManager>(name, disablesCache);
        });
    }

    // A document whose stand-in window is active, so it is the current one.
    void openDocument()
    {
        document = std::make_shared<ZVDocument>();
        window = std::make_shared<documenttest::StandInWindowController>();
        document->addWindowController(window);
        documents.addDocument(document);
        window->widget.show();
        window->widget.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window->widget));
    }

    RecordingManager* manager(const QString& className) const
    {
        return dynamic_cast<RecordingManager*>(controller->filterManagerOfClass(className));
    }

    ZVFiltersController* controller = nullptr;
    SelectedLayers selection;
    documenttest::StandInDocumentController documents;
    std::shared_ptr<ZVDocument> document;
    std::shared_ptr<documenttest::StandInWindowController> window;
};

} // namespace filterstest
