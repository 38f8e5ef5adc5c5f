#pragma once

// Reads ABR brush files for brush import. Each brush found becomes a
// dictionary with "size" (a QSizeF in pixels), for a sampled brush "data"
// (width × height bytes of coverage, rows of width bytes, top first), and
// the brush's settings as "userInfo" when the file has them: "spacing"
// (versions 1 and 2), or "isComputed", "radius", "hardness" and "spacing"
// (version 6, doubles, the last two in percent).
//
//   ZVABRReader reader;
//   platform::Error error;
//   if (reader.readFile(path, &error))
//       for (const QVariantMap& brush : reader.brushes()) ...;
//   reader.clearBrushes();

#include "paint/ZVABRParsing.h"
#include "platform/Error.h"

#include <QString>
#include <QVariantMap>

#include <vector>

inline const QString ZVABRReaderErrorDomain = QStringLiteral("ZVABRReaderErrorDomain");

enum ZVABRReaderErrorCode : int {
    ZVABRReaderCannotOpenError = 1,
    ZVABRReaderNotABRFileError,
    ZVABRReaderVersionError,  // a version or subversion this reader does not read
    ZVABRReaderDamagedError,  // ends early, or a sample of unusable size
    ZVABRReaderNoBrushError,  // read to its end without a brush
};

class ZVABRReader : public abr::BrushDelegate {
public:
    ~ZVABRReader() override = default;

    // Appends a record, copying the sample.
    void didReadBrushData(const std::uint8_t* data, QSizeF size, std::int32_t brushIndex,
                          const std::optional<QVariantMap>& userInfo) override;
    // Appends a record that keeps the decoded sample itself.
    void didReadDecodedBrushData(QByteArray pixels, QSizeF size, std::int32_t brushIndex,
                                 const std::optional<QVariantMap>& userInfo) override;
    const std::vector<QVariantMap>& brushes() const { return m_brushes; }
    void clearBrushes() { m_brushes.clear(); }

    // True when the whole file was read and gave at least one brush. The
    // brushes read before a fault stay in the list; the error names the
    // file and the reason, and is logged.
    virtual bool readFile(const QString& path, platform::Error* error = nullptr);

protected:
    std::vector<QVariantMap> m_brushes;
};
