// Send To Flickr: the login through the browser (the token is kept in the
// keychain), the account's kind and photo sets, the choice of set,
// visibility and size, the upload with its progress, the photo put into its
// set, and the photo's page. One request runs at a time; its status names
// the step whose answer it waits for.

#include "sharing/ZVSendToController.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVActivityIndicatorView.h"
#include "controls/ZVProgressView.h"
#include "document/ZVColorSyncPanelsLayout.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentInfoPanelController.h"
#include "document/ZVDocumentServices.h"
#include "document/ZVDocumentSheets.h"
#include "platform/Keychain.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "sharing/ZVFlickrAPIContext.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QUrlQuery>

namespace {

constexpr int kSendSheetWidth = 460;
// Width of the authorisation, upload, done and error sheets; only the send sheet uses the wider
// value above.
constexpr int kSheetWidth = 420;
// How far the controls below the new set's fields move while those show.
constexpr int kNewSetFieldsHeight = ZVSendToController::FlickrNewSetSheetHeight
    - ZVSendToController::FlickrSendSheetHeight;
// The permission asked for in both login URLs, and the least one that flickrTokenAnswer accepts in
// a token.
const QString kWritePermission = QStringLiteral("write");

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// Null when there is no document or it has no window controller, so a caller must expect to hand a
// null window on.
QWidget* windowOfDocument(ZVDocument* document)
{
    ZVDocumentWindowController* controller = document ? document->mainWindowController() : nullptr;
    return controller ? controller->window() : nullptr;
}

// No parent is given here, so the sheet belongs to the caller until a window takes it.
// flickrSheets() covers both cases by holding its sheets in QPointers.
UmbraSheet* makeSheet(const char* name, int width, int height)
{
    auto* sheet = new UmbraSheet(platform::Rect(0, 0, width, height));
    sheet->setObjectName(QString::fromLatin1(name));
    sheet->awakeFromNib();
    return sheet;
}

// A caption that wraps: it keeps a margin of 20 on both sides, so a width of 420 leaves 380 for
// the text. The height is fixed, so a longer text or translation needs a larger value from the
// caller.
QLabel* makeMessage(const char* text, QWidget* parent, int y, int width, int height)
{
    QLabel* message = makeSheetCaption(text, parent, 20, y, width - 40);
    message->setWordWrap(true);
    message->resize(width - 40, height);
    return message;
}

UmbraPopUpButton* makePopUp(QWidget* parent, int x, int y, int width)
{
    auto* popup = new UmbraPopUpButton(parent);
    popup->setGeometry(x, y, width, 20);
    popup->awakeFromNib();
    return popup;
}

UmbraTextField* makeField(QWidget* parent, int x, int y, int width)
{
    auto* field = new UmbraTextField(parent);
    field->setGeometry(x, y, width, 22);
    field->awakeFromNib();
    return field;
}

ZVActivityIndicatorView* makeSpinner(QWidget* parent, int x, int y)
{
    auto* spinner = new ZVActivityIndicatorView(QRect(x, y, 16, 16), parent);
    return spinner;
}

void logOperation(const char* operation, const QString& what)
{
    ZV_LOG(QStringLiteral("ZVError: <%1> %2").arg(QLatin1String(operation), what));
}

void logCode001(const char* operation) { logOperation(operation, QStringLiteral("Code: 001")); }

// The fallback stands in when nothing is selected, so the send action gets a usable tag from an
// empty pop-up too.
int selectedTag(const UmbraPopUpButton* popup, int fallback)
{
    const ZVMenuItem* item = popup->popUpCell()->selectedItem();
    return item ? item->tag : fallback;
}

} // namespace

// The sheets.

