// Send To Flickr against the test Flickr: the login through a browser that
// approves, goes back to the callback and makes the application active
// again; the token in the keychain; the send sheet; the upload with its
// arguments, its JPEG and its progress; the set steps; every failure path;
// and the File menu's item.

#include "FlickrTestSupport.h"
#include "SendToTestSupport.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVProgressView.h"
#include "document/ZVDocumentInfoPanelController.h"
#include "platform/Keychain.h"
#include "platform/LocalizedString.h"
#include "sharing/ZVFlickrAPIContext.h"

#include <QTimer>

namespace SendToFlickrTest {

namespace {

using C = ZVSendToController;
using zvtest::MockFlickrServer;

// The account the server names in its access_token and checkToken answers, where the former sends
// it encoded as 12345%40N00. It is also the account name of the keychain item.
const QString kNSID = QStringLiteral("12345@N00");
// The "photopage" address in the getInfo answer that SetUp() prepares.
const QString kPhotoPage = QStringLiteral("https://www.flickr.com/photos/tester/4242/");

// Records what the controller reports and lets a test act at the first progress report.
class ObservedController : public ZVSendToController {
public:
    ObservedController()
    {
        connect(this, &ZVSendToController::flickrRequestStatusChanged, this, [this](qint64 status) {
            // Idle and immediate repeats are dropped, so 1, 1, 4, 0 would be kept as 1, 4 if 0 is
            // idle. A status that comes back after a different one is recorded again.
            if (status != FlickrIdle && (statuses.isEmpty() || statuses.last() != status))
                statuses.append(status);
        });
        connect(this, &ZVSendToController::flickrErrorPresented, this,
                [this](qint64 code) { errors.append(code); });
    }
    void flickrAPIRequestImageUploadSentBytes(ZVFlickrAPIRequest* request, quint64 sent, quint64 total) override
    {
        // The base class goes first so that the indicator already shows this report when it is
        // read below.
        ZVSendToController::flickrAPIRequestImageUploadSentBytes(request, sent, total);
        const ZVProgressView* indicator = flickrSheets().flickr_upload_indicator;
        progress.append({indicator->doubleValue(), indicator->maxValue()});
        // Last, because the hook may stop the upload from within the report.
        if (onProgress)
            onProgress();
    }
    QList<qint64> statuses;
    QList<qint64> errors;
    QList<std::pair<double, double>> progress;
    std::function<void()> onProgress;
};

// Each test gets its own server, keychain and list of opened pages. The server is a member, so the
// endpoint defaults point at it before SetUp() runs.
class SendToFlickrTest : public sendtotest::SendToFixture {
protected:
    void SetUp() override
    {
        sendtotest::SendToFixture::SetUp();
        // The base may skip the test. Nothing below is installed then, and TearDown() asks the
        // same question before it undoes anything.
        if (IsSkipped())
            return;
        // Keeps the tokens in memory and out of the keychain of whoever runs the tests.
        platform::Keychain::setDefaultKeychain(keychain);
        setCredentials(true);
        // The controller remembers the account, the set and the popup choices between sends. A
        // value left over would preselect something the test did not ask for.
        for (const QString& key : flickrDefaults())
            defaults().removeObjectForKey(key);
        windowtest::TestApplication::beeps = 0;
        // Pages are handed to the fixture instead of a real browser. The opener holds this, so
        // TearDown() must put the previous one back before the fixture goes.
        m_previousOpener = ZVApplicationDelegate::setURLOpener([this](const QUrl& url) { openedInBrowser(url); });
        flickr.answerMethod("flickr.people.getUploadStatus",
                            R"(<user id="12345@N00" ispro="1"><username>tester</username></user>)");
        // The set without a title is not offered in the popup, so "Bridges" with the id 333 stands
        // at index 1, not 2.
        flickr.answerMethod("flickr.photosets.getList",
                            R"(<photosets><photoset id="111"><title>Holidays</title></photoset>)"
                            R"(<photoset id="222"><title></title></photoset>)"
                            R"(<photoset id="333"><title>Bridges</title></photoset></photosets>)");
        flickr.answerMethod("flickr.photosets.create",
                            R"(<photoset id="999" url="https://www.flickr.com/photos/tester/sets/999/" />)");
        // Adding a photo answers with an empty rsp; the ok status is the whole message.
        flickr.answerMethod("flickr.photosets.addPhoto", "");
        // The address of another type comes first, so code that just took the first one would fail
        // the comparison with kPhotoPage.
        flickr.answerMethod("flickr.photos.getInfo",
                            R"(<photo id="4242"><urls><url type="other">https://www.flickr.com/other/</url>)"
                            R"(<url type="photopage">https://www.flickr.com/photos/tester/4242/</url></urls></photo>)");
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            ZVApplicationDelegate::setURLOpener(m_previousOpener);
            platform::Keychain::setDefaultKeychain(nullptr);
            setCredentials(false);
            for (const QString& key : flickrDefaults())
                defaults().removeObjectForKey(key);
            // These two checks run after each test that was not skipped, so each one also shows
            // that its requests were signed correctly and that none of the secrets reached the
            // log.
            EXPECT_EQ(flickr.badSignatures, 0);
            EXPECT_EQ(zvtest::leakedSecret(log.text()), QString()) << "in the log:\n" << log.text().toStdString();
        }
        sendtotest::SendToFixture::TearDown();
    }

    QString storedToken() const
    {
        // A missing item reads as an empty string, which differs from any token the server hands
        // out.
        return keychain->findGenericPassword(C::FlickrKeychainService, kNSID).value_or(QString());
    }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
    // Cleared before and after each test. A further default that the controller remembers belongs
    // in this list, or it will carry over into the next test.
    static QStringList flickrDefaults()
    {
        return {C::FlickrUserIDKey, C::FlickrFreshKey, C::FlickrLastUsedSetIDKey, C::FlickrLastUsedVisibilityTagKey,
                C::FlickrLastUsedQualityTagKey};
    }
    static void setCredentials(bool set)
    {
        if (set) {
            defaults().setObject(zvtest::FlickrTestKey, ZVFlickrAPIContext::APIKeyKey);
            defaults().setObject(zvtest::FlickrTestSecret, ZVFlickrAPIContext::SharedSecretKey);
        } else {
            // Both are removed, since the Flickr item of the menu depends on the two of them
            // together.
            defaults().removeObjectForKey(ZVFlickrAPIContext::APIKeyKey);
            defaults().removeObjectForKey(ZVFlickrAPIContext::SharedSecretKey);
        }
    }

