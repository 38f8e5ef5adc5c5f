// The library's entry: the compositions host loads "ZVQCCompositions.so" and creates its principal class here.

#include "plugins/compositions/ZVQCFrei0rCompositionsPlugIn.h"

extern "C" __attribute__((visibility("default"))) int zv_qccompositions_abi_version()
{
    return ZVQCCompositionsPlugInABIVersion;
}

extern "C" __attribute__((visibility("default"))) ZVQCCompositionsPlugIn* zv_qccompositions_create()
{
    return new ZVQCFrei0rCompositionsPlugIn;
}
