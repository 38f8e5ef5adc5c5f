#pragma once

// ZVBlendOpacityControls: the blend-mode pop-up and the opacity slider with
// its "%d%%" field that the brush, the pencil, the clone stamp and the
// gradient tool show. The painting tools' pop-up holds Normal, a separator,
// Behind, a separator, then the rest of the blend modes; the gradient's holds
// the blend modes alone. The tool keeps the selected item's index (separators
// and Behind count) under "blendMode" and the slider's value under "opacity"
// of its options keys.
//
// The controls exist from construction, so that settings load before the
// options page is first shown; until a page takes them they are owned here.
// Main thread only.

#include "ci/Filter.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"

#include <QPointer>

#include <functional>
#include <initializer_list>
#include <memory>

class ZVTool;

class ZVBlendOpacityControls {
public:
    // The pop-up item that lays the stroke under the layer.
    static constexpr int behindTag = -1;

    enum class Items { WithBehind, BlendModesOnly };

    explicit ZVBlendOpacityControls(Items items = Items::WithBehind);
    ~ZVBlendOpacityControls();
    ZVBlendOpacityControls(const ZVBlendOpacityControls&) = delete;
    ZVBlendOpacityControls& operator=(const ZVBlendOpacityControls&) = delete;

    // The options' continuous slider, and the read-only field beside it
    // wide enough for "1000%"; both owned by the caller.
    static UmbraSlider* newOptionSlider(double minValue, double maxValue, double value);
    static UmbraTextField* newValueField();

    UmbraPopUpButton* popUp() const { return m_popUp; }
    UmbraSlider* slider() const { return m_slider; }
    UmbraTextField* field() const { return m_field; }

    // The tag of the selected item: a blend code, or behindTag.
    int selectedBlendTag() const;
    // The compositing filter of the selected item; null when its class is
    // not registered.
    std::shared_ptr<ci::Filter> selectedBlendFilter() const;
    // The slider's value, truncated.
    int opacity() const;
    // The slider's action, after the field is updated.
    void setOpacityChangedAction(std::function<void()> action) { m_opacityChanged = std::move(action); }

    // The tool's options page, named by its settings: the pop-up, then the
    // slider beside its field, then the widgets below, if any.
    QWidget* newOptionsPage(ZVTool& tool, std::initializer_list<QWidget*> below = {});
    // The field shows the slider's value, truncated, as "%d%%".
    void opacitySliderAction(QWidget* sender);
    // One item on, past the separators, wrapping at either end.
    void selectBlendingModeFrom(int step);

    void loadSettings(ZVTool& tool);
    void saveSettings(ZVTool& tool);

private:
    QPointer<UmbraPopUpButton> m_popUp;
    QPointer<UmbraSlider> m_slider;
    QPointer<UmbraTextField> m_field;
    std::function<void()> m_opacityChanged;
};
