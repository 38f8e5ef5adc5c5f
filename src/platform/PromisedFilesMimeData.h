#pragma once

// The data of a drag that can hand files to targets outside the program: it
// offers file URLs ("text/uri-list") beside whatever types are set on it, and
// writes the files only when a target asks for them, once per drag, into a
// folder of its own inside a private folder of the process (mode 0700,
// removed at exit). X11 has no file promises; this stands in for them.
//
//   auto* data = new platform::PromisedFilesMimeData([](const QString& folder) {
//       return QStringList{writeOneFileInto(folder)}; // the names written
//   });
//   data->setData(ownType, ids);

#include <QMimeData>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace platform {

class PromisedFilesMimeData : public QMimeData {
    Q_OBJECT

public:
    static inline const QString uriListType = QStringLiteral("text/uri-list");
    // Writes the files into the folder and answers their names.
    using FileWriter = std::function<QStringList(const QString& folder)>;

    explicit PromisedFilesMimeData(FileWriter writer);

    bool hasFormat(const QString& mimeType) const override;
    QStringList formats() const override;
    // The files' URLs; empty when nothing could be written.
    QList<QUrl> promisedFileURLs() const;
    // Whether a target asked for the files yet.
    bool filesWereWritten() const { return m_urls.has_value(); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    FileWriter m_writer;
    mutable std::optional<QList<QUrl>> m_urls;
};

// A file name made from a title that stays inside its folder: separators and
// control characters become "-", leading dots go, and an empty result
// becomes the fallback.
QString safeFileName(const QString& name, const QString& fallback);

} // namespace platform
