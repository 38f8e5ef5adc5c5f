#pragma once

// The libvips side of a benchmark: each iteration builds a pipeline, keeping
// every image it makes, writes the result to memory and releases it all; the
// last result stays for comparing with ours.
//
//   zvbench::VipsResult last;
//   zvbench::runVipsPipeline(state, [](zvbench::VipsChain& chain) {
//       VipsImage* in = chain([](VipsImage** out) { return vips_black(out, 10, 10, nullptr); });
//       return chain([&](VipsImage** out) { return vips_invert(in, out, nullptr); });
//   }, last);

// GLib before Qt's keyword macros: the programs define QT_NO_KEYWORDS.
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace zvbench {

// libvips as every benchmark runs it: started once, on that many threads, its cache off.
inline bool startVips(const char* program, int threads)
{
    if (VIPS_INIT(program))
        return false;
    vips_concurrency_set(threads);
    vips_cache_set_max(0);
    return true;
}

// Runs libvips calls one after another, stopping at the first failure (every later call answers null).
class VipsChain {
public:
    template <class Call>
    VipsImage* operator()(Call call)
    {
        if (failed_)
            return nullptr;
        VipsImage* out = nullptr;
        if (call(&out) || !out) {
            failed_ = true;
            return nullptr;
        }
        kept_.push_back(out);
        return out;
    }

    ~VipsChain()
    {
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it)
            g_object_unref(*it);
    }

private:
    std::vector<VipsImage*> kept_;
    bool failed_ = false;
};

struct VipsResult {
    std::vector<std::uint8_t> bytes;
    int width = 0;
    int height = 0;
    int bands = 0;
};

inline void runVipsPipeline(benchmark::State& state, const std::function<VipsImage*(VipsChain&)>& build, VipsResult& last)
{
    for (auto _ : state) {
        VipsChain chain;
        VipsImage* out = build(chain);
        if (!out) {
            state.SkipWithError(vips_error_buffer());
            vips_error_clear();
            return;
        }
        std::size_t length = 0;
        auto* memory = static_cast<std::uint8_t*>(vips_image_write_to_memory(out, &length));
        benchmark::DoNotOptimize(memory);
        last.bytes.assign(memory, memory + length);
        last.width = vips_image_get_width(out), last.height = vips_image_get_height(out);
        last.bands = vips_image_get_bands(out);
        g_free(memory);
    }
}

// The largest difference between our bytes and libvips's output, in
// 255ths; 256 when their lengths differ, negative when libvips failed.
inline int largestDifference(const std::vector<std::uint8_t>& ours, VipsImage* theirs)
{
    if (!theirs)
        return -1;
    std::size_t length = 0;
    auto* bytes = static_cast<std::uint8_t*>(vips_image_write_to_memory(theirs, &length));
    int worst = length == ours.size() ? 0 : 256;
    for (std::size_t i = 0; i < ours.size() && i < length; ++i)
        worst = std::max(worst, std::abs(int(ours[i]) - int(bytes[i])));
    g_free(bytes);
    return worst;
}

} // namespace zvbench
