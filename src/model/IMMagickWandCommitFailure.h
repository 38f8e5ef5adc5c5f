#pragma once

// What a commit into a layer's pixels tells the person when the layer
// cannot grow to take it; for callers that grow a layer before they commit.

class IMBaseLayer;

// "The change could not be made to the layer …" with "There is not enough
// memory.", shown at the end of the turn. Main thread.
void presentNotEnoughMemoryToCommit(const IMBaseLayer& layer);
