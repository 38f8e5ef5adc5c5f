#ifndef ZV_IMAGE_UNIT_ABI_H
#define ZV_IMAGE_UNIT_ABI_H

/* Image Units: engine filters in shared libraries of their own, loaded by
 * ci::loadAllPlugIns. Plain C, so a unit needs nothing of the program to be
 * built and nothing of its layout to run.
 *
 * A library exports one function:
 *
 *     const zv_image_unit_description* zv_image_unit(void);
 *
 * answering a description that lives as long as the library (a static), whose
 * first field is the ABI version it was built for. A library of another
 * version is not loaded. The description, its arrays and strings and its
 * kernels lie in the library itself: whatever points elsewhere is refused.
 *
 * Pixels are premultiplied float RGBA, four floats a pixel, in the working
 * colour space of the render; rows run y up (Core Image space). The parameter
 * values handed to a kernel are those of the filter's inputs that are not
 * images, in the order of the inputs. Kernels run on many threads at once:
 * keep them free of shared mutable state.
 */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZV_IMAGE_UNIT_ABI_VERSION 1
#define ZV_IMAGE_UNIT_ENTRY_SYMBOL "zv_image_unit"
#define ZV_IMAGE_UNIT_MAX_COMPONENTS 8
#define ZV_IMAGE_UNIT_MAX_IMAGE_INPUTS 3
/* Limits of a description; a unit beyond them is refused. */
#define ZV_IMAGE_UNIT_MAX_FILTERS 1024
#define ZV_IMAGE_UNIT_MAX_INPUTS 64
#define ZV_IMAGE_UNIT_MAX_CATEGORIES 32
#define ZV_IMAGE_UNIT_MAX_TEXT_LENGTH 4096

typedef enum zv_image_unit_input_kind {
    ZV_IMAGE_UNIT_NUMBER = 1,
    ZV_IMAGE_UNIT_BOOLEAN = 2,
    ZV_IMAGE_UNIT_VECTOR = 3,
    ZV_IMAGE_UNIT_COLOR = 4,
    ZV_IMAGE_UNIT_IMAGE = 5
} zv_image_unit_input_kind;

/* Which of an input's attributes are given (a mask of these). */
typedef enum zv_image_unit_attribute {
    ZV_IMAGE_UNIT_HAS_DEFAULT = 1 << 0,
    ZV_IMAGE_UNIT_HAS_MINIMUM = 1 << 1,
    ZV_IMAGE_UNIT_HAS_MAXIMUM = 1 << 2,
    ZV_IMAGE_UNIT_HAS_SLIDER_MINIMUM = 1 << 3,
    ZV_IMAGE_UNIT_HAS_SLIDER_MAXIMUM = 1 << 4
} zv_image_unit_attribute;

/* A value: a number or a boolean (0 or 1) in components[0]; a colour as
 * red, green, blue, alpha, not premultiplied; a vector as its components. */
typedef struct zv_image_unit_value {
    double components[ZV_IMAGE_UNIT_MAX_COMPONENTS];
    int count;
} zv_image_unit_value;

typedef struct zv_image_unit_input {
    const char* key;            /* "inputRadius" */
    int kind;                   /* a zv_image_unit_input_kind */
    const char* attribute_type; /* "CIAttributeTypeDistance"...; NULL for none */
    unsigned attributes;        /* a mask of zv_image_unit_attribute */
    zv_image_unit_value default_value;
    double minimum;
    double maximum;
    double slider_minimum;
    double slider_maximum;
    const char* display_name;   /* NULL: made from the key */
} zv_image_unit_input;

/* A run of `count` pixels of one row: output[4 i ...] from inputs[k][4 i ...]. */
typedef void (*zv_image_unit_per_pixel_kernel)(int count, float* output, const float* const* inputs,
                                               int input_count, const zv_image_unit_value* parameters,
                                               int parameter_count);

/* Pixels (x, y) to (x + width - 1, y + height - 1); pixel (px, py) starts at
 * pixels + (py - y) * row_stride + (px - x) * 4. */
typedef struct zv_image_unit_region {
    float* pixels;
    ptrdiff_t row_stride; /* floats from row y to row y + 1 */
    int x;
    int y;
    int width;
    int height;
} zv_image_unit_region;

/* Every pixel of `destination` from the image within `reach` pixels of it.
 * `source` covers what of the destination grown by the reach lies inside the
 * image (it may be empty); the image is transparent outside it. Source pixels
 * are read only. */
typedef void (*zv_image_unit_neighbourhood_kernel)(const zv_image_unit_region* source,
                                                   const zv_image_unit_region* destination,
                                                   const zv_image_unit_value* parameters, int parameter_count);

typedef enum zv_image_unit_kernel_kind {
    /* One to three image inputs; the output covers all their extents. */
    ZV_IMAGE_UNIT_PER_PIXEL = 1,
    /* Exactly one image input; the output reaches `reach` pixels past it. */
    ZV_IMAGE_UNIT_NEIGHBOURHOOD = 2
} zv_image_unit_kernel_kind;

typedef struct zv_image_unit_filter {
    const char* name;              /* the name filters are made by */
    const char* display_name;      /* NULL for none */
    const char* const* categories; /* "CICategoryStylize"...; NULL-terminated, may be NULL */
    const zv_image_unit_input* inputs;
    int input_count;
    int kernel_kind; /* a zv_image_unit_kernel_kind */
    zv_image_unit_per_pixel_kernel per_pixel;
    zv_image_unit_neighbourhood_kernel neighbourhood;
    int reach;
} zv_image_unit_filter;

typedef struct zv_image_unit_description {
    int abi_version; /* ZV_IMAGE_UNIT_ABI_VERSION: always the first field */
    const zv_image_unit_filter* filters;
    int filter_count;
} zv_image_unit_description;

typedef const zv_image_unit_description* (*zv_image_unit_entry)(void);

#ifdef __cplusplus
}
#endif

#endif