const ZVSendToController::FlickrSheetOutlets& ZVSendToController::flickrSheets()
{
    // The five sheets are reused only while all of them exist. When one is gone the whole set is
    // built again and the surviving old sheets are deleted, so a reference returned earlier must
    // not be kept across a call that may rebuild.
    if (m_flickrSheets && m_flickrSheets->flickr_ask_window && m_flickrSheets->flickr_send_window
        && m_flickrSheets->flickr_upload_window && m_flickrSheets->flickr_uploaded_window
        && m_flickrSheets->flickr_error_default_window)
        return *m_flickrSheets;
    // The sheets go with the controller, unless a window took one first.
    m_flickrSheets = std::shared_ptr<FlickrSheetOutlets>(new FlickrSheetOutlets, [](FlickrSheetOutlets* o) {
        // A QPointer reads null once its sheet was destroyed elsewhere, and delete on null does
        // nothing, so no sheet is deleted twice. The controls are plain pointers and must not be
        // used after their sheet has gone.
        for (UmbraSheet* sheet : {o->flickr_ask_window.data(), o->flickr_send_window.data(),
                                  o->flickr_upload_window.data(), o->flickr_uploaded_window.data(),
                                  o->flickr_error_default_window.data()})
            delete sheet;
        delete o;
    });
    // The button actions below capture this without a guard. They rely on the sheets going with
    // the controller, which the deleter above provides.
    FlickrSheetOutlets& o = *m_flickrSheets;

    // Authorisation.
    o.flickr_ask_window = makeSheet("SendToFlickrAuthorization", kSheetWidth, 150);
    QWidget* view = o.flickr_ask_window->contentView();
    makeMessage("Zanvora needs your permission to upload photos to your Flickr account. Press Set Up to approve it "
                "in your web browser, then come back to Zanvora.",
                view, 20, kSheetWidth, 68);
    o.flickr_ask_helpButton = makeSheetButton("?", view, 20, 110, 24);
    o.flickr_ask_helpButton->setAction([this](QWidget*) { flickr_ask_help(); });
    o.flickr_ask_activityView = makeSpinner(view, 54, 112);
    o.flickr_ask_cancelButton = makeSheetButton("Cancel", view, kSheetWidth - 204, 110, 84);
    // The escape character makes this button answer the Escape key; the carriage return used below
    // does the same for the Return key.
    o.flickr_ask_cancelButton->setKeyEquivalent(QStringLiteral("\x1b"));
    o.flickr_ask_cancelButton->setAction([this](QWidget*) { flickr_ask_cancel(); });
    o.flickr_ask_setupButton = makeSheetButton("Set Up", view, kSheetWidth - 112, 110, 92);
    o.flickr_ask_setupButton->setKeyEquivalent(QStringLiteral("\r"));
    o.flickr_ask_setupButton->setAction([this](QWidget*) { flickr_ask_setup(); });
    o.flickr_ask_window->setCancelButtonOutlet(o.flickr_ask_cancelButton);

    // Send: the set, its title and description when new, visibility and size.
    o.flickr_send_window = makeSheet("SendToFlickr", kSendSheetWidth, FlickrSendSheetHeight);
    view = o.flickr_send_window->contentView();
    makeSheetCaption("Photo Set:", view, 20, 21, 100);
    o.flickr_send_setsPopup = makePopUp(view, 130, 18, 300);
    o.flickr_send_setsPopup->setAction([this](QWidget*) { flickr_send_setChangeAction(); });
    // The new set's caption, fields and line take up y 54 to 171, the same band in which the lower
    // controls are first laid out. The two groups must therefore never show together without the
    // shift made in _flickr_send_hideControls.
    o.flickr_send_setTitleCaption = makeSheetCaption("Title of the new set:", view, 20, 54, 300);
    o.flickr_send_setTitleField = makeField(view, 20, 74, kSendSheetWidth - 40);
    o.flickr_send_setDescriptionCaption = makeSheetCaption("Description:", view, 20, 106, 300);
    o.flickr_send_setDescriptionField = makeField(view, 20, 126, kSendSheetWidth - 40);
    o.flickr_send_dashLine3 = new QFrame(view);
    o.flickr_send_dashLine3->setFrameShape(QFrame::HLine);
    o.flickr_send_dashLine3->setFrameShadow(QFrame::Plain);
    o.flickr_send_dashLine3->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 80);"));
    o.flickr_send_dashLine3->setGeometry(20, 170, kSendSheetWidth - 40, 1);

    // Laid out for the sheet without the new set's fields.
    constexpr int lower = 54;
    QLabel* visibilityCaption = makeSheetCaption("Visible to:", view, 20, lower + 3, 100);
    o.flickr_send_visibilityPopup = makePopUp(view, 130, lower, 300);
    // The position is the tag, and the tag is both the row used in
    // _flickr_upload_visibilityDictionaryByTag and the value saved in the defaults. A change of
    // order here needs the same change in that table and alters what a saved choice means.
    const char* visibilities[] = {"Only You", "Your Friends", "Your Family", "Your Friends and Family", "Anyone"};
    for (int tag = 0; tag < 5; ++tag) {
        ZVMenuItem item;
        item.title = platform::localizedString(visibilities[tag]);
        item.tag = tag;
        o.flickr_send_visibilityPopup->addItem(item);
    }
    QLabel* sizeCaption = makeSheetCaption("Size:", view, 20, lower + 35, 100);
    o.flickr_send_qualityPopup = makePopUp(view, 130, lower + 32, 300);
    // The items are added in _flickr_send_makeUI. They are validated as the pop-up opens because
    // the kind of account is not known until Flickr has answered.
    validateItemsWhenPoppingUp(o.flickr_send_qualityPopup);
    // 227 - 40 = 187, and 187 + 131 = 318 = 358 - 40, so the buttons stay 40 above the bottom edge
    // at both sheet heights.
    constexpr int buttons = FlickrSendSheetHeight - 40;
    o.flickr_send_changeAccountsButton = makeSheetButton("Change Account", view, 20, buttons, 130);
    o.flickr_send_changeAccountsButton->setAction([this](QWidget*) { flickr_send_changeAccountAction(); });
    o.flickr_send_activityView = makeSpinner(view, 160, buttons + 2);
    o.flickr_send_cancelButton = makeSheetButton("Cancel", view, kSendSheetWidth - 204, buttons, 84);
    o.flickr_send_cancelButton->setKeyEquivalent(QStringLiteral("\x1b"));
    o.flickr_send_cancelButton->setAction([this](QWidget*) { flickr_send_cancelAction(); });
    o.flickr_send_sendButton = makeSheetButton("Send", view, kSendSheetWidth - 112, buttons, 92);
    o.flickr_send_sendButton->setKeyEquivalent(QStringLiteral("\r"));
    o.flickr_send_sendButton->setAction([this](QWidget*) { flickr_send_sendAction(); });
    o.flickr_send_window->setCancelButtonOutlet(o.flickr_send_cancelButton);
    // A control added below the set pop-up belongs in this list as well, or it stays behind when
    // the others move and ends up under the new set's fields.
    o.lowerControls = {visibilityCaption,
                       o.flickr_send_visibilityPopup,
                       sizeCaption,
                       o.flickr_send_qualityPopup,
                       o.flickr_send_changeAccountsButton,
                       o.flickr_send_activityView,
                       o.flickr_send_cancelButton,
                       o.flickr_send_sendButton};
    // The fields start hidden to match the positions given above. _flickr_send_hideControls takes
    // the title field's hidden flag as the record of which layout is in force.
    for (QWidget* control : {static_cast<QWidget*>(o.flickr_send_setTitleCaption),
                             static_cast<QWidget*>(o.flickr_send_setTitleField),
                             static_cast<QWidget*>(o.flickr_send_setDescriptionCaption),
                             static_cast<QWidget*>(o.flickr_send_setDescriptionField),
                             static_cast<QWidget*>(o.flickr_send_dashLine3)})
        control->hide();

    // Upload.
    o.flickr_upload_window = makeSheet("SendToFlickrUpload", kSheetWidth, 110);
    view = o.flickr_upload_window->contentView();
    makeSheetCaption("Uploading to Flickr...", view, 20, 18, kSheetWidth - 40);
    o.flickr_upload_indicator = new ZVProgressView(QRect(20, 44, kSheetWidth - 40, 16), view);
    o.flickr_upload_stopButton = makeSheetButton("Stop", view, kSheetWidth - 112, 74, 92);
    o.flickr_upload_stopButton->setKeyEquivalent(QStringLiteral("\x1b"));
    o.flickr_upload_stopButton->setAction([this](QWidget*) { flickr_upload_stopAction(); });

    // Done.
    o.flickr_uploaded_window = makeSheet("SendToFlickrDone", kSheetWidth, 110);
    view = o.flickr_uploaded_window->contentView();
    makeMessage("The photo was uploaded to Flickr.", view, 20, kSheetWidth, 40);
    o.flickr_uploaded_viewPhotoButton = makeSheetButton("View Photo", view, kSheetWidth - 224, 74, 104);
    o.flickr_uploaded_viewPhotoButton->setAction([this](QWidget*) { flickr_uploaded_viewPhotoAction(); });
    o.flickr_uploaded_okButton = makeSheetButton("OK", view, kSheetWidth - 112, 74, 92);
    o.flickr_uploaded_okButton->setKeyEquivalent(QStringLiteral("\r"));
    o.flickr_uploaded_okButton->setAction([this](QWidget*) { flickr_uploaded_okAction(); });

    // The general error.
    o.flickr_error_default_window = makeSheet("SendToFlickrError", kSheetWidth, 110);
    view = o.flickr_error_default_window->contentView();
    makeMessage("The image could not be sent to Flickr. Check your connection to the Internet and try again later.",
                view, 20, kSheetWidth, 40);
    o.flickr_error_default_okButton = makeSheetButton("OK", view, kSheetWidth - 112, 74, 92);
    o.flickr_error_default_okButton->setKeyEquivalent(QStringLiteral("\r"));
    o.flickr_error_default_okButton->setAction([this](QWidget*) { flickr_error_default_ok(); });
    return o;
}

