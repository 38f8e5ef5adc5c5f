// Sepia, gamma, false colour and the colour map beside libvips, in one
// process, on the same 4096 x 4096 premultiplied RGBA8 picture, both on 8
// threads and both made to write every result pixel to memory; libvips does
// the same mixes with its colour matrix, gamma, linear and look-up-table
// operations. The random generator and the halftone screens have no libvips
// peer, nor have the pattern generators: their times print beside an
// 8-thread memset of the same bytes on the same arena right after each
// render, and the memset alone.

#include "support/EngineBenchSupport.h"

#include <array>
#include <cstring>

namespace bench {
namespace {

// Feeds both the filter's inputIntensity and the matrix for libvips, so the two sides keep doing
// the same mix.
constexpr double kIntensity = 0.8;
// About 0.4545. Our filter takes it as the power itself, while libvips takes the reciprocal.
constexpr double kPower = 1 / 2.2;
constexpr double kSepia[3][3] = {{0.393, 0.769, 0.189}, {0.349, 0.686, 0.168}, {0.272, 0.534, 0.131}};
// The weights add up to 1, so white has a luminance of exactly full scale and grey keeps its
// value.
constexpr double kLuma[3] = {0.2125, 0.7154, 0.0721};
// No channel of this colour exceeds the same channel of kColour1. theirFalseColour relies on that:
// its matrix result goes to unsigned bytes before the offset is added, and a negative span would
// be lost there.
const ci::Color kColour0(0.1, 0.05, 0.3);
const ci::Color kColour1(1.0, 0.85, 0.4);
constexpr int kGradientWidth = 256;

// The sepia matrix mixed with the identity by the intensity, alpha kept.
std::array<double, 16> sepiaMatrix()
{
    // Row-major, one row for each output channel. Zero filling leaves alpha out of the colours and
    // the colours out of alpha. With an intensity of 0.8 the first entry is 0.8 * 0.393 + 0.2 =
    // 0.5144, and the one beside it, off the diagonal, is 0.8 * 0.769 = 0.6152.
    std::array<double, 16> m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[std::size_t(r * 4 + c)] = kIntensity * kSepia[r][c] + (r == c ? 1 - kIntensity : 0);
    m[15] = 1;
    return m;
}

// colour0 + L (colour1 − colour0) as a matrix over r, g, b; the colour0 term is libvips's linear offset.
std::array<double, 16> falseColourMatrix()
{
    // Row r of the matrix adds up to span[r], because the luma weights add up to 1. For white the
    // red row gives 1.0 - 0.1 = 0.9, and the offset of 0.1 added later brings it to kColour1's
    // 1.0.
    const double span[3] = {kColour1.red() - kColour0.red(), kColour1.green() - kColour0.green(),
                            kColour1.blue() - kColour0.blue()};
    std::array<double, 16> m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[std::size_t(r * 4 + c)] = span[r] * kLuma[c];
    m[15] = 1;
    return m;
}

// A rainbow of 256 opaque colours, premultiplied RGBA8 (opaque, so the same either way).
const std::vector<std::uint8_t>& gradientBytes()
{
    // Built once and kept for the whole process. theirColourMap wraps these bytes in a libvips
    // image without copying them, so they must outlive every pipeline that reads them.
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(kGradientWidth * 4);
        for (int i = 0; i < kGradientWidth; ++i) {
            // Dividing by 255 rather than 256 makes the last entry reach t = 1. Entry 0 is (0, 0,
            // 255), entry 128 is (255, 128, 127) and entry 255 is (11, 255, 0).
            const double t = i / double(kGradientWidth - 1);
            b[std::size_t(4 * i)] = std::uint8_t(std::lround(255 * std::fabs(std::sin(3.1 * t))));
            b[std::size_t(4 * i + 1)] = std::uint8_t(std::lround(255 * t));
            b[std::size_t(4 * i + 2)] = std::uint8_t(std::lround(255 * (1 - t)));
            b[std::size_t(4 * i + 3)] = 255;
        }
        return b;
    }();
    return bytes;
}

ci::Image ourSepia(const ci::Image& input)
{
    return applyFilter("CISepiaTone", {{"inputImage", input}, {"inputIntensity", kIntensity}});
}

ci::Image ourGamma(const ci::Image& input)
{
    return applyFilter("CIGammaAdjust", {{"inputImage", input}, {"inputPower", kPower}});
}

ci::Image ourFalseColour(const ci::Image& input)
{
    return applyFilter("CIFalseColor", {{"inputImage", input}, {"inputColor0", kColour0}, {"inputColor1", kColour1}});
}

ci::Image ourColourMap()
{
    // The gradient is a strip 256 pixels wide and one high, the same bytes that libvips gets as
    // its look-up table.
    const ci::Image gradient = ci::Image::imageWithBitmap(gradientBytes().data(), kGradientWidth * 4, kGradientWidth, 1,
                                                          ci::PixelFormat::RGBA8);
    return applyFilter("CIColorMap", {{"inputImage", ourImage(picture())}, {"inputGradientImage", gradient}});
}

// Multiplies the four bands of each pixel by m. A null input stands for an earlier step that
// failed and gives null back, so calls can be nested without checks between them.
VipsImage* theirMatrix(VipsChain& chain, VipsImage* in, const std::array<double, 16>& m)
{
    // libvips copies the coefficients into the matrix image, so m may be a temporary of the
    // caller.
    VipsImage* matrix = chain.keep(vips_image_new_matrix_from_array(4, 4, m.data(), 16));
    VipsImage* out = nullptr;
    if (!in || vips_recomb(in, &out, matrix, nullptr))
        return nullptr;
    return asUchar(chain, chain.keep(out));
}

VipsImage* theirGamma(VipsChain& chain, VipsImage* in)
{
    // vips_gamma raises to 1 / exponent, so passing 1 / kPower = 2.2 applies the same power of 1 /
    // 2.2 as our filter.
    VipsImage* out = nullptr;
    if (!in || vips_gamma(in, &out, "exponent", 1 / kPower, nullptr))
        return nullptr;
    return asUchar(chain, chain.keep(out));
}

// Works in two steps because a recombination matrix has no constant term: the matrix gives L
// (colour1 − colour0), then vips_linear adds colour0.
VipsImage* theirFalseColour(VipsChain& chain, VipsImage* in)
{
    VipsImage* mixed = theirMatrix(chain, in, falseColourMatrix());
    const double scale[4] = {1, 1, 1, 1};
    // The offsets are in byte units, e.g. 255 * 0.1 = 25.5 for red. White's red comes to 229.5
    // before rounding, so the sum reaches 255. Alpha gets a scale of 1 and an offset of 0 and
    // passes unchanged.
    const double offset[4] = {255 * kColour0.red(), 255 * kColour0.green(), 255 * kColour0.blue(), 0};
    VipsImage* out = nullptr;
    if (!mixed || vips_linear(mixed, &out, scale, offset, 4, "uchar", TRUE, nullptr))
        return nullptr;
    return chain.keep(out);
}

// Reduces the picture to one band of luminance and uses that as the index into the gradient. A
// one-band index with a four-band table gives a four-band result, so the RGBA layout returns in
// the look-up.
VipsImage* theirColourMap(VipsChain& chain)
{
    VipsImage* in = chain.keep(theirImage(picture()));
    // The matrix is one row of four because the picture has four bands; the 0 keeps alpha out of
    // the index.
    const double luma[4] = {kLuma[0], kLuma[1], kLuma[2], 0};
    VipsImage* toLuma = chain.keep(vips_image_new_matrix_from_array(4, 1, luma, 4));
    VipsImage *grey = nullptr, *mapped = nullptr;
    if (vips_recomb(in, &grey, toLuma, nullptr))
        return nullptr;
    VipsImage* index = asUchar(chain, chain.keep(grey));
    // The table needs one column for each value of an 8-bit index, which is why the gradient has
    // 256 entries.
    VipsImage* lut = chain.keep(vips_image_new_from_memory(gradientBytes().data(), gradientBytes().size(),
                                                           kGradientWidth, 1, 4, VIPS_FORMAT_UCHAR));
    if (!index || vips_maplut(index, &mapped, lut, nullptr))
        return nullptr;
    return chain.keep(mapped);
}

void ours(benchmark::State& state, const std::function<ci::Image()>& make)
{
    renderOurs(state, make, kWhole);
}

// Opens the picture in the chain of the current render and hands it to make, so the operations
// themselves need not know where their input comes from.
void theirs(benchmark::State& state, const std::function<VipsImage*(VipsChain&, VipsImage*)>& make)
{
    renderTheirs(state, [&](VipsChain& chain) { return make(chain, chain.keep(theirImage(picture()))); });
}

ci::Image ourScreen(const char* name)
{
    ci::ValueMap values{{"inputImage", ourImage(picture())}, {"inputCenter", ci::Vector(kSide / 2, kSide / 2)},
                        {"inputWidth", 6.0}, {"inputSharpness", 0.7}};
    // The circular screen is the same at every angle and has no such input. The names are compared
    // by content, since equal literals need not share an address.
    if (std::strcmp(name, "CICircularScreen") != 0)
        values["inputAngle"] = 0.3;
    return applyFilter(name, values);
}

// The pattern generators as their palettes open, about the picture's centre.
std::vector<std::pair<const char*, ci::ValueMap>> generatorsAtPaletteDefaults()
{
    // The same point as ourScreen's centre, (2048, 2048) in a picture of side 4096.
    const ci::Vector centre(kSide / 2, kSide / 2);
    return {
        {"CIStripesGenerator",
         {{"inputCenter", centre}, {"inputWidth", 50.0}, {"inputSharpness", 1.0}, {"inputColor0", kColour0},
          {"inputColor1", kColour1}}},
        {"CILenticularHaloGenerator",
         {{"inputCenter", centre}, {"inputHaloRadius", 70.0}, {"inputHaloWidth", 87.0}, {"inputHaloOverlap", 0.77},
          {"inputStriationStrength", 0.5}, {"inputStriationContrast", 1.0}, {"inputTime", 0.0}, {"inputColor", kColour1}}},
        {"CIStarShineGenerator",
         {{"inputCenter", centre}, {"inputRadius", 50.0}, {"inputCrossScale", 15.0}, {"inputCrossAngle", 0.0},
          {"inputCrossOpacity", -2.0}, {"inputCrossWidth", 2.5}, {"inputEpsilon", -2.0}, {"inputColor", kColour1}}},
        {"CISunbeamsGenerator",
         {{"inputCenter", centre}, {"inputSunRadius", 40.0}, {"inputMaxStriationRadius", 2.58},
          {"inputStriationStrength", 0.5}, {"inputStriationContrast", 1.38}, {"inputTime", 0.0}, {"inputColor", kColour1}}},
    };
}

// The bandwidth a generator cannot beat: the same output bytes set.
void memsetBaseline(benchmark::State& state)
{
    // The buffer has the size of a full render, so this time can be compared directly with the
    // generators' times.
    std::vector<std::uint8_t> out(std::size_t(kRowBytes) * kSide);
    tbb::task_arena arena(kThreads);
    for (auto _ : state) {
        memsetInBands(arena, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] = megapixelRate(double(kSide) * kSide);
}

// A case without a libvips peer, each render followed by the memset of its bytes.
void oursBesideMemset(benchmark::State& state, const std::function<ci::Image()>& make)
{
    renderOurs(state, make, kWhole, true);
}

std::vector<Case> cases()
{
    std::vector<Case> list;
    list.push_back({"SepiaTone", [](benchmark::State& s) { ours(s, [] { return ourSepia(ourImage(picture())); }); },
                    [](benchmark::State& s) {
                        theirs(s, [](VipsChain& c, VipsImage* in) { return theirMatrix(c, in, sepiaMatrix()); });
                    }});
    list.push_back({"GammaAdjust", [](benchmark::State& s) { ours(s, [] { return ourGamma(ourImage(picture())); }); },
                    [](benchmark::State& s) { theirs(s, theirGamma); }});
    list.push_back({"FalseColor", [](benchmark::State& s) { ours(s, [] { return ourFalseColour(ourImage(picture())); }); },
                    [](benchmark::State& s) { theirs(s, theirFalseColour); }});
    list.push_back({"ColorMap", [](benchmark::State& s) { ours(s, ourColourMap); },
                    [](benchmark::State& s) { renderTheirs(s, theirColourMap); }});
    // The calls nest from the inside out: sepia, gamma, then false colour. On libvips's side a
    // null from one step passes through the later ones, so the whole chain reports the failure.
    list.push_back({"Sepia>Gamma>FalseColor",
                    [](benchmark::State& s) {
                        ours(s, [] { return ourFalseColour(ourGamma(ourSepia(ourImage(picture())))); });
                    },
                    [](benchmark::State& s) {
                        theirs(s, [](VipsChain& c, VipsImage* in) {
                            return theirFalseColour(c, theirGamma(c, theirMatrix(c, in, sepiaMatrix())));
                        });
                    }});
    // No libvips peer: throughput only, beside the memset.
    list.push_back({"RandomGenerator",
                    [](benchmark::State& s) {
                        oursBesideMemset(s, [] { return applyFilter("CIRandomGenerator", {}); });
                    },
                    {}});
    // Adding 2 to the pointer drops the "CI" prefix, so CIDotScreen is listed as DotScreen. The
    // lambdas copy the pointer, which stays valid because it points to a literal.
    for (const char* name : {"CIDotScreen", "CILineScreen", "CIHatchedScreen", "CICircularScreen", "CICMYKHalftone"})
        list.push_back(
            {name + 2, [name](benchmark::State& s) { oursBesideMemset(s, [name] { return ourScreen(name); }); }, {}});
    // The vector is a temporary that is gone after the loop, so the outer lambda copies its
    // element. The inner one may refer to that copy because it is used during the call.
    for (const auto& generator : generatorsAtPaletteDefaults())
        list.push_back({generator.first + 2,
                        [generator](benchmark::State& s) {
                            oursBesideMemset(s, [&] { return applyFilter(generator.first, generator.second); });
                        },
                        {}});
    return list;
}

} // namespace
} // namespace bench

int main(int argc, char** argv)
{
    return bench::runEngineBenchmarks(argc, argv, bench::cases(), {{"Memset", bench::memsetBaseline}});
}
