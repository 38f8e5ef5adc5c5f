/* Image Units malformed in ways that would bring the program down if the
 * loader trusted them, one library per way (chosen by a definition):
 * - ZV_TEST_DATA_ENTRY: "zv_image_unit" is a data array, not a function;
 * - ZV_TEST_HUGE_FILTER_COUNT: 100 000 000 filters over a one-element array;
 * - ZV_TEST_FILTERS_OUTSIDE: the filter array points outside the library;
 * - ZV_TEST_PROGRAM_NAMES: filters named as the program's own, which paint
 *   magenta, beside the sound "TestProgramNamesSound";
 * - ZV_TEST_MENU_ITEMS: "TestMenuGaussianBlur", titled "Gaussian Blur", with a
 *   parameter, and "TestMenuWithoutParameters", both copies of their image;
 * - ZV_TEST_WIDE_REACH: "TestWideReach" and "TestNoReach", neighbourhood
 *   kernels of reach 4096 and 0 that copy the centre pixel;
 * - none of these: filters whose names, inputs or kernels lie outside the
 *   library or exceed the limits, beside the sound "TestMalformedSound". */

#if defined(ZV_TEST_DATA_ENTRY)

#include "ci/ImageUnitABI.h"

/* Builds one malformed Image Unit library per definition. In this first build the exported name
   belongs to an array of bytes, which a lookup by name finds just as it would find a function. In
   the others a function of that name returns a static `unit`, defined by whichever branch is
   compiled, and sound and malformed filters draw on the same inputs, categories and copy kernel.
   The last branch completes its filter table only when the entry function is called. */
__attribute__((visibility("default"))) const unsigned char zv_image_unit[64] = {1};

#else

#include "TestImageUnitKernels.h"

#include <stdint.h>

#define IMAGE(key) {key, ZV_IMAGE_UNIT_IMAGE, NULL, 0, {{0}, 0}, 0, 0, 0, 0, NULL}
#define COUNT(array) (int)(sizeof(array) / sizeof(array[0]))
/* An address no library is loaded at. */
#define OUTSIDE(type) ((type)(uintptr_t)4096)

/* Keeps the entry function visible to a lookup by name when the build hides symbols by default. */
#define EXPORTED __attribute__((visibility("default")))

static const char* const stylize[] = {"CICategoryStylize", NULL};
static const zv_image_unit_input soundInputs[] = {IMAGE("inputImage")};

#if defined(ZV_TEST_HUGE_FILTER_COUNT)

/* The array ends after this one entry, so reading index 1 already leaves it, whatever count the
   description gives. */
static const zv_image_unit_filter filters[] = {
    {NULL, NULL, stylize, soundInputs, COUNT(soundInputs), ZV_IMAGE_UNIT_PER_PIXEL, copy, NULL, 0},
};
static const zv_image_unit_description unit = {ZV_IMAGE_UNIT_ABI_VERSION, filters, 100000000};

#elif defined(ZV_TEST_FILTERS_OUTSIDE)

/* The version and the count of 1 are plausible, and the pointer is not null. Only a check of the
   address itself can tell that nothing can be read there. */
static const zv_image_unit_description unit = {ZV_IMAGE_UNIT_ABI_VERSION, OUTSIDE(const zv_image_unit_filter*), 1};

#elif defined(ZV_TEST_PROGRAM_NAMES)

/* Ignores its input and writes opaque magenta everywhere, so the output shows at once whether this
   kernel ran under one of the program's names. */
static void magenta(int count, float* output, const float* const* inputs, int input_count,
                    const zv_image_unit_value* parameters, int parameter_count)
{
    int i;
    (void)inputs;
    (void)input_count;
    (void)parameters;
    (void)parameter_count;
    for (i = 0; i < count; ++i) {
        output[4 * i] = 1;
        output[4 * i + 1] = 0;
        output[4 * i + 2] = 1;
        output[4 * i + 3] = 1;
    }
}

