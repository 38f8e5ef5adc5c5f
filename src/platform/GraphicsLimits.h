#pragma once

// The largest texture side the machine's OpenGL renderer accepts, for the
// layers that size their work areas by it but sit below the probe that asks
// the renderer. The application installs the probe at start-up.

#include <functional>

namespace platform {

class GraphicsLimits {
public:
    // The answer while no probe is installed, off the main thread before the
    // probe was asked, and when the probe cannot tell.
    static constexpr int DefaultMaxTextureSize = 16384;

    // The probe's answer, asked once on the main thread and then kept. Any thread.
    static int maxTextureSize();

    // The probe runs on the main thread only; installing one (or none)
    // forgets the kept answer.
    static void setMaxTextureSizeProvider(std::function<int()> provider);
};

} // namespace platform
