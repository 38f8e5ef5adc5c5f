#pragma once

// Image Units: filters in shared libraries (ci/ImageUnitABI.h), registered
// beside the built-in filters and made by name like them.
//
//   const QStringList names = ci::loadAllPlugIns(folder); // the names it registered
//   if (ci::isPlugInFilter(name)) ...
//
// Every "*.so" directly in the folder is loaded once per process: a second
// call registers nothing from a library it loaded before. A library that
// does not load, lacks the entry symbol or was built for another ABI version
// is logged and left out; within a unit, a filter whose description is
// unsound (an empty name, an unknown kind, more image inputs than its kernel
// takes) is logged and skipped while the others register. The built-in
// filters are registered first, and the first registration of a name wins,
// so a unit never replaces a filter that exists. Loaded libraries are never
// unloaded: their kernels live in them.

#include <QString>
#include <QStringList>

namespace ci {

QStringList loadAllPlugIns(const QString& folder);
bool isPlugInFilter(const QString& name);

} // namespace ci
