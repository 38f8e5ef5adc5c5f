// Writes the gradient library a new user starts with, through the program's
// own gradient encoder:
//   zv_make_default_gradients resources/DefaultGradients.zvg
// (scripts/make-default-gradients.sh builds and runs it).

#include "paint/TinctGradient.h"
#include "paint/TinctWavelengthStop.h"

#include <QCoreApplication>

#include <cstdio>
#include <initializer_list>

namespace {

// The colour parts run from 0 to 1. Alpha comes last with a default, so {0, 1, 1, 1} is opaque
// white at the start and {1, 1, 1, 1, 0} clear white at the end.
struct Stop {
    float position;
    float red;
    float green;
    float blue;
    float alpha = 1;
};

// Builds a gradient from its stops in the order given; the defaults make it linear, at angle 0 and
// blended in RGB.
TinctGradient::Pointer gradient(std::initializer_list<Stop> stops, float angleInDegrees = 0,
                                int type = TinctGradient::LinearType, int blending = TinctGradient::RGBBlending)
{
    auto made = std::make_shared<TinctGradient>();
    for (const Stop& stop : stops)
        made->addColor(ZVColor::colorWithRed(stop.red, stop.green, stop.blue, stop.alpha), stop.position);
    made->setAngleInDegrees(angleInDegrees);
    made->setGradientType(type);
    made->setGradientBlending(blending);
    return made;
}

TinctGradient::Pointer spectrum()
{
    auto made = std::make_shared<TinctGradient>();
    // Spaces the stops evenly by mapping 400 to 700 onto 0 to 1: 400 goes to 0, 550 to 0.5 and 700
    // to 1.
    for (const float wavelength : {400.0f, 450.0f, 500.0f, 550.0f, 600.0f, 650.0f, 700.0f})
        made->addColorStop(TinctWavelengthStop::initWithWavelength(wavelength, (wavelength - 400.0f) / 300.0f));
    // Chosen to go with the wavelength stops; gradient() above would blend in RGB unless told
    // otherwise.
    made->setGradientBlending(TinctGradient::WavelengthBlending);
    return made;
}

} // namespace

// Exits with 0 when the library is written, 1 when writing fails and 2 for a wrong argument count.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <library file>\n", argv[0]);
        return 2;
    }
    // The library is written from this vector, so a gradient is added or moved here. Those that
    // fade to clear keep the same colour at both ends, so that only alpha changes along them.
    const std::vector<TinctGradient::Pointer> gradients{
        TinctGradient::defaultGradient(),
        gradient({{0, 0, 0, 0}, {1, 0, 0, 0, 0}}),
        gradient({{0, 0.10f, 0.12f, 0.40f}, {0.6f, 1, 0.50f, 0.10f}, {1, 1, 0.95f, 0.60f}}, 90),
        spectrum(),
        gradient({{0, 1, 0, 0}, {1, 0, 0, 1}}, 0, TinctGradient::AngularType, TinctGradient::HSBBlending),
        gradient({{0, 1, 1, 1}, {1, 1, 1, 1, 0}}, 0, TinctGradient::RadialType),
        gradient({{0, 0.45f, 0.20f, 0.10f}, {0.5f, 0.95f, 0.65f, 0.45f}, {1, 0.45f, 0.20f, 0.10f}}),
        gradient({{0, 0.30f, 0.30f, 0.32f}, {0.5f, 1, 1, 1}, {1, 0.20f, 0.20f, 0.22f}}, 0, TinctGradient::ShapeType),
    };
    platform::Error error;
    if (!TinctGradient::writeLibraryFile(gradients, QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.localizedDescription()));
        return 1;
    }
    return 0;
}
