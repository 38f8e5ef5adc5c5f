/*
 * Opens stylize tests with a recording manager registered under the class name the filters
 * controller looks up, so whatever a palette runs can be read back from that manager. The
 * registration has to come before the first palette opens. TearDown first clears the static
 * settings of the rope classes, which would otherwise reach the next test, and then lets the base
 * fixture close the documents.
 */
#pragma once

// What the stylize palette tests share: the manager recording its runs, its
// palettes, the values a chain passed, and a rope moved as a drag would.

#include "EffectPalettesTestSupport.h"

#include "controls/RopeWindow.h"
#include "controls/ZVRopeControl.h"
#include "effects/ZVStylizeFiltersManager.h"

namespace effectstest {

class StylizePaletteFixture : public EffectPaletteFixture {
protected:
    using Stylize = Recording<ZVStylizeFiltersManager>;

    void SetUp() override
    {
        EffectPaletteFixture::SetUp();
        if (IsSkipped())
            return;
        useRecording<ZVStylizeFiltersManager>("ZVStylizeFiltersManager");
    }
    void TearDown() override
    {
        ZVRopeControl::setMainCanvasProvider({});
        RopeWindow::setCompositingAvailableForTesting(std::nullopt);
        EffectPaletteFixture::TearDown();
    }
    Stylize* stylize() const { return managerOf<ZVStylizeFiltersManager>("ZVStylizeFiltersManager"); }
    const ZVEffectFilterManager::Palette& palette(std::size_t filter) const { return stylize()->palette(filter); }
    // Needs a palette to be up, since openFilter() is dereferenced without a check.
    const ZVEffectFilterManager::Palette& open() const { return palette(*stylize()->openFilter()); }
    static float passed(const Chain& chain, const char* key) { return float(number(chain.at(0), key)); }
    static void moveCentre(ZVRopeControl* centre, platform::Point to)
    {
        centre->setRopePosToLayerPoint(to);
        centre->_notifyAboutRopeChange();
    }
    void forget()
    {
        // previewCrops and commitCrops keep their earlier entries; read those from the back after
        // a forget().
        stylize()->previews.clear();
        stylize()->commits.clear();
        stylize()->operations.clear();
    }
};

} // namespace effectstest