static const zv_image_unit_filter filters[] = {
    {"ZVPaintBucketFillFilter", NULL, stylize, soundInputs, COUNT(soundInputs), ZV_IMAGE_UNIT_PER_PIXEL, magenta,
     NULL, 0},
    {"ZVFooCIFilter", NULL, stylize, soundInputs, COUNT(soundInputs), ZV_IMAGE_UNIT_PER_PIXEL, magenta, NULL, 0},
    {"TestProgramNamesSound", NULL, stylize, soundInputs, COUNT(soundInputs), ZV_IMAGE_UNIT_PER_PIXEL, copy, NULL, 0},
};
static const zv_image_unit_description unit = {ZV_IMAGE_UNIT_ABI_VERSION, filters, COUNT(filters)};

#elif defined(ZV_TEST_MENU_ITEMS)

static const char* const blur[] = {"CICategoryBlur", NULL};
/* Only the default is flagged, so the four zeros after it are not bounds. */
static const zv_image_unit_input radiusInputs[] = {
    IMAGE("inputImage"),
    {"inputRadius", ZV_IMAGE_UNIT_NUMBER, "CIAttributeTypeDistance", ZV_IMAGE_UNIT_HAS_DEFAULT, {{10}, 1}, 0, 0, 0, 0,
     NULL},
};
/* The first filter has a parameter besides its image and the second has none; both run the same
   kernel. */
static const zv_image_unit_filter filters[] = {
    {"TestMenuGaussianBlur", "Gaussian Blur", blur, radiusInputs, COUNT(radiusInputs), ZV_IMAGE_UNIT_PER_PIXEL, copy,
     NULL, 0},
    {"TestMenuWithoutParameters", NULL, stylize, soundInputs, COUNT(soundInputs), ZV_IMAGE_UNIT_PER_PIXEL, copy, NULL,
     0},
};
static const zv_image_unit_description unit = {ZV_IMAGE_UNIT_ABI_VERSION, filters, COUNT(filters)};

#elif defined(ZV_TEST_WIDE_REACH)

/* Copies each destination pixel from the same image coordinates in the source. The regions may
   have different origins, so the position is taken relative to each one separately. */
static void centre(const zv_image_unit_region* source, const zv_image_unit_region* destination,
                   const zv_image_unit_value* parameters, int parameter_count)
{
    int x, y;
    (void)parameters;
    (void)parameter_count;
    for (y = destination->y; y < destination->y + destination->height; ++y) {
        for (x = destination->x; x < destination->x + destination->width; ++x) {
            /* Row stride counts floats, and a pixel takes four of them. */
            float* out = destination->pixels + (y - destination->y) * destination->row_stride + (x - destination->x) * 4;
            /* Gives transparent black where the source has no pixel. The far bounds are exclusive:
               with x = 0 and width 100, column 99 is copied and column 100 is cleared. */
            if (x < source->x || y < source->y || x >= source->x + source->width || y >= source->y + source->height)
                memset(out, 0, 4 * sizeof(float));
            else
                memcpy(out, source->pixels + (y - source->y) * source->row_stride + (x - source->x) * 4,
                       4 * sizeof(float));
        }
    }
}

/* The reach is only what the filter declares. The kernel reads one source pixel for each one it
   writes, so 4096 and 0 give the same picture wherever the source covers the destination. */
static const zv_image_unit_filter filters[] = {
    {"TestWideReach", NULL, stylize, soundInputs, COUNT(soundInputs), ZV_IMAGE_UNIT_NEIGHBOURHOOD, NULL, centre, 4096},
    {"TestNoReach", NULL, stylize, soundInputs, COUNT(soundInputs), ZV_IMAGE_UNIT_NEIGHBOURHOOD, NULL, centre, 0},
};
static const zv_image_unit_description unit = {ZV_IMAGE_UNIT_ABI_VERSION, filters, COUNT(filters)};

#else

/* The first input is sound, so the bad key is found only by looking at the inputs after it. */
static const zv_image_unit_input keyOutsideInputs[] = {
    IMAGE("inputImage"),
    {OUTSIDE(const char*), ZV_IMAGE_UNIT_NUMBER, NULL, 0, {{0}, 0}, 0, 0, 0, 0, NULL},
};
/* The strings must fill the array exactly. C sets elements without an initialiser to NULL, and a
   NULL would end the list properly, so raising ZV_IMAGE_UNIT_MAX_CATEGORIES means adding strings
   here. */