    // The person's browser: it shows the page and, on the authorisation
    // page, approves, goes back to the callback and returns to the editor.
    void openedInBrowser(const QUrl& url)
    {
        // Recorded before the checks, so pages the person does not approve, and photo pages, are
        // listed too.
        pages.append(url);
        if (!approves || !url.path().endsWith(QLatin1String("/authorize")))
            return;
        // Put off until the event loop runs again, so the controller has returned from opening the
        // page. returnTo() turns the event loop itself and would otherwise run the controller's
        // answers in the middle of its own call.
        QTimer::singleShot(0, qApp, [this] {
            browser.returnTo(flickr.approvedCallback());
            // Sent after the callback was visited. In the other order the controller would look
            // for the approval before it had arrived, which is the failure with code 1005.
            Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        });
    }

    static bool waitForStatus(const C& controller, qint64 status)
    {
        // The status is polled, so this suits states that last until the person acts, such as the
        // send sheet. One that passes quickly could be missed.
        return QTest::qWaitFor([&] { return controller.flickr_requestStatus() == status; }, 10000);
    }
    static bool waitForSheet(const QPointer<UmbraSheet>& sheet)
    {
        // The pointer is taken by reference, so a sheet that is created during the wait is
        // noticed.
        return QTest::qWaitFor([&] { return sheet && sheet->isVisible(); }, 10000);
    }
    // From the start to the send sheet, logging in through the browser when needed.
    void reachSendSheet(ObservedController& controller, ZVDocument& document)
    {
        controller.runForTag(C::Flickr, &document);
        // Either state may come: a held or stored token leads straight to the send sheet, and
        // otherwise the login waits for the browser.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const qint64 status = controller.flickr_requestStatus();
            return status == C::FlickrWaitingForBrowser || status == C::FlickrSendSheet;
        }, 10000)) << controller.flickr_requestStatus();
        // The click opens the login page, and openedInBrowser() does the rest. With approves set
        // to false the wait below would run out after ten seconds.
        if (controller.flickr_requestStatus() == C::FlickrWaitingForBrowser)
            controller.flickrSheets().flickr_ask_setupButton->performClick();
        ASSERT_TRUE(waitForStatus(controller, C::FlickrSendSheet));
        ASSERT_TRUE(controller.flickrSheets().flickr_send_window->isVisible());
    }
    static void chooseSet(C& controller, int index)
    {
        // The action is called by hand after the selection, standing in for a person's choice in
        // the popup.
        controller.flickrSheets().flickr_send_setsPopup->selectItemAtIndex(index);
        controller.flickr_send_setChangeAction();
    }
    static QStringList setTitles(C& controller)
    {
        QStringList titles;
        // Separators take part as "---", so the position in the returned list equals the popup
        // index that chooseSet() expects.
        for (const ZVMenuItem& item : controller.flickrSheets().flickr_send_setsPopup->popUpCell()->menu())
            titles.append(item.separator ? QStringLiteral("---") : item.title);
        return titles;
    }
    // The common end of each failure: one error with the given code, its sheet as the only one of
    // the five visible, and the controller ready for another send. It closes the error sheet
    // itself.
    void expectEndedInError(ObservedController& controller, qint64 code)
    {
        // The whole list is compared, so a second error from the same failure also fails the test.
        EXPECT_EQ(controller.errors, QList<qint64>{code});
        const C::FlickrSheetOutlets& o = controller.flickrSheets();
        EXPECT_TRUE(o.flickr_error_default_window->isVisible());
        for (UmbraSheet* sheet : {o.flickr_ask_window.data(), o.flickr_send_window.data(),
                                  o.flickr_upload_window.data(), o.flickr_uploaded_window.data()})
            EXPECT_FALSE(sheet->isVisible()) << sheet->objectName().toStdString() << " still attached";
        EXPECT_EQ(controller.flickr_requestStatus(), C::FlickrIdle);
        // A document still held here would keep the controller busy with a send that is over.
        EXPECT_EQ(controller.documentToUse(), nullptr) << "cleaned up";
        EXPECT_TRUE(controller.flickr_userID().isEmpty());
        o.flickr_error_default_okButton->performClick();
        EXPECT_FALSE(o.flickr_error_default_window->isVisible());
    }

    // The first member, so that it captures before the server exists and is destroyed after it.
    zvtest::StandardErrorCapture log;
    // More requests than the default of 20, because one test starts twelve sends against the same
    // server.
    MockFlickrServer flickr{200};
    zvtest::ReturningBrowser browser;
    std::shared_ptr<platform::Keychain> keychain = platform::Keychain::makeInMemoryKeychain();
    QList<QUrl> pages;
    // Set to false, the page is opened and recorded but nobody comes back from it, which holds the
    // login at that point.
    bool approves = true;

private:
    ZVApplicationDelegate::URLOpener m_previousOpener;
};

