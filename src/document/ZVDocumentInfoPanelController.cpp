/*
 * Runs the sheet that shows what is known about a document's file and lets the user edit its
 * keywords. The file's properties arrive first through setDocumentPropertiesDict, which picks out
 * keywords, orientation and resolution; getInfoFor later builds the widgets if needed, fills them
 * and opens the sheet. Edits go to m_keywordsList, a working copy, and reach m_fileKeywordsList
 * only through OK, which records an undo step beforehand. Both lists are guarded by
 * m_keywordsLock, which is let go before calls that take it again. The undo step and the delayed
 * filling of the property tree hold weak pointers, so the controller has to be owned by a
 * shared_ptr.
 */
#include "document/ZVDocumentInfoPanelController.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraOutlineView.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/UmbraTableView.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVTabView.h"
#include "controls/ZVTabbedView.h"
#include "document/ZVColorSyncPanelsController.h"
#include "document/ZVColorSyncPanelsLayout.h"
#include "document/ZVDocInfoButtons.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentSheets.h"
#include "model/IMMagickWand.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/LocalizedString.h"
#include "platform/UndoManager.h"

#include <QAbstractTableModel>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeDatabase>
#include <QStandardItemModel>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QString kNotAvailable = QStringLiteral("---");
// KeywordsModel::setData passes this name and setObjectValue compares with it; an edit under
// another column name is dropped.
const QString kKeywordColumn = QStringLiteral("keyword");
const QString kIPTCImageOrientation = QStringLiteral("ImageOrientation");
constexpr int kHelpTag = 10301;

// The first of the values that is a number.
std::optional<double> numberOf(const QVariant& value)
{
    // A key missing from a map gives an invalid variant, so callers can pass the result of value()
    // without testing for the key first.
    if (!value.isValid())
        return std::nullopt;
    bool isNumber = false;
    // Text that reads as a number counts too: "300" gives 300, while "abc" gives no number.
    const double number = value.toDouble(&isNumber);
    return isNumber ? std::optional<double>(number) : std::nullopt;
}

QVariantMap subDictionary(const QVariantMap& properties, const QString& key)
{
    // A missing key or a value of another type gives an empty map, so lookups in the result find
    // nothing instead of failing.
    return properties.value(key).toMap();
}

QString textOfValue(const QVariant& value)
{
    // Lists are joined by hand because QVariant::toString gives an empty string for them. The
    // numbers 8, 8, 8 become "8, 8, 8".
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        QStringList texts;
        for (const QVariant& element : value.toList())
            texts << element.toString();
        return texts.join(QStringLiteral(", "));
    }
    return value.toString();
}

// Turns the nodes made by propTree into rows of two items, key and value, calling itself for
// nested nodes. Rows go under the key item because a tree view shows the children of the first
// column.
void fillTreeItems(QStandardItem* parent, const QVariantList& nodes)
{
    for (const QVariant& node : nodes) {
        const QVariantMap record = node.toMap();
        auto* key = new QStandardItem(record.value(QStringLiteral("key")).toString());
        auto* value = new QStandardItem(record.value(QStringLiteral("val")).toString());
        key->setEditable(false);
        value->setEditable(false);
        if (record.contains(QStringLiteral("children")))
            fillTreeItems(key, record.value(QStringLiteral("children")).toList());
        // The parent takes ownership of both items here, so nothing else has to delete them.
        parent->appendRow({key, value});
    }
}

// The keyword table's rows, answered by the controller.
class KeywordsModel : public QAbstractTableModel {
public:
    explicit KeywordsModel(ZVDocumentInfoPanelController& controller) : m_controller(controller) {}