static const char* const unterminatedCategories[ZV_IMAGE_UNIT_MAX_CATEGORIES + 1] = {
    "CICategoryStylize", "CICategoryStylize", "CICategoryStylize", "CICategoryStylize", "CICategoryStylize",
    "CICategoryStylize", "CICategoryStylize", "CICategoryStylize", "CICategoryStylize", "CICategoryStylize",
    "CICategoryStylize", "CICategoryStylize", "CICategoryStylize", "CICategoryStylize", "CICategoryStylize",
    "CICategoryStylize", "CICategoryStylize", "CICategoryStylize", "CICategoryStylize", "CICategoryStylize",
    "CICategoryStylize", "CICategoryStylize", "CICategoryStylize", "CICategoryStylize", "CICategoryStylize",
    "CICategoryStylize", "CICategoryStylize", "CICategoryStylize", "CICategoryStylize", "CICategoryStylize",
    "CICategoryStylize", "CICategoryStylize", "CICategoryStylize"};
/* Its address lies inside this library, unlike OUTSIDE, but in data rather than code. A test for
   being within the library is not enough to tell it from a kernel. */
static const float notCode[16] = {0};

/* Not const, because zv_image_unit writes to entry 1 and a write to read-only memory would crash.
   "TestMalformedDataKernel" must stay second for that write to hit it. The sound filter is last,
   behind all the malformed ones. */
static zv_image_unit_filter filters[] = {
    {OUTSIDE(const char*), NULL, stylize, soundInputs, COUNT(soundInputs), ZV_IMAGE_UNIT_PER_PIXEL, copy, NULL, 0},
    {"TestMalformedDataKernel", NULL, stylize, soundInputs, COUNT(soundInputs), ZV_IMAGE_UNIT_PER_PIXEL, NULL, NULL,
     0},
    {"TestMalformedManyInputs", NULL, stylize, soundInputs, 100000000, ZV_IMAGE_UNIT_PER_PIXEL, copy, NULL, 0},
    {"TestMalformedInputsOutside", NULL, stylize, OUTSIDE(const zv_image_unit_input*), 1, ZV_IMAGE_UNIT_PER_PIXEL,
     copy, NULL, 0},
    {"TestMalformedKeyOutside", NULL, stylize, keyOutsideInputs, COUNT(keyOutsideInputs), ZV_IMAGE_UNIT_PER_PIXEL,
     copy, NULL, 0},
    {"TestMalformedCategories", NULL, unterminatedCategories, soundInputs, COUNT(soundInputs),
     ZV_IMAGE_UNIT_PER_PIXEL, copy, NULL, 0},
    {"TestMalformedSound", "Malformed Sound", stylize, soundInputs, COUNT(soundInputs), ZV_IMAGE_UNIT_PER_PIXEL,
     copy, NULL, 0},
};
static const zv_image_unit_description unit = {ZV_IMAGE_UNIT_ABI_VERSION, filters, COUNT(filters)};

#endif

/* The casts mark the shared names as used, since the branch with its filters outside uses none of
   them. The condition names every other branch that reaches this function, because only the last
   one has `notCode` and a writable table; a new branch must be added to it. */
EXPORTED const zv_image_unit_description* zv_image_unit(void)
{
    (void)copy;
    (void)stylize;
    (void)soundInputs;
#if !defined(ZV_TEST_HUGE_FILTER_COUNT) && !defined(ZV_TEST_FILTERS_OUTSIDE) && !defined(ZV_TEST_PROGRAM_NAMES) && \
    !defined(ZV_TEST_WIDE_REACH) && !defined(ZV_TEST_MENU_ITEMS)
    /* A kernel that is data: C has no constant cast from data to code. */
    const void* data = notCode;
    /* Copies the pointer's bytes into the kernel slot, which is NULL until the first call. Further
       calls write the same value again. */
    memcpy(&filters[1].per_pixel, &data, sizeof data);
#endif
    return &unit;
}

#endif