// Keeps one Flickr sheet at a time in m_flickrAttachedSheet. A caller that changes sheets ends the
// old one first, since this method replaces the record without ending anything.
void ZVSendToController::beginFlickrSheet(UmbraSheet* sheet)
{
    // Asking for the sheet that is already up does nothing. flickrFrobAnswer depends on this: at a
    // first login the authorisation sheet is showing already, after a change of account it is not.
    if (!sheet || m_flickrAttachedSheet == sheet)
        return;
    QWidget* window = windowOfDocument(documentToUse());
    m_flickrAttachedSheet = sheet;
    const QPointer<ZVSendToController> alive(this);
    // The sheet can end after the controller is gone, hence the QPointer. The record is cleared
    // only if it still names the ended sheet, so a late end does not wipe out a sheet begun since.
    ZVDocumentSheets::shared().beginSheet(sheet, window, [alive](QWidget* ended) {
        ended->hide();
        if (alive && alive->m_flickrAttachedSheet == ended)
            alive->m_flickrAttachedSheet = nullptr;
    });
}

// Does nothing for a sheet that is not the attached one, so the answer and failure paths may call
// it without knowing which sheet is up.
void ZVSendToController::endFlickrSheet(UmbraSheet* sheet)
{
    if (sheet && m_flickrAttachedSheet == sheet)
        ZVDocumentSheets::shared().endSheet(sheet);
}

// For the error path, where the sheet on the window may be any of them. The record is cleared here
// too, so it is empty whether or not the end callback has run by then.
void ZVSendToController::endAttachedFlickrSheet()
{
    if (QWidget* sheet = m_flickrAttachedSheet)
        ZVDocumentSheets::shared().endSheet(sheet);
    m_flickrAttachedSheet = nullptr;
}

// Cancel goes off together with Set Up, so while an answer is awaited neither can end or restart
// the login. Help stays available.
void ZVSendToController::_flickr_ask_setControlsEnabled(bool enabled)
{
    const FlickrSheetOutlets& o = flickrSheets();
    o.flickr_ask_cancelButton->setEnabled(enabled);
    o.flickr_ask_setupButton->setEnabled(enabled);
}

void ZVSendToController::_flickr_send_setControlsEnabled(bool enabled)
{
    const FlickrSheetOutlets& o = flickrSheets();
    for (QWidget* control :
         {static_cast<QWidget*>(o.flickr_send_setsPopup), static_cast<QWidget*>(o.flickr_send_setTitleField),
          static_cast<QWidget*>(o.flickr_send_setDescriptionField),
          static_cast<QWidget*>(o.flickr_send_visibilityPopup), static_cast<QWidget*>(o.flickr_send_qualityPopup),
          static_cast<QWidget*>(o.flickr_send_changeAccountsButton),
          static_cast<QWidget*>(o.flickr_send_cancelButton), static_cast<QWidget*>(o.flickr_send_sendButton)})
        control->setEnabled(enabled);
}

// Switches the send sheet between its two layouts. The sheet's own height is not touched here;
// flickr_send_setChangeAction pairs this with _resizeSheet.
void ZVSendToController::_flickr_send_hideControls(bool hide)
{
    const FlickrSheetOutlets& o = flickrSheets();
    // isHidden() gives the field's own flag even while the sheet is off screen, which matters
    // because _flickr_send_makeUI runs before the sheet begins. isVisible() would be false there
    // in both layouts.
    const bool shown = !o.flickr_send_setTitleField->isHidden();
    for (QWidget* control : {static_cast<QWidget*>(o.flickr_send_setTitleCaption),
                             static_cast<QWidget*>(o.flickr_send_setTitleField),
                             static_cast<QWidget*>(o.flickr_send_setDescriptionCaption),
                             static_cast<QWidget*>(o.flickr_send_setDescriptionField),
                             static_cast<QWidget*>(o.flickr_send_dashLine3)})
        control->setHidden(hide);
    // The controls below keep their distance from the sheet's bottom edge.
    if (shown == hide) {
        // Reached only when the layout really changes, so a repeated call does not shift twice.
        // The Send button, for example, goes from y 187 to 318 when the fields appear and back to
        // 187 when they are hidden.
        for (QWidget* control : o.lowerControls)
            control->move(control->x(), control->y() + (hide ? -kNewSetFieldsHeight : kNewSetFieldsHeight));
    }
}

// Start.

void ZVSendToController::flickr_runForZVDocument(ZVDocument* document)
{
    if (!document)
        return;
    const FlickrSheetOutlets& o = flickrSheets();
    setDocumentToUse(document);
    // -1 matches no item of the set pop-up, so the first flickr_send_setChangeAction of this send
    // does its work instead of returning early.
    m_flickr_lastUsedSetIndex = -1;
    m_flickr_selectedSetDictionary.clear();
    m_flickr_photoURLtoOpen.clear();
    // There is no login URL yet, so Set Up would have nothing to open. flickrFrobAnswer enables
    // the buttons once the URL exists.
    _flickr_ask_setControlsEnabled(false);
    o.flickr_ask_activityView->stopAnimating();
    beginFlickrSheet(o.flickr_ask_window);

    // The context and the request outlive a send: _flickr_cleanup keeps both, so a later send
    // reuses the token in memory. Settings and keychain are read only when one of the two is
    // missing.
    if (!m_flickr_context || !m_flickr_request) {
        m_flickr_context = ZVFlickrAPIContext::contextFromSettings();
        m_flickr_request = std::make_unique<ZVFlickrAPIRequest>(m_flickr_context);
        m_flickr_request->setDelegate(this);
        setFlickrStatus(FlickrIdle);
        // The user ID in the defaults is the account name under which the token lies in the
        // keychain. Without it the stored token cannot be found and a login follows.
        const QString nsid = defaults().stringForKey(FlickrUserIDKey);
        if (!nsid.isEmpty()) {
            const std::optional<QString> token
                = platform::Keychain::defaultKeychain().findGenericPassword(FlickrKeychainService, nsid);
            if (token && !token->isEmpty())
                m_flickr_context->setAuthToken(*token);
        }
    }
    // _flickr_getFrob goes ahead only at FlickrIdle, which the block above sets for a new request
    // and _flickr_cleanup sets at the end of a send.
    if (m_flickr_context->authToken().isEmpty()) {
        _flickr_getFrob();
        return;
    }
    // A stored token may have been withdrawn since. A good one is handled by flickrTokenAnswer
    // just like a new token; a failure drops it and starts a login.
    setFlickrStatus(FlickrCheckToken);
    callFlickr(QStringLiteral("flickr.auth.checkToken"),
               {{QStringLiteral("auth_token"), m_flickr_context->authToken()}});
}

qint64 ZVSendToController::flickr_requestStatus() const
{
    return m_flickr_request ? m_flickr_request->requestStatus() : FlickrIdle;
}

// The status lives in the request, so without a request nothing is stored and no signal is sent.
// It must be set before the call it belongs to, because an answer is sorted by the status alone.
void ZVSendToController::setFlickrStatus(qint64 status)
{
    if (!m_flickr_request)
        return;
    m_flickr_request->setRequestStatus(status);
    Q_EMIT flickrRequestStatusChanged(status);
}

