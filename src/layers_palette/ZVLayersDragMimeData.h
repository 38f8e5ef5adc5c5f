#pragma once

// The data of a drag of layer rows. Besides the palette's own types it offers
// file URLs ("text/uri-list") for targets outside the program; the files are
// written only when a target asks for them, once per drag, into a private
// folder of the process (mode 0700, removed at exit).

#include <QMimeData>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class ZVLayersDragMimeData : public QMimeData {
    Q_OBJECT

public:
    static inline const QString uriListType = QStringLiteral("text/uri-list");
    // Writes the files into the folder and answers their names.
    using FileWriter = std::function<QStringList(const QString& folder)>;

    explicit ZVLayersDragMimeData(FileWriter writer);

    bool hasFormat(const QString& mimeType) const override;
    QStringList formats() const override;
    // The files' URLs; empty when nothing could be written.
    QList<QUrl> promisedFileURLs() const;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    FileWriter m_writer;
    mutable std::optional<QList<QUrl>> m_urls;
};
