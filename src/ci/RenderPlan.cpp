// Planning a render: a transform that reduces is moved below per-pixel
// kernels and crops, towards the sources, and merged with the transforms it
// meets there. A layer scaled up from a reduced copy to the model's size and
// then, composited, down to a view's size is read once, straight from the
// copy, and the composite is made at the view's resolution.

#include "ci/ImageNode.h"
#include "ci/TransformNode.h"

#include <cmath>
#include <map>
#include <tuple>

namespace ci {
namespace {

// Reduced to half the area or less, a transform moved below the kernels
// saves more than it costs even where it meets no other transform; between
// that and 1 it pays only where it replaces another resampling.
constexpr double alwaysMovedArea = 0.5;

// Without rotation or shear: rectangles map onto rectangles, so extents and
// crops move exactly.
bool isAxisAligned(const AffineTransform& transform)
{
    return transform.b == 0 && transform.c == 0;
}

bool reduces(const AffineTransform& transform)
{
    return isAxisAligned(transform) && !isWholePixelTranslation(transform)
        && std::abs(transform.determinant()) < 1 - 1e-9;
}

// Whether `inner` then `outer` may become one transform, and its sampling.
// Exact when either moves by whole pixels. Two linear samplings in turn
// become one: on smooth pictures within a step in 255 of the two, and
// sharper, since the second no longer smooths the first. (Two nearest ones
// would pick other pixels.)
bool canMerge(const TransformNode& inner, const AffineTransform& outer, Sampling outerSampling, Sampling* merged)
{
    if (isWholePixelTranslation(inner.transform())) {
        *merged = outerSampling;
        return true;
    }
    if (isWholePixelTranslation(outer)) {
        *merged = inner.sampling();
        return true;
    }
    if (isAxisAligned(inner.transform()) && isAxisAligned(outer) && inner.sampling() == Sampling::Linear
        && outerSampling == Sampling::Linear) {
        *merged = Sampling::Linear;
        return true;
    }
    return false;
}

class Planner {
public:
    NodePointer plan(const NodePointer& node)
    {
        const auto found = planned_.find(node);
        if (found != planned_.end())
            return found->second;
        NodePointer result = node;
        if (const auto* transform = dynamic_cast<const TransformNode*>(node.get())) {
            const NodePointer input = plan(transform->inputs().front());
            result = seenThrough(input, transform->transform(), transform->sampling()).node;
            // Nothing moved: keep the node as it was.
            const auto* same = dynamic_cast<const TransformNode*>(result.get());
            if (same && same->inputs().front() == transform->inputs().front()
                && same->transform() == transform->transform() && same->sampling() == transform->sampling())
                result = node;
        } else if (!node->inputs().empty()) {
            std::vector<NodePointer> inputs;
            bool changed = false;
            for (const NodePointer& input : node->inputs()) {
                inputs.push_back(plan(input));
                changed = changed || inputs.back() != input;
            }
            if (changed) {
                if (NodePointer rebuilt = node->withInputs(std::move(inputs)))
                    result = std::move(rebuilt);
            }
        }
        planned_.emplace(node, result);
        return result;
    }

private:
    struct Seen {
        NodePointer node;
        // Whether the transform took the place of a resampling below.
        bool replacedResampling = false;
    };

    // `node` (planned already) seen through the transform.
    Seen seenThrough(const NodePointer& node, const AffineTransform& transform, Sampling sampling)
    {
        if (transform.isIdentity())
            return {node, false};
        const Key key{node, transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty,
                      int(sampling)};
        const auto found = seen_.find(key);
        if (found != seen_.end())
            return found->second;
        const Seen result = moveBelow(node, transform, sampling);
        seen_.emplace(key, result);
        return result;
    }

    Seen moveBelow(const NodePointer& node, const AffineTransform& transform, Sampling sampling)
    {
        if (const auto* inner = dynamic_cast<const TransformNode*>(node.get())) {
            Sampling merged = sampling;
            const AffineTransform both = inner->transform().concatenated(transform);
            bool invertible = false;
            both.inverted(&invertible);
            if (invertible && canMerge(*inner, transform, sampling, &merged)) {
                Seen result = seenThrough(inner->inputs().front(), both, merged);
                result.replacedResampling = result.replacedResampling || !isWholePixelTranslation(inner->transform());
                return result;
            }
        } else if (reduces(transform)) {
            bool replaced = false;
            const NodePointer below = node->transformedBelow(transform, sampling, [&](const NodePointer& input) {
                const Seen seen = seenThrough(input, transform, sampling);
                replaced = replaced || seen.replacedResampling;
                return seen.node;
            });
            if (below && (replaced || std::abs(transform.determinant()) <= alwaysMovedArea))
                return {below, replaced};
        }
        return {std::make_shared<TransformNode>(node, transform, sampling), false};
    }

    // Nodes held, so that no address is reused while the plan is made.
    using Key = std::tuple<NodePointer, double, double, double, double, double, double, int>;
    std::map<NodePointer, NodePointer> planned_;
    std::map<Key, Seen> seen_;
};

} // namespace

NodePointer planRender(const NodePointer& root)
{
    if (!root)
        return root;
    return Planner().plan(root);
}

} // namespace ci
