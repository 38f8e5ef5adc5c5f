// ZV_CIF_TransformAffine: a layer scaled (a negative factor mirrors), cut,
// rotated clockwise by the transform's angle about the cut image's
// lower-left corner and moved to "inputOriginPoint". "inputParams" is
// (x scale, y scale, angle in degrees, 0 for the preview or anything else for
// the final rendering).
//
// The preview resamples bilinearly and, below 100 % zoom
// ("inputDownsampleRatio"), works at the view's reduced size. The final
// rendering scales with Lanczos and rotates with ZV_CIF_LRotate, then clamps
// to valid premultiplied colour: Lanczos taps ring above alpha at edges, and
// a baked layer must not keep such pixels. A zero or non-finite scale, or a
// non-finite angle, gives the empty image.

#include "transform/ZVTransformFilters.h"

#include "ci/Filter.h"
#include "render/ZVRendererFilters.h"

#include <cmath>

namespace {

class ZV_CIF_TransformAffine final : public ci::Filter {
public:
    ZV_CIF_TransformAffine() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZV_CIF_TransformAffine",
            .displayName = "Custom ZV_CIF_TransformAffine Filter",
            .categories = transformFilterCategories(),
            .inputs = {ci::valueInput("inputImage", ci::Value::Kind::Image),
                       ci::valueInput("inputParams", ci::Value::Kind::Vector),
                       ci::valueInput("inputRoundedCropRect", ci::Value::Kind::Vector),
                       ci::valueInput("inputOriginPoint", ci::Value::Kind::Vector),
                       ci::valueInput("inputDownsampleRatio", ci::Value::Kind::Number)},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        const ci::Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        registerZV_CF_AffineTransform();
        registerZV_CIF_LRotate();
        const ci::Vector params = vectorValue("inputParams");
        _xScale = params.X(), _yScale = params.Y(), _rAngle = params.Z();
        _isPreview = params.W() == 0;
        if (!std::isfinite(_xScale) || !std::isfinite(_yScale) || !std::isfinite(_rAngle) || _xScale == 0 ||
            _yScale == 0)
            return ci::Image::emptyImage();
        return _transformedImage(input);
    }

private:
    ci::Image _transformedImage(const ci::Image& input) const
    {
        double R = numberValue("inputDownsampleRatio");
        if (!(R >= 0.001 && R <= 1))
            R = 1;
        const bool reduced = _isPreview && R != 1;
        const bool forOK = !_isPreview;
        if (_isPreview && std::abs(_rAngle) >= 0.0001)
            return _turnedPreview(input, R);

        ci::Image image = movedToOrigin(input);
        if (reduced)
            image = _scaleImage(image, R, R, false);
        image = filtered("CIAffineClamp", {{"inputImage", image}, {"inputTransform", ci::AffineTransform::identity()}});
        image = _scaleImage(image, _xScale, _yScale, forOK);
        image = filtered("ZV_CF_AffineTransform",
                         {{"inputImage", image}, {"inputTransform", ci::AffineTransform::identity()}});
        if (reduced)
            image = _scaleImage(image, 1 / R, 1 / R, false);
        image = filtered("CICrop", {{"inputImage", image}, {"inputRectangle", vectorValue("inputRoundedCropRect")}});
        const ci::Rect cut = image.extent();
        if (!(cut.size.width > 0 && cut.size.height > 0))
            return ci::Image::emptyImage();
        image = movedToOrigin(image);
        if (std::abs(_rAngle) >= 0.0001) {
            if (reduced)
                image = _scaleImage(image, R, R, false);
            image = _rotateImage(image, -_rAngle, forOK);
            if (reduced)
                image = _scaleImage(image, 1 / R, 1 / R, false);
        }
        const ci::Point origin = vectorValue("inputOriginPoint").toPoint();
        image = image.imageByApplyingTransform(ci::AffineTransform::translation(origin.x, origin.y));
        if (forOK)
            image = filtered("ZVClampColorsFilter", {{"inputImage", image}});
        return image;
    }

    // A turned preview resamples once: the scale, the cut, the turn and the
    // move are one transform, sampled at the view's level of detail. The cut
    // is the scaled image's own extent, so only its edge differs: it fades
    // over the last half pixel as the turn's edges do.
    ci::Image _turnedPreview(const ci::Image& input, double R) const
    {
        const ci::Vector cut = vectorValue("inputRoundedCropRect");
        if (!(cut.Z() > 0 && cut.W() > 0))
            return ci::Image::emptyImage();
        const ci::Point origin = vectorValue("inputOriginPoint").toPoint();
        const ci::AffineTransform placed = ci::AffineTransform::scale(_xScale, _yScale)
                                               .concatenated(ci::AffineTransform::translation(-cut.X(), -cut.Y()))
                                               .concatenated(ci::AffineTransform::rotation(-_rAngle * M_PI / 180))
                                               .concatenated(ci::AffineTransform::translation(origin.x, origin.y));
        ci::Image image = movedToOrigin(input);
        if (R == 1)
            return image.imageByApplyingTransform(placed, ci::Sampling::Linear);
        // Read at the reduced size and put back at the canvas's: the view's
        // own reduction meets the last scale and cancels it.
        const ci::AffineTransform reduce = ci::AffineTransform::scale(R, R), enlarge = ci::AffineTransform::scale(1 / R, 1 / R);
        image = _scaleImage(image, R, R, false);
        image = image.imageByApplyingTransform(enlarge.concatenated(placed).concatenated(reduce), ci::Sampling::Linear);
        return image.imageByApplyingTransform(enlarge, ci::Sampling::Linear);
    }

    // Within 0.0001 of 1 on both axes: unchanged.
    static ci::Image _scaleImage(const ci::Image& image, double x, double y, bool forOK)
    {
        if (std::abs(x - 1) < 0.0001 && std::abs(y - 1) < 0.0001)
            return image;
        if (forOK)
            return filtered("CILanczosScaleTransform",
                            {{"inputImage", image}, {"inputScale", y}, {"inputAspectRatio", x / y}});
        return filtered("CIAffineTransform", {{"inputImage", image}, {"inputTransform", ci::AffineTransform::scale(x, y)}});
    }

    // Positive angles turn counter-clockwise.
    static ci::Image _rotateImage(const ci::Image& image, double degrees, bool forOK)
    {
        if (forOK)
            return filtered("ZV_CIF_LRotate", {{"inputImage", image}, {"inputAngle", degrees}});
        return filtered("CIAffineTransform",
                        {{"inputImage", image},
                         {"inputTransform", ci::AffineTransform::rotation(degrees * M_PI / 180)}});
    }

    static ci::Image movedToOrigin(const ci::Image& image)
    {
        const ci::Rect e = image.extent();
        if (ci::isInfiniteRect(e) || (e.origin.x == 0 && e.origin.y == 0))
            return image;
        return image.imageByApplyingTransform(ci::AffineTransform::translation(-e.origin.x, -e.origin.y));
    }

    static ci::Image filtered(const QString& name, const ci::ValueMap& inputs)
    {
        registerRendererFilters();
        return outputOfFilter(name, inputs);
    }

    mutable double _xScale = 0;
    mutable double _yScale = 0;
    mutable double _rAngle = 0;
    mutable bool _isPreview = true;
};

} // namespace

void registerZV_CIF_TransformAffine()
{
    ci::registerFilterClass<ZV_CIF_TransformAffine>();
}