    int rowCount(const QModelIndex& parent) const override
    {
        // A valid parent is a cell, and the cells of a flat table have no children. The count is
        // read from the controller on each call, so no copy can get out of step with the list.
        return parent.isValid() ? 0 : m_controller.numberOfRowsInTableView();
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Display and edit roles get the same text, so the cell editor opens with the present
        // keyword.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return m_controller.objectValueForRow(index.row());
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        // An empty text is turned down by setObjectValue. The dataChanged below still makes the
        // view read the row again, so the old keyword reappears.
        m_controller.setObjectValue(value.toString(), kKeywordColumn, index.row());
        Q_EMIT dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Without this flag the view would refuse the edit() call with which fileinfo_addKeyword
        // opens the new row.
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return ZVLocalizedString("Keyword");
        return {};
    }
    void reload()
    {
        // A full reset makes the view ask for all rows again, but also drops its selection and
        // invalidates existing indexes. Callers that want a row selected do so after the reload.
        // They also release m_keywordsLock first, since the view may call back into rowCount,
        // which takes it.
        beginResetModel();
        endResetModel();
    }

private:
    // The controller owns this model, so the reference stays valid for the model's whole life.
    ZVDocumentInfoPanelController& m_controller;
};

} // namespace

ZVDocumentInfoPanelController::Pointer ZVDocumentInfoPanelController::create()
{
    // Shared ownership is needed: weak_from_this gives an empty pointer for an object no
    // shared_ptr owns, and the delayed tree filling and undo steps would then do nothing.
    return std::make_shared<ZVDocumentInfoPanelController>();
}

ZVDocumentInfoPanelController::ZVDocumentInfoPanelController() = default;

// The body runs before the members are destroyed, so the sheet, its views and the button actions
// that capture this are gone while the models still exist.
ZVDocumentInfoPanelController::~ZVDocumentInfoPanelController()
{
    // The views go before the models they show.
    delete m_windowAlive.data();
}

// The opened file's properties.

void ZVDocumentInfoPanelController::setDocumentPropertiesDict(const QVariantMap& properties)
{
    m_filePropertiesDictionary = properties;
    {
        std::lock_guard lock(m_keywordsLock);
        // Both lists are emptied first, so a file without IPTC keywords does not keep those of the
        // properties set before.
        m_keywordsList.clear();
        m_fileKeywordsList.clear();
        const QVariantMap iptc = subDictionary(properties, ZVOS_ImageProperty::IPTCDictionary);
        if (iptc.contains(ZVOS_ImageProperty::IPTCKeywords))
            m_fileKeywordsList = iptc.value(ZVOS_ImageProperty::IPTCKeywords).toStringList();
    }

    const QVariantMap tiff = subDictionary(properties, ZVOS_ImageProperty::TIFFDictionary);
    const QVariantMap jfif = subDictionary(properties, ZVOS_ImageProperty::JFIFDictionary);
    // The orientation is looked for at the top level, then in the TIFF block, then in the IPTC
    // block, and the first number wins. If none has one, m_fileOrientation keeps its earlier
    // value.
    std::optional<double> orientation = numberOf(properties.value(ZVOS_ImageProperty::Orientation));
    if (!orientation)
        orientation = numberOf(tiff.value(ZVOS_ImageProperty::TIFFOrientation));
    if (!orientation)
        orientation = numberOf(subDictionary(properties, ZVOS_ImageProperty::IPTCDictionary).value(kIPTCImageOrientation));
    if (orientation)
        m_fileOrientation = std::int32_t(*orientation);

    // Used when no source below gives a resolution: 72 pixels per inch. Unit 1 stands for inches
    // and 2 for centimetres, as in summaryOfDocument.
    float resolution = 72;
    std::int32_t unit = 1;
    const std::optional<double> tiffResolution = numberOf(tiff.value(ZVOS_ImageProperty::TIFFXResolution));
    const std::optional<double> tiffUnit = numberOf(tiff.value(ZVOS_ImageProperty::TIFFResolutionUnit));
    const std::optional<double> density = numberOf(jfif.value(ZVOS_ImageProperty::JFIFXDensity));
    const std::optional<double> densityUnit = numberOf(jfif.value(ZVOS_ImageProperty::JFIFDensityUnit));
    const std::optional<double> dpiWidth = numberOf(properties.value(ZVOS_ImageProperty::DPIWidth));
    const std::int32_t tiffUnitCode = tiffUnit ? std::int32_t(*tiffUnit) : 0;
    // TIFF numbers its units differently: 2 is the inch and 3 the centimetre, so they are mapped
    // to 1 and 2. Other codes become 0, which rules the TIFF values out below.
    const std::int32_t tiffResolutionType = tiffUnitCode == 2 ? 1 : (tiffUnitCode == 3 ? 2 : 0);
    // TIFF comes before JFIF, and JFIF before the plain DPI value. A TIFF resolution of 300 with
    // unit 3 is stored as 300 with type 2. With TIFF unit 1, which names no absolute unit, the
    // JFIF density is tried next.
    if (tiffResolution && tiffUnit && float(*tiffResolution) != 0 && tiffResolutionType != 0) {
        resolution = float(*tiffResolution);
        unit = tiffResolutionType;
    } else if (density && densityUnit && float(*density) != 0 && std::int32_t(*densityUnit) != 0) {
        resolution = float(*density);
        // JFIF already uses 1 for inches and 2 for centimetres, so no mapping is needed. Its unit
        // 0 gives only an aspect ratio and was ruled out by the condition.
        unit = std::int32_t(*densityUnit);
    } else if (dpiWidth) {
        resolution = float(*dpiWidth);
        unit = 1;
    }
    m_loadedDPIvalue = resolution;
    m_loadedDPItype = unit;
}

