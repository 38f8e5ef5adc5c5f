/* An Image Unit whose sound filter "TestFaultsSound" (a copy of its image)
 * sits among filters that must be skipped. Built with
 * ZV_TEST_OTHER_ABI_VERSION it claims another ABI version and its one filter,
 * "TestOtherVersion", must never register. */

#include "TestImageUnitKernels.h"

/* Describes an Image Unit in one of two builds, which share the entry function at the end. Each
   build defines its own `filters` and `unit`, so that function needs no condition. All filters use
   the same copy kernel and differ in what they declare. */
#define IMAGE(key) {key, ZV_IMAGE_UNIT_IMAGE, NULL, 0, {{0}, 0}, 0, 0, 0, 0, NULL}
#define COUNT(inputs) (int)(sizeof(inputs) / sizeof(inputs[0]))

static const char* const stylize[] = {"CICategoryStylize", NULL};

#ifdef ZV_TEST_OTHER_ABI_VERSION

static const zv_image_unit_input inputs[] = {IMAGE("inputImage")};
static const zv_image_unit_filter filters[] = {
    {"TestOtherVersion", "Other Version", stylize, inputs, COUNT(inputs), ZV_IMAGE_UNIT_PER_PIXEL, copy, NULL, 0},
};
/* The filter itself is well formed, so the version number is the only ground for refusing it. */
static const zv_image_unit_description unit = {ZV_IMAGE_UNIT_ABI_VERSION + 1, filters, COUNT(filters)};

#else

static const zv_image_unit_input soundInputs[] = {IMAGE("inputImage")};
static const zv_image_unit_input unknownKindInputs[] = {
    IMAGE("inputImage"),
    {"inputStrange", 99, NULL, 0, {{0}, 0}, 0, 0, 0, 0, NULL},
};
/* The copy kernel reads only the first image, so the other three matter to the declaration alone. */
static const zv_image_unit_input fourImageInputs[] = {
    IMAGE("inputImage"), IMAGE("inputSecondImage"), IMAGE("inputThirdImage"), IMAGE("inputFourthImage")};

/* "TestFaultsNoKernel" declares a neighbourhood kernel but fills the per-pixel slot, so the kernel
   its kind calls for is NULL. The sound filter comes last: a loader that gave up at the first bad
   entry would never reach it. */
static const zv_image_unit_filter filters[] = {
    {"TestFaultsUnknownInputKind", NULL, stylize, unknownKindInputs, COUNT(unknownKindInputs),
     ZV_IMAGE_UNIT_PER_PIXEL, copy, NULL, 0},
    {"TestFaultsUnknownKernelKind", NULL, stylize, soundInputs, COUNT(soundInputs), 7, copy, NULL, 0},
    {"", "Empty Name", stylize, soundInputs, COUNT(soundInputs), ZV_IMAGE_UNIT_PER_PIXEL, copy, NULL, 0},
    {NULL, "No Name", stylize, soundInputs, COUNT(soundInputs), ZV_IMAGE_UNIT_PER_PIXEL, copy, NULL, 0},
    {"TestFaultsFourImages", NULL, stylize, fourImageInputs, COUNT(fourImageInputs), ZV_IMAGE_UNIT_PER_PIXEL, copy,
     NULL, 0},
    {"TestFaultsNoKernel", NULL, stylize, soundInputs, COUNT(soundInputs), ZV_IMAGE_UNIT_NEIGHBOURHOOD, copy, NULL, 1},
    /* A built-in filter's name: the built-in one stays. */
    {"CIColorInvert", NULL, stylize, soundInputs, COUNT(soundInputs), ZV_IMAGE_UNIT_PER_PIXEL, copy, NULL, 0},
    {"TestFaultsSound", "Sound", stylize, soundInputs, COUNT(soundInputs), ZV_IMAGE_UNIT_PER_PIXEL, copy, NULL, 0},
};
static const zv_image_unit_description unit = {ZV_IMAGE_UNIT_ABI_VERSION, filters, COUNT(filters)};

#endif

__attribute__((visibility("default"))) const zv_image_unit_description* zv_image_unit(void)
{
    return &unit;
}
