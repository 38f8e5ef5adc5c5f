#pragma once

// Every text the person sees passes through here: the English text is the key
// into the translation tables.

#include <QCoreApplication>
#include <QString>

namespace platform {

// The translation of `english`, or `english` itself when no table has it.
QString localizedString(const char* english);

} // namespace platform

#define ZVLocalizedString(english) ::platform::localizedString(english)
