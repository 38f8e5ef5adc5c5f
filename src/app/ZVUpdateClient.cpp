/*
 * Fetches the feed through one held request, parses it as an XML stream and hands the result to
 * the delegate as a found item, no update or an error. Delegate, address, running version and time
 * limit are read from members, so they have to be set before a check starts. The parsing is static
 * and touches no member, so it works on any bytes without a network.
 */
#include "app/ZVUpdateClient.h"

#include "document/ZVVersionsComparator.h"
#include "platform/HTTPRequest.h"

#include <QTimer>
#include <QXmlStreamReader>

namespace {

constexpr qint64 MaximumFeedSize = 1024 * 1024;

platform::Error updateError(int code, const QString& description)
{
    return platform::Error::withDescription(ZVSUErrorDomain, code, description);
}

} // namespace

ZVUpdateClient::ZVUpdateClient(QObject* parent) : QObject(parent) {}

// A request still running holds a callback into this client, so it goes first; deleting null does
// nothing.
ZVUpdateClient::~ZVUpdateClient() { delete m_request.data(); }

bool ZVUpdateClient::updateInProgress() const { return m_request != nullptr; }

int ZVUpdateClient::compareVersions(const QString& a, const QString& b)
{
    return ZVVersionsComparator::defaultComparator()->compareVersion(a, b);
}

void ZVUpdateClient::checkForUpdateInformation()
{
    if (m_request)
        m_request->cancel();
    if (m_feedURL.isEmpty()) {
        // No feed address: no host is asked, and the failure comes back as
        // from the network, on the next turn.
        QTimer::singleShot(0, this, [this] {
            // The delegate is read when the timer fires, so one cleared meanwhile gets no call;
            // the timer is dropped if this client dies first.
            if (m_delegate)
                m_delegate->updaterAbortUpdateWithError(
                    updateError(ZVSUErrorFetchFeed, QStringLiteral("No update feed address is set.")));
        });
        return;
    }
    m_request = platform::HTTPRequest::get(
        m_feedURL, m_timeLimit,
        [this](const platform::HTTPRequest::Response& response) {
            // Cleared before any report, so updateInProgress() is already false inside the
            // delegate's methods and a check started there is not overwritten.
            m_request = nullptr;
            if (!response.error.isNull()) {
                if (m_delegate)
                    m_delegate->updaterAbortUpdateWithError(
                        updateError(ZVSUErrorFetchFeed, response.error.localizedDescription()));
                return;
            }
            feedArrived(response.body);
        },
        this, MaximumFeedSize);
}

void ZVUpdateClient::feedArrived(const QByteArray& feed)
{
    platform::Error error;
    const std::optional<ZVUpdateItem> item = newestUpdate(feed, m_runningVersion, &error);
    if (!m_delegate)
        return;
    // A failure and "nothing newer" both come without an item, so the error has to be tested
    // first.
    if (!error.isNull())
        m_delegate->updaterAbortUpdateWithError(error);
    else if (item)
        m_delegate->updaterDidFindValidUpdate(*item);
    else
        m_delegate->updaterDidNotFindUpdate();
}

std::optional<ZVUpdateItem> ZVUpdateClient::newestUpdate(const QByteArray& feed, const QString& runningVersion,
                                                         platform::Error* error)
{
    const auto fail = [error](const QString& why) -> std::optional<ZVUpdateItem> {
        if (error)
            *error = updateError(ZVSUErrorParseFeed, why);
        return std::nullopt;
    };
    QXmlStreamReader reader(feed);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("zanvora-updates"))
        return fail(QStringLiteral("The update feed has no zanvora-updates element."));
    std::optional<ZVUpdateItem> newest;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("item")) {
            // Without this the next read would descend into the unknown element instead of moving
            // to its sibling.
            reader.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        ZVUpdateItem item;
        item.versionString = attributes.value(QLatin1String("version")).toString();
        item.displayVersionString = attributes.value(QLatin1String("displayVersion")).toString();
        if (item.displayVersionString.isEmpty())
            item.displayVersionString = item.versionString;
        item.date = QDate::fromString(attributes.value(QLatin1String("date")).toString(), Qt::ISODate);
        bool linesOK = false;
        const int lines = attributes.value(QLatin1String("lines")).toInt(&linesOK);
        item.releaseNotesLinesCount = linesOK ? lines : 0;
        item.releaseNotesURL = attributes.value(QLatin1String("notes")).toString();
        item.downloadURL = attributes.value(QLatin1String("download")).toString();
        reader.skipCurrentElement();
        // One item without a version fails the whole feed, even after a good item.
        if (item.versionString.isEmpty())
            return fail(QStringLiteral("An item of the update feed has no version."));
        if (compareVersions(item.versionString, runningVersion) <= 0)
            continue;
        // Strictly greater, so of two items with the same version the first stays.
        if (!newest || compareVersions(item.versionString, newest->versionString) > 0)
            newest = std::move(item);
    }
    // The loop also ends on malformed XML, so a feed cut off halfway fails here even when a newer
    // item was already found.
    if (reader.hasError())
        return fail(reader.errorString());
    return newest;
}
