// The brush editor's preview stroke: updatePreviewWithCurrentBrush for the
// default round brush and for a bitmap-tip brush of radius 200, beside
// libmypaint stroking the same 52 points with the same brush at radius 20
// into its own fixed tiled surface of 281 × 63. One thread on both sides,
// as the editor runs on the main thread. A preview takes about a millisecond,
// where a ratio flips between runs: each is held to the absolute budget of
// under 8 ms, the ratio printed beside it.

#include "paint/MyPaintBridge.h"
#include "paint/ZVBrushEditor.h"
#include "paint/ZVPaintingBrush.h"
#include "support/MedianTimesReporter.h"

#include <benchmark/benchmark.h>
#include <mypaint-brush.h>
#include <mypaint-fixed-tiled-surface.h>
#include <omp.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

ZVBitmapBrushBuffer::Pointer fullTip(int side)
{
    auto tip = ZVBitmapBrushBuffer::initWithSize({double(side), double(side)});
    std::memset(tip->data(), 255, tip->rowBytes() * std::size_t(side));
    return tip;
}

// The editor with a new brush: round, or with a tip and radius 200.
void prepare(ZVBrushEditor& editor, bool tip)
{
    editor.prepareNewBrush();
    if (!tip)
        return;
    editor.brushBitmapBufferDragged(fullTip(64));
    QVariantMap settings = editor.currentBrush()->settingsDictionary().value_or(QVariantMap());
    settings.insert(brushkeys::radius, 200.0);
    editor.currentBrush()->updateSettingsToDictionary(settings);
}

ZVBrushEditor& sharedEditor()
{
    static ZVBrushEditor editor;
    return editor;
}

void BM_EditorPreview(benchmark::State& state)
{
    ZVBrushEditor& editor = sharedEditor();
    prepare(editor, state.range(0) != 0);
    for (auto _ : state)
        editor.updatePreviewWithCurrentBrush();
}

void BM_LibmypaintPreviewPath(benchmark::State& state)
{
    ZVBrushEditor& editor = sharedEditor();
    prepare(editor, state.range(0) != 0);
    omp_set_num_threads(1);
    const ZVPaintingBrush::Pointer brush = editor.currentBrush()->copy();
    QVariantMap settings = brush->settingsDictionary().value_or(QVariantMap());
    settings.insert(brushkeys::radius, 20.0);
    brush->updateSettingsToDictionary(settings);
    MyPaintBrush* peer = static_cast<mypaintbridge::Engine&>(brush->engine()).handle();
    MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(ZVBrushEditor::previewWidth,
                                                                      ZVBrushEditor::previewHeight);
    MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);
    for (auto _ : state) {
        mypaint_brush_new_stroke(peer);
        mypaint_surface_begin_atomic(surface);
        for (int i = 0; i <= 51; ++i) {
            const float t = float(i) / 51.0f;
            const float x = 23.416667f + 351.25f * t - 351.25f * t * t + 234.16667f * t * t * t;
            const float y = 63 - (31.5f - 75.6f * t + 226.8f * t * t - 157.5f * t * t * t);
            const float pressure = std::min(t < 0.5f ? 2 * t : 2 * (1 - t), 1.0f);
            if (i == 0) {
                // The editor's start: the brush placed on the first point, one dab a radius.
                brush->setStateOfID(3, 0.9999f);
                brush->setStateOfID(2, 0);
                for (const int state : {0, 9})
                    brush->setStateOfID(state, x);
                for (const int state : {1, 10})
                    brush->setStateOfID(state, y);
                const float spacing = brush->getBaseValueOfID(6);
                brush->setBaseValueOfID(6, 1);
                mypaint_brush_stroke_to(peer, surface, x, y, 0, 0, 0, 0);
                mypaint_brush_stroke_to(peer, surface, x + 0.5f, y + 0.5f, 0, 0, 0, 0);
                brush->setBaseValueOfID(6, spacing);
            } else {
                mypaint_brush_stroke_to(peer, surface, x, y, pressure, 0, 0, 2 * t);
            }
        }
        MyPaintRectangle roi{};
        mypaint_surface_end_atomic(surface, &roi);
    }
    mypaint_surface_unref(surface);
}

} // namespace

int main(int argc, char** argv)
{
    // The editor's widgets need an application; its controller a folder of its own.
    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.filePath("data").toLocal8Bit());
    qputenv("ZANVORA_CONFIG_DIR", folder.filePath("config").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    for (const auto& [name, function] :
         {std::pair{"BM_EditorPreview", &BM_EditorPreview}, {"BM_LibmypaintPreviewPath", &BM_LibmypaintPreviewPath}})
        benchmark::RegisterBenchmark(name, function)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
    zvbench::MedianTimesReporter reporter;
    if (!zvbench::runBenchmarks(argc, argv, reporter))
        return 1;
    std::printf("\nThe preview stroke, median ms ± standard deviation (budget under 8 ms):\n");
    for (const auto& [arg, label] : {std::pair{"0", "round brush"}, {"1", "bitmap tip at radius 200"}}) {
        const std::string ours = std::string("BM_EditorPreview/") + arg;
        const std::string peer = std::string("BM_LibmypaintPreviewPath/") + arg;
        const double time = reporter.medianOf(ours);
        if (time <= 0)
            continue;
        std::printf("  %s: ours %s%s", label, reporter.describe(ours, "%.3f").c_str(), time < 8.0 ? "" : "  over budget");
        if (const double other = reporter.medianOf(peer); other > 0)
            std::printf("; libmypaint %s, ratio %.2f", reporter.describe(peer, "%.3f").c_str(), time / other);
        std::printf("\n");
    }
    return 0;
}
