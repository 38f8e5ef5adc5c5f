#pragma once

// Registers the effect palettes' managers with the filter manager factory,
// under the class names the filters registry gives, and points the centre
// controls at the main document's canvas:
//
//   registerEffectsManagers();   // at start-up
//
// Later calls register the same factories again.
void registerEffectsManagers();
