#pragma once

// What the folders below the text tool ask of it. The text tool lives above
// them all; the executable installs it (or, until it lands, the stand-in).
// Without an installed tool the callers skip the calls.
//
//   if (ZVTextToolInterface* textTool = ZVTextToolInterface::installed())
//       textTool->TT_Action_CommitCurrentEditingWithESC();

class ZVTextToolInterface {
public:
    virtual ~ZVTextToolInterface() = default;

    // The installed text tool (not owned), or none.
    static ZVTextToolInterface* installed();
    static void install(ZVTextToolInterface* textTool);

    // Ends the text edit in progress and commits it.
    virtual void TT_Action_CommitCurrentEditingWithESC() = 0;
    // Refreshes the text options from the selected text layers.
    virtual void TT_updateFontPanelsWithSelectedLayers() = 0;
};

// Until the text tool lands no text is ever being edited and there are no
// text options to refresh.
class ZVTextToolStandIn final : public ZVTextToolInterface {
public:
    void TT_Action_CommitCurrentEditingWithESC() override {}
    void TT_updateFontPanelsWithSelectedLayers() override {}
};