TEST_F(SendToFlickrTest, AFirstSendLogsInUploadsIntoTheSavedSetAndASecondStartsWithTheHeldToken)
{
    // The id of "Bridges" in the prepared list. With a saved set the sheet needs no title, and the
    // photo is added to that set after the upload.
    defaults().setObject(QStringLiteral("333"), C::FlickrLastUsedSetIDKey);
    ZVDrawWindowController& window = makeDocument({1500, 1000});
    window.window()->setWindowTitle(QStringLiteral("Harbour at dusk"));
    ZVDocument& document = *window.zvDocument();
    // The empty keyword in the middle must leave no trace in the tags checked below.
    document.documentInfoPanelController()->setDocumentKeywordList(
        {QStringLiteral("harbour"), QString(), QStringLiteral("blue hour")});
    ObservedController controller;
    reachSendSheet(controller, document);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0], controller.flickr_loginURL());
    // The stored form joins the token and its secret with a colon, so one keychain item is enough
    // to sign again later.
    EXPECT_EQ(storedToken(), zvtest::FlickrAuthToken);
    EXPECT_EQ(defaults().stringForKey(C::FlickrUserIDKey), kNSID);
    EXPECT_EQ(controller.flickr_username(), QStringLiteral("tester"));
    EXPECT_TRUE(controller.flickr_isProAccount());
    // The saved id was found in the list the server sent, not merely read back from the defaults.
    EXPECT_EQ(controller.flickr_selectedSetDictionary().value(QStringLiteral("id")), QStringLiteral("333"));

    // The tag for friends and family, which gives the 0, 1, 1 of the upload arguments below.
    controller.flickrSheets().flickr_send_visibilityPopup->selectItemWithTag(3);
    controller.flickr_send_sendAction();
    ASSERT_TRUE(waitForSheet(controller.flickrSheets().flickr_uploaded_window));
    // The full course of a first send, from the request token to the photo's information. The
    // return to idle is missing because ObservedController drops it.
    EXPECT_EQ(controller.statuses, (QList<qint64>{1, 4, 5, 6, 7, 8, 9, 13, 14}));
    EXPECT_TRUE(controller.errors.isEmpty());
    EXPECT_EQ(controller.flickr_requestStatus(), C::FlickrIdle);

    const QMap<QString, QString> upload = flickr.arguments.value(QStringLiteral("upload"));
    EXPECT_EQ(upload.value(QStringLiteral("is_public")), QStringLiteral("0"));
    EXPECT_EQ(upload.value(QStringLiteral("is_friend")), QStringLiteral("1"));
    EXPECT_EQ(upload.value(QStringLiteral("is_family")), QStringLiteral("1"));
    // Each keyword is quoted and followed by a space, the last one included.
    EXPECT_EQ(upload.value(QStringLiteral("tags")), QStringLiteral("\"harbour\" \"blue hour\" "));
    // The parts also hold the text arguments of the form, so the picture is looked up by name.
    const auto photo = std::find_if(flickr.uploadedParts.begin(), flickr.uploadedParts.end(),
                                    [](const auto& part) { return part.name == "photo"; });
    ASSERT_NE(photo, flickr.uploadedParts.end());
    EXPECT_EQ(photo->fileName, QByteArray("Harbour at dusk.jpg"));
    EXPECT_EQ(photo->contentType, QByteArray("image/jpeg"));
    const std::optional<sendtotest::JPEGHeader> header = sendtotest::readJPEGHeader(photo->data);
    ASSERT_TRUE(header);
    // The longer side is reduced from 1500 to 1024, and 1000 x 1024 / 1500 = 682.67 is rounded up
    // to 683.
    EXPECT_EQ(header->width, 1024u) << "Web";
    EXPECT_EQ(header->height, 683u);
    const QMap<QString, QString> add = flickr.arguments.value(QStringLiteral("flickr.photosets.addPhoto"));
    EXPECT_EQ(add.value(QStringLiteral("photoset_id")), QStringLiteral("333"));
    EXPECT_EQ(add.value(QStringLiteral("photo_id")), QStringLiteral("4242"));
    EXPECT_EQ(flickr.arguments.value(QStringLiteral("flickr.photos.getInfo")).value(QStringLiteral("photo_id")),
              QStringLiteral("4242"));

    ASSERT_FALSE(controller.progress.isEmpty());
    EXPECT_EQ(controller.progress.last().first, controller.progress.last().second);
    // The total counts the form's other fields and boundaries too, so it must exceed the picture
    // alone.
    EXPECT_GT(controller.progress.last().second, double(photo->data.size())) << "the whole request";
    EXPECT_FALSE(controller.flickrSheets().flickr_upload_stopButton->isEnabled()) << "all bytes sent";
    // The choice made on the sheet is kept for the next send.
    EXPECT_EQ(defaults().integerForKey(C::FlickrLastUsedVisibilityTagKey), 3);
    EXPECT_EQ(defaults().integerForKey(C::FlickrLastUsedQualityTagKey), 0);

    EXPECT_TRUE(controller.flickrSheets().flickr_uploaded_viewPhotoButton->isVisibleTo(
        controller.flickrSheets().flickr_uploaded_window));
    EXPECT_EQ(controller.flickr_photoURLtoOpen(), QUrl(kPhotoPage));
    controller.flickr_uploaded_viewPhotoAction();
    EXPECT_EQ(pages.last(), QUrl(kPhotoPage));
    // The document is held while the done sheet is up, and leaving it through the photo page lets
    // go of it.
    EXPECT_EQ(controller.documentToUse(), nullptr);

    // The token is held: no login, no browser.
    controller.statuses.clear();
    reachSendSheet(controller, document);
    // Checking the held token takes the place of the login's statuses; the rest of the way to the
    // sheet is the same.
    EXPECT_EQ(controller.statuses, (QList<qint64>{11, 6, 7, 8}));
    // Still the login page and the photo page from the first send, and no third one.
    EXPECT_EQ(pages.size(), 2);
    controller.flickr_send_cancelAction();
    EXPECT_FALSE(controller.flickrSheets().flickr_send_window->isVisible());
    EXPECT_EQ(controller.flickr_requestStatus(), C::FlickrIdle);
}

