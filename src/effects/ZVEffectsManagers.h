#pragma once

// Registers the effect palettes' managers with the filter manager factory,
// under the class names the filters registry gives:
//
//   registerEffectsManagers();   // at start-up
//
// Later calls register the same factories again.
void registerEffectsManagers();
