/*
 * Runs a caller's row function over an output with no bounds, building one lattice table from the
 * texture for each kernel call and passing pixel centres, so column 0 goes in as 0.5.
 */
#include "effects/ZVCloudsKernel.h"

#include "ci/Kernel.h"
#include "platform/Log.h"

namespace zvclouds {

ci::Image applyOverTexture(const QString& name, const ci::Image& texture, RowRoutine routine)
{
    if (texture.isNull())
        return {};
    const ci::Rect textureExtent = texture.extent();
    if (ci::isInfiniteRect(textureExtent) || textureExtent.size.width < 1 || textureExtent.size.height < 1) {
        ZV_LOG(QStringLiteral("%1: the noise texture has no finite pixels").arg(name));
        return {};
    }
    const ci::GeneralKernel kernel(name, [routine](const ci::KernelOutput& out, std::span<const ci::Sampler> in) {
        const LatticeTable table(in[0]);
        for (int y = out.region.y; y < out.region.y + out.region.height; ++y)
            routine(table, out.region.x + 0.5, y + 0.5, out.region.width, out.row(y));
    });
    // The region callback ignores the requested area and returns the texture's extent, because
    // lattice lookups wrap; nearest sampling keeps texels unblended.
    return kernel.apply(ci::infiniteRect(), {ci::Sampler(texture.imageByInsertingIntermediate(), ci::Sampling::Nearest)},
                        [textureExtent](int, const ci::Rect&) { return textureExtent; });
}

} // namespace zvclouds
