// Before any Qt header: Qt's emit macro breaks oneTBB's headers.
#include "imagelib/RowBands.h"

#include "document/ZVColorSyncPanelsController.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSheet.h"
#include "controls/ZVPlatformMatrix.h"
#include "document/ZVColorSyncPanelsLayout.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentSheets.h"
#include "model/IMMagickWand.h"
#include "model/ZVLayerUndoHolderGroup.h"
#include "opensave/ColorConversion.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/UndoManager.h"

#include <lcms2.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kAssignHelpTag = 10305;
constexpr int kMatchToHelpTag = 10304;

// The layout is the `space` field of a bitmap. Any value without a case, kRGB24Layout among them,
// is read as three interleaved 8-bit channels.
cmsUInt32Number littleCMSFormatOfLayout(std::uint32_t layout)
{
    switch (layout) {
    case ZVColorSyncPanelsController::kGray8Layout: return TYPE_GRAY_8;
    case ZVColorSyncPanelsController::kCMYK32Layout: return TYPE_CMYK_8;
    case ZVColorSyncPanelsController::kLab24Layout: return TYPE_Lab_8;
    default: break;
    }
    return TYPE_RGB_8;
}

// The titles are compared in the user's language, so a pop-up item must be made with the same
// ZVLocalizedString key to be recognised. Any other title, an empty one included, counts as RGB.
std::uint32_t spaceOfModelTitle(const QString& title)
{
    if (title == ZVLocalizedString("Gray"))
        return ZVColorProfile::graySpace;
    if (title == ZVLocalizedString("CMYK"))
        return ZVColorProfile::cmykSpace;
    return ZVColorProfile::rgbSpace;
}

// Unknown models also end up as RGB here. A caller that must tell a real RGB profile from an
// unreadable one has to test the model itself, as matchto_modelChangeAction does.
std::uint32_t spaceOfModel(ZVColorProfile::ColorModel model)
{
    switch (model) {
    case ZVColorProfile::ColorModel::gray: return ZVColorProfile::graySpace;
    case ZVColorProfile::ColorModel::cmyk: return ZVColorProfile::cmykSpace;
    default: break;
    }
    return ZVColorProfile::rgbSpace;
}

bool popUpHasTitle(const QList<ZVMenuItem>& items, const QString& title)
{
    return std::any_of(items.begin(), items.end(),
                       [&](const ZVMenuItem& item) { return !item.separator && item.title == title; });
}

// In the Assign pop-up the tag carries the choice: 0 for the stored profile, otherwise the
// position in m_assignProfiles plus one. The Match pop-up gives its items tag 0 and goes by menu
// position instead.
ZVMenuItem menuItem(const QString& title, int tag)
{
    ZVMenuItem item;
    item.title = title;
    item.tag = tag;
    return item;
}

// The stored profile's item and a separator, above the list.
void insertStoredProfileItem(QList<ZVMenuItem>& items, const QString& name)
{
    // The separator goes in first so that the name lands above it: the name is item 0, the
    // separator item 1, and the former item 0 becomes item 2. matchto_okAction relies on this
    // shift of two.
    items.prepend(ZVMenuItem::separatorItem());
    items.prepend(menuItem(name, 0));
}

void connectSheetButtons(UmbraButton* ok, UmbraButton* cancel, UmbraButton* help, std::function<void()> onOK,
                         std::function<void()> onCancel, std::function<void()> onHelp)
{
    ok->setAction([onOK](QWidget*) { onOK(); });
    cancel->setAction([onCancel](QWidget*) { onCancel(); });
    help->setAction([onHelp](QWidget*) { onHelp(); });
}

// The result is a menu position with separators counted, so it can go straight to
// selectItemAtIndex. It is -1 when no item has the title.
int indexOfTitle(const QList<ZVMenuItem>& items, const QString& title)
{
    for (int index = 0; index < items.size(); ++index) {
        if (!items[index].separator && items[index].title == title)
            return index;
    }
    return -1;
}

} // namespace

// Shared ownership is what lets weak_from_this work when undo steps are registered. On a
// controller that no shared_ptr owns it gives an empty pointer, and the steps would do nothing.
ZVColorSyncPanelsController::Pointer ZVColorSyncPanelsController::create()
{
    return std::make_shared<ZVColorSyncPanelsController>();
}

