/*
 * One static colour kernel both makes the clamp nodes and recognises them later, so the two public
 * functions must go on sharing the same object.
 */
#include "ci/ClampColors.h"

#include "ci/AdjustmentRows.h"
#include "ci/ImageNode.h"
#include "ci/Kernel.h"

namespace ci {
namespace {

const ColorKernel& clampKernel()
{
    static const ColorKernel kernel("zvclampColors", 1, [](const ColorKernelSpan& span) {
        clampColorsRow(span.inputs[0], span.output, span.count);
    });
    return kernel;
}

} // namespace

Image clampColors(const Image& input)
{
    if (input.isNull())
        return {};
    return clampKernel().apply(input.extent(), {input});
}

const ImageNode* clampedInput(const ImageNode& node)
{
    if (!clampKernel().madeNode(node) || node.inputs().size() != 1)
        return nullptr;
    const ImageNode* input = node.inputs().front().get();
    // With other pixel bounds the input could not stand in for the node.
    return input->pixelExtent() == node.pixelExtent() ? input : nullptr;
}

} // namespace ci