void ZVDocumentInfoPanelController::setDocumentKeywordList(const QStringList& keywords)
{
    // Replaces the committed list only; an open sheet goes on showing its working copy until
    // getInfoFor copies the list again.
    std::lock_guard lock(m_keywordsLock);
    m_fileKeywordsList = keywords;
}

QStringList ZVDocumentInfoPanelController::getDocumentKeywordList() const
{
    std::lock_guard lock(m_keywordsLock);
    return m_fileKeywordsList;
}

// Texts.

QString ZVDocumentInfoPanelController::valueFromS(int divisions)
{
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    // The clamp keeps the index inside the five units whatever count is passed.
    return QString::fromLatin1(units[std::clamp(divisions, 0, 4)]);
}

QString ZVDocumentInfoPanelController::fileSizeText(qint64 bytes)
{
    double value = double(bytes);
    int divisions = 0;
    // The comparison is strict, so exactly 1024 bytes stay "1024.00 B", while 1536 bytes are
    // divided once and give "1.50 KB (1536 bytes)". The limit of four divisions matches the last
    // unit, TB.
    while (divisions < 4 && value / 1024.0 > 1.0) {
        value /= 1024.0;
        ++divisions;
    }
    // The format pads short numbers with spaces on the left, as in "  1.50", and trimmed() takes
    // these off again. Passing all four texts in one arg() call keeps a percent sign in one of
    // them from being taken as a placeholder.
    return QStringLiteral("%1 %2 (%3 %4)")
        .arg(QString::asprintf("%6.2f", value), valueFromS(divisions), QString::number(bytes),
             ZVLocalizedString("bytes"))
        .trimmed();
}

// Makes one node per entry with "key" and "val", and "children" for a nested map, which
// fillTreeItems reads by the same names. The order follows the raw keys, so the translated labels
// need not be in alphabetical order.
QVariantList ZVDocumentInfoPanelController::propTree(const QVariantMap& dictionary)
{
    // QVariantMap keeps its keys in plain string order already.
    QVariantList nodes;
    for (auto entry = dictionary.begin(); entry != dictionary.end(); ++entry) {
        // Raw blocks kept for saving (the XMP packet) are not for reading.
        if (entry.value().typeId() == QMetaType::QByteArray)
            continue;
        QVariantMap node;
        node.insert(QStringLiteral("key"), platform::localizedString(entry.key().toUtf8().constData()));
        if (entry.value().typeId() == QMetaType::QVariantMap) {
            // A nested map has no text of its own; its entries go into "children" through a
            // recursive call.
            node.insert(QStringLiteral("val"), QString());
            node.insert(QStringLiteral("children"), propTree(entry.value().toMap()));
        } else if (entry.value().typeId() == QMetaType::QVariantList
                   || entry.value().typeId() == QMetaType::QStringList) {
            node.insert(QStringLiteral("val"), textOfValue(entry.value()));
        } else {
            node.insert(QStringLiteral("val"), entry.value());
        }
        nodes.append(node);
    }
    return nodes;
}

