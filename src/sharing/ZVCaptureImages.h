#pragma once

// The camera sheet's named images, drawn by our code and registered with the
// kit's images once (described in resources/sharing-images.md).

#include <QSize>

namespace ZVCaptureImages {

inline constexpr QSize kCountdownSize{60, 20};
inline constexpr QSize kNoCameraSize{42, 37};
inline constexpr QSize kCaptureFillSize{640, 44};

void registerImages();

} // namespace ZVCaptureImages
