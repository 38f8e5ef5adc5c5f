// A gradient's forms outside the program: its entry as a property list, the
// single-gradient file, library files, and the pasteboard types of copy,
// paste and drag and drop.

#include "paint/TinctGradient.h"

#include "paint/TinctGradientMimeData.h"
#include "platform/AtomicFile.h"
#include "platform/LocalizedString.h"
#include "platform/PropertyList.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>

#include <sys/stat.h>

namespace {

constexpr mode_t kSingleGradientFileMode = 0644;

// One size for the whole process, 256 by 256 until set. It is returned by reference so that the
// setter can assign to it; the TIFF and PDF forms both read it.
QSize& pictureSize()
{
    static QSize size(256, 256);
    return size;
}

// The description must contain %1, which takes the file name without its folder; the full path
// goes into the error separately.
platform::Error notAFileOfKind(const QString& path, const QString& description)
{
    return platform::Error(platform::PropertyListErrorDomain, platform::PropertyListReadUnsupportedError,
                           {{platform::Error::LocalizedDescriptionKey, description.arg(QFileInfo(path).fileName())},
                            {platform::Error::FilePathKey, path}});
}

// The root dictionary of a property-list file; empty, with an error, when the
// file cannot be read or its root is something else.
std::optional<QVariantMap> dictionaryOfFile(const QString& path, const QString& notADictionary,
                                            platform::Error* error)
{
    // A read failure keeps the error readFile reports; only a readable file with the wrong root
    // gets the caller's own wording.
    const std::optional<QVariant> root = platform::PropertyList::readFile(path, error);
    if (!root)
        return std::nullopt;
    if (root->typeId() != QMetaType::QVariantMap) {
        if (error)
            *error = notAFileOfKind(path, notADictionary);
        return std::nullopt;
    }
    return root->toMap();
}

// Compares the exact type, so a decoded value that is anything but a gradient, an invalid one
// included, gives null.
TinctGradient::Pointer gradientOf(const QVariant& object)
{
    return object.typeId() == qMetaTypeId<TinctGradient::Pointer>() ? object.value<TinctGradient::Pointer>()
                                                                    : nullptr;
}

QByteArray tiffOfImage(const QImage& image)
{
    // Premultiplied 32-bit rows are blue, green, red, alpha in memory, the
    // buffer's own order.
    const QImage rows = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Rows of 32-bit pixels need no padding, so the image is one unbroken block of width times
    // height pixels. The image stays in scope until the TIFF bytes have been made.
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSizeRGBA_pixels(
        platform::Size{double(rows.width()), double(rows.height())}, rows.constBits());
    if (!buffer)
        return {};
    return ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(std::move(buffer))->tiffRepresenation();
}

} // namespace

// The entry and the single-gradient file.

QVariantMap TinctGradient::plistRepresentation() const
{
    // The coder starts out holding the class name, and encodeWithCoder adds the gradient's own
    // values beside it.
    TesselPlistKeyValueCoding coder(QVariantMap{{TesselPlistKeyValueCoding::ClassNameKey, ClassName}});
    encodeWithCoder(coder);
    return coder.dictionary();
}

QByteArray TinctGradient::fileRepresentation() const
{
    return platform::PropertyList::toData(plistRepresentation(), platform::PropertyListFormat::XML);
}

bool TinctGradient::writeToFile(const QString& path, bool atomically, platform::Error* error) const
{
    const QByteArray data = fileRepresentation();
    bool written = false;
    if (atomically) {
        written = platform::AtomicFile::writeData(data, path, error);
    } else {
        QFile file(path);
        // Opening with Truncate empties an existing file at once, so a failure after that loses
        // its old contents. A write shorter than the data counts as a failure.
        written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
        if (!written && error)
            *error = platform::Error::withDescription(
                platform::AtomicFile::ErrorDomain, platform::PropertyListFileWriteError,
                ZVLocalizedString("The file \u201c%1\u201d couldn\u2019t be saved.").arg(QFileInfo(path).fileName()));
    }
    // The mode is set explicitly because the umask may have narrowed it when the file was created.
    // The result of chmod does not change the answer.
    if (written)
        ::chmod(QFile::encodeName(path).constData(), kSingleGradientFileMode);
    return written;
}

