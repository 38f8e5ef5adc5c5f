// ZV_CIF_CMaster: clouds. Eight octaves of value noise summed, octave k at
// frequency 2^k / 3 (single precision) over a zoom of 1/32 with weight 2^−k,
// starting from 0, and the sum s mapped to mix(begin, end, (s + 1) / 2), each
// component clamped to [0, 1] only then, so sums beyond ±1 extrapolate.
// One fused kernel: the octaves and the running sum stay in floats per row.

#include "effects/ZVCloudsKernel.h"
#include "effects/ZVEffectsFilters.h"

#include "ci/Filter.h"
#include "platform/Log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <tuple>
#include <vector>

namespace {

constexpr int octaveCount = 8;
constexpr double zoom = 0.03125;

// The sums of the rows last rendered over one texture at one seed. A
// palette's previews change the colours alone and render the same rows
// again; the sums do not depend on the colours. The texture image is held,
// so that no other image can come to have its identity.
class RowSums {
public:
    static RowSums& shared()
    {
        // Never destroyed: an image held at exit would outlive what it refers to.
        static RowSums* const sums = new RowSums;
        return *sums;
    }

    // Copies the row's sums to `out` when kept. The render's threads look
    // up and copy side by side.
    bool find(const ci::Image& texture, double seed, double x0, double y, int count, float* out)
    {
        const std::shared_lock<std::shared_mutex> held(m_lock);
        if (!(texture == m_texture) || seed != m_seed)
            return false;
        const auto row = m_rows.find({y, x0, count});
        if (row == m_rows.end())
            return false;
        std::copy(row->second.begin(), row->second.end(), out);
        return true;
    }

    void clear()
    {
        const std::lock_guard<std::shared_mutex> held(m_lock);
        m_rows.clear();
        m_kept = 0;
        m_texture = {};
    }

    // Keeps the row's sums within the budget; another texture or seed starts anew.
    void keep(const ci::Image& texture, double seed, double x0, double y, int count, const float* sums)
    {
        const std::lock_guard<std::shared_mutex> held(m_lock);
        if (!(texture == m_texture) || seed != m_seed) {
            m_rows.clear();
            m_kept = 0;
            m_texture = texture;
            m_seed = seed;
        }
        if (m_kept + std::size_t(count) > budget)
            return;
        if (m_rows.try_emplace({y, x0, count}, sums, sums + count).second)
            m_kept += std::size_t(count);
    }

private:
    // The whole of a 4096 × 3072 layer in view, 48 MB.
    static constexpr std::size_t budget = std::size_t(4096) * 3072;

    std::shared_mutex m_lock;
    ci::Image m_texture;
    double m_seed = 0;
    std::map<std::tuple<double, double, int>, std::vector<float>> m_rows;
    std::size_t m_kept = 0;
};

class ZV_CIF_CMaster final : public ci::Filter {
public:
    ZV_CIF_CMaster() : Filter(description()) {}

    // The texture is not an image input: the filter chain treats the clouds as a generator.
    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZV_CIF_CMaster",
            .displayName = "Custom Filter",
            .categories = effectsFilterCategories(),
            .inputs = {ci::valueInput("inputTexture", ci::Value::Kind::Image),
                       ci::valueInput("inputBeginColor", ci::Value::Kind::Color),
                       ci::valueInput("inputEndColor", ci::Value::Kind::Color),
                       ci::valueInput("inputSeed", ci::Value::Kind::Number)},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        double seed = float(numberValue("inputSeed"));
        if (!std::isfinite(seed)) {
            ZV_LOG(QStringLiteral("ZV_CIF_CMaster: a seed that is not finite reads as 0"));
            seed = 0;
        }
        std::array<zvclouds::OctaveScale, octaveCount> scales;
        float frequency = 0.33333334f;
        for (zvclouds::OctaveScale& scale : scales) {
            scale = {seed, seed, zoom, zoom, frequency, frequency};
            frequency *= 2;
        }
        const std::array<float, 4> begin = colorValue("inputBeginColor").premultiplied();
        const std::array<float, 4> end = colorValue("inputEndColor").premultiplied();
        std::array<float, 4> change;
        for (int c = 0; c < 4; ++c)
            change[c] = end[c] - begin[c];
        const ci::Image texture = imageValue("inputTexture");
        return zvclouds::applyOverTexture(
            "ZV_CIF_CMaster", texture,
            [scales, begin, change, texture, seed](const zvclouds::LatticeTable& table, double x0, double y, int count,
                                                float* out) {
                // The running sum a piece of the row at a time, on the stack.
                constexpr int piece = 512;
                std::array<float, piece> sum;
                for (int start = 0; start < count; start += piece, out += 4 * piece) {
                    const int n = std::min(piece, count - start);
                    if (!RowSums::shared().find(texture, seed, x0 + start, y, n, sum.data())) {
                        std::fill_n(sum.begin(), n, 0.0f);
                        float persistence = 1;
                        for (const zvclouds::OctaveScale& scale : scales) {
                            zvclouds::addOctaveRow(table, scale, x0 + start, y, n, persistence, sum.data());
                            persistence *= 0.5f;
                        }
                        RowSums::shared().keep(texture, seed, x0 + start, y, n, sum.data());
                    }
                    // std::clamp without branches, the four components side by side.
                    for (int i = 0; i < n; ++i) {
                        const float t = (sum[std::size_t(i)] + 1) / 2;
                        for (int c = 0; c < 4; ++c) {
                            float v = begin[c] + change[c] * t;
                            v = v < 0.0f ? 0.0f : v;
                            out[4 * i + c] = 1.0f < v ? 1.0f : v;
                        }
                    }
                }
            });
    }
};

} // namespace

void releaseCloudsRowSums()
{
    RowSums::shared().clear();
}

void registerZV_CIF_CMaster()
{
    ci::registerFilterClass<ZV_CIF_CMaster>();
}