ZVColorSyncPanelsController::ZVColorSyncPanelsController()
    : m_defaultProfile(ZVColorProfile::profileWithDeviceProfile()),
      m_universalProfile(ZVColorProfile::initWithGenericRGB()),
      m_webProfile(ZVColorProfile::initWithSRGB())
{
}

// The sheets' actions capture a plain `this`, so the sheets must not outlive the controller. Each
// QPointer is null once its sheet has been deleted elsewhere, which makes the delete harmless and
// rules out deleting a sheet twice.
ZVColorSyncPanelsController::~ZVColorSyncPanelsController()
{
    // A sheet that never began on a window has no parent to delete it.
    delete m_assignWindowAlive.data();
    delete m_matchtoWindowAlive.data();
}

// Opening a file.

void ZVColorSyncPanelsController::setProfileData(const QByteArray& profileData)
{
    // No profile in the file means mode 3, and whatever an earlier call stored is dropped.
    if (profileData.isEmpty()) {
        m_embededProfile.reset();
        m_workingProfile.reset();
        setAssignMatrixSelection(3);
        return;
    }
    // Data that is no profile at all changes nothing.
    if (!opensave::openLittleCMSProfile(profileData))
        return;
    // A valid profile without a description is still the file's profile.
    ZVColorProfile::Pointer profile =
        ZVColorProfile::initWithData(profileData, ZVLocalizedString("Embedded profile"));
    if (!profile) {
        m_embededProfile.reset();
        setAssignMatrixSelection(3);
        return;
    }
    m_embededProfile = profile;
    m_workingProfile = profile;
    checkMatrixSettingsWithCurrentEmbeddedProfile();
}

void ZVColorSyncPanelsController::colorSpaceWasChangedToGenericRGB(bool colorSpaceWasChanged, bool fileWasNotRGB)
{
    // Without a change of colour space, what setProfileData stored stays in force. This must
    // therefore run after setProfileData, whose result it otherwise replaces.
    if (!colorSpaceWasChanged)
        return;
    // Pixels that came from a non-RGB file are now in Generic RGB, so that profile is stored and
    // the name check below finds mode 0. For a file that was RGB already nothing is stored, and
    // the check gives mode 3.
    m_embededProfile = fileWasNotRGB ? ZVColorProfile::initWithGenericRGB() : nullptr;
    m_workingProfile.reset();
    checkMatrixSettingsWithCurrentEmbeddedProfile();
}

// The profile in force.

ZVColorProfile::Pointer ZVColorSyncPanelsController::getEmbededProfile() const
{
    // The temporary profile wins over each mode. While it is set, changing the mode or the stored
    // profile does not change the answer.
    if (m_tempProfile)
        return m_tempProfile;
    // Modes 0 and 1 answer with the controller's own Generic RGB and sRGB objects, even when a
    // profile of that name is stored. The stored profile is consulted in mode 2 alone.
    switch (assignMatrixSelection()) {
    case 0: return m_universalProfile;
    case 1: return m_webProfile;
    case 2: return m_embededProfile ? m_embededProfile : m_defaultProfile;
    default: break;
    }
    return m_defaultProfile;
}

ci::ColorSpace ZVColorSyncPanelsController::embeddedProfileColorSpace() const
{
    const ZVColorProfile::Pointer profile = getEmbededProfile();
    return profile ? profile->colorspace() : ci::ColorSpace();
}

ci::ColorSpace ZVColorSyncPanelsController::displayProfileColorSpace() const
{
    return m_defaultProfile ? m_defaultProfile->colorspace() : ci::ColorSpace();
}

// Profiles are recognised by name, not by their bytes. A stored profile named like the sRGB one
// gives mode 1, and getEmbededProfile then returns m_webProfile rather than the stored object.
void ZVColorSyncPanelsController::checkMatrixSettingsWithCurrentEmbeddedProfile()
{
    if (!m_embededProfile) {
        setAssignMatrixSelection(3);
        return;
    }
    const QString name = m_embededProfile->profileName();
    if (m_universalProfile && name == m_universalProfile->profileName())
        setAssignMatrixSelection(0);
    else if (m_webProfile && name == m_webProfile->profileName())
        setAssignMatrixSelection(1);
    else
        setAssignMatrixSelection(2);
}

// This compares pointers: two objects made from the same ICC data count as different. It leaves
// the mode alone, so the caller has to set that too. _matchToUndo registers its reverse step only
// when the answer is true.
bool ZVColorSyncPanelsController::setEmbededProfile(ZVColorProfile::Pointer profile)
{
    if (profile == m_embededProfile)
        return false;
    m_embededProfile = std::move(profile);
    return true;
}