// The arguments are copied so that the API key can be added to every method call in one place.
// Both m_flickr_context and m_flickr_request must exist, as they do once flickr_runForZVDocument
// has run.
bool ZVSendToController::callFlickr(const QString& method, const QVariantMap& arguments)
{
    QVariantMap withKey = arguments;
    withKey.insert(QStringLiteral("api_key"), m_flickr_context->apiKey());
    return m_flickr_request->callAPIMethod(method, withKey);
}

// The three frob methods send the same call but differ in the status they demand and set. That
// status tells the failure handler which sheet is up and has to be ended. This one belongs to the
// start of a login.
void ZVSendToController::_flickr_getFrob()
{
    if (flickr_requestStatus() != FlickrIdle)
        return logCode001("ZVSendToController::_flickr_getFrob");
    setFlickrStatus(FlickrGetFrob);
    callFlickr(QStringLiteral("flickr.auth.getFrob"), {});
}

// Runs after a getToken that failed, with the status still at FlickrGetToken. A new frob gives a
// new login URL, and the person can press Set Up again on the same sheet.
void ZVSendToController::_flickr_getFrobRetry()
{
    if (flickr_requestStatus() != FlickrGetToken)
        return logCode001("ZVSendToController::_flickr_getFrobRetry");
    setFlickrStatus(FlickrGetFrobRetry);
    callFlickr(QStringLiteral("flickr.auth.getFrob"), {});
}

// Runs from the send sheet, so its answer has to replace that sheet with the authorisation sheet.
void ZVSendToController::_flickr_getFrobChange()
{
    if (flickr_requestStatus() != FlickrSendSheet)
        return logCode001("ZVSendToController::_flickr_getFrobChange");
    setFlickrStatus(FlickrGetFrobChange);
    callFlickr(QStringLiteral("flickr.auth.getFrob"), {});
}

// The login.

void ZVSendToController::flickrFrobAnswer(const ZVFlickrResponse& response)
{
    const FlickrSheetOutlets& o = flickrSheets();
    const QString frob = response.text(QStringLiteral("frob"));
    // Only the presence of the key counts, not its value. It is set by a change of account and
    // removed once a token is accepted, so a login cancelled halfway asks for a fresh one again
    // next time.
    m_flickr_loginURL = defaults().hasValueForKey(FlickrFreshKey)
        ? m_flickr_context->freshLoginURL(frob, kWritePermission)
        : m_flickr_context->loginURL(frob, kWritePermission);
    if (m_flickr_loginURL.isEmpty())
        return _flickr_presentError(FlickrNoLoginURL);
    // Kept because getToken must send the same frob that the person approved in the browser.
    m_flickr_frobString = frob;
    // The status is tested before it is overwritten below. Only after a change of account is the
    // send sheet up, and it must end before the authorisation sheet begins.
    if (flickr_requestStatus() == FlickrGetFrobChange) {
        o.flickr_send_activityView->stopAnimating();
        endFlickrSheet(o.flickr_send_window);
    }
    setFlickrStatus(FlickrWaitingForBrowser);
    _flickr_ask_setControlsEnabled(true);
    o.flickr_ask_activityView->stopAnimating();
    beginFlickrSheet(o.flickr_ask_window);
}

// The browser reports nothing back, so the return of the person to the application is taken as the
// sign that the login may be done. Whether it was approved shows only in the answer to getToken.
void ZVSendToController::flickr_ask_setup()
{
    ZVApplicationDelegate::openURLInBrowser(m_flickr_loginURL);
    // Set Up can be pressed more than once while the sheet waits. Dropping the earlier connection
    // keeps one handler, so one return to the application asks for one token.
    stopObservingActivation();
    m_flickr_activation = connect(qApp, &QGuiApplication::applicationStateChanged, this,
                                  [this](Qt::ApplicationState state) {
                                      if (state == Qt::ApplicationActive)
                                          _flickr_applicationDidBecomeActive();
                                  });
}

void ZVSendToController::stopObservingActivation()
{
    disconnect(m_flickr_activation);
    // Cleared so that flickr_observesActivation() answers false from here on.
    m_flickr_activation = {};
}

void ZVSendToController::_flickr_applicationDidBecomeActive()
{
    // The handler serves one activation. Later switches between programs during the send must not
    // ask for a token again.
    stopObservingActivation();
    const FlickrSheetOutlets& o = flickrSheets();
    // An activation is expected only while the login waits for the browser. At any other step the
    // send ends with the general error sheet.
    if (flickr_requestStatus() != FlickrWaitingForBrowser) {
        logCode001("ZVSendToController::_flickr_applicationDidBecomeActive");
        endFlickrSheet(o.flickr_ask_window);
        return _flickr_presentError(FlickrUnexpectedActivation);
    }
    _flickr_ask_setControlsEnabled(false);
    o.flickr_ask_activityView->startAnimating();
    setFlickrStatus(FlickrGetToken);
    callFlickr(QStringLiteral("flickr.auth.getToken"), {{QStringLiteral("frob"), m_flickr_frobString}});
}

void ZVSendToController::flickr_ask_cancel()
{
    // A later activation belongs to no login.
    stopObservingActivation();
    endFlickrSheet(flickrSheets().flickr_ask_window);
    setFlickrStatus(FlickrIdle);
    _flickr_cleanup();
}

void ZVSendToController::flickr_ask_help()
{
    ZVDocumentSheets::shared().showContextSpecificMenuForTag(FlickrHelpTag);
}

// Ends a send whose token cannot be used. The context is kept for later sends, so its token is
// emptied; the next send then begins a login instead of checking the same token again.
void ZVSendToController::flickrRefuseToken(std::int64_t code)
{
    const FlickrSheetOutlets& o = flickrSheets();
    m_flickr_context->setAuthToken(QString());
    setFlickrStatus(FlickrIdle);
    endFlickrSheet(o.flickr_ask_window);
    // The sheet object is used again by later sends, so its buttons and spinner are put back
    // although it has just ended.
    _flickr_ask_setControlsEnabled(true);
    o.flickr_ask_activityView->stopAnimating();
    _flickr_presentError(code);
}

