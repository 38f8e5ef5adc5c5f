#pragma once

// Registers the adjustments' manager with the filter manager factory, under
// the class name the filters registry gives, with the identifiers it opens:
//
//   registerAdjustmentsManagers();   // at start-up
//
// Later calls register the same factory again.
void registerAdjustmentsManagers();
