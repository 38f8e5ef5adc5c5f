#pragma once

// The Image Units the person installed: shared libraries in the folder
// "Image Units" of the application-support folder, loaded by the engine's
// plug-in loader (ci/PlugInLoader.h) once per process.

#include <QString>
#include <QStringList>

// The folder's path; it need not exist.
QString ZVImageUnitsFolder();
// Loads every unit of the folder not loaded yet; the filter names it
// registered. Units left out because the program ended while one loaded
// are told to the person once no menu is open any more.
QStringList ZVLoadInstalledImageUnits();
// The alert's text for those units (their paths).
QString ZVSkippedImageUnitsMessage(const QStringList& paths);