// Handles the answers to both getToken and checkToken, which carry the same auth element. Nothing
// is stored until the token has passed both tests below.
void ZVSendToController::flickrTokenAnswer(const ZVFlickrResponse& response)
{
    const QString token = response.text(QStringLiteral("auth.token"));
    const QString nsid = response.attribute(QStringLiteral("auth.user.nsid"));
    const QString username = response.attribute(QStringLiteral("auth.user.username"));
    const QString permission = response.text(QStringLiteral("auth.perms"));
    // The user ID names the keychain entry and selects the account's sets, so a token without it
    // is refused like a missing token.
    if (token.isEmpty() || nsid.isEmpty() || username.isEmpty() || permission.isEmpty())
        return flickrRefuseToken(FlickrIncompleteToken);
    // Flickr's delete permission includes write, so a token with it is as good as the one asked
    // for. A read token fails here.
    if (permission != kWritePermission && permission != QLatin1String("delete"))
        return flickrRefuseToken(FlickrTokenCannotWrite);
    // Removed only now that a login has succeeded; see flickrFrobAnswer for what its presence
    // does.
    defaults().removeObjectForKey(FlickrFreshKey);
    m_flickr_context->setAuthToken(token);
    m_flickr_userID = nsid;
    m_flickr_username = username;
    // The defaults and the keychain entry must carry the same user ID, since
    // flickr_runForZVDocument reads the first to find the second.
    defaults().setObject(nsid, FlickrUserIDKey);
    platform::Keychain::defaultKeychain().addGenericPassword(FlickrKeychainService, nsid, token);
    setFlickrStatus(FlickrGetUploadStatus);
    callFlickr(QStringLiteral("flickr.people.getUploadStatus"), {});
}

// The account and its sets.

void ZVSendToController::flickrRequestSets()
{
    // Emptied before the call, so a list from an account used earlier in this send cannot reach
    // the pop-up.
    m_flickr_sets.clear();
    setFlickrStatus(FlickrGetSets);
    callFlickr(QStringLiteral("flickr.photosets.getList"), {{QStringLiteral("user_id"), m_flickr_userID}});
}

// Reached with a list of sets or, after a failed request, with none. The pop-ups are filled before
// the sheet begins, and the authorisation sheet ends before the send sheet takes its place.
void ZVSendToController::flickrShowSendSheet()
{
    const FlickrSheetOutlets& o = flickrSheets();
    _flickr_send_makeUI();
    _flickr_send_setControlsEnabled(true);
    o.flickr_ask_activityView->stopAnimating();
    endFlickrSheet(o.flickr_ask_window);
    _flickr_ask_setControlsEnabled(true);
    // From here no answer is awaited. flickr_send_changeAccountAction and _flickr_getFrobChange
    // both insist on this status.
    setFlickrStatus(FlickrSendSheet);
    beginFlickrSheet(o.flickr_send_window);
}

// Fills the sheet from m_flickr_sets and the saved choices. With two titled sets the items are 0
// and 1 for the sets, 2 for the separator and 3 for New...; without sets, New... is item 0.
void ZVSendToController::_flickr_send_makeUI()
{
    const FlickrSheetOutlets& o = flickrSheets();
    UmbraPopUpButton* sets = o.flickr_send_setsPopup;
    sets->removeAllItems();
    for (const QVariant& set : m_flickr_sets) {
        const QString title = ZVFlickrResponse(set.toMap()).text(QStringLiteral("title"));
        // A set without a title gets no item, so a pop-up index is not an index into
        // m_flickr_sets. The set itself therefore travels with its item as represented object.
        if (title.isEmpty())
            continue;
        ZVMenuItem item;
        item.title = title;
        item.representedObject = set;
        sets->addItem(item);
    }
    if (sets->numberOfItems() > 0)
        sets->addItem(ZVMenuItem::separatorItem());
    // New... must stay the last item: flickrNewSetSelected and flickr_send_setChangeAction know it
    // by its position. It carries no represented object, which leaves the selected set's
    // dictionary empty.
    ZVMenuItem newSet;
    newSet.title = ZVLocalizedString("New...");
    sets->addItem(newSet);

    const QString lastSetID = defaults().stringForKey(FlickrLastUsedSetIDKey);
    // New... is the choice unless the set used last is found among the items. It is not found when
    // nothing was saved, or when the set was deleted or belongs to another account.
    int selected = sets->numberOfItems() - 1;
    for (int index = 0; index < sets->numberOfItems() - 1; ++index) {
        const ZVMenuItem* item = sets->popUpCell()->itemAtIndex(index);
        // The type test passes over the separator, which holds no set.
        if (!lastSetID.isEmpty() && item->representedObject.typeId() == QMetaType::QVariantMap
            && ZVFlickrResponse(item->representedObject.toMap()).attribute(QStringLiteral("id")) == lastSetID) {
            selected = index;
            break;
        }
    }
    sets->selectItemAtIndex(selected);

    o.flickr_send_setTitleField->setStringValue(QString());
    o.flickr_send_setDescriptionField->setStringValue(QString());
    // A saved tag that matches no item falls back to tag 0, Only You, so an odd value does not
    // make a photo more visible than meant.
    const int visibility = int(defaults().integerForKey(FlickrLastUsedVisibilityTagKey));
    if (!o.flickr_send_visibilityPopup->selectItemWithTag(visibility))
        o.flickr_send_visibilityPopup->selectItemWithTag(0);

    UmbraPopUpButton* sizes = o.flickr_send_qualityPopup;
    sizes->removeAllItems();
    const char* titles[] = {"Web (faster uploading, prints up to 4\" x 6\")",
                            "Optimized (faster uploading, prints up to 16\" x 20\")",
                            "Actual Size (slower uploading, larger file sizes)"};
    for (int tag = FlickrWeb; tag <= FlickrActualSize; ++tag) {
        ZVMenuItem item;
        item.title = platform::localizedString(titles[tag]);
        item.tag = tag;
        sizes->addItem(item);
    }
    const int savedSize = int(defaults().integerForKey(FlickrLastUsedQualityTagKey));
    const int index = sizes->popUpCell()->indexOfItemWithTag(savedSize);
    const ZVMenuItem* saved = sizes->popUpCell()->itemAtIndex(index);
    // The saved size may come from a time when the account was allowed more. If Actual Size (2)
    // was saved and validateMenuItem now refuses it, Web (0) is selected.
    sizes->selectItemWithTag(saved && validateMenuItem(*saved, sizes) ? savedSize : FlickrWeb);

    flickr_send_setChangeAction();
}

// The pop-up keeps its selection after the send sheet has ended, so flickrUploadAnswer can still
// ask this when the upload is done. It reads the sheets as they are and does not build them.
bool ZVSendToController::flickrNewSetSelected() const
{
    if (!m_flickrSheets)
        return false;
    const UmbraPopUpButton* sets = m_flickrSheets->flickr_send_setsPopup;
    return sets->numberOfItems() > 0 && sets->indexOfSelectedItem() == sets->numberOfItems() - 1;
}

