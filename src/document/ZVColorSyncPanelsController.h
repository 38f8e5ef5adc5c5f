#pragma once

// The document's colour management: which profile the document's pixels are
// in, what an opened file reported about colour, the Assign Profile and Match
// to Profile sheets with their undo steps, and converting every layer's
// pixels from one profile to another with lcms2.
//
//   auto colour = ZVColorSyncPanelsController::create();
//   colour->setDocument(&document);
//   colour->setProfileData(iccBytes);                 // from the open callback
//   colour->colorSpaceWasChangedToGenericRGB(false, false);
//   colour->getEmbededProfile();                      // the profile in force
//
// Assign modes: 0 Generic RGB, 1 sRGB, 2 the stored profile (the display's
// default when none is stored), 3 no profile (the display's default is used
// and saving strips the profile). Main thread only, except
// _reallyHasProfile, which reads the mode alone.

#include "document/ZVColorProfile.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWandServices.h"
#include "opensave/ColorConversion.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class UmbraButton;
class UmbraPopUpButton;
class UmbraSheet;
class ZVDocument;
class ZVLayerUndoHolderGroup;
class ZVPlatformMatrix;

class ZVColorSyncPanelsController : public IMMagickWandColorSyncController,
                                    public std::enable_shared_from_this<ZVColorSyncPanelsController> {
public:
    using Pointer = std::shared_ptr<ZVColorSyncPanelsController>;

    // Bitmap layouts of colour matching.
    static constexpr std::uint32_t kRGB24Layout = 8449;
    // Packed 8-bit Lab: L from 0 to 255, then a and b offset by 128.
    static constexpr std::uint32_t kLab24Layout = 8456;
    static constexpr std::uint32_t kGray8Layout = IMBitmapLayer::kCMGray8Space;
    static constexpr std::uint32_t kCMYK32Layout = IMBitmapLayer::kCMCMYK32Space;
    // The answer of a match that could neither convert nor copy.
    static constexpr int kMatchFailedStatus = -4;

    // Mode 0, nothing stored; the display's default, Generic RGB and sRGB made.
    // Undo steps reach a controller made with create() only.
    static Pointer create();
    ZVColorSyncPanelsController();
    ~ZVColorSyncPanelsController() override;

    // Not owned.
    void setDocument(ZVDocument* document) { m_document = document; }
    ZVDocument* document() const { return m_document; }

    // What an open reports, in this order. Empty data: the file has no profile.
    // Virtual so that a test can watch what an open reports.
    virtual void setProfileData(const QByteArray& profileData);
    virtual void colorSpaceWasChangedToGenericRGB(bool colorSpaceWasChanged, bool fileWasNotRGB);

    // The profile in force: the temporary one, else the mode's.
    ZVColorProfile::Pointer getEmbededProfile() const;
    bool _reallyHasProfile() const { return m_assignMatrixSelection.load() != 3; }
    // While set, it is the profile in force.
    void setTemporaryProfile(ZVColorProfile::Pointer profile) { m_tempProfile = std::move(profile); }
    ci::ColorSpace embeddedProfileColorSpace() const override;
    // The display's default profile's: the one a document without a profile is in.
    ci::ColorSpace displayProfileColorSpace() const override;

    int assignMatrixSelection() const { return m_assignMatrixSelection.load(); }
    const ZVColorProfile::Pointer& embededProfile() const { return m_embededProfile; }
    const ZVColorProfile::Pointer& workingProfile() const { return m_workingProfile; }
    const ZVColorProfile::Pointer& defaultProfile() const { return m_defaultProfile; }
    const ZVColorProfile::Pointer& universalProfile() const { return m_universalProfile; }
    const ZVColorProfile::Pointer& webProfile() const { return m_webProfile; }
    // The mode from the stored profile's name: none 3, Generic RGB's 0, sRGB's 1, else 2.
    void checkMatrixSettingsWithCurrentEmbeddedProfile();
    // False when it is the one already stored.
    bool setEmbededProfile(ZVColorProfile::Pointer profile);

    // Colour matching.

    // The layout of a profile's colour model: grey, CMYK, else RGB.
    static std::uint32_t bitmapColorSpaceFromColorSpace(ZVColorProfile* profile);
    // Converts the source into the destination (the source itself when
    // there is none) from one profile to the other, rows in bands on all
    // cores. Without a transform, bitmaps of one layout are copied; 0 on
    // success.
    static int matchFromBitmap(IMBitmapLayer::CMBitmap& source, IMBitmapLayer::CMBitmap* destination,
                               ZVColorProfile& from, ZVColorProfile& to);
    // The transform matchFromBitmap converts with, from one profile and
    // layout to the other (made with cmsFLAGS_NOCACHE, so that bands on
    // several threads may share it); empty when a profile has no reference.
    static opensave::LittleCMSTransform bitmapTransform(ZVColorProfile& from, std::uint32_t fromLayout,
                                                        ZVColorProfile& to, std::uint32_t toLayout);
    // The rows of the source through an lcms2 transform (made with
    // cmsFLAGS_NOCACHE) into the target of the same size, in bands on all
    // cores; the two may be one bitmap. False when the bitmaps are too short.
    static bool transformBitmapRows(void* transform, const IMBitmapLayer::CMBitmap& source,
                                    IMBitmapLayer::CMBitmap& target);
    // One layer's pixels from one profile to the other; false (the layer
    // unchanged) when they cannot be converted.
    static bool matchLayer(IMBitmapLayer& layer, ZVColorProfile& source, ZVColorProfile& destination);
    // A further page of a multi-page file, reported as an open reports the
    // first: the document keeps the first page's profile and the page's
    // pixels are converted into it from the profile the page brought.
    void matchFurtherPage(IMBitmapLayer& layer, const QByteArray& profileData, bool colorSpaceWasChanged,
                          bool fileWasNotRGB);
    // Every pixel layer of the document from S to D, after saving them all
    // in a "Match to Profile" group. When a layer cannot be converted, every
    // layer is restored and *converted is false.
    std::shared_ptr<ZVLayerUndoHolderGroup> matchFromOriginalProfile(ZVColorProfile& source,
                                                                     ZVColorProfile& destination, bool* converted);

    // The sheets. The document argument is not used: the controller's own is.

    void assign_showSheetForWindow(QWidget* window, ZVDocument* document);
    void matchto_showSheetForWindow(QWidget* window, ZVDocument* document);
    void assign_matrixAction();
    void assign_okAction();
    void assign_cancelAction();
    void assign_helpAction();
    void matchto_modelChangeAction();
    void matchto_okAction();
    void matchto_cancelAction();
    void matchto_helpAction();

    // The sheets' controls, made on the first sheet.
    UmbraSheet* assign_window() const { return m_assignWindow; }
    UmbraPopUpButton* assign_profilePopup() const { return m_assignProfilePopup; }
    ZVPlatformMatrix* assign_Matrix() const { return m_assignMatrix; }
    UmbraButton* convertPixelsButton() const { return m_convertPixelsButton; }
    UmbraSheet* matchto_window() const { return m_matchtoWindow; }
    UmbraPopUpButton* matchto_colorModelPopup() const { return m_matchtoColorModelPopup; }
    UmbraPopUpButton* matchto_colorsyncProfilePopup() const { return m_matchtoProfilePopup; }
    const std::vector<ZVColorProfile::Pointer>& assignProfiles() const { return m_assignProfiles; }
    const std::vector<ZVColorProfile::Pointer>& matchToProfiles() const { return m_matchToProfiles; }
    bool embededProfileAddedToList() const { return m_embededProfileAddedToList; }

private:
    // "groupHolder", "profile" and "oldMatrixSelection".
    struct MatchToUndoRecord {
        std::shared_ptr<ZVLayerUndoHolderGroup> groupHolder;
        ZVColorProfile::Pointer profile;
        int oldMatrixSelection = 0;
    };
    // "oldMatrixSelection", "oldProfile" and "matchToHolder".
    struct AssignUndoRecord {
        int oldMatrixSelection = 0;
        ZVColorProfile::Pointer oldProfile;
        std::shared_ptr<ZVLayerUndoHolderGroup> matchToHolder;
    };

    void willUseNib();
    void _matchToUndo(const MatchToUndoRecord& record);
    void _assignProfileUndo(const AssignUndoRecord& record);
    void registerMatchToUndo(MatchToUndoRecord record, const QString& actionName);
    void registerAssignUndo(AssignUndoRecord record);
    void setAssignMatrixSelection(int mode) { m_assignMatrixSelection.store(mode); }
    void endSheet(QWidget* sheet);
    void redrawDocument();
    void tellConversionFailed();

    ZVDocument* m_document = nullptr;
    ZVColorProfile::Pointer m_defaultProfile;
    ZVColorProfile::Pointer m_universalProfile;
    ZVColorProfile::Pointer m_webProfile;
    std::atomic<int> m_assignMatrixSelection{0};
    // The controls are the sheets' children: they live while their sheet does.
    UmbraSheet* m_matchtoWindow = nullptr;
    QPointer<QWidget> m_matchtoWindowAlive;
    UmbraPopUpButton* m_matchtoColorModelPopup = nullptr;
    UmbraPopUpButton* m_matchtoProfilePopup = nullptr;
    UmbraButton* m_convertPixelsButton = nullptr;
    UmbraSheet* m_assignWindow = nullptr;
    QPointer<QWidget> m_assignWindowAlive;
    UmbraPopUpButton* m_assignProfilePopup = nullptr;
    ZVPlatformMatrix* m_assignMatrix = nullptr;
    std::vector<ZVColorProfile::Pointer> m_matchToProfiles;
    std::vector<ZVColorProfile::Pointer> m_assignProfiles;
    ZVColorProfile::Pointer m_embededProfile;
    ZVColorProfile::Pointer m_workingProfile;
    bool m_embededProfileAddedToList = false;
    ZVColorProfile::Pointer m_tempProfile;
    QPointer<QWidget> m_sheetWindow;
};
