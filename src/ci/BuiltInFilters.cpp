/*
 * Fills the filter registry by calling one registration function per filter or filter family, all
 * under a single once-flag. The first caller runs the whole list while callers on other threads
 * wait, so none of them returns to a half-filled registry. Later calls find the flag set and do
 * nothing.
 */
#include "ci/BuiltInFilters.h"

#include <mutex>

namespace ci {

void registerBuiltInFilters()
{
    // once_flag has a constexpr constructor, so it is ready before any dynamic initialisation
    // runs, even for a call made from another file's static initialiser.
    static std::once_flag once;
    // If a registration throws, the exception reaches the caller and the flag stays unset, so the
    // next call starts again from the top of the list. Nothing called in here may look a filter up
    // by name: that would re-enter call_once on the same flag while it is still running.
    std::call_once(once, [] {
        registerCropFilter();
        registerAffineTransformFilter();
        registerAffineClampFilter();
        registerAffineTileFilter();
        registerKaleidoscopeFilter();
        registerOpTileFilter();
        registerParallelogramTileFilter();
        registerPerspectiveTileFilter();
        registerTriangleTileFilter();
        registerEightfoldReflectedTileFilter();
        registerFourfoldReflectedTileFilter();
        registerFourfoldRotatedTileFilter();
        registerFourfoldTranslatedTileFilter();
        registerGlideReflectedTileFilter();
        registerSixfoldReflectedTileFilter();
        registerSixfoldRotatedTileFilter();
        registerTwelvefoldReflectedTileFilter();
        registerConstantColorGeneratorFilter();
        registerCheckerboardGeneratorFilter();
        registerStripesGeneratorFilter();
        registerLenticularHaloGeneratorFilter();
        registerStarShineGeneratorFilter();
        registerSunbeamsGeneratorFilter();
        registerSourceOverCompositingFilter();
        registerSourceAtopCompositingFilter();
        registerMinimumCompositingFilter();
        registerBlendWithMaskFilter();
        registerMaskToAlphaFilter();
        registerColorMatrixFilter();
        registerColorInvertFilter();
        // One call for a whole family: the 21 modes of BlendMode, 17 separable and 4
        // non-separable.
        registerBlendModeFilters();
        registerGaussianBlurFilter();
        registerBoxBlurFilter();
        registerCheapBlurFilter();
        registerLanczosScaleTransformFilter();
        registerPerspectiveTransformFilter();
        registerMotionBlurFilter();
        registerZoomBlurFilter();
        registerDiscBlurFilter();
        registerMedianFilter();
        registerNoiseReductionFilter();
        registerSharpenLuminanceFilter();
        registerUnsharpMaskFilter();
        registerSepiaToneFilter();
        registerColorMapFilter();
        registerGammaAdjustFilter();
        registerFalseColorFilter();
        registerRandomGeneratorFilter();
        registerCircularScreenFilter();
        registerDotScreenFilter();
        registerHatchedScreenFilter();
        registerLineScreenFilter();
        registerCMYKHalftoneFilter();
        registerColorControlsFilter();
        registerHueAdjustFilter();
        registerColorMonochromeFilter();
        registerExposureAdjustFilter();
        registerColorPosterizeFilter();
        registerHighlightShadowFilter();
        registerHistogramFilter();
        registerDissolveTransitionFilter();
        registerCopyMachineTransitionFilter();
        registerDisintegrateWithMaskTransitionFilter();
        registerFlashTransitionFilter();
        registerModTransitionFilter();
        registerPageCurlTransitionFilter();
        registerRippleTransitionFilter();
        registerSwipeTransitionFilter();
        registerBarsSwipeTransitionFilter();
        registerPixellateFilter();
        registerHexagonalPixellateFilter();
        registerCrystallizeFilter();
        registerPointillizeFilter();
        registerEdgesFilter();
        registerEdgeWorkFilter();
        // Bloom asks for CIGaussianBlur by name, but in bloomOutput(), when an output image is
        // made, not while registering. Its place after the blur in this list is therefore not
        // something it depends on.
        registerBloomFilter();
        registerGloomFilter();
        registerHeightFieldFromMaskFilter();
        registerBumpDistortionFilter();
        registerBumpDistortionLinearFilter();
        registerPinchDistortionFilter();
        registerTwirlDistortionFilter();
        registerVortexDistortionFilter();
        registerHoleDistortionFilter();
        registerCircleSplashDistortionFilter();
        registerCircularWrapFilter();
        registerTorusLensDistortionFilter();
        registerGlassLozengeFilter();
        registerDisplacementDistortionFilter();
        registerGlassDistortionFilter();
        registerLineOverlayFilter();
        registerComicEffectFilter();
        registerShadedMaterialFilter();
        registerSpotColorFilter();
        // A new filter needs its function declared in BuiltInFilters.h and a call in this list.
        // The direct calls also give the linker a reference to each filter's object file, which it
        // could otherwise leave out when linking from a static library.
        registerSpotLightFilter();
    });
}

} // namespace ci