// Compares the new selection with the one handled last and adapts the sheet. With New... as item
// 3, going from 3 to 0 shrinks the sheet, from 0 to 3 enlarges it, and from 0 to 1 leaves its
// layout as it is.
void ZVSendToController::flickr_send_setChangeAction()
{
    const FlickrSheetOutlets& o = flickrSheets();
    const std::int64_t selected = o.flickr_send_setsPopup->indexOfSelectedItem();
    const std::int64_t last = o.flickr_send_setsPopup->numberOfItems() - 1;
    const std::int64_t previous = m_flickr_lastUsedSetIndex;
    if (selected == previous)
        return;
    if (previous == last) {
        // Hiding, moving and resizing happen with painting off, so the steps in between are not
        // seen.
        o.flickr_send_window->setUpdatesEnabled(false);
        _flickr_send_hideControls(true);
        _resizeSheet(o.flickr_send_window, {0, double(FlickrSendSheetHeight)});
        o.flickr_send_window->setUpdatesEnabled(true);
    } else if (selected == last) {
        // The sheet grows before the fields appear and the lower controls move down, so there is
        // room for them. On the way back the order is reversed.
        _resizeSheet(o.flickr_send_window, {0, double(FlickrNewSetSheetHeight)});
        _flickr_send_hideControls(false);
        o.flickr_send_setTitleField->setFocus();
    } else {
        // Covers a move between two existing sets, and also the first selection of a send when an
        // earlier one left the new set's fields showing.
        _flickr_send_hideControls(true);
        _resizeSheet(o.flickr_send_window, {0, double(FlickrSendSheetHeight)});
    }
    m_flickr_lastUsedSetIndex = selected;
    const ZVMenuItem* item = o.flickr_send_setsPopup->popUpCell()->selectedItem();
    // The map is empty for New..., and the ID later read from it is then empty too.
    m_flickr_selectedSetDictionary = item && item->representedObject.typeId() == QMetaType::QVariantMap
        ? item->representedObject.toMap()
        : QVariantMap();
}

void ZVSendToController::flickr_send_changeAccountAction()
{
    // Tested before anything is erased, so a call at another step leaves the account as it is.
    if (flickr_requestStatus() != FlickrSendSheet)
        return logCode001("ZVSendToController::flickr_send_changeAccountAction");
    flickrSheets().flickr_send_activityView->startAnimating();
    _flickr_send_setControlsEnabled(false);
    // Without the saved user ID a later start finds no stored token, even if the person gives up
    // the login that begins here.
    defaults().removeObjectForKey(FlickrUserIDKey);
    defaults().setObject(QStringLiteral("next"), FlickrFreshKey);
    m_flickr_context->setAuthToken(QString());
    _flickr_getFrobChange();
}

void ZVSendToController::flickr_send_cancelAction()
{
    endFlickrSheet(flickrSheets().flickr_send_window);
    setFlickrStatus(FlickrIdle);
    _flickr_cleanup();
}

// The upload.

QVariantMap ZVSendToController::_flickr_upload_visibilityDictionaryByTag(std::int64_t tag)
{
    // Public, friends, family.
    static constexpr bool visibilities[5][3] = {
        {false, false, false}, {false, true, false}, {false, false, true}, {false, true, true}, {true, true, true}};
    // Guards the table lookup. Tag 3, for example, gives is_public 0, is_friend 1 and is_family 1;
    // tag 5 gives an empty map.
    if (tag < 0 || tag > 4)
        return {};
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return {{QStringLiteral("is_public"), flag(visibilities[tag][0])},
            {QStringLiteral("is_friend"), flag(visibilities[tag][1])},
            {QStringLiteral("is_family"), flag(visibilities[tag][2])}};
}

// Flickr separates tags at blanks, so the quotes keep a keyword of several words together. The
// keywords sea, an empty one and blue sky become "sea" "blue sky" with a blank at the end.
QString ZVSendToController::_flickr_upload_tagsStringFromKeywords(const QStringList& keywords)
{
    QString tags;
    for (const QString& keyword : keywords) {
        if (!keyword.isEmpty())
            tags += QLatin1Char('"') + keyword + QStringLiteral("\" ");
    }
    return tags;
}

// Makes the image while the send sheet is still up, then swaps that sheet for the upload sheet and
// starts the upload. The pop-ups are read first, and the choice of set is read again after the
// upload.
void ZVSendToController::flickr_send_sendAction()
{
    const FlickrSheetOutlets& o = flickrSheets();
    const bool newSet = flickrNewSetSelected();
    // Flickr makes no set without a title. Asking here, before the image is made, keeps the person
    // on the sheet with the field ready for typing.
    if (newSet && o.flickr_send_setTitleField->stringValue().isEmpty()) {
        if (ZVApplication* application = ZVApplication::sharedApplication())
            application->beep();
        else
            QApplication::beep();
        o.flickr_send_setTitleField->setFocus();
        return;
    }
    const int sizeTag = selectedTag(o.flickr_send_qualityPopup, FlickrWeb);
    const int visibilityTag = selectedTag(o.flickr_send_visibilityPopup, 0);
    o.flickr_send_activityView->startAnimating();
    const QByteArray data = _generateImageDataForService(Flickr, sizeTag);
    o.flickr_send_activityView->stopAnimating();
    endFlickrSheet(o.flickr_send_window);
    // documentToUse() turns null once the document is gone. It is tested again after the image was
    // made, because its name and keywords are needed below.
    if (data.isEmpty() || !documentToUse()) {
        setFlickrStatus(FlickrIdle);
        return _flickr_presentError(FlickrNoImageData);
    }
    // The upload sheet is reused, and the previous upload left Stop disabled.
    o.flickr_upload_stopButton->setEnabled(true);
    o.flickr_upload_indicator->setMinValue(0);
    o.flickr_upload_indicator->setDoubleValue(0);
    beginFlickrSheet(o.flickr_upload_window);

    // Empty for New..., which leaves the saved set alone; the ID of a new set is saved once Flickr
    // reports it. These choices are stored before the upload, so they are kept even if it fails.
    const QString setID = ZVFlickrResponse(m_flickr_selectedSetDictionary).attribute(QStringLiteral("id"));
    if (!setID.isEmpty())
        defaults().setObject(setID, FlickrLastUsedSetIDKey);
    defaults().setInteger(visibilityTag, FlickrLastUsedVisibilityTagKey);
    defaults().setInteger(sizeTag, FlickrLastUsedQualityTagKey);

    // Must come before uploadImage, since the answer and any failure are sorted by this status.
    setFlickrStatus(FlickrUpload);
    QVariantMap arguments = _flickr_upload_visibilityDictionaryByTag(visibilityTag);
    const ZVDocumentInfoPanelController* info = documentToUse()->documentInfoPanelController();
    arguments.insert(QStringLiteral("tags"),
                     _flickr_upload_tagsStringFromKeywords(info ? info->getDocumentKeywordList() : QStringList()));
    // The suffix matches the JPEG data whatever the document's own format: a document named Sunset
    // is sent as Sunset.jpg.
    const QString fileName = documentToUse()->getDocumentName() + QStringLiteral(".jpg");
    m_flickr_request->uploadImage(data, fileName, QStringLiteral("image/jpeg"), arguments);
}

void ZVSendToController::flickrAPIRequestImageUploadSentBytes(ZVFlickrAPIRequest*, quint64 sentBytes,
                                                              quint64 totalBytes)
{
    const FlickrSheetOutlets& o = flickrSheets();
    o.flickr_upload_indicator->setMinValue(0);
    // The total arrives with each report and sets the scale anew, so 250 of 1000 bytes puts the
    // bar at a quarter.
    o.flickr_upload_indicator->setMaxValue(double(totalBytes));
    o.flickr_upload_indicator->setDoubleValue(double(sentBytes));
    // When everything is sent, Flickr may already have the photo, and stopping could no longer
    // hold it back.
    if (sentBytes >= totalBytes)
        o.flickr_upload_stopButton->setEnabled(false);
}

