#pragma once

// The engine's built-in filters are registered from one list, the first time
// a filter is asked for by name (Filter::filterWithName and the category
// look-ups call registerBuiltInFilters()). Each built-in filter file defines
// its function below, registering its filter(s) with ci::registerFilterClass
// or ci::registerFilter; BuiltInFilters.cpp calls them all.

namespace ci {

// Idempotent and thread-safe.
void registerBuiltInFilters();

void registerCropFilter();                    // Crop.cpp
void registerAffineTransformFilter();         // AffineTransform.cpp
void registerAffineClampFilter();             // AffineClamp.cpp
void registerAffineTileFilter();              // AffineTile.cpp
void registerKaleidoscopeFilter();            // Kaleidoscope.cpp
void registerOpTileFilter();                  // OpTile.cpp
void registerParallelogramTileFilter();       // ParallelogramTile.cpp
void registerPerspectiveTileFilter();         // PerspectiveTile.cpp
void registerTriangleTileFilter();            // TriangleTile.cpp
void registerEightfoldReflectedTileFilter();  // EightfoldReflectedTile.cpp
void registerFourfoldReflectedTileFilter();   // FourfoldReflectedTile.cpp
void registerFourfoldRotatedTileFilter();     // FourfoldRotatedTile.cpp
void registerFourfoldTranslatedTileFilter();  // FourfoldTranslatedTile.cpp
void registerGlideReflectedTileFilter();      // GlideReflectedTile.cpp
void registerSixfoldReflectedTileFilter();    // SixfoldReflectedTile.cpp
void registerSixfoldRotatedTileFilter();      // SixfoldRotatedTile.cpp
void registerTwelvefoldReflectedTileFilter(); // TwelvefoldReflectedTile.cpp
void registerConstantColorGeneratorFilter();  // ConstantColorGenerator.cpp
void registerCheckerboardGeneratorFilter();   // CheckerboardGenerator.cpp
void registerStripesGeneratorFilter();        // StripesGenerator.cpp
void registerLenticularHaloGeneratorFilter(); // LenticularHaloGenerator.cpp
void registerStarShineGeneratorFilter();      // StarShineGenerator.cpp
void registerSunbeamsGeneratorFilter();       // SunbeamsGenerator.cpp
void registerSourceOverCompositingFilter();   // SourceOverCompositing.cpp
void registerSourceAtopCompositingFilter();   // SourceAtopCompositing.cpp
void registerMinimumCompositingFilter();      // MinimumCompositing.cpp
void registerBlendWithMaskFilter();           // BlendWithMask.cpp
void registerMaskToAlphaFilter();             // MaskToAlpha.cpp
void registerColorMatrixFilter();             // ColorMatrix.cpp
void registerColorInvertFilter();             // ColorInvert.cpp

// The 21 blend modes, CIMultiplyBlendMode ... CIHardMixBlendMode.
void registerBlendModeFilters();              // BlendModeFilters.cpp
void registerGaussianBlurFilter();            // GaussianBlurFilter.cpp
void registerBoxBlurFilter();                 // BoxBlurFilter.cpp
void registerCheapBlurFilter();               // CheapBlurFilter.cpp
void registerLanczosScaleTransformFilter();   // LanczosScaleFilter.cpp
void registerPerspectiveTransformFilter();    // PerspectiveTransform.cpp
void registerMotionBlurFilter();              // MotionBlurFilter.cpp
void registerZoomBlurFilter();                // ZoomBlurFilter.cpp
void registerDiscBlurFilter();                // DiscBlurFilter.cpp
void registerMedianFilter();                  // MedianFilter.cpp
void registerNoiseReductionFilter();          // NoiseReductionFilter.cpp
void registerSharpenLuminanceFilter();        // SharpenLuminanceFilter.cpp
void registerUnsharpMaskFilter();             // UnsharpMaskFilter.cpp
void registerSepiaToneFilter();               // SepiaTone.cpp
void registerColorMapFilter();                // ColorMap.cpp
void registerGammaAdjustFilter();             // GammaAdjust.cpp
void registerFalseColorFilter();              // FalseColor.cpp
void registerRandomGeneratorFilter();         // RandomGenerator.cpp
void registerCircularScreenFilter();          // CircularScreen.cpp
void registerDotScreenFilter();               // DotScreen.cpp
void registerHatchedScreenFilter();           // HatchedScreen.cpp
void registerLineScreenFilter();              // LineScreen.cpp
void registerCMYKHalftoneFilter();            // CMYKHalftone.cpp
void registerColorControlsFilter();           // ColorControls.cpp
void registerHueAdjustFilter();               // HueAdjust.cpp
void registerColorMonochromeFilter();         // ColorMonochrome.cpp
void registerExposureAdjustFilter();          // ExposureAdjust.cpp
void registerColorPosterizeFilter();          // ColorPosterize.cpp
void registerHighlightShadowFilter();         // HighlightShadow.cpp
void registerHistogramFilter();               // Histogram.cpp
void registerDissolveTransitionFilter();      // DissolveTransition.cpp
void registerCopyMachineTransitionFilter();   // CopyMachineTransition.cpp
void registerDisintegrateWithMaskTransitionFilter(); // DisintegrateWithMaskTransition.cpp
void registerFlashTransitionFilter();         // FlashTransition.cpp
void registerModTransitionFilter();           // ModTransition.cpp
void registerPageCurlTransitionFilter();      // PageCurlTransition.cpp
void registerRippleTransitionFilter();        // RippleTransition.cpp
void registerSwipeTransitionFilter();         // SwipeTransition.cpp
void registerBarsSwipeTransitionFilter();     // BarsSwipeTransition.cpp
void registerPixellateFilter();               // Pixellate.cpp
void registerHexagonalPixellateFilter();      // HexagonalPixellate.cpp
void registerCrystallizeFilter();             // Crystallize.cpp
void registerPointillizeFilter();             // Pointillize.cpp
void registerEdgesFilter();                   // Edges.cpp
void registerEdgeWorkFilter();                // EdgeWork.cpp
void registerBloomFilter();                   // Bloom.cpp
void registerGloomFilter();                   // Gloom.cpp
void registerHeightFieldFromMaskFilter();     // HeightFieldFromMask.cpp
void registerBumpDistortionFilter();          // BumpDistortion.cpp
void registerBumpDistortionLinearFilter();    // BumpDistortionLinear.cpp
void registerPinchDistortionFilter();         // PinchDistortion.cpp
void registerTwirlDistortionFilter();         // TwirlDistortion.cpp
void registerVortexDistortionFilter();        // VortexDistortion.cpp
void registerHoleDistortionFilter();          // HoleDistortion.cpp
void registerCircleSplashDistortionFilter();  // CircleSplashDistortion.cpp
void registerCircularWrapFilter();            // CircularWrap.cpp
void registerTorusLensDistortionFilter();     // TorusLensDistortion.cpp
void registerGlassLozengeFilter();            // GlassLozenge.cpp
void registerDisplacementDistortionFilter();  // DisplacementDistortion.cpp
void registerGlassDistortionFilter();         // GlassDistortion.cpp
void registerLineOverlayFilter();             // LineOverlay.cpp
void registerComicEffectFilter();             // ComicEffect.cpp
void registerShadedMaterialFilter();          // ShadedMaterial.cpp
void registerSpotColorFilter();               // SpotColor.cpp
void registerSpotLightFilter();               // SpotLight.cpp

} // namespace ci