// Colour matching.

std::uint32_t ZVColorSyncPanelsController::bitmapColorSpaceFromColorSpace(ZVColorProfile* profile)
{
    if (!profile)
        return kRGB24Layout;
    switch (profile->colorSpaceModel()) {
    case ZVColorProfile::ColorModel::gray: return kGray8Layout;
    case ZVColorProfile::ColorModel::cmyk: return kCMYK32Layout;
    default: break;
    }
    // Models without a case, unknown included, are handled as 24-bit RGB. If the profile's real
    // colour space does not fit, creating the transform fails later on.
    return kRGB24Layout;
}

opensave::LittleCMSTransform ZVColorSyncPanelsController::bitmapTransform(ZVColorProfile& from,
                                                                        std::uint32_t fromLayout,
                                                                        ZVColorProfile& to, std::uint32_t toLayout)
{
    // The result must be tested before use. It is empty when a reference is missing, and
    // cmsCreateTransform also returns null when a layout does not fit its profile's colour space,
    // such as RGB bytes with a CMYK profile.
    void* fromReference = from.pReference();
    void* toReference = to.pReference();
    if (!fromReference || !toReference)
        return {};
    // Bands run on several threads at once: the one-pixel cache would be shared.
    return opensave::LittleCMSTransform(cmsCreateTransform(fromReference, littleCMSFormatOfLayout(fromLayout),
                                                           toReference, littleCMSFormatOfLayout(toLayout),
                                                           INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
}

int ZVColorSyncPanelsController::matchFromBitmap(IMBitmapLayer::CMBitmap& source,
                                                 IMBitmapLayer::CMBitmap* destination, ZVColorProfile& from,
                                                 ZVColorProfile& to)
{
    // With no destination, target and source are the same object. The later address comparisons
    // depend on this being a reference and not a copy.
    IMBitmapLayer::CMBitmap& target = destination ? *destination : source;
    // This is the answer of the copying path below: 0 when both profiles have a reference,
    // otherwise -1. matchLayer accepts nothing but 0, so after a copy that answers -1 the layer
    // keeps its old pixels.
    const int creationStatus = from.pReference() && to.pReference() ? 0 : -1;
    const opensave::LittleCMSTransform transform = bitmapTransform(from, source.space, to, target.space);
    const bool sizesAgree = source.width == target.width && source.height == target.height;
    // Once there is a transform and the sizes agree, the copying path is no longer tried: buffers
    // that are too short give kMatchFailedStatus. Bitmaps of different sizes fail in both paths.
    if (transform && sizesAgree)
        return transformBitmapRows(transform.get(), source, target) ? 0 : kMatchFailedStatus;
    const bool sameLayout = sizesAgree && source.rowBytes == target.rowBytes && source.pixelSize == target.pixelSize
        && source.space == target.space;
    // Copying is for two separate bitmaps; an in-place match without a transform is a failure. The
    // target may be longer than the source, and its extra bytes are left as they were.
    if (&target != &source && sameLayout && target.image.size() >= source.image.size()) {
        std::copy(source.image.begin(), source.image.end(), target.image.begin());
        return creationStatus;
    }
    return kMatchFailedStatus;
}

bool ZVColorSyncPanelsController::transformBitmapRows(void* transform, const IMBitmapLayer::CMBitmap& source,
                                                      IMBitmapLayer::CMBitmap& target)
{
    const std::size_t sourceRowBytes = source.rowBytes;
    const std::size_t targetRowBytes = target.rowBytes;
    // All sizes are checked before the first row is written, so a false answer leaves the target
    // untouched. With 100 rows of 304 bytes the buffer must hold at least 30400 bytes. The caller
    // must make sure that rowBytes covers `width` pixels of the layout the transform was made for.
    const bool fits = source.width == target.width && source.height == target.height
        && source.image.size() >= sourceRowBytes * source.height
        && target.image.size() >= targetRowBytes * target.height;
    if (!fits)
        return false;
    const bool inPlace = &target == &source;
    // Each band gets a half-open range of rows and makes its own row buffer. Bands write to
    // different rows and share just the transform, so no lock is needed.
    imagelib::forEachRowBand(source.height, sourceRowBytes, [&](std::size_t first, std::size_t end) {
        // In place, each row goes through a copy so input and output never share bytes.
        std::vector<std::uint8_t> row(inPlace ? sourceRowBytes : 0);
        for (std::size_t y = first; y < end; ++y) {
            const std::uint8_t* in = source.image.data() + y * sourceRowBytes;
            if (inPlace) {
                std::memcpy(row.data(), in, sourceRowBytes);
                in = row.data();
            }
            // lcms2 counts pixels here, not bytes. For an RGB bitmap 100 pixels wide with rows of
            // 304 bytes, row 2 starts at byte 608, 300 bytes are converted and the 4 bytes of
            // padding in the target stay as they are.
            cmsDoTransform(transform, in, target.image.data() + y * targetRowBytes, cmsUInt32Number(source.width));
        }
    });
    return true;
}

std::shared_ptr<ZVLayerUndoHolderGroup> ZVColorSyncPanelsController::matchFromOriginalProfile(
    ZVColorProfile& source, ZVColorProfile& destination, bool* converted)
{
    // Without a document the list is empty: the loop does nothing, *converted becomes true and the
    // group holds no layers.
    const IMLayerList layers = m_document ? m_document->magickWand().layers() : IMLayerList();
    // The group must be made before the first layer is converted, because its saved states are
    // what restoreState brings back after a failure and what the caller keeps for undo.
    auto group = ZVLayerUndoHolderGroup::undoHolderGroupWithLayers(layers);
    group->setActionName(ZVLocalizedString("Match to Profile"));
    bool allConverted = true;
    for (const IMBaseLayer::Pointer& base : layers) {
        // Layers without pixels of their own are passed over: those that are not bitmap layers,
        // and group layers even when their class derives from IMBitmapLayer. Skipping one does not
        // count as a failure.
        auto* layer = dynamic_cast<IMBitmapLayer*>(base.get());
        if (!layer || base->isGroupLayer())
            continue;
        if (!matchLayer(*layer, source, destination)) {
            allConverted = false;
            break;
        }
    }
    // Half a conversion would leave layers in two profiles.
    if (!allConverted)
        group->restoreState();
    if (converted)
        *converted = allConverted;
    return group;
}

// The conversion runs between two bitmaps fetched from the layer, one in the layout of each
// profile. The layer is written to only after the match has answered 0, and that is what keeps it
// unchanged on failure.
bool ZVColorSyncPanelsController::matchLayer(IMBitmapLayer& layer, ZVColorProfile& source, ZVColorProfile& destination)
{
    IMBitmapLayer::CMBitmap from = layer.getCMBitmapForSpace(bitmapColorSpaceFromColorSpace(&source), false);
    IMBitmapLayer::CMBitmap to = layer.getCMBitmapForSpace(bitmapColorSpaceFromColorSpace(&destination), true);
    if (matchFromBitmap(from, &to, source, destination) != 0)
        return false;
    layer.setCMBitmapPixels(to);
    layer.setDirty(true);
    return true;
}

void ZVColorSyncPanelsController::matchFurtherPage(IMBitmapLayer& layer, const QByteArray& profileData,
                                                   bool colorSpaceWasChanged, bool fileWasNotRGB)
{
    // The profile the page would have given a document of its own.
    ZVColorSyncPanelsController page;
    // These two calls must keep this order, the same as for a first page. The local controller has
    // no document, so nothing is redrawn and no undo step is made.
    page.setProfileData(profileData);
    page.colorSpaceWasChangedToGenericRGB(colorSpaceWasChanged, fileWasNotRGB);
    const ZVColorProfile::Pointer from = page.getEmbededProfile();
    const ZVColorProfile::Pointer to = getEmbededProfile();
    // Equal ICC bytes mean the pixels are already in the document's profile, even if the two
    // objects differ. Converting them would only add rounding.
    if (!from || !to || from->iccProfileData() == to->iccProfileData())
        return;
    if (!matchLayer(layer, *from, *to))
        ZV_LOG(QStringLiteral("A page could not be converted from \"%1\" to \"%2\"; its pixels are kept")
                   .arg(from->profileName(), to->profileName()));
}

// Assign Profile.

void ZVColorSyncPanelsController::willUseNib()
{
    // The QPointer, not the raw pointer, tells whether the sheet still exists. If it was deleted
    // along with its window, the raw pointers to its controls dangle until they are all assigned
    // anew here. The two sheets are checked separately, since one can be gone while the other
    // lives.
    if (!m_assignWindowAlive) {
        const ZVAssignProfileSheetOutlets assign = makeAssignProfileSheet();
        m_assignWindow = assign.window;
        m_assignWindowAlive = assign.window;
        m_assignMatrix = assign.matrix;
        m_assignProfilePopup = assign.profilePopup;
        m_convertPixelsButton = assign.convertPixelsButton;
        m_assignMatrix->setAction([this](QWidget*) { assign_matrixAction(); });
        connectSheetButtons(assign.okButton, assign.cancelButton, assign.helpButton, [this] { assign_okAction(); },
                            [this] { assign_cancelAction(); }, [this] { assign_helpAction(); });
    }
    if (!m_matchtoWindowAlive) {
        const ZVMatchToProfileSheetOutlets match = makeMatchToProfileSheet();
        m_matchtoWindow = match.window;
        m_matchtoWindowAlive = match.window;
        m_matchtoColorModelPopup = match.colorModelPopup;
        m_matchtoProfilePopup = match.profilePopup;
        m_matchtoColorModelPopup->setAction([this](QWidget*) { matchto_modelChangeAction(); });
        connectSheetButtons(match.okButton, match.cancelButton, match.helpButton, [this] { matchto_okAction(); },
                            [this] { matchto_cancelAction(); }, [this] { matchto_helpAction(); });
    }
}

void ZVColorSyncPanelsController::assign_showSheetForWindow(QWidget* window, ZVDocument*)
{
    // This must come first, as the control pointers used below are null before the first sheet and
    // stale after a sheet has been deleted.
    willUseNib();
    m_convertPixelsButton->setState(ZVOffState);

    const ZVColorProfile::Pointer effective = getEmbededProfile();
    // Assigning keeps the pixel values, so the choices are limited to profiles of the model now in
    // force. Without a profile the RGB ones are offered.
    const std::uint32_t space =
        spaceOfModel(effective ? effective->colorSpaceModel() : ZVColorProfile::ColorModel::rgb);
    m_assignProfiles = ZVColorProfile::profilesWithSpace(space);

    // One item per name; the first profile of a name keeps it.
    QList<ZVMenuItem> items;
    // The tag keeps the position in m_assignProfiles even when duplicate names are skipped. For
    // the names A, B, A, C the items are A, B, C with tags 1, 2, 4, so choosing C finds
    // m_assignProfiles[3].
    for (std::size_t index = 0; index < m_assignProfiles.size(); ++index) {
        const QString name = m_assignProfiles[index]->profileName();
        if (!popUpHasTitle(items, name))
            items.append(menuItem(name, int(index) + 1));
    }
    m_embededProfileAddedToList = false;
    if (m_embededProfile) {
        const QString storedName = m_embededProfile->profileName();
        // A stored profile with an empty name gets an item of its own as well. So the lookup of
        // its name below finds an item whenever a profile is stored.
        if (storedName.isEmpty() || !popUpHasTitle(items, storedName)) {
            insertStoredProfileItem(items, storedName);
            m_embededProfileAddedToList = true;
        }
    }
    m_assignProfilePopup->popUpCell()->setMenu(items);
    m_assignProfilePopup->selectItemAtIndex(
        m_embededProfile ? indexOfTitle(items, m_embededProfile->profileName()) : (items.isEmpty() ? -1 : 0));
    m_assignProfilePopup->update();

    // The mode is used as the row, and assign_okAction takes the selected tag as the new mode.
    // Rows and tags of the matrix must both follow the mode numbers 0 to 3.
    m_assignMatrix->selectCellAtRow(assignMatrixSelection(), 0);
    assign_matrixAction();
    const ZVDocumentSheets& sheets = ZVDocumentSheets::shared();
    sheets.setShouldUseSmartHideForSheet();
    // Kept for tellConversionFailed, which puts its alert on this window after the sheet has
    // ended.
    m_sheetWindow = window;
    sheets.beginSheet(m_assignWindow, window, [](QWidget* sheet) { sheet->close(); });
    m_assignMatrix->selectCellAtRow(assignMatrixSelection(), 0);
    assign_matrixAction();
}

void ZVColorSyncPanelsController::assign_matrixAction()
{
    if (!m_assignWindowAlive)
        return;
    const int tag = m_assignMatrix->selectedTag();
    if (tag == 2) {
        m_assignProfilePopup->setControlEnabled(true);
        m_convertPixelsButton->setControlEnabled(true);
    } else if (tag == 3) {
        // With no profile there is nothing to convert to. The button is also switched off, because
        // assign_okAction reads its state without asking whether it is enabled.
        m_assignProfilePopup->setControlEnabled(false);
        m_convertPixelsButton->setControlEnabled(false);
        m_convertPixelsButton->setState(ZVOffState);
    } else {
        m_assignProfilePopup->setControlEnabled(false);
        m_convertPixelsButton->setControlEnabled(true);
    }
}

void ZVColorSyncPanelsController::assign_okAction()
{
    if (!m_assignWindowAlive)
        return;
    // Taken before anything changes: this is the profile the pixels are in now, and thus the
    // source of a conversion.
    const ZVColorProfile::Pointer before = getEmbededProfile();
    const ZVMenuItem* selected = m_assignProfilePopup->popUpCell()->selectedItem();
    // The tag is used instead of the menu index, which skipped duplicates and the separator would
    // put out of step. 0 stands for the stored profile's item or no selection, and leaves the
    // stored profile in place.
    const int position = selected ? selected->tag : 0;
    const int mode = m_assignMatrix->selectedTag();
    const int oldMode = assignMatrixSelection();
    const ZVColorProfile::Pointer oldStored = m_embededProfile;
    AssignUndoRecord record;
    record.oldMatrixSelection = oldMode;
    bool registerUndo = false;

    // In mode 2 the pop-up may name another profile although the mode is the same, so that case
    // always goes on. Leaving any other mode as it was registers no undo step.
    if (mode != oldMode || mode == 2) {
        if (mode == 2) {
            registerUndo = true;
            const bool listed = position >= 1 && std::size_t(position) <= m_assignProfiles.size();
            if (listed && m_assignProfiles[std::size_t(position) - 1] != m_embededProfile) {
                record.oldProfile = m_embededProfile;
                m_embededProfile = m_assignProfiles[std::size_t(position) - 1];
            }
        } else {
            record.oldProfile = m_embededProfile;
            // Modes 0, 1 and 3 store nothing. Going from mode 2 with profile P to sRGB records
            // mode 2 and P, clears the stored profile and sets mode 1; getEmbededProfile then
            // answers m_webProfile.
            m_embededProfile.reset();
            registerUndo = true;
        }
    }
    // The mode must be set before getEmbededProfile is asked again, or `after` would still be
    // chosen by the old mode. While a temporary profile is set, `before` and `after` are the same
    // object and no pixels are converted.
    setAssignMatrixSelection(mode);

    const ZVColorProfile::Pointer after = getEmbededProfile();
    // A profile converted to itself would only round the pixels, with no step to undo it.
    if (m_convertPixelsButton->state() == ZVOnState && before && after && after != before) {
        bool converted = false;
        record.matchToHolder = matchFromOriginalProfile(*before, *after, &converted);
        if (!converted) {
            // matchFromOriginalProfile has already put the layers back, so only the stored profile
            // and the mode remain to be reset. Returning here also keeps the failed attempt out of
            // the undo list.
            m_embededProfile = oldStored;
            setAssignMatrixSelection(oldMode);
            endSheet(m_assignWindow);
            tellConversionFailed();
            return;
        }
    }
    if (registerUndo)
        registerAssignUndo(std::move(record));
    redrawDocument();
    endSheet(m_assignWindow);
}

void ZVColorSyncPanelsController::assign_cancelAction()
{
    endSheet(m_assignWindow);
}

void ZVColorSyncPanelsController::assign_helpAction()
{
    ZVDocumentSheets::shared().showContextSpecificMenuForTag(kAssignHelpTag);
}

void ZVColorSyncPanelsController::registerAssignUndo(AssignUndoRecord record)
{
    platform::UndoManager* manager = m_document ? m_document->undoManager() : nullptr;
    if (!manager)
        return;
    // The step holds the controller weakly, so the undo list does not keep it alive and a step run
    // after its end does nothing. The record is captured by value, and its shared pointers keep
    // the old profile and saved layers alive as long as the step.
    std::weak_ptr<ZVColorSyncPanelsController> weak = weak_from_this();
    manager->registerUndoWithTarget(this, [weak, record] {
        if (const Pointer self = weak.lock())
            self->_assignProfileUndo(record);
    });
    manager->setActionName(ZVLocalizedString("Color Management"));
}

void ZVColorSyncPanelsController::_assignProfileUndo(const AssignUndoRecord& record)
{
    // The present state must be captured before anything is restored, or the reverse step would
    // hold the state being returned to. That step runs this same method, so undo and redo swap the
    // two states back and forth.
    AssignUndoRecord redo;
    redo.oldMatrixSelection = assignMatrixSelection();
    redo.oldProfile = m_embededProfile;
    // The same layers are saved again as they are now. If only a profile was assigned, there is no
    // holder and the new group is empty.
    redo.matchToHolder = ZVLayerUndoHolderGroup::undoHolderGroupWithLayers(
        record.matchToHolder ? record.matchToHolder->layers() : IMLayerList());
    registerAssignUndo(std::move(redo));

    setAssignMatrixSelection(record.oldMatrixSelection);
    if (record.matchToHolder)
        record.matchToHolder->restoreState();
    if (record.oldProfile)
        m_embededProfile = record.oldProfile;
    redrawDocument();
}

// Match to Profile.

void ZVColorSyncPanelsController::matchto_showSheetForWindow(QWidget* window, ZVDocument*)
{
    willUseNib();
    m_matchtoColorModelPopup->removeAllItems();
    m_matchtoColorModelPopup->addItemWithTitle(ZVLocalizedString("RGB"));
    // The selection must be made before matchto_modelChangeAction runs, which reads the selected
    // title to choose the profile list.
    m_matchtoColorModelPopup->selectItemAtIndex(0);
    matchto_modelChangeAction();
    if (m_embededProfile && !m_embededProfile->profileName().isEmpty()) {
        // A stored profile of another model is not in this list and gives -1. The first item,
        // selected by matchto_modelChangeAction, then stays selected.
        const int index = indexOfTitle(m_matchtoProfilePopup->popUpCell()->menu(), m_embededProfile->profileName());
        if (index >= 0)
            m_matchtoProfilePopup->selectItemAtIndex(index);
    }
    const ZVDocumentSheets& sheets = ZVDocumentSheets::shared();
    sheets.setShouldUseSmartHideForSheet();
    m_sheetWindow = window;
    sheets.beginSheet(m_matchtoWindow, window, [](QWidget* sheet) { sheet->close(); });
}

void ZVColorSyncPanelsController::matchto_modelChangeAction()
{
    if (!m_matchtoWindowAlive)
        return;
    const QString modelTitle = m_matchtoColorModelPopup->titleOfSelectedItem();
    const std::uint32_t space = spaceOfModelTitle(modelTitle);
    m_matchToProfiles = ZVColorProfile::profilesWithSpace(space);

    // Every profile has its own item, so positions are list positions.
    QList<ZVMenuItem> items;
    for (const ZVColorProfile::Pointer& profile : m_matchToProfiles) {
        QString title = profile->profileName();
        // Each pass adds a space until the title is unique: three profiles named A become "A", "A
        // " and "A  ". Dropping an item, as the Assign pop-up does, would break the match between
        // menu and list positions.
        while (popUpHasTitle(items, title))
            title += QLatin1Char(' ');
        items.append(menuItem(title, 0));
    }
    m_embededProfileAddedToList = false;
    if (m_embededProfile) {
        const QString storedName = m_embededProfile->profileName();
        // spaceOfModel turns an unknown model into RGB, so without the second test such a profile
        // would be listed among the RGB ones.
        const bool sameModel = spaceOfModel(m_embededProfile->colorSpaceModel()) == space
            && m_embededProfile->colorSpaceModel() != ZVColorProfile::ColorModel::unknown;
        if (sameModel && !storedName.isEmpty() && !popUpHasTitle(items, storedName)) {
            insertStoredProfileItem(items, storedName);
            m_embededProfileAddedToList = true;
        }
    }
    m_matchtoProfilePopup->popUpCell()->setMenu(items);
    m_matchtoProfilePopup->selectItemAtIndex(items.isEmpty() ? -1 : 0);
    m_matchtoProfilePopup->update();
}

void ZVColorSyncPanelsController::matchto_okAction()
{
    if (!m_matchtoWindowAlive)
        return;
    endSheet(m_matchtoWindow);
    int position = m_matchtoProfilePopup->indexOfSelectedItem();
    if (position < 0)
        return;
    // Items 0 and 1 are the stored profile and the separator. Choosing either converts nothing.
    // With them present, menu position 5 is list position 3.
    if (m_embededProfileAddedToList) {
        if (position <= 1)
            return;
        position -= 2;
    }
    if (std::size_t(position) >= m_matchToProfiles.size())
        return;

    const ZVColorProfile::Pointer before = m_embededProfile;
    const int oldMode = assignMatrixSelection();
    // The pixels are in the profile in force, whatever is stored (Assign
    // Profile to sRGB or Generic RGB stores none).
    const ZVColorProfile::Pointer source = getEmbededProfile();
    // The working profile holds the target during the conversion. It becomes the stored profile
    // only on success, and each way out from here on clears it.
    m_workingProfile = m_matchToProfiles[std::size_t(position)];
    if (!source || !m_workingProfile) {
        m_workingProfile.reset();
        return;
    }

    bool converted = false;
    MatchToUndoRecord record;
    record.groupHolder = matchFromOriginalProfile(*source, *m_workingProfile, &converted);
    // The profile and mode were read before the conversion, and the group holds the pixels from
    // before it. Together they are what _matchToUndo needs to go back; the profile may be null if
    // none was stored.
    record.profile = before;
    record.oldMatrixSelection = oldMode;
    if (!converted) {
        m_workingProfile.reset();
        tellConversionFailed();
        return;
    }
    registerMatchToUndo(std::move(record), ZVLocalizedString("Match to Profile"));

    m_embededProfile = m_workingProfile;
    m_workingProfile.reset();
    // Rendered and saved with the profile the document now shows.
    checkMatrixSettingsWithCurrentEmbeddedProfile();
    redrawDocument();
}

void ZVColorSyncPanelsController::matchto_cancelAction()
{
    endSheet(m_matchtoWindow);
}

void ZVColorSyncPanelsController::matchto_helpAction()
{
    ZVDocumentSheets::shared().showContextSpecificMenuForTag(kMatchToHelpTag);
}

void ZVColorSyncPanelsController::registerMatchToUndo(MatchToUndoRecord record, const QString& actionName)
{
    platform::UndoManager* manager = m_document ? m_document->undoManager() : nullptr;
    if (!manager)
        return;
    std::weak_ptr<ZVColorSyncPanelsController> weak = weak_from_this();
    manager->registerUndoWithTarget(this, [weak, record] {
        if (const Pointer self = weak.lock())
            self->_matchToUndo(record);
    });
    manager->setActionName(actionName);
}

void ZVColorSyncPanelsController::_matchToUndo(const MatchToUndoRecord& record)
{
    const ZVColorProfile::Pointer current = m_embededProfile;
    const int currentMode = assignMatrixSelection();
    // The current pixels must be saved before restoreState below overwrites them, since this group
    // is what the reverse step restores.
    auto group = ZVLayerUndoHolderGroup::undoHolderGroupWithLayers(
        record.groupHolder ? record.groupHolder->layers() : IMLayerList());
    group->setActionName(ZVLocalizedString("Match to Profile"));
    if (setEmbededProfile(record.profile)) {
        MatchToUndoRecord redo;
        redo.groupHolder = group;
        redo.profile = current;
        redo.oldMatrixSelection = currentMode;
        registerMatchToUndo(std::move(redo), ZVLocalizedString("Color Management"));
    }
    // The mode is taken from the record, not worked out from the stored profile. After assigning
    // sRGB the mode is 1 with nothing stored, and checkMatrixSettingsWithCurrentEmbeddedProfile
    // would turn that into 3.
    setAssignMatrixSelection(record.oldMatrixSelection);
    if (record.groupHolder)
        record.groupHolder->restoreState();
    redrawDocument();
}

// Shared steps.

void ZVColorSyncPanelsController::endSheet(QWidget* sheet)
{
    if (sheet)
        ZVDocumentSheets::shared().endSheet(sheet);
}

void ZVColorSyncPanelsController::redrawDocument()
{
    // Without a document there is nothing to redraw, and the profile and mode already set stay as
    // they are.
    if (!m_document)
        return;
    IMMagickWand& magickWand = m_document->magickWand();
    magickWand.setDirty(true);
    magickWand.imageChanged();
    if (ZVDocumentWindowController* windowController = m_document->mainWindowController())
        windowController->imageChanged(this);
}

// The message promises an unchanged document, so call this only after the layers, the stored
// profile and the mode are back at their old values.
void ZVColorSyncPanelsController::tellConversionFailed()
{
    ZVDocumentSheets::shared().showAlert(
        m_sheetWindow, ZVLocalizedString("The colors of the layers could not be converted. The document is unchanged."));
}
