/*
 * Holds the process-wide text tool pointer, which is null until install sets it, so callers must
 * check.
 */
#include "model/ZVTextToolInterface.h"

namespace {

ZVTextToolInterface*& installedTextTool()
{
    static ZVTextToolInterface* textTool = nullptr;
    return textTool;
}

} // namespace

ZVTextToolInterface* ZVTextToolInterface::installed() { return installedTextTool(); }

void ZVTextToolInterface::install(ZVTextToolInterface* textTool) { installedTextTool() = textTool; }
