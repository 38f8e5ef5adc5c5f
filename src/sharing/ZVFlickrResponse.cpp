/*
 * Turns Flickr's XML into a tree of variant maps and looks things up in it by dotted path.
 * readElement descends recursively and addChild decides how each child is filed, while
 * fromRESTAnswer checks the frame around them and turns a reported failure into an error. On the
 * reading side, value walks the path, and text and list shape what it finds. Callers must look at
 * the error first, because a failed parse also returns an empty response.
 */
#include "sharing/ZVFlickrResponse.h"

#include "sharing/ZVFlickrAPIRequest.h"

#include <QXmlStreamReader>

namespace {

// Deeper nesting than any Flickr answer has is hostile; it would only cost stack.
constexpr int MaximumDepth = 32;

// Files a child under its name. The first "photo" is stored as a map, the second turns the entry
// into a list of two and the third is appended, so document order is kept.
void addChild(QVariantMap& parent, const QString& name, QVariantMap child)
{
    auto existing = parent.find(name);
    if (existing == parent.end() || existing->typeId() == QMetaType::QString) {
        parent.insert(name, child); // a child element wins over an attribute of its name
        return;
    }
    if (existing->typeId() == QMetaType::QVariantList) {
        QVariantList list = existing->toList();
        list.append(std::move(child));
        *existing = list;
        return;
    }
    *existing = QVariantList{*existing, std::move(child)};
}

// Reads the element the reader stands on, up to its end.
bool readElement(QXmlStreamReader& reader, QVariantMap& element, int depth)
{
    // The root is read at depth 0, so an element at depth 32 is still taken and one at 33 ends the
    // parse. The raised error supplies the reason that fromRESTAnswer reports.
    if (depth > MaximumDepth) {
        reader.raiseError(QStringLiteral("The answer is nested too deeply."));
        return false;
    }
    // Must come before the next readNext, as the reader holds the attributes only while it stands
    // on the start tag.
    for (const QXmlStreamAttribute& attribute : reader.attributes())
        element.insert(attribute.name().toString(), attribute.value().toString());
    QString text;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = reader.name().toString();
            QVariantMap child;
            if (!readElement(reader, child, depth + 1))
                return false;
            addChild(element, name, std::move(child));
            break;
        }
        case QXmlStreamReader::Characters:
            // The reader may deliver one text in several tokens, for example around a comment or a
            // child element, so they are joined.
            text += reader.text();
            break;
        // Always this element's own end, since the recursive call has consumed the end tags of its
        // children.
        case QXmlStreamReader::EndElement:
            // Indentation between children is dropped, but real text is stored untrimmed.
            if (!text.trimmed().isEmpty())
                element.insert(ZVFlickrResponse::TextKey, text);
            return true;
        default:
            break;
        }
    }
    // Reached when the input ends or breaks before the end tag.
    return false;
}

platform::Error badAnswer(const QString& method, const QString& reason)
{
    return platform::Error::withDescription(ZVFlickrAPIErrorDomain, ZVFlickrAPIBadAnswerError,
                                            QStringLiteral("%1: the answer could not be read (%2).").arg(method, reason));
}

} // namespace

ZVFlickrResponse ZVFlickrResponse::fromRESTAnswer(const QByteArray& xml, const QString& method, platform::Error& error)
{
    QXmlStreamReader reader(xml);
    // Passes over the XML declaration and comments before the root element.
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
    }
    QVariantMap rsp;
    if (reader.tokenType() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("rsp")
        || !readElement(reader, rsp, 0)) {
        error = badAnswer(method, reader.hasError() ? reader.errorString() : QStringLiteral("no rsp element"));
        return {};
    }
    // Nothing may follow but white space and comments.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            reader.raiseError(QStringLiteral("more than one root element"));
    }
    // A premature end alone is let pass, since the end tag of "rsp" has been read by now.
    if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        error = badAnswer(method, reader.errorString());
        return {};
    }
    const QString stat = rsp.value(QStringLiteral("stat")).toString();
    if (stat == QLatin1String("fail")) {
        const QVariantMap err = rsp.value(QStringLiteral("err")).toMap();
        const int code = err.value(QStringLiteral("code")).toInt();
        const QString message = err.value(QStringLiteral("msg")).toString();
        // A missing or non-numeric code converts to 0. Negative codes are this program's own, so a
        // -1 taken from an answer would pass for a transfer error.
        if (code <= 0) {
            error = badAnswer(method, QStringLiteral("a failure without a code"));
            return {};
        }
        // Flickr's code is used unchanged: code 98 gives an error with code 98 and "Flickr error
        // 98" in its text.
        error = platform::Error(ZVFlickrAPIErrorDomain, code,
                                {{platform::Error::LocalizedDescriptionKey,
                                  QStringLiteral("%1: Flickr error %2: %3").arg(method).arg(code).arg(message)},
                                 {ZVFlickrAPIErrorMessageKey, message}});
        return {};
    }
    if (stat != QLatin1String("ok")) {
        error = badAnswer(method, QStringLiteral("no stat"));
        return {};
    }
    // Checked and no longer needed, so the caller sees only the content.
    rsp.remove(QStringLiteral("stat"));
    // Clears an error left from earlier use of the caller's variable, as callers judge success by
    // it.
    error = {};
    return ZVFlickrResponse(std::move(rsp));
}

// Walks one step at a time and takes the first entry of a list it has to pass through: in
// "photos.photo.id" with three photos, the id is that of the first. A list at the end of the path
// is returned whole, which list relies on. Stepping below an attribute or a missing name gives an
// invalid value.
QVariant ZVFlickrResponse::value(const QString& path) const
{
    QVariant current = m_root;
    for (const QStringView step : QStringView(path).split(QLatin1Char('.'))) {
        if (current.typeId() == QMetaType::QVariantList) {
            const QVariantList list = current.toList();
            current = list.isEmpty() ? QVariant() : list.first();
        }
        if (current.typeId() != QMetaType::QVariantMap)
            return {};
        current = current.toMap().value(step.toString());
    }
    return current;
}

QString ZVFlickrResponse::text(const QString& path) const { return textOf(value(path)); }

// Spares callers the difference between one child and several. An attribute or a missing path
// gives an empty list.
QVariantList ZVFlickrResponse::list(const QString& path) const
{
    const QVariant found = value(path);
    if (found.typeId() == QMetaType::QVariantList)
        return found.toList();
    if (found.typeId() == QMetaType::QVariantMap)
        return {found};
    return {};
}

// An attribute is its own text, an element gives what is stored under TextKey, and a list answers
// for its first entry. Anything else, such as an invalid value from a failed lookup, gives an
// empty text.
QString ZVFlickrResponse::textOf(const QVariant& element)
{
    switch (element.typeId()) {
    case QMetaType::QString:
        return element.toString();
    case QMetaType::QVariantMap:
        return element.toMap().value(TextKey).toString();
    case QMetaType::QVariantList: {
        const QVariantList list = element.toList();
        return list.isEmpty() ? QString() : textOf(list.first());
    }
    default:
        return {};
    }
}