ZVDocumentInfoPanelController::Summary ZVDocumentInfoPanelController::summaryOfDocument() const
{
    // The values are given by position, in the order Summary declares its members, so a change of
    // that order has to be followed here. Whatever is not found below keeps its starting text.
    Summary summary{kNotAvailable, kNotAvailable, kNotAvailable, kNotAvailable, kNotAvailable,
                    QStringLiteral("RGB"), kNotAvailable};
    if (!m_document)
        return summary;
    const QUrl url = m_document->fileURL();
    if (!url.isEmpty()) {
        const QString path = url.toLocalFile();
        const QFileInfo file(path);
        // A file that is no longer at its path is shown with size 0, as "0.00 B (0 bytes)".
        summary.size = fileSizeText(file.exists() ? file.size() : 0);
        const QString extension = file.suffix();
        summary.type = kNotAvailable;
        if (!extension.isEmpty()) {
            // The type is found from the extension alone, using a made-up name such as "x.png", so
            // the file itself is not read. The default type, which Qt returns for unknown
            // extensions, is left out below and the dashes stay.
            const QMimeType type =
                QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
            if (type.isValid() && !type.isDefault() && !type.comment().isEmpty())
                summary.type = type.comment();
        }
        summary.filename = m_document->displayName();
        // The extension is added only if the display name does not already end with it: "photo"
        // with "png" becomes "photo.png", and "photo.png" stays as it is.
        if (!extension.isEmpty() && !summary.filename.endsWith(extension))
            summary.filename += QLatin1Char('.') + extension;
    }
    const IMMagickWand& magickWand = m_document->magickWand();
    summary.imagesize = QStringLiteral("%1 x %2")
                            .arg(qint64(magickWand.imageSize().width))
                            .arg(qint64(magickWand.imageSize().height));
    // Any unit other than 1 or 2 leaves the dashes, since a number without a known unit would say
    // little.
    if (magickWand.imageUnits() == 1)
        summary.dpi = QString::asprintf("%4.2f ", magickWand.imageResolution().width) + ZVLocalizedString("pixels/inch");
    else if (magickWand.imageUnits() == 2)
        summary.dpi = QString::asprintf("%4.2f ", magickWand.imageResolution().width) + ZVLocalizedString("pixels/cm");

    const ZVColorSyncPanelsController* colour = m_document->colorSyncPanelsController();
    const ZVColorProfile::Pointer profile = colour ? colour->getEmbededProfile() : nullptr;
    // A non-null profile implies that colour is non-null too, so the call through it needs no test
    // of its own.
    if (profile && colour->_reallyHasProfile()) {
        summary.profile = profile->profileName();
        switch (profile->colorSpaceModel()) {
        case ZVColorProfile::ColorModel::gray: summary.model = QStringLiteral("Gray"); break;
        case ZVColorProfile::ColorModel::rgb: summary.model = QStringLiteral("RGB"); break;
        case ZVColorProfile::ColorModel::cmyk: summary.model = QStringLiteral("CMYK"); break;
        case ZVColorProfile::ColorModel::lab: summary.model = QStringLiteral("LAB"); break;
        case ZVColorProfile::ColorModel::unknown: summary.model = kNotAvailable; break;
        }
    }
    return summary;
}

// The sheet.

