#pragma once

// The tree of a Flickr answer. An element is a map of its attributes (name to
// text), its child elements (name to the child's map, or to a list of maps
// when the name repeats) and its text under "_text". Paths are dotted:
// "auth.token" is an element, "auth.user.nsid" may end on an attribute; a
// list on the way stands for its first element.

#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class ZVFlickrResponse {
public:
    static inline const QString TextKey = QStringLiteral("_text");

    ZVFlickrResponse() = default;
    explicit ZVFlickrResponse(QVariantMap root) : m_root(std::move(root)) {}

    // The children of Flickr's "rsp" element. A stat="fail" answer becomes an
    // error of ZVFlickrAPIErrorDomain with Flickr's code and message, text
    // that is not such XML one of code ZVFlickrAPIBadAnswerError; both name
    // the method.
    static ZVFlickrResponse fromRESTAnswer(const QByteArray& xml, const QString& method, platform::Error& error);

    const QVariantMap& root() const { return m_root; }
    // Invalid when nothing is there.
    QVariant value(const QString& path) const;
    // The text of the element at the path (or the attribute's value).
    QString text(const QString& path) const;
    // The value of the attribute that ends the path.
    QString attribute(const QString& path) const { return text(path); }
    // The elements at the path; one element is a list of one.
    QVariantList list(const QString& path) const;

    // The text of an element taken from a tree or a list.
    static QString textOf(const QVariant& element);

private:
    QVariantMap m_root;
};
