// The document's file metadata for flat saves: the property dictionary in the
// framework's keys, its completion for the type being written, and the IPTC
// keyword block.

#include "document/ZVDocument.h"

#include "document/ZVColorProfile.h"
#include "document/ZVColorSyncPanelsController.h"
#include "document/ZVDocumentInfoPanelController.h"
#include "document/ZVSavePanelController.h"
#include "model/IMMagickWand.h"
#include "opensave/FlatImageWriters.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

namespace property = ZVOS_ImageProperty;

// The property dictionary for a flat save is built in two stages: the first lays the model's size,
// resolution, profile and keywords over the properties read with the original file, the second
// completes the result for one type identifier. The second stage works on a copy of the save state
// and returns the changed state with the dictionary. The saving caller then stores that state in
// the members and the user defaults, while the WithoutSaving caller drops it. Separately, the last
// functions pack keywords into IPTC datasets.
const QString kJPEGType = QStringLiteral("public.jpeg");
const QString kJPEG2000Type = QStringLiteral("public.jpeg-2000");
const QString kTIFFType = QStringLiteral("public.tiff");

const QString kLastJpegQualityKey = QStringLiteral("save_lastJpegQuality");
const QString kLastJpeg2000QualityKey = QStringLiteral("save_lastJpeg2000Quality");
// The TIFF choice is remembered as a list index, not as the compression tag, so a reader has to go
// through TIFFCompressionConstFromIndex.
const QString kLastTiffCompressionIndexKey = QStringLiteral("save_lastTiffCompressionIndex");

QString programVersion()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral("1.0");
    return QStringLiteral("Zanvora %1").arg(version);
}

// The TIFF code of the model's unit: 2 per inch, 3 per centimetre, 1 none.
int tiffResolutionUnit(std::int32_t modelUnit)
{
    switch (modelUnit) {
    case 1: return 2;
    case 2: return 3;
    default: return 1;
    }
}

// One character as ASCII: itself, the letter under an accent, or "?".
char asciiOf(QChar character)
{
    if (character.unicode() < 128)
        return char(character.unicode());
    // Form D splits an accented letter into its base and combining marks: U+00E9 gives "e", while
    // U+00DF has no decomposition and gives "?". Since one QChar is handled at a time, a character
    // outside the basic plane arrives as two surrogates and gives two question marks.
    const QString decomposed = QString(character).normalized(QString::NormalizationForm_D);
    if (!decomposed.isEmpty() && decomposed.at(0).unicode() < 128 && decomposed.at(0).unicode() != 0)
        return char(decomposed.at(0).unicode());
    return '?';
}

// EXIF's colour space: 1 for sRGB, 65535 (uncalibrated) for any other
// profile. Untagged pixels are taken as sRGB, as viewers do.
int exifColorSpaceOf(const ZVColorProfile::Pointer& profile)
{
    constexpr int sRGB = 1;
    constexpr int uncalibrated = 65535;
    if (!profile)
        return sRGB;
    const QString name = profile->profileName();
    if (name.startsWith(QLatin1String("sRGB")))
        return sRGB;
    const ZVColorProfile::Pointer standard = ZVColorProfile::initWithSRGB();
    // The standard profile's own name is compared too, for an sRGB profile whose name begins
    // differently. If no standard profile can be made, the answer is uncalibrated.
    return standard && standard->profileName() == name ? sRGB : uncalibrated;
}

} // namespace