void ZVDocumentInfoPanelController::willUseNib()
{
    // The sheet is built once and used again for as long as it exists; if it has been destroyed,
    // the next call builds a new one.
    if (m_windowAlive)
        return;
    m_window = new UmbraSheet(platform::Rect(0, 0, 460, 380));
    m_windowAlive = m_window;
    m_window->setObjectName(QStringLiteral("DocumentInfo"));
    m_window->awakeFromNib();
    QWidget* view = m_window->contentView();

    auto* backdrop = new ZVDocInfoButtons(view);
    backdrop->setGeometry(36, 10, 388, 72);
    m_tabbedView = new ZVTabbedView(view);
    m_tabbedView->setGeometry(36, 10, 388, 72);
    m_tabView = new ZVTabView(view);
    m_tabView->setGeometry(16, 90, 428, 244);
    m_tabbedView->setTabViewOutlet(m_tabView);
    m_tabbedView->setActionDelegateOutlet(this);
    m_tabbedView->setTabSize({124, 68});
    m_tabbedView->addTabWithTitle(ZVLocalizedString("General Info"), QImage(), kGeneralInfoTag);
    m_tabbedView->addTabWithTitle(ZVLocalizedString("More Info"), QImage(), kMoreInfoTag);
    m_tabbedView->addTabWithTitle(ZVLocalizedString("Keywords"), QImage(), kKeywordsTag);
    m_tabbedView->createTabs();
    // The name has to equal the one performTabbedViewAction compares with, which refuses others.
    m_tabbedView->setActionDelegate(this, QStringLiteral("tabbedView_action"));

    auto* summaryPage = new QWidget;
    const char* captions[] = {"Name:", "Type:", "File size:", "Pixel size:", "Resolution:", "Color model:", "Profile:"};
    // Rows are 28 apart: the last field, row 6, starts at 10 + 6 * 28 = 178 and ends at 197,
    // inside the page height of 244. getInfoFor finds the fields by their numbered object names
    // and relies on the order of the captions.
    for (int row = 0; row < 7; ++row) {
        makeSheetCaption(captions[row], summaryPage, 8, 12 + row * 28, 90);
        auto* field = new UmbraTextField(summaryPage);
        field->setObjectName(QStringLiteral("summaryField%1").arg(row));
        field->setGeometry(104, 10 + row * 28, 310, 19);
        field->setReadOnly(true);
        field->awakeFromNib();
    }
    // The identifiers given to the three pages are what tabbedView_action looks up; a change here
    // has to be made there as well.
    m_tabView->addTabViewItem(summaryPage, QStringLiteral("summary"));

    auto* detailsPage = new QWidget;
    m_outline = new UmbraOutlineView(detailsPage);
    m_outline->setGeometry(0, 0, 428, 244);
    m_treeModel = std::make_unique<QStandardItemModel>();
    // A Qt view does not take ownership of its model, so the controller keeps it in a unique_ptr.
    m_outline->setModel(m_treeModel.get());
    m_tabView->addTabViewItem(detailsPage, QStringLiteral("details"));

    auto* keywordsPage = new QWidget;
    m_keywordsTable = new UmbraTableView(keywordsPage);
    m_keywordsTable->setGeometry(0, 0, 428, 212);
    m_keywordsModel = std::make_unique<KeywordsModel>(*this);
    m_keywordsTable->setModel(m_keywordsModel.get());
    m_keywordsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_keywordsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_keywordsTable->horizontalHeader()->setStretchLastSection(true);
    makeSheetButton("+", keywordsPage, 0, 220, 24)->setAction([this](QWidget*) { fileinfo_addKeyword(); });
    makeSheetButton("-", keywordsPage, 30, 220, 24)->setAction([this](QWidget*) { fileinfo_removeKeyword(); });
    m_tabView->addTabViewItem(keywordsPage, QStringLiteral("keywords"));

    makeSheetButton("?", view, 16, 346, 24)->setAction([this](QWidget*) { fileinfo_helpAction(); });
    UmbraButton* cancel = makeSheetButton("Cancel", view, 268, 346, 84);
    cancel->setKeyEquivalent(QStringLiteral("\x1b"));
    cancel->setAction([this](QWidget*) { fileinfo_cancelAction(); });
    UmbraButton* ok = makeSheetButton("OK", view, 360, 346, 84);
    ok->setAction([this](QWidget*) { fileinfo_okAction(); });
    m_window->setCancelButtonOutlet(cancel);
}

