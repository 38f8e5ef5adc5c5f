#pragma once

// The document's info keeper and its Get Info sheet. It keeps the opened
// file's property dictionary, the orientation and resolution found in it and
// the document's keyword list (read by saving and by Send To); the sheet
// shows General Info, More Info (every property as a tree) and Keywords,
// which the person edits with an "Edit Keywords" undo step.
//
//   auto info = ZVDocumentInfoPanelController::create();
//   info->setDocument(&document);
//   info->setDocumentPropertiesDict(properties);   // from the open callback
//   info->loadedDPIvalue(); info->loadedDPItype(); info->getFileOrientation();
//   info->getInfoFor(window, &document);           // File > Get Info
//
// Main thread; the lock only orders changes of the keyword lists.

#include "controls/ZVTabbedViewActionDelegate.h"

#include <QPointer>
#include <QWidget>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <mutex>

class QAbstractItemModel;
class QStandardItemModel;
class UmbraOutlineView;
class UmbraSheet;
class UmbraTableView;
class ZVDocument;
class ZVTabView;
class ZVTabbedView;

class ZVDocumentInfoPanelController : public ZVTabbedViewActionDelegate,
                                      public std::enable_shared_from_this<ZVDocumentInfoPanelController> {
public:
    using Pointer = std::shared_ptr<ZVDocumentInfoPanelController>;

    // Tabs of the sheet.
    static constexpr int kGeneralInfoTag = 301;
    static constexpr int kMoreInfoTag = 302;
    static constexpr int kKeywordsTag = 303;

    // No properties, orientation -1, resolution 0 with unit -1.
    // Undo steps reach a controller made with create() only.
    static Pointer create();
    ZVDocumentInfoPanelController();
    ~ZVDocumentInfoPanelController() override;

    // Not owned.
    void setDocument(ZVDocument* document) { m_document = document; }
    ZVDocument* document() const { return m_document; }

    // The opened file's properties (the open/save framework's keys).

    // Keeps a copy; takes the IPTC keywords, the orientation and the
    // resolution from it (TIFF, then JFIF, then DPIWidth, else 72 per inch).
    // Virtual, with the three answers, so that a test can watch what an open
    // hands over and answer for the file.
    virtual void setDocumentPropertiesDict(const QVariantMap& properties);
    const QVariantMap& getOriginalFileProperties() const { return m_filePropertiesDictionary; }
    // -1 when no orientation was found.
    virtual std::int32_t getFileOrientation() const { return m_fileOrientation; }
    virtual double loadedDPIvalue() const { return m_loadedDPIvalue; }
    // 1 pixels per inch, 2 pixels per centimetre, 0 unknown, -1 before any file.
    virtual std::int32_t loadedDPItype() const { return m_loadedDPItype; }

    void setDocumentKeywordList(const QStringList& keywords);
    QStringList getDocumentKeywordList() const;

    // The sheet.

    void getInfoFor(QWidget* window, ZVDocument* document);
    void fileinfo_okAction();
    void fileinfo_cancelAction();
    void fileinfo_helpAction();
    void fileinfo_addKeyword();
    void fileinfo_removeKeyword();
    // The tab strip's choice selects its page.
    void tabbedView_action();
    bool performTabbedViewAction(const QString& actionName) override;
    // Fills the More Info tree from the stored properties.
    void fileinfo_getFileProperties();

    // The keyword table's data source.
    int numberOfRowsInTableView() const;
    QString objectValueForRow(int row) const;
    // An empty text, another column or a row outside the list changes nothing.
    void setObjectValue(const QString& value, const QString& columnIdentifier, int row);

    // Texts of the sheet, as plain functions.

    // "2.24 MB (2345678 bytes)".
    static QString fileSizeText(qint64 bytes);
    // 0 "B", 1 "KB", 2 "MB", 3 "GB", 4 "TB".
    static QString valueFromS(int divisions);
    // One node per entry, keys sorted: "key", "val" and, for dictionaries, "children".
    static QVariantList propTree(const QVariantMap& dictionary);

    // What the sheet shows.
    struct Summary {
        QString filename;
        QString type;
        QString size;
        QString imagesize;
        QString dpi;
        QString model;
        QString profile;
    };
    const Summary& summary() const { return m_summary; }
    const QStringList& workingKeywords() const { return m_keywordsList; }
    const QVariantList& fileInfoTree() const { return m_fileInfoTree; }
    UmbraSheet* fileinfo_window() const { return m_window; }
    ZVTabbedView* tabbedView() const { return m_tabbedView; }
    ZVTabView* fileinfo_tabview() const { return m_tabView; }
    UmbraTableView* keywords_tableview() const { return m_keywordsTable; }
    UmbraOutlineView* fileinfo_outline() const { return m_outline; }

private:
    void willUseNib();
    Summary summaryOfDocument() const;
    void _fileInfoUndo(const QStringList& keywords);
    void registerKeywordsUndo();
    void reloadKeywordsTable();
    void endSheet();

    ZVDocument* m_document = nullptr;
    // The views are the sheet's children: they live while the sheet does.
    UmbraSheet* m_window = nullptr;
    QPointer<QWidget> m_windowAlive;
    ZVTabView* m_tabView = nullptr;
    ZVTabbedView* m_tabbedView = nullptr;
    UmbraTableView* m_keywordsTable = nullptr;
    UmbraOutlineView* m_outline = nullptr;
    std::unique_ptr<QAbstractItemModel> m_keywordsModel;
    std::unique_ptr<QStandardItemModel> m_treeModel;
    QStringList m_keywordsList;
    QStringList m_fileKeywordsList;
    mutable std::mutex m_keywordsLock;
    QVariantMap m_filePropertiesDictionary;
    std::int32_t m_fileOrientation = -1;
    double m_loadedDPIvalue = 0;
    std::int32_t m_loadedDPItype = -1;
    Summary m_summary;
    QVariantList m_fileInfoTree;
};
