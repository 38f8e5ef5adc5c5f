#pragma once

// QCCompositionRepository: the compositions installed on the system, here the
// frei0r effects in the folders of $FREI0R_PATH (separated by colons), else
// in ~/.frei0r-1/lib, /usr/local/lib/frei0r-1 and /usr/lib/frei0r-1, each
// folder with its vendor folders one level down. Every effect file describes
// itself in the helper process; one whose description the helper refuses, or
// that crashes or hangs while describing itself, is skipped with a log line,
// and the rest is listed; without a helper nothing is. The first listing reads the folders; reload()
// makes the next one read them again.
//
//   auto& repository = QCCompositionRepository::sharedCompositionRepository();
//   for (const auto& composition : repository.compositionsWithProtocols({QCCompositionProtocolImageFilter}))
//       qDebug() << composition->identifier();
//
// Main thread only.

#include "plugins/compositions/QCComposition.h"

#include <memory>
#include <optional>
#include <vector>

class ZVFrei0rHostConnection;

class QCCompositionRepository {
public:
    using CompositionList = std::vector<std::shared_ptr<const QCComposition>>;

    static QCCompositionRepository& sharedCompositionRepository();
    // The folders effects are looked for in, as the environment says.
    static QStringList frei0rSearchFolders();

    QCCompositionRepository(QStringList folders, std::shared_ptr<ZVFrei0rHostConnection> host);
    // Over compositions already described, in that order (tests); reload() empties it.
    QCCompositionRepository(CompositionList compositions, std::shared_ptr<ZVFrei0rHostConnection> host);

    // The compositions that follow any of the protocols, in the order of the
    // folders and, within one, of the file names. `attributes` must all be
    // among a composition's own (none of ours has more than its name).
    CompositionList compositionsWithProtocols(const QStringList& protocols, const QVariantMap& attributes = {});
    // Null for an identifier the repository does not list.
    std::shared_ptr<const QCComposition> compositionWithIdentifier(const QString& identifier);
    const CompositionList& allCompositions();
    void reload() { m_compositions.reset(); }

    const std::shared_ptr<ZVFrei0rHostConnection>& host() const { return m_host; }

private:
    void scan();
    // False when the helper cannot be started: no further file can be read.
    bool scanFile(const QString& path);

    QStringList m_folders;
    std::shared_ptr<ZVFrei0rHostConnection> m_host;
    std::optional<CompositionList> m_compositions;
};
