// The library's entry: the panel loads "Chromacode.so" and creates its picker here.

#include "plugins/chromacode/ZVChromacode.h"

extern "C" __attribute__((visibility("default"))) int zv_colorpicker_abi_version()
{
    return ZVColorPickerPlugIn::ABIVersion;
}

extern "C" __attribute__((visibility("default"))) ZVColorPickerPlugIn* zv_colorpicker_create(QColorDialog* panel)
{
    return new ZVChromacode(panel);
}