TinctGradient::Pointer TinctGradient::gradientWithPlist(const QVariantMap& plist)
{
    return gradientOf(TesselPlistKeyValueCoding::unarchiveFromPropertyListFormat(plist));
}

TinctGradient::Pointer TinctGradient::gradientWithContentsOfFile(const QString& path, platform::Error* error)
{
    const QString notAGradient = ZVLocalizedString("The file \u201c%1\u201d is not a gradient file.");
    const std::optional<QVariantMap> plist = dictionaryOfFile(path, notAGradient, error);
    if (!plist)
        return nullptr;
    // A dictionary that decodes to something else is reported with the same message as a file
    // whose root is no dictionary.
    Pointer gradient = gradientWithPlist(*plist);
    if (!gradient && error)
        *error = notAFileOfKind(path, notAGradient);
    return gradient;
}

// Library files.

std::vector<TinctGradient::Pointer> TinctGradient::gradientsWithContentsOfLibraryFile(const QString& path,
                                                                                      platform::Error* error)
{
    const QString notALibrary = ZVLocalizedString("The file \u201c%1\u201d is not a gradient library.");
    const std::optional<QVariantMap> root = dictionaryOfFile(path, notALibrary, error);
    if (!root)
        return {};
    // The whole root is decoded in one go, so the entries of the list arrive as gradient objects,
    // not as dictionaries.
    const QVariant decoded = TesselPlistKeyValueCoding::unarchiveFromPropertyListFormat(*root);
    const QVariant entries = decoded.typeId() == QMetaType::QVariantMap
        ? decoded.toMap().value(LibraryGradientsKey)
        : QVariant();
    // A missing key gives an invalid value, which is no list either, so a wrong root, a missing
    // key and a wrong entry type all end in this error.
    if (entries.typeId() != QMetaType::QVariantList) {
        if (error)
            *error = notAFileOfKind(path, notALibrary);
        return {};
    }
    std::vector<Pointer> gradients;
    // Entries that are not gradients are skipped without an error: three entries with one foreign
    // give two gradients. An empty result may thus also come from a readable library, and only the
    // error tells the two apart.
    for (const QVariant& entry : entries.toList()) {
        if (Pointer gradient = gradientOf(entry))
            gradients.push_back(std::move(gradient));
    }
    return gradients;
}

bool TinctGradient::writeLibraryFile(const std::vector<Pointer>& gradients, const QString& path,
                                     platform::Error* error)
{
    QVariantList entries;
    // Wrapped as Pointer, the very type gradientOf looks for when a library is read back.
    for (const Pointer& gradient : gradients)
        entries.append(QVariant::fromValue(gradient));
    const QVariantMap root =
        TesselPlistKeyValueCoding::archiveFromPropertyListFormat({{LibraryGradientsKey, entries}});
    const QByteArray data = platform::PropertyList::toData(root, platform::PropertyListFormat::XML, error);
    // Empty data stops here, before the file at the path is touched.
    return !data.isEmpty() && platform::AtomicFile::writeData(data, path, error);
}

// Pasteboard forms.

const QStringList& TinctGradient::readablePasteboardTypes()
{
    // The order is the preference: gradientWithPasteboard takes the first type present, so
    // gradient data wins over a file.
    static const QStringList types{PasteboardType, FileNamesPasteboardType};
    return types;
}

const QStringList& TinctGradient::writablePasteboardTypes()
{
    static const QStringList types{PasteboardType};
    return types;
}

// Looks only at the types and reads no data, so a true answer is no promise. A list of two files
// passes here, yet gradientWithPasteboard returns null for it.
bool TinctGradient::canInitalizeFromPasteboard(const QMimeData* pasteboard)
{
    if (!pasteboard)
        return false;
    for (const QString& type : readablePasteboardTypes()) {
        if (pasteboard->hasFormat(type))
            return true;
    }
    return false;
}

