#pragma once

// Image Units: filters in shared libraries (ci/ImageUnitABI.h), registered
// beside the built-in filters and made by name like them.
//
//   QStringList skipped;
//   const QStringList names = ci::loadAllPlugIns(folder, &skipped); // the names it registered
//   if (ci::isPlugInFilter(name)) ...
//
// Every "*.so" directly in the folder is loaded once per process: a second
// call registers nothing from a library it loaded before. A library that
// does not load, lacks the entry function, exports it as data or was built
// for another ABI version is logged and left out, and so is one whose
// description, arrays or strings lie outside its own loaded image or exceed
// the ABI's limits; within a unit, a filter whose description is unsound (an
// empty name, an unknown kind, more image inputs than its kernel takes, a
// kernel outside the unit) is logged and skipped while the others register.
// The built-in filters are registered first, and the first registration of
// a name wins, so a unit never replaces a filter that exists; names with the
// program's prefix "ZV" are refused, as the program's own filters register
// only when first used. Loaded libraries are never unloaded: their kernels
// live in them.
//
// Native code cannot be made safe: while a unit loads, a marker file
// "<unit>.so.loading" beside it holds the loading process's id. A unit
// whose marker outlived that process is not loaded again until the unit's
// file is newer than the marker; it is logged and added to
// `skippedAfterAnEnd` (its path) so that the person can be told. A marker of
// a process that still runs is another instance loading the unit at the
// same time: the unit loads.

#include <QString>
#include <QStringList>

namespace ci {

QStringList loadAllPlugIns(const QString& folder, QStringList* skippedAfterAnEnd = nullptr);
bool isPlugInFilter(const QString& name);
// Unregisters every filter the units registered and forgets which libraries
// were loaded, so that the next load starts afresh; the libraries stay mapped
// (tests only).
void forgetLoadedPlugIns();

} // namespace ci
