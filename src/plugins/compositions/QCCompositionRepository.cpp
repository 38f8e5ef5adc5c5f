/*
 * Finds the installed frei0r effects and answers queries about them by protocol, attribute or
 * identifier. The first query scans the search folders, asking the host connection to describe
 * each library, and keeps the list in m_compositions; later queries read that list, so effects
 * installed afterwards do not appear. An effect that cannot be described is logged and skipped,
 * but a host that does not start ends the scan.
 */
#include "plugins/compositions/QCCompositionRepository.h"

#include "platform/Log.h"
#include "plugins/compositions/ZVFrei0rHostConnection.h"

#include <QDir>
#include <QFileInfo>

QCCompositionRepository& QCCompositionRepository::sharedCompositionRepository()
{
    // The search folders are worked out once, at the first call, so a later change to the
    // environment has no effect on this instance.
    static QCCompositionRepository repository(frei0rSearchFolders(), ZVFrei0rHostConnection::sharedConnection());
    return repository;
}

QStringList QCCompositionRepository::frei0rSearchFolders()
{
    const QString fromEnvironment = qEnvironmentVariable("FREI0R_PATH");
    // The variable replaces the default folders and does not add to them; "/a::/b" gives "/a" and
    // "/b".
    if (!fromEnvironment.isEmpty())
        return fromEnvironment.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return {QDir::homePath() + QStringLiteral("/.frei0r-1/lib"), QStringLiteral("/usr/local/lib/frei0r-1"),
            QStringLiteral("/usr/lib/frei0r-1")};
}

QCCompositionRepository::QCCompositionRepository(QStringList folders, std::shared_ptr<ZVFrei0rHostConnection> host)
    : m_folders(std::move(folders)), m_host(std::move(host))
{
}

// The list is set from the start, so a repository built this way never scans.
QCCompositionRepository::QCCompositionRepository(CompositionList compositions,
                                                 std::shared_ptr<ZVFrei0rHostConnection> host)
    : m_host(std::move(host)), m_compositions(std::move(compositions))
{
}

// One shared protocol is enough, but all the attributes must be equal. An empty protocol list
// therefore finds nothing, while an empty attribute map excludes nothing.
QCCompositionRepository::CompositionList
QCCompositionRepository::compositionsWithProtocols(const QStringList& protocols, const QVariantMap& attributes)
{
    CompositionList found;
    for (const auto& composition : allCompositions()) {
        const bool follows = std::any_of(protocols.begin(), protocols.end(), [&](const QString& protocol) {
            return composition->protocols().contains(protocol);
        });
        const bool matches = std::all_of(attributes.keyValueBegin(), attributes.keyValueEnd(), [&](const auto& pair) {
            return composition->attributes().value(pair.first) == pair.second;
        });
        if (follows && matches)
            found.push_back(composition);
    }
    return found;
}

std::shared_ptr<const QCComposition> QCCompositionRepository::compositionWithIdentifier(const QString& identifier)
{
    for (const auto& composition : allCompositions()) {
        if (composition->identifier() == identifier)
            return composition;
    }
    return nullptr;
}

const QCCompositionRepository::CompositionList& QCCompositionRepository::allCompositions()
{
    if (!m_compositions)
        scan();
    return *m_compositions;
}

void QCCompositionRepository::scan()
{
    // The list must exist before the first file is looked at: scanFile calls
    // compositionWithIdentifier, which would otherwise find no list and start the scan again
    // without end.
    m_compositions.emplace();
    for (const QString& folder : m_folders) {
        const QDir directory(folder);
        if (!directory.exists())
            continue;
        QFileInfoList files = directory.entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
        // Goes one level down only; a library two folders deep is not found.
        for (const QFileInfo& vendor : directory.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            files += QDir(vendor.absoluteFilePath()).entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
        for (const QFileInfo& file : files) {
            // What was found so far stays as the final list, and later queries do not try again.
            if (!scanFile(file.absoluteFilePath()))
                return;
        }
    }
}

bool QCCompositionRepository::scanFile(const QString& path)
{
    // The same file reached through two folders is one composition.
    if (compositionWithIdentifier(path))
        return true;
    std::optional<frei0r::EffectInfo> effect = m_host->describeEffect(path);
    // Without a running host every remaining file would fail alike, so this stops the scan with
    // one log line instead of one per file.
    if (!effect && m_host->lastFailure() == ZVFrei0rHostConnection::Failure::NotStarted) {
        ZV_LOG(QStringLiteral("No frei0r effects are listed: %1").arg(m_host->lastError()));
        return false;
    }
    if (!effect) {
        QString reason = m_host->lastError();
        if (m_host->lastFailure() == ZVFrei0rHostConnection::Failure::Crashed)
            reason = QStringLiteral("it crashed while describing itself");
        else if (m_host->lastFailure() == ZVFrei0rHostConnection::Failure::TimedOut)
            reason = QStringLiteral("it did not describe itself within %1 ms").arg(m_host->timeLimit().count());
        ZV_LOG(QStringLiteral("Skipped the frei0r effect %1: %2").arg(path, reason));
        // True means the scan goes on, not that the effect was added.
        return true;
    }
    // A mixer of three yields null here and is left out without a log line.
    if (auto composition = QCComposition::compositionWithEffect(std::move(*effect)))
        m_compositions->push_back(std::move(composition));
    return true;
}
