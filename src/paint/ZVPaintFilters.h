#pragma once

// The painting folder's own engine filters, registered under their class
// names so that folders below this one make them by name:
//
//   registerPaintFilters();   // at start-up; later calls do nothing
//   auto stroke = ci::Filter::filterWithName("ZVStrokeFilter");

void registerPaintFilters();