TEST_F(SendToFlickrTest, ANewControllerFindsTheStoredTokenAndARejectedOneLogsInAgainWithoutAnError)
{
    ZVDocument& document = makeColouredDocument({60, 40});
    // The account in the defaults and the token under that account in the keychain are what an
    // earlier run leaves behind. Both are needed to find the token.
    defaults().setObject(kNSID, C::FlickrUserIDKey);
    keychain->addGenericPassword(C::FlickrKeychainService, kNSID, zvtest::FlickrAuthToken);
    {
        // The first controller is gone before the second begins, so the second has only the stored
        // token to go by.
        ObservedController controller;
        reachSendSheet(controller, document);
        EXPECT_EQ(controller.statuses, (QList<qint64>{11, 6, 7, 8}));
        EXPECT_TRUE(pages.isEmpty());
        controller.flickr_send_cancelAction();
    }
    // Takes the place of the good token under the same account. The server does not know it and
    // answers the check with error 98.
    keychain->addGenericPassword(C::FlickrKeychainService, kNSID, QStringLiteral("72157-revoked:"));
    ObservedController controller;
    reachSendSheet(controller, document);
    // The check comes first and its refusal leads into the ordinary login, without an error sheet
    // in between.
    EXPECT_EQ(controller.statuses, (QList<qint64>{11, 1, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(controller.errors.isEmpty());
    // The new login has overwritten the rejected token.
    EXPECT_EQ(storedToken(), zvtest::FlickrAuthToken);
    controller.flickr_send_cancelAction();
}

TEST_F(SendToFlickrTest, ChangeAccountForgetsTheNSIDAndAsksForAFreshLoginUntilATokenArrives)
{
    ZVDocument& document = makeColouredDocument({60, 40});
    ObservedController controller;
    reachSendSheet(controller, document);
    controller.statuses.clear();
    // Holds the new login at the browser, so the state between the two accounts can be looked at.
    approves = false;
    controller.flickrSheets().flickr_send_changeAccountsButton->performClick();
    EXPECT_FALSE(defaults().hasValueForKey(C::FlickrUserIDKey));
    // The mark outlives the click: it is still there when the login waits for the browser, and
    // goes only once a token has arrived. A login given up halfway therefore leaves it set.
    EXPECT_EQ(defaults().stringForKey(C::FlickrFreshKey), QStringLiteral("next"));
    EXPECT_TRUE(controller.flickr_context()->authToken().isEmpty());
    ASSERT_TRUE(waitForStatus(controller, C::FlickrWaitingForBrowser));
    EXPECT_FALSE(controller.flickrSheets().flickr_send_window->isVisible());
    EXPECT_TRUE(controller.flickrSheets().flickr_ask_window->isVisible());
    // The address must be the one that asks for a fresh login. The ordinary one could hand back
    // the account still signed in to the browser.
    EXPECT_EQ(controller.flickr_loginURL(), controller.flickr_context()->freshLoginURL(controller.flickr_frobString(),
                                                                                      QStringLiteral("write")));
    EXPECT_EQ(defaults().stringForKey(C::FlickrFreshKey), QStringLiteral("next"));
    // The old account's item stays.
    EXPECT_TRUE(keychain->findGenericPassword(C::FlickrKeychainService, kNSID));

    approves = true;
    controller.flickrSheets().flickr_ask_setupButton->performClick();
    ASSERT_TRUE(waitForStatus(controller, C::FlickrSendSheet));
    // A fresh login begins with 3 where an ordinary one begins with 1.
    EXPECT_EQ(controller.statuses, (QList<qint64>{3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(defaults().hasValueForKey(C::FlickrFreshKey));
    EXPECT_EQ(defaults().stringForKey(C::FlickrUserIDKey), kNSID);
    controller.flickr_send_cancelAction();
}

TEST_F(SendToFlickrTest, TheSendSheetOffersTheSetsNewLastTheSizesOfTheAccountAndTakesItsHeight)
{
    ZVDocument& document = makeColouredDocument({60, 40});
    // Replaces the pro account from SetUp(); it has to happen before the send sheet is reached,
    // since the status is asked for on the way there.
    flickr.answerMethod("flickr.people.getUploadStatus", R"(<user id="12345@N00" ispro="0" />)");
    // A size remembered from a pro account, which this account may not use.
    defaults().setInteger(C::FlickrActualSize, C::FlickrLastUsedQualityTagKey);
    defaults().setInteger(4, C::FlickrLastUsedVisibilityTagKey);
    ObservedController controller;
    reachSendSheet(controller, document);
    const C::FlickrSheetOutlets& o = controller.flickrSheets();

    EXPECT_EQ(setTitles(controller), (QStringList{"Holidays", "Bridges", "---", ZVLocalizedString("New...")}));
    // "Holidays" is 0, "Bridges" 1, the separator 2 and "New..." 3.
    EXPECT_EQ(o.flickr_send_setsPopup->indexOfSelectedItem(), 3) << "no saved set";
    EXPECT_TRUE(o.flickr_send_setTitleField->isVisibleTo(o.flickr_send_window));
    EXPECT_EQ(o.flickr_send_window->height(), C::FlickrNewSetSheetHeight);
    EXPECT_TRUE(controller.flickr_selectedSetDictionary().isEmpty());

    EXPECT_FALSE(controller.flickr_isProAccount());
    // Sent by hand so that the items are validated without a menu opening on the screen.
    Q_EMIT o.flickr_send_qualityPopup->willPopUp();
    for (const ZVMenuItem& item : o.flickr_send_qualityPopup->popUpCell()->menu())
        EXPECT_EQ(item.enabled, item.tag == C::FlickrWeb) << item.tag;
    EXPECT_EQ(o.flickr_send_qualityPopup->popUpCell()->selectedItem()->tag, C::FlickrWeb) << "2 is for pro accounts";
    EXPECT_EQ(o.flickr_send_visibilityPopup->popUpCell()->selectedItem()->tag, 4);
    // The Mail sizes of the same tags stay enabled.
    EXPECT_TRUE(controller.validateMenuItem(o.flickr_send_qualityPopup->popUpCell()->menu()[2], nullptr));

    // Measured on the tall sheet and compared on the short one: the buttons have to move with the
    // lower edge when the height changes.
    const int bottomGap = o.flickr_send_window->height() - o.flickr_send_sendButton->geometry().bottom();
    chooseSet(controller, 1);
    EXPECT_EQ(o.flickr_send_window->height(), C::FlickrSendSheetHeight);
    EXPECT_FALSE(o.flickr_send_setTitleField->isVisibleTo(o.flickr_send_window));
    EXPECT_EQ(o.flickr_send_window->height() - o.flickr_send_sendButton->geometry().bottom(), bottomGap);
    // The index counts the sets offered, so 1 must lead to 333 and not to the untitled 222 that
    // was left out.
    EXPECT_EQ(controller.flickr_selectedSetDictionary().value(QStringLiteral("id")), QStringLiteral("333"));
    EXPECT_EQ(controller.flickr_lastUsedSetIndex(), 1);
    chooseSet(controller, 3);
    EXPECT_EQ(o.flickr_send_window->height(), C::FlickrNewSetSheetHeight);
    EXPECT_EQ(o.flickr_send_window->focusWidget(), o.flickr_send_setTitleField);

    // New... without a title: a beep, and the sheet stays.
    o.flickr_send_window->setFocus();
    o.flickr_send_sendButton->performClick();
    EXPECT_EQ(windowtest::TestApplication::beeps, 1);
    EXPECT_EQ(controller.flickr_requestStatus(), C::FlickrSendSheet);
    EXPECT_TRUE(o.flickr_send_window->isVisible());
    EXPECT_EQ(o.flickr_send_window->focusWidget(), o.flickr_send_setTitleField);
    // The beep comes before any upload, so the photo does not go online without a set.
    EXPECT_EQ(flickr.server().requestCount(QStringLiteral("/services/upload/")), 0);
    controller.flickr_send_cancelAction();

    // Without sets only New... is offered.
    flickr.answerMethod("flickr.photosets.getList", "<photosets />");
    reachSendSheet(controller, document);
    EXPECT_EQ(setTitles(controller), QStringList{ZVLocalizedString("New...")});
    controller.flickr_send_cancelAction();
}

TEST(SendToFlickrArguments, VisibilityTagsAndKeywordsGiveTheirUploadArguments)
{
    // Writes the three values as one short text, with a dash for a missing key: tag 3 gives "011",
    // a tag without an entry "---".
    const auto visibility = [](std::int64_t tag) {
        const QVariantMap map = C::_flickr_upload_visibilityDictionaryByTag(tag);
        QString text;
        for (const char* key : {"is_public", "is_friend", "is_family"})
            text += map.value(QLatin1String(key), QStringLiteral("-")).toString();
        return text;
    };
    // Tags 0 to 4 have an entry. The others check both ends of that range and must give an empty
    // map, not some default visibility.
    const std::pair<std::int64_t, const char*> visibilities[]
        = {{0, "000"}, {1, "010"}, {2, "001"}, {3, "011"}, {4, "111"}, {5, "---"}, {7, "---"}, {-1, "---"}};
    for (const auto& [tag, expected] : visibilities)
        EXPECT_EQ(visibility(tag), QLatin1String(expected)) << tag;
    EXPECT_TRUE(C::_flickr_upload_visibilityDictionaryByTag(7).isEmpty());

    EXPECT_EQ(C::_flickr_upload_tagsStringFromKeywords({"sea", "", "old \"pier\""}),
              QStringLiteral("\"sea\" \"old \"pier\"\" "));
    EXPECT_EQ(C::_flickr_upload_tagsStringFromKeywords({}), QString());
    // Keywords that are all empty count as none, so no stray quotes or spaces are sent.
    EXPECT_EQ(C::_flickr_upload_tagsStringFromKeywords({"", ""}), QString());
}

TEST_F(SendToFlickrTest, ANewSetIsMadeWithThePhotoAndSavedAsTheLastSet)
{
    // Wide enough that the "Optimized" size has to reduce it.
    ZVDocument& document = makeColouredDocument({4000, 1000});
    ObservedController controller;
    reachSendSheet(controller, document);
    const C::FlickrSheetOutlets& o = controller.flickrSheets();
    // No set is saved, so "New..." is already selected and its title field is in use without a
    // call of chooseSet().
    o.flickr_send_setTitleField->setStringValue(QStringLiteral("Piers"));
    // The ampersand would split the query if it were not encoded, so it checks the way through the
    // request.
    o.flickr_send_setDescriptionField->setStringValue(QStringLiteral("Old & new"));
    o.flickr_send_qualityPopup->selectItemWithTag(C::FlickrOptimized);
    o.flickr_send_visibilityPopup->selectItemWithTag(4);
    controller.flickr_send_sendAction();
    ASSERT_TRUE(waitForSheet(o.flickr_uploaded_window));
    // Cut from the upload on, because the login before it is covered elsewhere. Compared with a
    // send into a saved set, 10 stands where 13 stood.
    EXPECT_EQ(controller.statuses.mid(controller.statuses.indexOf(9)), (QList<qint64>{9, 10, 14}));
    const QMap<QString, QString> create = flickr.arguments.value(QStringLiteral("flickr.photosets.create"));
    EXPECT_EQ(create.value(QStringLiteral("title")), QStringLiteral("Piers"));
    EXPECT_EQ(create.value(QStringLiteral("description")), QStringLiteral("Old & new"));
    // The set is created around the photo, so the upload has to come first and no separate adding
    // follows.
    EXPECT_EQ(create.value(QStringLiteral("primary_photo_id")), QStringLiteral("4242"));
    // The id from the server's answer, so the next send would preselect the new set.
    EXPECT_EQ(defaults().stringForKey(C::FlickrLastUsedSetIDKey), QStringLiteral("999"));
    EXPECT_EQ(flickr.arguments.value(QStringLiteral("upload")).value(QStringLiteral("is_public")), QStringLiteral("1"));
    EXPECT_EQ(flickr.arguments.value(QStringLiteral("upload")).value(QStringLiteral("tags")), QString());
    const auto photo = std::find_if(flickr.uploadedParts.begin(), flickr.uploadedParts.end(),
                                    [](const auto& part) { return part.name == "photo"; });
    ASSERT_NE(photo, flickr.uploadedParts.end());
    const std::optional<sendtotest::JPEGHeader> header = sendtotest::readJPEGHeader(photo->data);
    ASSERT_TRUE(header);
    // 3048 / 4000 is 0.762, which takes the height from 1000 to 762.
    EXPECT_EQ(header->width, 3048u) << "Optimized";
    EXPECT_EQ(header->height, 762u);
    EXPECT_EQ(controller.flickr_photoURLtoOpen(), QUrl(kPhotoPage));
    controller.flickr_uploaded_okAction();
    EXPECT_EQ(controller.documentToUse(), nullptr);
}

TEST_F(SendToFlickrTest, AFailingSetStepStillEndsAtTheDoneSheetWithThePhotoPage)
{
    ZVDocument& document = makeColouredDocument({60, 40});
    ObservedController controller;
    // The photo is already online when either step fails, so the person must see the done sheet
    // and not an error. The second pass uses the same controller and starts with its held token.
    for (const char* step : {"flickr.photosets.addPhoto", "flickr.photos.getInfo"}) {
        SCOPED_TRACE(step);
        controller.statuses.clear();
        // With a saved set the send goes through addPhoto; with a new one that step would not be
        // called and the cue would stay unused.
        defaults().setObject(QStringLiteral("111"), C::FlickrLastUsedSetIDKey);
        reachSendSheet(controller, document);
        flickr.failNext(QLatin1String(step),
                        {200, R"(<rsp stat="fail"><err code="1" msg="Photoset not found" /></rsp>)"});
        controller.flickr_send_sendAction();
        ASSERT_TRUE(waitForSheet(controller.flickrSheets().flickr_uploaded_window));
        EXPECT_TRUE(controller.errors.isEmpty());
        // Without the photo's information the upload-edit page is offered.
        const QUrl expected = QLatin1String(step) == QLatin1String("flickr.photos.getInfo")
            ? QUrl(QStringLiteral("https://www.flickr.com/photos/upload/edit/?ids=4242"))
            : QUrl(kPhotoPage);
        // A failed addPhoto does not stop the question for the photo's information, so the proper
        // page is still found in that case.
        EXPECT_EQ(controller.flickr_photoURLtoOpen(), expected);
        EXPECT_FALSE(controller.flickrSheets().flickr_uploaded_viewPhotoButton->isHidden());
        controller.flickr_uploaded_okAction();
    }
}

TEST_F(SendToFlickrTest, StopCancelsTheUploadAndNothingArrivesAfterIt)
{
    ZVDocument& document = makeColouredDocument({60, 40});
    ObservedController controller;
    // A saved set lets the send start without a title.
    defaults().setObject(QStringLiteral("111"), C::FlickrLastUsedSetIDKey);
    reachSendSheet(controller, document);
    bool stopped = false;
    controller.onProgress = [&] {
        // Further progress reports may already be under way, so the stop is carried out on the
        // first one only.
        if (std::exchange(stopped, true))
            return;
        EXPECT_TRUE(controller.flickrSheets().flickr_upload_window->isVisible());
        // Called from within the request's own report, the hardest moment for a cancel: the
        // request is still on the stack.
        controller.flickr_upload_stopAction();
    };
    controller.flickr_send_sendAction();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped; }, 10000));
    // Removed before the second send, which has to run to its end.
    controller.onProgress = nullptr;
    // Checked without waiting, since the cancel must have taken effect by the time it returned.
    EXPECT_EQ(controller.flickr_requestStatus(), C::FlickrIdle);
    EXPECT_FALSE(controller.flickr_request()->isRunning());
    EXPECT_FALSE(controller.flickrSheets().flickr_upload_window->isVisible());
    EXPECT_EQ(controller.documentToUse(), nullptr);

    // The next send runs undisturbed to its end.
    reachSendSheet(controller, document);
    controller.flickr_send_sendAction();
    ASSERT_TRUE(waitForSheet(controller.flickrSheets().flickr_uploaded_window));
    // An answer or failure left over from the stopped upload would show up here as an error.
    EXPECT_TRUE(controller.errors.isEmpty());
    EXPECT_FALSE(flickr.steps.contains(QStringLiteral("flickr.photosets.create")));
    controller.flickr_uploaded_okAction();
}

TEST_F(SendToFlickrTest, EachFailureEndsItsSheetAndShowsTheErrorSheetWithItsCode)
{
    using Setup = std::function<void(MockFlickrServer&, ObservedController&)>;
    // Makes a setup that cues one failing step. The answer is copied into it, while the step's
    // name is kept as a pointer and so has to be a literal.
    const auto failing = [](const char* step, MockFlickrServer::Answer answer) {
        return [step, answer](MockFlickrServer& server, ObservedController&) {
            server.failNext(QLatin1String(step), answer);
        };
    };
    const MockFlickrServer::Answer serverError{500, "busy"};
    const Setup none = [](MockFlickrServer&, ObservedController&) {};
    const struct {
        // The code expected in the error sheet; it also selects the special handling of some cases
        // in the loop.
        qint64 code;
        // Before the start, then at the send sheet (none: the failure comes first).
        Setup beforeStart;
        // Left empty for failures that come before the send sheet, which is how the loop tells the
        // two kinds apart.
        Setup atSendSheet;
    } cases[] = {
        {1001, none, {}},
        {1002, failing("request_token", serverError), {}},
        {1003, failing("access_token", {401, "oauth_problem=token_rejected"}), {}},
        {1004, none, failing("request_token", serverError)},
        {1005, none, {}},
        {1006, failing("flickr.auth.oauth.checkToken",
                       {200, R"(<rsp stat="ok"><oauth><token>t</token><perms>write</perms>)"
                             R"(<user nsid="12345@N00" /></oauth></rsp>)"}),
         {}},
        {1007, failing("flickr.auth.oauth.checkToken",
                       {200, R"(<rsp stat="ok"><oauth><token>t</token><perms>read</perms>)"
                             R"(<user nsid="12345@N00" username="tester" /></oauth></rsp>)"}),
         {}},
        {1008, none, [](MockFlickrServer&, ObservedController&) {
             // The injection applies to all controllers, so the loop clears it after each case.
             ZVSendToController::setFailureInjectionForTesting([](C::Step step) { return step == C::Step::Encoding; });
         }},
        {1009, none, failing("upload", serverError)},
        {1010, none, failing("upload", {200, R"(<rsp stat="ok"></rsp>)"})},
        {1011, [](MockFlickrServer& server, ObservedController&) {
             // The set has a title and is therefore offered, but has no id the photo could be
             // added to. This list stays for the next case, which uses only "New...".
             server.answerMethod("flickr.photosets.getList",
                                 "<photosets><photoset><title>No id</title></photoset></photosets>");
             defaults().removeObjectForKey(C::FlickrLastUsedSetIDKey);
         },
         [](MockFlickrServer&, ObservedController& controller) { chooseSet(controller, 0); }},
        {1012, none, [](MockFlickrServer&, ObservedController& controller) {
             // Lets the send pass the check for a title; the loop empties the field again once the
             // send has started.
             controller.flickrSheets().flickr_send_setTitleField->setStringValue(QStringLiteral("Piers"));
         }},
    };
    // Document and controller are new for each case, but the server, the keychain and the defaults
    // carry over, so the order matters. Case 1005 needs a start that goes to the login, and 1004
    // before it has just forgotten the account.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ZVDocument& document = makeColouredDocument({60, 40});
        ObservedController controller;
        c.beforeStart(flickr, controller);
        // These two act on the login's first request while it is still under way, so nothing here
        // may turn the event loop before the status is checked.
        if (c.code == 1001 || c.code == 1005) {
            controller.runForTag(C::Flickr, &document);
            ASSERT_EQ(controller.flickr_requestStatus(), C::FlickrGetFrob);
            if (c.code == 1001) {
                // An answer without a frob gives no login page.
                controller.flickrAPIRequestDidCompleteWithResponse(controller.flickr_request(), ZVFlickrResponse());
            } else {
                // The application becomes active although no browser has come back with an
                // approval.
                controller._flickr_applicationDidBecomeActive();
                EXPECT_TRUE(log.text().contains(
                    "ZVError: <ZVSendToController::_flickr_applicationDidBecomeActive> Code: 001"));
            }
        } else if (!c.atSendSheet) {
            controller.runForTag(C::Flickr, &document);
            if (c.code == 1003) {
                // The token request fails, and so does the login asked again.
                ASSERT_TRUE(waitForStatus(controller, C::FlickrWaitingForBrowser));
                // Cued only now, because the first request_token call must succeed to get as far
                // as the browser.
                flickr.failNext(QStringLiteral("request_token"), serverError);
            }
            // Case 1002 ends before any browser is needed, while the others have to be helped
            // through it.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return controller.flickr_requestStatus() == C::FlickrWaitingForBrowser || !controller.errors.isEmpty();
            }, 10000));
            if (controller.errors.isEmpty())
                controller.flickrSheets().flickr_ask_setupButton->performClick();
        } else {
            reachSendSheet(controller, document);
            // The cue is set after the first login is done, so it meets the login that changing
            // the account begins.
            if (c.code == 1004) {
                c.atSendSheet(flickr, controller);
                controller.flickr_send_changeAccountAction();
            } else if (c.code == 1012) {
                // "New..." is the last item whatever sets are listed above it.
                chooseSet(controller, controller.flickrSheets().flickr_send_setsPopup->numberOfItems() - 1);
                c.atSendSheet(flickr, controller);
                controller.flickr_send_sendAction();
                // The title is gone by the time the photo is online.
                controller.flickrSheets().flickr_send_setTitleField->setStringValue(QString());
            } else {
                // The first set offered, so that no title is needed.
                chooseSet(controller, 0);
                c.atSendSheet(flickr, controller);
                controller.flickr_send_sendAction();
            }
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.errors.isEmpty(); }, 10000));
        // Also closes the error sheet, which leaves the screen clear for the next case.
        expectEndedInError(controller, c.code);
        // Harmless for the cases that injected nothing, and needed after 1008, or later encodings
        // would fail too.
        ZVSendToController::setFailureInjectionForTesting({});
        if (c.code == 1011 || c.code == 1012) {
            EXPECT_TRUE(log.text().contains("Code: 001"));
        }
    }
    EXPECT_TRUE(log.text().contains("ZVError: <ZVSendToController::flickrAPIRequest:didFailWithError:> Error: ["));
}

