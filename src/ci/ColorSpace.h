#pragma once

// An RGB colour space: an ICC profile and an identity (a digest of the
// profile's bytes), so two spaces made from the same profile compare equal
// and a context converts between them only when they differ.
//
//   ci::ColorSpace working = ci::ColorSpace::genericRGB(); // a new document's space
//   ci::ColorSpace custom = ci::ColorSpace::fromICCProfile(bytes); // null when not a usable RGB profile

#include <QByteArray>
#include <QString>

#include <memory>

namespace ci {

class ColorSpace {
public:
    ColorSpace() = default; // null

    static ColorSpace sRGB();
    // "Generic RGB Profile": the linear RGB profile's primaries and white
    // point with gamma 1.8. The space of a document without a profile of its
    // own, and the one grey, CMYK and palette files are converted into.
    static ColorSpace genericRGB();
    // "Linear RGB Profile": 544 bytes, the same primaries with gamma 1.0.
    static ColorSpace linearRGB();
    // The display's space is sRGB here.
    static ColorSpace deviceRGB();
    // Null (and logged) when the bytes are not an RGB ICC profile.
    static ColorSpace fromICCProfile(const QByteArray& iccProfile, const QString& name = {});

    bool isNull() const { return !data_; }
    QByteArray iccProfile() const;
    QString name() const;
    // The digest of the profile: equal spaces have equal identities.
    QByteArray identity() const;

    friend bool operator==(const ColorSpace& a, const ColorSpace& b) { return a.identity() == b.identity(); }

private:
    struct Data;
    static ColorSpace withProfile(QByteArray iccProfile, QString name);

    std::shared_ptr<const Data> data_;
};

} // namespace ci