void ZVDocumentInfoPanelController::getInfoFor(QWidget* window, ZVDocument*)
{
    willUseNib();
    m_summary = summaryOfDocument();
    // The order has to match the captions in willUseNib, since only the row number ties a text to
    // its field.
    const QString texts[] = {m_summary.filename, m_summary.type,  m_summary.size,   m_summary.imagesize,
                             m_summary.dpi,      m_summary.model, m_summary.profile};
    for (int row = 0; row < 7; ++row) {
        if (auto* field = m_window->findChild<UmbraTextField*>(QStringLiteral("summaryField%1").arg(row)))
            field->setText(texts[row]);
    }
    m_tabbedView->setSelectedTag(kGeneralInfoTag);
    // Called directly so that the page shown agrees with the tag just selected, also when the
    // sheet was last left on another tab.
    tabbedView_action();
    {
        std::lock_guard lock(m_keywordsLock);
        // A fresh working copy on each opening throws away edits left over from a cancelled sheet.
        m_keywordsList = m_fileKeywordsList;
    }
    reloadKeywordsTable();

    const ZVDocumentSheets& sheets = ZVDocumentSheets::shared();
    sheets.setShouldUseSmartHideForSheet();
    sheets.beginSheet(m_window, window, [](QWidget* sheet) { sheet->close(); });
    std::weak_ptr<ZVDocumentInfoPanelController> weak = weak_from_this();
    // The tree is filled from the event loop after the sheet has been started. With m_window as
    // context the timer does not fire once the sheet is destroyed, and the weak pointer covers a
    // controller that is gone.
    QTimer::singleShot(10, m_window, [weak] {
        if (const Pointer self = weak.lock())
            self->fileinfo_getFileProperties();
    });
}

void ZVDocumentInfoPanelController::fileinfo_getFileProperties()
{
    m_fileInfoTree = propTree(m_filePropertiesDictionary);
    if (!m_treeModel)
        return;
    // clear() removes the header labels along with the rows, so they have to be set again each
    // time.
    m_treeModel->clear();
    m_treeModel->setHorizontalHeaderLabels({ZVLocalizedString("Property"), ZVLocalizedString("Value")});
    fillTreeItems(m_treeModel->invisibleRootItem(), m_fileInfoTree);
}

bool ZVDocumentInfoPanelController::performTabbedViewAction(const QString& actionName)
{
    if (actionName != QLatin1String("tabbedView_action"))
        return false;
    tabbedView_action();
    return true;
}

void ZVDocumentInfoPanelController::tabbedView_action()
{
    if (!m_windowAlive)
        return;
    QString page;
    switch (m_tabbedView->selectedTag()) {
    case kGeneralInfoTag: page = QStringLiteral("summary"); break;
    case kMoreInfoTag: page = QStringLiteral("details"); break;
    case kKeywordsTag: page = QStringLiteral("keywords"); break;
    default: return;
    }
    const int index = m_tabView->indexOfTabViewItemWithIdentifier(page);
    if (index >= 0)
        m_tabView->selectTabViewItem(index);
}

void ZVDocumentInfoPanelController::fileinfo_okAction()
{
    bool changed = false;
    {
        std::lock_guard lock(m_keywordsLock);
        // The comparison includes order and duplicates. An unchanged list leaves no undo step
        // behind.
        changed = m_keywordsList != m_fileKeywordsList;
    }
    if (changed) {
        // Has to run before the assignment, because it captures m_fileKeywordsList as the state to
        // return to. It also takes m_keywordsLock itself, which is why the block above releases
        // the lock first.
        registerKeywordsUndo();
        std::lock_guard lock(m_keywordsLock);
        m_fileKeywordsList = m_keywordsList;
    }
    endSheet();
}

void ZVDocumentInfoPanelController::fileinfo_cancelAction()
{
    // Nothing needs to be put back: the edits are only in m_keywordsList, which the next
    // getInfoFor overwrites.
    endSheet();
}

void ZVDocumentInfoPanelController::fileinfo_helpAction()
{
    ZVDocumentSheets::shared().showContextSpecificMenuForTag(kHelpTag);
}

// Keywords.

