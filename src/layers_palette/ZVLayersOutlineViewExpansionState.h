#pragma once

// A one-shot snapshot of which group rows of the layers outline are open,
// so the same groups open again after the tree was rebuilt.

#include "model/IMMagickWandServices.h"

#include <QPointer>

#include <memory>
#include <vector>

class IMBaseLayer;
class ZVLayersOutlineView;

class ZVLayersOutlineViewExpansionState : public IMLayersOutlineViewExpansionState {
public:
    static std::shared_ptr<ZVLayersOutlineViewExpansionState> expansionStateWithOutlineView(
        ZVLayersOutlineView* outlineView);

    void saveStateWithOutlineView(ZVLayersOutlineView* outlineView);
    // Applies the snapshot once; a second call does nothing.
    void restoreExpansionState() override;

    const std::vector<std::shared_ptr<IMBaseLayer>>& state() const { return m_state; }

private:
    // The expanded rows' layers, top row first; the snapshot keeps them alive.
    std::vector<std::shared_ptr<IMBaseLayer>> m_state;
    QPointer<ZVLayersOutlineView> m_outlineView;
};