TEST_F(SendToFlickrTest, AnAnswerNoStepWaitsForIsLoggedAndEndsInTheErrorSheet)
{
    ZVDocument& document = makeColouredDocument({60, 40});
    ObservedController controller;
    reachSendSheet(controller, document);
    // The send sheet waits for the person and not for an answer, so this one belongs to no step.
    // The 8 in the logged text is the status of that sheet.
    controller.flickrAPIRequestDidCompleteWithResponse(controller.flickr_request(), ZVFlickrResponse());
    EXPECT_TRUE(log.text().contains(
        "ZVError: <ZVSendToController::flickrAPIRequest:didCompleteWithResponse:> Code: 001. Status code: [8]"));
    // An unexpected answer has no code of its own and is reported as 0.
    expectEndedInError(controller, 0);
    EXPECT_TRUE(controller.canRunTag(C::Flickr)) << "the send ended";
}

TEST_F(SendToFlickrTest, OnlyWebPagesAreOpened)
{
    // The photo page and the set's address both come from the server's answers, and here neither
    // is a web address. With both refused there is nothing to fall back on.
    flickr.answerMethod("flickr.photos.getInfo",
                        R"(<photo id="4242"><urls><url type="photopage">javascript:alert(1)</url></urls></photo>)");
    flickr.answerMethod("flickr.photosets.create", R"(<photoset id="999" url="file:///etc/passwd" />)");
    ZVDocument& document = makeColouredDocument({60, 40});
    ObservedController controller;
    reachSendSheet(controller, document);
    // A new set is made so that its address in the create answer comes into play as well.
    controller.flickrSheets().flickr_send_setTitleField->setStringValue(QStringLiteral("Piers"));
    controller.flickr_send_sendAction();
    ASSERT_TRUE(waitForSheet(controller.flickrSheets().flickr_uploaded_window));
    EXPECT_TRUE(controller.flickr_photoURLtoOpen().isEmpty());
    EXPECT_TRUE(controller.flickrSheets().flickr_uploaded_viewPhotoButton->isHidden());
    // Called directly although the button is hidden, to show that the action itself opens nothing.
    controller.flickr_uploaded_viewPhotoAction();
    EXPECT_EQ(pages.size(), 1) << "only the login page";
}

TEST_F(SendToFlickrTest, AFailedUploadStatusGoesOnToTheSetsAsForAnAccountWithoutPro)
{
    // The account's status only decides which sizes are offered, so losing it must not end the
    // send.
    flickr.failNext(QStringLiteral("flickr.people.getUploadStatus"), {500, "busy"});
    ZVDocument& document = makeColouredDocument({60, 40});
    ObservedController controller;
    reachSendSheet(controller, document);
    // The same course as a login without any failure.
    EXPECT_EQ(controller.statuses, (QList<qint64>{1, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(controller.flickr_isProAccount());
    EXPECT_FALSE(controller.flickrSheets().flickr_ask_window->isVisible());
    EXPECT_TRUE(controller.errors.isEmpty());
    controller.flickr_send_cancelAction();
}

TEST_F(SendToFlickrTest, CancellingTheLoginStopsWatchingForTheReturnAndDropsThePendingAnswer)
{
    approves = false;
    ZVDocument& document = makeColouredDocument({60, 40});
    ObservedController controller;
    controller.runForTag(C::Flickr, &document);
    ASSERT_TRUE(waitForStatus(controller, C::FlickrWaitingForBrowser));
    // The page is opened but not approved, so the controller is left watching for the application
    // to become active.
    controller.flickrSheets().flickr_ask_setupButton->performClick();
    EXPECT_TRUE(controller.flickr_observesActivation());
    controller.flickrSheets().flickr_ask_cancelButton->performClick();
    EXPECT_FALSE(controller.flickr_observesActivation());
    EXPECT_FALSE(controller.flickrSheets().flickr_ask_window->isVisible());
    // The callback is the genuine one from this login; only the closed listener keeps it from
    // being answered.
    EXPECT_TRUE(browser.returnTo(flickr.approvedCallback()).isEmpty()) << "the login's listener is closed";
    // If the controller were still watching, this would end in the error for a return without an
    // approval.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(controller.errors.isEmpty());

    // Cancelled while the stored token is checked: the check ends with it,
    // and the next send makes its own.
    approves = true;
    // A complete login, so that the next start has a token to check.
    reachSendSheet(controller, document);
    controller.flickr_send_cancelAction();
    controller.runForTag(C::Flickr, &document);
    // Read straight after the start: the status is set at once, and the server's answer cannot
    // arrive before the event loop turns.
    ASSERT_EQ(controller.flickr_requestStatus(), C::FlickrCheckToken);
    controller.flickr_ask_cancel();
    EXPECT_FALSE(controller.flickr_request()->isRunning());
    // Cleared so that the list below shows the new check alone. A late answer to the cancelled one
    // would add to it or leave an error.
    controller.statuses.clear();
    reachSendSheet(controller, document);
    EXPECT_EQ(controller.statuses, (QList<qint64>{11, 6, 7, 8}));
    EXPECT_TRUE(controller.errors.isEmpty());
    controller.flickr_send_cancelAction();
}

TEST_F(SendToFlickrTest, HelpAsksForTheFlickrPage)
{
    ZVDocument& document = makeColouredDocument({60, 40});
    ObservedController controller;
    // The button works while the login's first request is still running, so there is nothing to
    // wait for.
    controller.runForTag(C::Flickr, &document);
    controller.flickrSheets().flickr_ask_helpButton->performClick();
    EXPECT_EQ(helpTags, std::vector<int>{10317});
    // Ends the request that was started only to bring up the sheet.
    controller.flickr_ask_cancel();
}

TEST_F(SendToFlickrTest, TheFileMenusFlickrItemNeedsTheKeyAndTheSecret)
{
    sendtotest::InstalledMainMenu installed;
    QMenu* sendTo = installed.sendTo();
    ASSERT_NE(sendTo, nullptr);
    // value() gives null for a missing item, where at() would stop the test program.
    QAction* item = sendTo->actions().value(1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ZVMainMenu::tagOfItem(item), ZVMainMenu::SendToFlickrTag);
    EXPECT_EQ(item->text(), ZVLocalizedString("Flickr..."));

    ZVDocumentController documents;
    // The menu item is validated against the active document, so a window has to be showing first.
    ZVDrawWindowController& window = showActiveDocumentWindow(documents);
    installed.menu->validateMenu(sendTo);
    // Shows that the item can be enabled at all; the checks in the loop would otherwise prove
    // little.
    EXPECT_TRUE(item->isEnabled());

    for (const QString& key : {ZVFlickrAPIContext::APIKeyKey, ZVFlickrAPIContext::SharedSecretKey}) {
        SCOPED_TRACE(key.toStdString());
        // Puts back what the previous pass removed, so exactly one of the two is missing each
        // time.
        setCredentials(true);
        defaults().removeObjectForKey(key);
        installed.menu->validateMenu(sendTo);
        EXPECT_FALSE(item->isEnabled());
        // Performed anyway, it sends nothing.
        window.file_sendTo(ZVMainMenu::SendToFlickrTag);
        // The window returns a more general type, and the cast gives null if it made some other
        // controller.
        auto* controller = dynamic_cast<ZVSendToController*>(window.sendToController());
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->documentToUse(), nullptr);
        // No request object was even created, so the send was turned down before its first step.
        EXPECT_EQ(controller->flickr_request(), nullptr);
    }
    // The server saw no call from either pass.
    EXPECT_TRUE(flickr.steps.isEmpty());
    // Closed while the document controller it belongs to still exists.
    closeDocumentWindow(documents, window);
}

} // namespace

}  // namespace SendToFlickrTest