// Ends the send without an error sheet. Once the status is idle, a failure reported late is logged
// and otherwise ignored.
void ZVSendToController::flickr_upload_stopAction()
{
    if (m_flickr_request)
        m_flickr_request->cancel();
    setFlickrStatus(FlickrIdle);
    endFlickrSheet(flickrSheets().flickr_upload_window);
    _flickr_cleanup();
}

void ZVSendToController::flickrUploadAnswer(const ZVFlickrResponse& response)
{
    const FlickrSheetOutlets& o = flickrSheets();
    o.flickr_upload_stopButton->setEnabled(false);
    const QString photoID = response.text(QStringLiteral("photoid"));
    // An answer without a photo ID leaves nothing to put into a set or to show, so the send ends
    // as failed.
    if (photoID.isEmpty()) {
        endFlickrSheet(o.flickr_upload_window);
        return _flickr_presentError(FlickrNoPhotoID);
    }
    m_flickr_uploadedPhotoID = photoID;
    // A first page to open, built from the ID alone: the path above with the query ids=photoID. It
    // stays in use if Flickr later gives no page of the photo, and is replaced if it does.
    QUrl edit = ZVFlickrAPIContext::webSite();
    edit.setPath(QStringLiteral("/photos/upload/edit/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ids"), photoID);
    edit.setQuery(query);
    m_flickr_photoURLtoOpen = webPageURL(edit.toString());
    // Both ways lead on to flickrRequestPhotoInfo, whether the set step succeeds or the request
    // for it fails.
    if (flickrNewSetSelected())
        _flickr_upload_createNewSetWithTitle(o.flickr_send_setTitleField->stringValue(),
                                             o.flickr_send_setDescriptionField->stringValue(), photoID);
    else
        _flickr_upload_assignPhotoWithID(
            photoID, ZVFlickrResponse(m_flickr_selectedSetDictionary).attribute(QStringLiteral("id")));
}

// The uploaded photo is passed as the set's primary photo, which puts it into the set, so no
// addPhoto call follows.
void ZVSendToController::_flickr_upload_createNewSetWithTitle(const QString& title, const QString& description,
                                                              const QString& primaryPhotoID)
{
    if (title.isEmpty() || primaryPhotoID.isEmpty()) {
        logCode001("ZVSendToController::_flickr_upload_createNewSetWithTitle");
        endFlickrSheet(flickrSheets().flickr_upload_window);
        return _flickr_presentError(FlickrCannotCreateSet);
    }
    setFlickrStatus(FlickrCreateSet);
    callFlickr(QStringLiteral("flickr.photosets.create"), {{QStringLiteral("title"), title},
                                                           {QStringLiteral("description"), description},
                                                           {QStringLiteral("primary_photo_id"), primaryPhotoID}});
}

void ZVSendToController::_flickr_upload_assignPhotoWithID(const QString& photoID, const QString& setID)
{
    if (photoID.isEmpty() || setID.isEmpty()) {
        logCode001("ZVSendToController::_flickr_upload_assignPhotoWithID");
        endFlickrSheet(flickrSheets().flickr_upload_window);
        return _flickr_presentError(FlickrCannotAddToSet);
    }
    setFlickrStatus(FlickrAddPhoto);
    callFlickr(QStringLiteral("flickr.photosets.addPhoto"),
               {{QStringLiteral("photoset_id"), setID}, {QStringLiteral("photo_id"), photoID}});
}

// Needs m_flickr_uploadedPhotoID, so it belongs after flickrUploadAnswer and before any cleanup.
void ZVSendToController::flickrRequestPhotoInfo()
{
    setFlickrStatus(FlickrGetInfo);
    callFlickr(QStringLiteral("flickr.photos.getInfo"), {{QStringLiteral("photo_id"), m_flickr_uploadedPhotoID}});
}

// Picks the first URL of type photopage, else the first URL of the list. With an empty list the
// page found in an earlier step is kept.
void ZVSendToController::flickrPhotoInfoAnswer(const ZVFlickrResponse& response)
{
    const QVariantList urls = response.list(QStringLiteral("photo.urls.url"));
    QString page;
    for (const QVariant& url : urls) {
        if (url.toMap().value(QStringLiteral("type")).toString() == QLatin1String("photopage")) {
            page = ZVFlickrResponse::textOf(url);
            break;
        }
    }
    if (page.isEmpty() && !urls.isEmpty())
        page = ZVFlickrResponse::textOf(urls.first());
    // A page that webPageURL turns down leaves the URL empty, and the done sheet then hides its
    // View Photo button.
    if (!page.isEmpty())
        m_flickr_photoURLtoOpen = webPageURL(page);
    endFlickrSheet(flickrSheets().flickr_upload_window);
    setFlickrStatus(FlickrIdle);
    _flickr_uploaded_showEndSheet();
}