void ZVDocumentInfoPanelController::fileinfo_addKeyword()
{
    // Leaving the current cell makes the view commit and close an open editor, so text being typed
    // reaches its own row before the list grows and the model is reset. This happens outside the
    // lock because the commit ends in setObjectValue, which takes it.
    if (m_windowAlive)
        m_keywordsTable->setCurrentIndex({});
    int row = 0;
    {
        std::lock_guard lock(m_keywordsLock);
        m_keywordsList.append(ZVLocalizedString("New Keyword"));
        row = int(m_keywordsList.size()) - 1;
    }
    reloadKeywordsTable();
    if (!m_windowAlive)
        return;
    // The index is made after the reload, as the reset would have invalidated an earlier one.
    const QModelIndex index = m_keywordsModel->index(row, 0);
    m_keywordsTable->selectRow(row);
    m_keywordsTable->edit(index);
}

void ZVDocumentInfoPanelController::fileinfo_removeKeyword()
{
    if (!m_windowAlive)
        return;
    const QModelIndexList selected = m_keywordsTable->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // Kept as a plain number because the selection does not survive the reload.
    const int row = selected.first().row();
    int remaining = 0;
    {
        std::lock_guard lock(m_keywordsLock);
        if (row < 0 || row >= m_keywordsList.size())
            return;
        m_keywordsList.removeAt(row);
        remaining = int(m_keywordsList.size());
    }
    reloadKeywordsTable();
    if (remaining == 0) {
        m_keywordsTable->clearSelection();
        return;
    }
    // The selection stays at the same position or moves to the new last row. Removing row 2 of
    // three leaves two, so min(2, 1) selects row 1; removing row 0 selects row 0, the former
    // second keyword.
    const int next = std::min(row, remaining - 1);
    m_keywordsTable->selectRow(next);
    m_keywordsTable->scrollTo(m_keywordsModel->index(next, 0));
}

int ZVDocumentInfoPanelController::numberOfRowsInTableView() const
{
    std::lock_guard lock(m_keywordsLock);
    return int(m_keywordsList.size());
}

QString ZVDocumentInfoPanelController::objectValueForRow(int row) const
{
    std::lock_guard lock(m_keywordsLock);
    // A row outside the list gives an empty string, so a view that asks with an outdated row does
    // no harm.
    return row >= 0 && row < m_keywordsList.size() ? m_keywordsList.at(row) : QString();
}

void ZVDocumentInfoPanelController::setObjectValue(const QString& value, const QString& columnIdentifier, int row)
{
    std::lock_guard lock(m_keywordsLock);
    if (!value.isEmpty() && columnIdentifier == kKeywordColumn && row >= 0 && row < m_keywordsList.size())
        m_keywordsList[row] = value;
}

// Captures the committed keywords as they are now, so it has to be called before they change.
// Without a document or an undo manager nothing is recorded, and the caller's change still takes
// place.
void ZVDocumentInfoPanelController::registerKeywordsUndo()
{
    platform::UndoManager* manager = m_document ? m_document->undoManager() : nullptr;
    if (!manager)
        return;
    const QStringList keywords = getDocumentKeywordList();
    std::weak_ptr<ZVDocumentInfoPanelController> weak = weak_from_this();
    manager->registerUndoWithTarget(this, [weak, keywords] {
        if (const Pointer self = weak.lock())
            self->_fileInfoUndo(keywords);
    });
    manager->setActionName(ZVLocalizedString("Edit Keywords"));
}

void ZVDocumentInfoPanelController::_fileInfoUndo(const QStringList& keywords)
{
    // Registering before the list is replaced is what makes redo work. If ["a"] was edited to
    // ["a", "b"], undoing first captures ["a", "b"] for the opposite step and then restores ["a"].
    registerKeywordsUndo();
    setDocumentKeywordList(keywords);
}

void ZVDocumentInfoPanelController::reloadKeywordsTable()
{
    // There is no model until willUseNib has run, while keywords can already be added before that.
    if (m_keywordsModel)
        static_cast<KeywordsModel*>(m_keywordsModel.get())->reload();
}

void ZVDocumentInfoPanelController::endSheet()
{
    if (m_windowAlive)
        ZVDocumentSheets::shared().endSheet(m_window);
}
