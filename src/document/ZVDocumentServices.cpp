/*
 * Answers small application-wide questions for the document: the installed palettes, kept as plain
 * pointers that setShared swaps, the shared document controller, and the formats that can be
 * written. The close question's callbacks run from here too.
 */
#include "document/ZVDocumentServices.h"

#include "document/ZVDocument.h"
#include "opensave/FlatImageWriters.h"
#include "platform/DocumentController.h"

namespace {

ZVDocumentLayersPalette* g_layersPalette = nullptr;
ZVDocumentMasksPalette* g_masksPalette = nullptr;

} // namespace

void ZVDocumentCloseInfo::performCloseSelector() const
{
    // A missing delegate or selector makes this a silent no-op.
    if (delegate && closeSelector)
        closeSelector(*this);
}

void ZVDocumentCloseInfo::performCancelSelector() const
{
    if (delegate && cancelSelector)
        cancelSelector(*this);
}

ZVDocumentControllerServices* ZVDocumentControllerServices::shared()
{
    return dynamic_cast<ZVDocumentControllerServices*>(platform::DocumentController::sharedDocumentController());
}

bool ZVDocumentControllerServices::_fFormats_canWriteMagickFormat(const QString& magickFormat) const
{
    // Upper-cased first, so "psd" and "PSD" get the same answer; the three names below pass
    // without asking the flat writers.
    const QByteArray format = magickFormat.toUpper().toLatin1();
    return format == "ZVM" || format == "PSD" || format == "PDF" || opensave::flatImageWriterForFormat(format) != nullptr;
}

ZVDocumentLayersPalette* ZVDocumentLayersPalette::shared() { return g_layersPalette; }
void ZVDocumentLayersPalette::setShared(ZVDocumentLayersPalette* palette) { g_layersPalette = palette; }

ZVDocumentMasksPalette* ZVDocumentMasksPalette::shared() { return g_masksPalette; }
void ZVDocumentMasksPalette::setShared(ZVDocumentMasksPalette* palette) { g_masksPalette = palette; }