// The original file's dictionaries are the base, and what the document now decides is written over
// them, so an entry not named here, such as an exposure time, passes through. Without an info
// controller the base is empty and the dictionary is built from the model alone.
QVariantMap ZVDocument::documentIPT_EXIFproperties() const
{
    ZVDocumentInfoPanelController* info = m_magickWandOpenSave->getDocumentInfoController();
    ZVColorSyncPanelsController* colour = m_magickWandOpenSave->getColorSyncPanelsController();
    const IMMagickWand& model = *m_magickWand;
    const QVariantMap original = info ? info->getOriginalFileProperties() : QVariantMap();
    const QString version = programVersion();

    QVariantMap properties = original;
    QVariantMap tiff = original.value(property::TIFFDictionary).toMap();
    QVariantMap jfif = original.value(property::JFIFDictionary).toMap();
    QVariantMap exif = original.value(property::ExifDictionary).toMap();
    QVariantMap png = original.value(property::PNGDictionary).toMap();
    QVariantMap iptc = original.value(property::IPTCDictionary).toMap();

    const platform::Size size = model.imageSize();
    const platform::Size resolution = model.imageResolution();
    // Null stands for untagged pixels: the profile name then becomes "-" and the EXIF colour space
    // 1.
    const ZVColorProfile::Pointer profile
        = colour && colour->_reallyHasProfile() ? colour->getEmbededProfile() : nullptr;
    // Orientation is set to 1, upright, here and again in the TIFF and IPTC dictionaries. A value
    // left over from the original, such as 6, would make a viewer that honours it turn the saved
    // image.
    properties.insert(property::Orientation, 1);
    properties.insert(property::Depth, 8);
    properties.insert(property::HasAlpha, true);
    properties.insert(property::ColorModel, property::ColorModelRGB);
    properties.insert(property::ProfileName, profile ? profile->profileName() : QStringLiteral("-"));
    properties.insert(property::DPIWidth, double(model.getDPIinInches()));
    properties.insert(property::DPIHeight, double(model.getDPIinInches()));
    properties.insert(property::PixelWidth, size.width);
    properties.insert(property::PixelHeight, size.height);
    // Full quality is the starting value; propertiesForUTI replaces it for JPEG and JPEG 2000.
    properties.insert(opensave::kLossyCompressionQualityKey, 1.0);

    ZVDocumentSavePanelController* options = m_documentSavePanelController.get();
    tiff.insert(QStringLiteral("Software"), version);
    tiff.insert(property::TIFFOrientation, 1);
    tiff.insert(property::TIFFXResolution, resolution.width);
    tiff.insert(property::TIFFYResolution, resolution.height);
    tiff.insert(property::TIFFResolutionUnit, tiffResolutionUnit(model.imageUnits()));
    tiff.insert(
        QStringLiteral("DateTime"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")));
    tiff.insert(property::TIFFCompression, options ? options->getTIFFCompression() : 1);

    jfif.insert(property::JFIFXDensity, resolution.width);
    jfif.insert(property::JFIFYDensity, resolution.height);
    // JFIF counts 1 for inches and 2 for centimetres, as the model does, so the unit goes in
    // unchanged, whereas the TIFF code is one higher.
    jfif.insert(property::JFIFDensityUnit, model.imageUnits());
    jfif.insert(property::JFIFIsProgressive, false);

    exif.insert(QStringLiteral("ColorSpace"), exifColorSpaceOf(profile));
    exif.insert(QStringLiteral("PixelXDimension"), qint64(size.width));
    exif.insert(QStringLiteral("PixelYDimension"), qint64(size.height));

    png.insert(property::PNGXPixelsPerMeter, model.pixelsPerMeter());
    png.insert(property::PNGYPixelsPerMeter, model.pixelsPerMeter());

    const QStringList keywords = info ? info->getDocumentKeywordList() : QStringList();
    // The original's keywords are still in this map, so an emptied list has to remove the entry or
    // they would come back in the saved file.
    if (keywords.isEmpty())
        iptc.remove(property::IPTCKeywords);
    else
        iptc.insert(property::IPTCKeywords, keywords);
    iptc.insert(QStringLiteral("ProgramVersion"), version);
    iptc.insert(QStringLiteral("ImageOrientation"), 1);

    // The nested maps are copies, as toMap returns by value; without being put back here, their
    // changes would be lost.
    properties.insert(property::TIFFDictionary, tiff);
    properties.insert(property::JFIFDictionary, jfif);
    properties.insert(property::ExifDictionary, exif);
    properties.insert(property::PNGDictionary, png);
    properties.insert(property::IPTCDictionary, iptc);
    return properties;
}

// The flags act once, in opposite senses. With directSave set, one JPEG save keeps the quality in
// the state and clears the flag, and later ones take the options' value. The JPEG 2000 and TIFF
// flags instead take the options' value once, and later saves keep it. Other types return the
// dictionary and the state unchanged.
ZVDocument::PropertiesForType ZVDocument::propertiesForUTI(QVariantMap documentProperties, const QString& uti,
                                                           const SaveQualityState& state,
                                                           const SaveOptionsChoices& options)
{
    PropertiesForType answer{std::move(documentProperties), state};
    SaveQualityState& after = answer.state;
    if (uti == kJPEGType) {
        if (after.directSave)
            after.directSave = false;
        else
            after.jpegQuality = float(options.jpegQuality);
        // Quality runs to 100 in the state and to 1 in the dictionary, so 85 is written as 0.85.
        answer.properties.insert(opensave::kLossyCompressionQualityKey, double(after.jpegQuality) / 100);
    } else if (uti == kJPEG2000Type) {
        if (after.needJPEG2000FromPanel) {
            after.jpeg2000Quality = float(options.jpeg2000Quality);
            after.needJPEG2000FromPanel = false;
        }
        answer.properties.insert(opensave::kLossyCompressionQualityKey, double(after.jpeg2000Quality) / 100);
    } else if (uti == kTIFFType) {
        if (after.needTIFFFromPanel) {
            // The options hand over a tag value and the state keeps an index; the index is turned
            // back into a tag when it is written below.
            after.tiffCompressionIndex = TIFFCompressionIndexFromConst(options.tiffCompressionTag);
            after.needTIFFFromPanel = false;
        }
        QVariantMap tiff = answer.properties.value(property::TIFFDictionary).toMap();
        tiff.insert(property::TIFFCompression, ZVSavePanelController::TIFFCompressionConstFromIndex(after.tiffCompressionIndex));
        answer.properties.insert(property::TIFFDictionary, tiff);
    }
    return answer;
}

ZVDocument::SaveQualityState ZVDocument::saveQualityState() const
{
    // The values are matched by position, so they must follow the field order of SaveQualityState;
    // two swapped neighbours of the same type would still compile.
    return {m_directSave,        m_saveAs_JPEGqualityValue,
            m_save_jpeg2000Quality, m_save_tiffCompressionIndex,
            m_save_needToTakeJPEG2000QualityFromPanel, m_save_needToTakeTIFFCompressionFromPanel};
}

namespace {

// The options' choices; without options, what the last saves remembered.
ZVDocument::SaveOptionsChoices choicesOf(const ZVDocumentSavePanelController* options)
{
    if (options)
        return {options->getJPEGquality(), options->getJPEG2000quality(), options->getTiffCompressionTag()};
    const platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    ZVDocument::SaveOptionsChoices choices;
    // Each key is tested first, so a choice that was never stored leaves the default of the struct
    // in place.
    if (defaults.hasValueForKey(kLastJpegQualityKey))
        choices.jpegQuality = int(defaults.floatForKey(kLastJpegQualityKey));
    if (defaults.hasValueForKey(kLastJpeg2000QualityKey))
        choices.jpeg2000Quality = int(defaults.floatForKey(kLastJpeg2000QualityKey));
    if (defaults.hasValueForKey(kLastTiffCompressionIndexKey))
        choices.tiffCompressionTag
            = ZVSavePanelController::TIFFCompressionConstFromIndex(int(defaults.integerForKey(kLastTiffCompressionIndexKey)));
    return choices;
}

} // namespace

// Calling this uses up the one-time flags, so two calls in a row can differ: with directSave set,
// the first JPEG call uses the kept quality and the second takes the one from the options.
QVariantMap ZVDocument::ZVOSF_documentIPT_EXIFpropertiesForUTI(const QString& uti)
{
    ZVDocumentSavePanelController* options = savepanelController();
    const SaveQualityState before = saveQualityState();
    PropertiesForType answer = propertiesForUTI(documentIPT_EXIFproperties(), uti, before, choicesOf(options));
    const SaveQualityState& after = answer.state;
    m_directSave = after.directSave;
    m_saveAs_JPEGqualityValue = after.jpegQuality;
    m_save_jpeg2000Quality = after.jpeg2000Quality;
    m_save_tiffCompressionIndex = after.tiffCompressionIndex;
    m_save_needToTakeJPEG2000QualityFromPanel = after.needJPEG2000FromPanel;
    m_save_needToTakeTIFFCompressionFromPanel = after.needTIFFFromPanel;

    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // The TIFF branch tests the state from before the call, because the flag is already cleared in
    // the new one. A TIFF save that took nothing from the options leaves the remembered index
    // alone.
    if (uti == kJPEGType)
        defaults.setFloat(after.jpegQuality, kLastJpegQualityKey);
    else if (uti == kJPEG2000Type)
        defaults.setFloat(after.jpeg2000Quality, kLastJpeg2000QualityKey);
    else if (uti == kTIFFType && before.needTIFFFromPanel)
        defaults.setInteger(after.tiffCompressionIndex, kLastTiffCompressionIndexKey);

    if (options)
        options->export_EXIF_IPTC_modifyInfoIfNeededInDictionary(answer.properties, uti);
    return answer.properties;
}

// It computes the dictionary by the same steps as the saving form but drops the new state, so the
// flags stay set for the real save and the remembered qualities do not change.
QVariantMap ZVDocument::documentIPT_EXIFpropertiesForUTIWithoutSaving(const QString& uti) const
{
    const ZVDocumentSavePanelController* options = m_documentSavePanelController.get();
    PropertiesForType answer
        = propertiesForUTI(documentIPT_EXIFproperties(), uti, saveQualityState(), choicesOf(options));
    if (options)
        options->export_EXIF_IPTC_modifyInfoIfNeededInDictionary(answer.properties, uti);
    return answer.properties;
}

// The keyword block.

QByteArray ZVDocument::dataForByte(int value) { return QByteArray(1, char(value & 0xFF)); }

// The high byte comes first, as IPTC lengths need: 300 becomes 01 2C. Only the low 16 bits are
// kept.
QByteArray ZVDocument::dataForShort(int value)
{
    const char bytes[2] = {char((value >> 8) & 0xFF), char(value & 0xFF)};
    return QByteArray(bytes, 2);
}

// The high byte comes first and only the low 32 bits are kept: 70000 becomes 00 01 11 70.
QByteArray ZVDocument::dataForLong(qint64 value)
{
    const char bytes[4] = {char((value >> 24) & 0xFF), char((value >> 16) & 0xFF), char((value >> 8) & 0xFF),
                           char(value & 0xFF)};
    return QByteArray(bytes, 4);
}

// The cut at 64 matches the IPTC limit for a keyword. Each QChar gives exactly one byte, so the
// result is at most 64 bytes long and its length fits the two-byte field of the dataset.
QByteArray ZVDocument::dataFromString(const QString& text)
{
    const QString cut = text.left(64);
    QByteArray bytes;
    bytes.reserve(cut.size());
    for (const QChar character : cut)
        bytes.append(asciiOf(character));
    return bytes;
}

// The size of the resource is written in all 32 bits, so keyword lists of
// more than 65,535 bytes keep a size that matches their datasets.
QByteArray ZVDocument::getIPTCprofileDataForKeywords(const QStringList& keywords, bool isTIF)
{
    QByteArray datasets;
    for (const QString& keyword : keywords) {
        const QByteArray bytes = dataFromString(keyword);
        // A dataset is the marker 0x1C, record 2, dataset 25 for a keyword, a two-byte length and
        // the text. The keyword "sea" gives 1C 02 19 00 03 73 65 61.
        datasets += dataForByte(0x1C) + dataForByte(2) + dataForByte(25) + dataForShort(int(bytes.size())) + bytes;
    }
    if (isTIF) {
        // TIFF data is padded with zeros to a multiple of four: 9 bytes get 3 more. The outer
        // remainder keeps 8 bytes at 8, where 4 - 0 would add four.
        datasets.append(QByteArray((4 - datasets.size() % 4) % 4, '\0'));
        return datasets;
    }
    return opensave::photoshopIPTCResource(datasets);
}