// The text comes from a server's answer and ends up in the person's browser. The URL must parse
// strictly, have a host and use http or https; a file address or a text without a scheme gives an
// empty URL, which callers treat as no page.
QUrl ZVSendToController::webPageURL(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

// The end of a send.

void ZVSendToController::_flickr_uploaded_showEndSheet()
{
    const FlickrSheetOutlets& o = flickrSheets();
    // Set on each showing, since the sheet is reused and the last send may have hidden the button.
    o.flickr_uploaded_viewPhotoButton->setHidden(m_flickr_photoURLtoOpen.isEmpty());
    beginFlickrSheet(o.flickr_uploaded_window);
}

void ZVSendToController::flickr_uploaded_okAction()
{
    endFlickrSheet(flickrSheets().flickr_uploaded_window);
    _flickr_cleanup();
}

// The URL is opened before _flickr_cleanup clears it.
void ZVSendToController::flickr_uploaded_viewPhotoAction()
{
    if (!m_flickr_photoURLtoOpen.isEmpty())
        ZVApplicationDelegate::openURLInBrowser(m_flickr_photoURLtoOpen);
    endFlickrSheet(flickrSheets().flickr_uploaded_window);
    _flickr_cleanup();
}

// No cleanup is needed here: flickrEndWithErrorSheet did it before the sheet began.
void ZVSendToController::flickr_error_default_ok() { endFlickrSheet(flickrSheets().flickr_error_default_window); }

void ZVSendToController::_flickr_presentError(std::int64_t code)
{
    setFlickrStatus(FlickrIdle);
    flickrEndWithErrorSheet(code);
}

// The sheet attached to the window ends first, then the error sheet begins
// on the window of the send's document.
void ZVSendToController::flickrEndWithErrorSheet(std::int64_t code)
{
    endAttachedFlickrSheet();
    // Taken before _flickr_cleanup, which releases the document; the error sheet still needs its
    // window.
    ZVDocument* document = documentToUse();
    _flickr_cleanup();
    // Held weakly because a slot connected to the signal below may take the sheet away, and it is
    // tested again after the signal.
    const QPointer<UmbraSheet> sheet = flickrSheets().flickr_error_default_window;
    Q_EMIT flickrErrorPresented(code);
    if (!sheet)
        return;
    // The same steps as beginFlickrSheet, which cannot be used here: it asks documentToUse() for
    // the window, and that is released by now.
    m_flickrAttachedSheet = sheet.data();
    const QPointer<ZVSendToController> alive(this);
    ZVDocumentSheets::shared().beginSheet(sheet, windowOfDocument(document), [alive](QWidget* ended) {
        ended->hide();
        if (alive && alive->m_flickrAttachedSheet == ended)
            alive->m_flickrAttachedSheet = nullptr;
    });
}

void ZVSendToController::_flickr_cleanup()
{
    // No answer may arrive for a send that has ended, nor the browser
    // come back to a login no one waits for.
    if (m_flickr_request && m_flickr_request->isRunning())
        m_flickr_request->cancel();
    // The context and its token stay for the next send; only the login in progress ends.
    if (m_flickr_context)
        m_flickr_context->endLogin();
    releaseDocument();
    // The clearing below can be repeated without harm, so paths that already set the status to
    // idle may still come through here.
    setFlickrStatus(FlickrIdle);
    m_flickr_loginURL.clear();
    m_flickr_frobString.clear();
    m_flickr_userID.clear();
    m_flickr_username.clear();
    m_flickr_sets.clear();
    m_flickr_uploadedPhotoID.clear();
    m_flickr_selectedSetDictionary.clear();
    m_flickr_photoURLtoOpen.clear();
    m_flickr_lastUsedSetIndex = -1;
    // Lets go of the merged render and the send's folder, so the next send renders the document as
    // it is then.
    _cleanup();
}

// The client's reports.

void ZVSendToController::flickrUnexpected(const char* operation)
{
    // Logged before the status is reset, or the log would show 0 instead of the step that was
    // surprised.
    logOperation(operation, QStringLiteral("Code: 001. Status code: [%1]").arg(flickr_requestStatus()));
    setFlickrStatus(FlickrIdle);
    flickrEndWithErrorSheet(0);
}

// The request does not say which call an answer belongs to; the status alone decides. A new step
// needs a status of its own, a case here and one in the failure method.
void ZVSendToController::flickrAPIRequestDidCompleteWithResponse(ZVFlickrAPIRequest*,
                                                                 const ZVFlickrResponse& response)
{
    switch (flickr_requestStatus()) {
    case FlickrGetFrob:
    case FlickrGetFrobRetry:
    case FlickrGetFrobChange:
        return flickrFrobAnswer(response);
    case FlickrGetToken:
    case FlickrCheckToken:
        return flickrTokenAnswer(response);
    case FlickrGetUploadStatus:
        // Anything but "1", a missing attribute included, counts as an account that is not pro.
        m_flickr_isProAccount = response.attribute(QStringLiteral("user.ispro")) == QLatin1String("1");
        return flickrRequestSets();
    case FlickrGetSets:
        m_flickr_sets = response.list(QStringLiteral("photosets.photoset"));
        return flickrShowSendSheet();
    case FlickrUpload:
        return flickrUploadAnswer(response);
    case FlickrCreateSet: {
        const QString setID = response.attribute(QStringLiteral("photoset.id"));
        // Saved so that the new set is the one preselected at the next send.
        if (!setID.isEmpty())
            defaults().setObject(setID, FlickrLastUsedSetIDKey);
        // The set's page takes the place of the edit page for now; the photo's own page replaces
        // it if getInfo supplies one.
        m_flickr_photoURLtoOpen = webPageURL(response.attribute(QStringLiteral("photoset.url")));
        return flickrRequestPhotoInfo();
    }
    case FlickrAddPhoto:
        return flickrRequestPhotoInfo();
    case FlickrGetInfo:
        return flickrPhotoInfoAnswer(response);
    default:
        return flickrUnexpected("ZVSendToController::flickrAPIRequest:didCompleteWithResponse:");
    }
}

// Decides per step whether a failure ends the send or is worked around. Failures before the send
// sheet can be used mostly lead to a login or a shorter list; once the photo is online, a failure
// no longer ends the send with an error.
void ZVSendToController::flickrAPIRequestDidFailWithError(ZVFlickrAPIRequest*, const platform::Error& error)
{
    const char* operation = "ZVSendToController::flickrAPIRequest:didFailWithError:";
    logOperation(operation, QStringLiteral("Error: [%1]").arg(error.localizedDescription()));
    const FlickrSheetOutlets& o = flickrSheets();
    switch (flickr_requestStatus()) {
    // No step is waiting, as after a send that was ended, so nothing is shown.
    case FlickrIdle:
        return;
    case FlickrGetFrob:
        return _flickr_presentError(FlickrFrobFailed);
    case FlickrGetFrobRetry:
        o.flickr_ask_activityView->stopAnimating();
        endFlickrSheet(o.flickr_ask_window);
        _flickr_ask_setControlsEnabled(true);
        setFlickrStatus(FlickrIdle);
        return _flickr_presentError(FlickrFrobRetryFailed);
    case FlickrGetFrobChange:
        o.flickr_send_activityView->stopAnimating();
        endFlickrSheet(o.flickr_send_window);
        _flickr_send_setControlsEnabled(true);
        setFlickrStatus(FlickrIdle);
        return _flickr_presentError(FlickrFrobChangeFailed);
    case FlickrGetToken:
        // One cause is a person who came back without approving. The status must still be
        // FlickrGetToken here, since _flickr_getFrobRetry refuses any other.
        return _flickr_getFrobRetry();
    case FlickrGetUploadStatus:
        // The send goes on as for an account that is not a pro account.
        m_flickr_isProAccount = false;
        return flickrRequestSets();
    case FlickrGetSets:
        // The send sheet then offers New... alone, and the photo can still be sent.
        m_flickr_sets.clear();
        return flickrShowSendSheet();
    case FlickrUpload:
        endFlickrSheet(o.flickr_upload_window);
        return _flickr_presentError(FlickrUploadFailed);
    case FlickrCreateSet:
    case FlickrAddPhoto:
        // The photo is online; only the set step is skipped.
        return flickrRequestPhotoInfo();
    case FlickrCheckToken:
        // The stored token is no longer accepted. It is emptied and the status set to idle, which
        // _flickr_getFrob requires, and the login goes on in the authorisation sheet already
        // showing.
        m_flickr_context->setAuthToken(QString());
        setFlickrStatus(FlickrIdle);
        return _flickr_getFrob();
    case FlickrGetInfo:
        // The photo is uploaded, so the send ends as done, with the page known from the earlier
        // steps, if there is one.
        endFlickrSheet(o.flickr_upload_window);
        setFlickrStatus(FlickrIdle);
        return _flickr_uploaded_showEndSheet();
    default:
        return flickrUnexpected(operation);
    }
}