TinctGradient::Pointer TinctGradient::gradientWithPasteboard(const QMimeData* pasteboard)
{
    if (!pasteboard)
        return nullptr;
    QString offered;
    for (const QString& type : readablePasteboardTypes()) {
        if (pasteboard->hasFormat(type)) {
            offered = type;
            break;
        }
    }
    // Only the chosen type is tried. Gradient data that cannot be decoded gives null, even if a
    // file is offered as well.
    if (offered == PasteboardType) {
        const std::optional<QVariant> plist = platform::PropertyList::fromData(pasteboard->data(PasteboardType));
        if (!plist || plist->typeId() != QMetaType::QVariantMap)
            return nullptr;
        return gradientWithPlist(plist->toMap());
    }
    if (offered == FileNamesPasteboardType) {
        const QList<QUrl> urls = pasteboard->urls();
        // A gradient stands for exactly one file; several files, none, or a remote address are
        // refused.
        if (urls.size() != 1 || !urls.first().isLocalFile())
            return nullptr;
        const QString path = urls.first().toLocalFile();
        // Only the text after the last dot counts, and the comparison is case-sensitive.
        if (QFileInfo(path).suffix() != SingleGradientExtension)
            return nullptr;
        return gradientWithContentsOfFile(path);
    }
    return nullptr;
}

bool TinctGradient::writeToPasteboard(TinctGradientMimeData& pasteboard) const
{
    // This must come first, as it clears the types, and any form written earlier would be lost.
    pasteboard.declareTypes();
    // Only the gradient's own type decides the answer; a PDF or TIFF that could not be made is
    // simply not offered.
    const bool written = writeType(PasteboardType, pasteboard);
    writeType(PDFPasteboardType, pasteboard);
    writeType(TIFFPasteboardType, pasteboard);
    return written;
}

// Used where a file is wanted: it offers a gradient file in place of the TIFF picture. As in
// writeToPasteboard, the answer reports on the gradient data alone.
bool TinctGradient::writeFileToPasteboard(TinctGradientMimeData& pasteboard) const
{
    pasteboard.declareTypes();
    writeType(FileNamesPasteboardType, pasteboard);
    const bool written = writeType(PasteboardType, pasteboard);
    writeType(PDFPasteboardType, pasteboard);
    return written;
}

bool TinctGradient::writeType(const QString& type, TinctGradientMimeData& pasteboard) const
{
    QByteArray data;
    if (type == PasteboardType) {
        data = platform::PropertyList::toData(plistRepresentation(), platform::PropertyListFormat::Binary);
    } else if (type == TIFFPasteboardType) {
        data = tiffOfImage(swatchImageWithSize(pasteboardImageSize(), false));
    } else if (type == PDFPasteboardType) {
        data = pdf();
    } else if (type == FileNamesPasteboardType) {
        // The bytes are made now and only the writing waits, so later changes to the gradient do
        // not reach the offered file.
        const QByteArray contents = fileRepresentation();
        if (contents.isEmpty())
            return false;
        pasteboard.provideFileOnDemand(SingleGradientFileName, contents);
        return true;
    }
    // An unknown type leaves the data empty as well, so it is refused here like a form that
    // failed.
    if (data.isEmpty())
        return false;
    pasteboard.setData(type, data);
    return true;
}

void TinctGradient::setPasteboardImageSize(QSize size)
{
    // Each side is raised to at least 1, so 0 by 50 becomes 1 by 50 and the picture is never
    // empty.
    pictureSize() = size.expandedTo({1, 1});
}

QSize TinctGradient::pasteboardImageSize()
{
    return pictureSize();
}

QByteArray TinctGradient::pdf() const
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    const QSize size = pasteboardImageSize();
    {
        // One point a unit, so the page is the picture size.
        QPdfWriter writer(&buffer);
        // At 72 dots an inch one painter unit is one point. The page settings come before begin,
        // so the painter starts on a page of the right size.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        // Linear and radial fills reach the page as an image with one pixel a point, since
        // paintSampled works in device pixels.
        fillRect(painter, QRectF(QPointF(0, 0), QSizeF(size)));
        // The painter has to end while the writer still exists; the writer in turn is gone before
        // the data is returned, so the document is finished by then.
        painter.end();
    }
    return data;
}
