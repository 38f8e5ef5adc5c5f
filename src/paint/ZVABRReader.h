#pragma once

// What brush import asks of the reader of ABR brush files: read a file,
// hand over the tips it found, forget them. Each tip is a dictionary with
// "size" (a QSizeF in pixels), optional "data" (width × height bytes of
// coverage, rows of width bytes, top first) and optional "userInfo" (integer
// numbers "radius", "hardness" and "spacing", the last two in percent).
//
// The base class is the reader until the file format is read: it reads
// nothing and answers false.
//
//   ZVABRReader reader;
//   if (reader.readFile(path))
//       for (const QVariantMap& tip : reader.brushes()) ...;
//   reader.clearBrushes();

#include <QString>
#include <QVariantMap>

#include <vector>

class ZVABRReader {
public:
    virtual ~ZVABRReader() = default;

    // True when at least one brush was read; the brushes add to the list.
    virtual bool readFile(const QString& path) { return false; }
    const std::vector<QVariantMap>& brushes() const { return m_brushes; }
    void clearBrushes() { m_brushes.clear(); }

protected:
    std::vector<QVariantMap> m_brushes;
};
