/* An Image Unit with one filter per kind of parameter and the cases the
 * Filters menu and the generated palettes tell apart. Its kernels:
 * - "TestUnitScalar": every channel times "inputAmount";
 * - "TestUnitColor": each channel times the colour's (alpha times alpha);
 * - "TestUnitImage": the mean of "inputImage" and "inputTargetImage";
 * - "TestUnitImageOnly": the mean over the 3 x 3 pixels around each pixel
 *   (a neighbourhood of reach 1, transparent outside the image);
 * - every other filter copies its image. */

#include "TestImageUnitKernels.h"

/* Offers a host a static table of filters, each joining a name, a title, categories and declared
   inputs to a kernel, and hands it over through one exported function. Per-pixel kernels receive
   runs of four-float pixels, with images and parameter values in two separate lists, each counted
   in the order the inputs are declared. The neighbourhood kernel receives regions that carry their
   own origin and stride. Many filters share the plain copy and differ only in what they declare.
   The tables are constant, so no state passes between calls. */
static void scale(int count, float* output, const float* const* inputs, int input_count,
                  const zv_image_unit_value* parameters, int parameter_count)
{
    /* Without a parameter, or with one that holds no components, the factor is 1 and the image
       passes unchanged. An amount of 2 turns 0.25 into 0.5. */
    const float factor = parameter_count > 0 && parameters[0].count > 0 ? (float)parameters[0].components[0] : 1.0f;
    int i;
    (void)input_count;
    for (i = 0; i < count * 4; ++i)
        output[i] = inputs[0][i] * factor;
}

/* The colour channels are multiplied by the parameter's alpha as well, which keeps a premultiplied
   pixel premultiplied. With a colour of (1, 0.5, 0.25, 0.5), a green of 0.8 becomes 0.8 × 0.5 ×
   0.5 = 0.2 and an alpha of 1 becomes 0.5. The kernel reads four components without looking at the
   count, so it belongs only with an input table whose first parameter is a colour. */
static void tint(int count, float* output, const float* const* inputs, int input_count,
                 const zv_image_unit_value* parameters, int parameter_count)
{
    int i, c;
    (void)input_count;
    (void)parameter_count;
    for (i = 0; i < count; ++i) {
        for (c = 0; c < 4; ++c)
            output[4 * i + c] = inputs[0][4 * i + c] * (float)parameters[0].components[c] *
                                (c < 3 ? (float)parameters[0].components[3] : 1.0f);
    }
}

/* Needs two images and does not check for them, so its input table must declare both. Alpha is
   averaged like the colours: opaque with transparent gives 0.5. */
static void mean(int count, float* output, const float* const* inputs, int input_count,
                 const zv_image_unit_value* parameters, int parameter_count)
{
    int i;
    (void)input_count;
    (void)parameters;
    (void)parameter_count;
    for (i = 0; i < count * 4; ++i)
        output[i] = (inputs[0][i] + inputs[1][i]) * 0.5f;
}

/* Both regions use the same image coordinates but may start at different places and differ in
   size, so each pixel's address is worked out from its own region's origin. */
static void boxMean(const zv_image_unit_region* source, const zv_image_unit_region* destination,
                    const zv_image_unit_value* parameters, int parameter_count)
{
    int x, y, dx, dy, c;
    (void)parameters;
    (void)parameter_count;
    for (y = destination->y; y < destination->y + destination->height; ++y) {
        for (x = destination->x; x < destination->x + destination->width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            /* The stride counts floats, not bytes. In a region starting at (10, 20) with stride
               400, pixel (12, 21) lies at 400 + 2 × 4 = 408. */
            float* out = destination->pixels + (y - destination->y) * destination->row_stride + (x - destination->x) * 4;
            for (dy = -1; dy <= 1; ++dy) {
                for (dx = -1; dx <= 1; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    const float* in;
                    /* A neighbour outside the source adds nothing, which is the same as a
                       transparent pixel. The right and bottom bounds are exclusive. */
                    if (sx < source->x || sy < source->y || sx >= source->x + source->width ||
                        sy >= source->y + source->height)
                        continue;
                    in = source->pixels + (sy - source->y) * source->row_stride + (sx - source->x) * 4;
                    for (c = 0; c < 4; ++c)
                        sum[c] += in[c];
                }
            }
            /* Divides by nine however many neighbours were found. The corner of an opaque image
               finds four, so its alpha becomes 4 / 9, about 0.44, and the edges fade. */
            for (c = 0; c < 4; ++c)
                out[c] = sum[c] / 9.0f;
        }
    }
}

/* The fields are key, kind, attribute type, flags, default, minimum, maximum, slider minimum,
   slider maximum and title. With no flags set, the zeros do not count as a default or as bounds. */
#define IMAGE(key) {key, ZV_IMAGE_UNIT_IMAGE, "CIAttributeTypeImage", 0, {{0}, 0}, 0, 0, 0, 0, NULL}
/* Zero is a valid bound, so only these flags tell a bound of 0 from one that is not given. */
#define ALL_RANGES (ZV_IMAGE_UNIT_HAS_DEFAULT | ZV_IMAGE_UNIT_HAS_MINIMUM | ZV_IMAGE_UNIT_HAS_MAXIMUM | \
                    ZV_IMAGE_UNIT_HAS_SLIDER_MINIMUM | ZV_IMAGE_UNIT_HAS_SLIDER_MAXIMUM)
/* `n` is written by hand and must equal the number of values that follow it. */
#define VECTOR(key, type, n, ...) \
    {key, ZV_IMAGE_UNIT_VECTOR, type, ZV_IMAGE_UNIT_HAS_DEFAULT, {{__VA_ARGS__}, n}, 0, 0, 0, 0, NULL}

/* "inputAmount" must stay the first input that is not an image, because `scale` reads it as
   parameters[0]. Its slider stops at 2 although the value may go up to 4. */
static const zv_image_unit_input scalarInputs[] = {
    IMAGE("inputImage"),
    {"inputAmount", ZV_IMAGE_UNIT_NUMBER, "CIAttributeTypeScalar", ALL_RANGES, {{1.0}, 1}, 0, 4, 0, 2, "Amount"},
    /* No default: the filter keeps none. */
    {"inputUnset", ZV_IMAGE_UNIT_NUMBER, "CIAttributeTypeScalar", ZV_IMAGE_UNIT_HAS_MINIMUM | ZV_IMAGE_UNIT_HAS_MAXIMUM,
     {{0}, 0}, 0, 1, 0, 0, "Unset"},
};
static const zv_image_unit_input timeInputs[] = {
    IMAGE("inputImage"),
    {"inputTime", ZV_IMAGE_UNIT_NUMBER, "CIAttributeTypeTime", ALL_RANGES, {{0.25}, 1}, 0, 1, 0, 1, "Time"},
};
/* A minimum and a slider maximum, neither a slider minimum nor a maximum. */
static const zv_image_unit_input distanceInputs[] = {
    IMAGE("inputImage"),
    {"inputRadius", ZV_IMAGE_UNIT_NUMBER, "CIAttributeTypeDistance",
     ZV_IMAGE_UNIT_HAS_DEFAULT | ZV_IMAGE_UNIT_HAS_MINIMUM | ZV_IMAGE_UNIT_HAS_SLIDER_MAXIMUM, {{10}, 1}, 1, 0, 0, 50,
     "Radius"},
};
/* The default is a quarter turn in radians, and the bounds stop just short of half a turn either
   way. */
static const zv_image_unit_input angleInputs[] = {
    IMAGE("inputImage"),
    {"inputAngle", ZV_IMAGE_UNIT_NUMBER, "CIAttributeTypeAngle", ALL_RANGES, {{1.5707963267948966}, 1}, -3.14159,
     3.14159, -3.14159, 3.14159, "Angle"},
};
/* A boolean's default is held as a number, one component of 1. */
static const zv_image_unit_input booleanInputs[] = {
    IMAGE("inputImage"),
    {"inputEnabled", ZV_IMAGE_UNIT_BOOLEAN, NULL, ZV_IMAGE_UNIT_HAS_DEFAULT, {{1}, 1}, 0, 0, 0, 0, "Enabled"},
};
/* All four components are given because `tint` reads them all. This default keeps red and alpha,
   halves green and quarters blue. */
static const zv_image_unit_input colorInputs[] = {
    IMAGE("inputImage"),
    {"inputColor", ZV_IMAGE_UNIT_COLOR, NULL, ZV_IMAGE_UNIT_HAS_DEFAULT, {{1, 0.5, 0.25, 1}, 4}, 0, 0, 0, 0, "Color"},
};
/* The order decides which image is which in the kernel: "inputTargetImage" arrives as inputs[1]. */
static const zv_image_unit_input imageInputs[] = {
    IMAGE("inputImage"),
    {"inputTargetImage", ZV_IMAGE_UNIT_IMAGE, "CIAttributeTypeImage", 0, {{0}, 0}, 0, 0, 0, 0, "Target Image"},
};
/* The number of components does not tell the vectors apart: "inputPair", "inputOffset" and
   "inputCenter" all have two, and only the attribute type differs. */
static const zv_image_unit_input vector2Inputs[] = {IMAGE("inputImage"), VECTOR("inputPair", NULL, 2, 1, 2)};
static const zv_image_unit_input vector3Inputs[] = {IMAGE("inputImage"), VECTOR("inputTriple", NULL, 3, 0, 0, 0)};
static const zv_image_unit_input vector5Inputs[] = {IMAGE("inputImage"), VECTOR("inputFive", NULL, 5, 0, 0, 0, 0, 0)};
static const zv_image_unit_input offsetInputs[] = {
    IMAGE("inputImage"), VECTOR("inputOffset", "CIAttributeTypeOffset", 2, 3, 4)};
static const zv_image_unit_input position3Inputs[] = {
    IMAGE("inputImage"), VECTOR("inputPoint3", "CIAttributeTypePosition3", 3, 1, 2, 3)};
static const zv_image_unit_input rectangleInputs[] = {
    IMAGE("inputImage"), VECTOR("inputRectangle", "CIAttributeTypeRectangle", 4, 0, 0, 100, 50)};
static const zv_image_unit_input positionInputs[] = {
    IMAGE("inputImage"), VECTOR("inputCenter", "CIAttributeTypePosition", 2, 150, 150)};
static const zv_image_unit_input imageOnlyInputs[] = {IMAGE("inputImage")};
static const zv_image_unit_input noiseInputs[] = {
    IMAGE("inputImage"),
    {"inputLevel", ZV_IMAGE_UNIT_NUMBER, "CIAttributeTypeScalar", ALL_RANGES, {{0.5}, 1}, 0, 1, 0, 1, "Level"},
};

/* These lists carry no count, so the closing NULL marks their end and must stay last. */
static const char* const stylize[] = {"CICategoryStylize", "CICategoryStillImage", NULL};
static const char* const blur[] = {"CICategoryBlur", "CICategoryStillImage", NULL};
static const char* const colorEffect[] = {"CICategoryColorEffect", "CICategoryStillImage", NULL};
static const char* const geometry[] = {"CICategoryGeometryAdjustment", "CICategoryStillImage", NULL};
static const char* const gradient[] = {"CICategoryGradient", "CICategoryStillImage", NULL};

/* Works on arrays only; given a pointer it would yield a wrong number. */
#define COUNT(inputs) (int)(sizeof(inputs) / sizeof(inputs[0]))
/* Leaves the neighbourhood kernel NULL and the reach 0. `inputs` must be the name of an array,
   because COUNT measures it. */
#define PER_PIXEL(name, title, categories, inputs, kernel) \
    {name, title, categories, inputs, COUNT(inputs), ZV_IMAGE_UNIT_PER_PIXEL, kernel, NULL, 0}

/* "TestUnitImageOnly" is written out because it fills the other kernel slot; its reach of 1 has to
   match the -1 to 1 loops in boxMean. "TestUnitUntitled" has no title, and several filters share
   one input table, so a change to scalarInputs shows in four of them. */
static const zv_image_unit_filter filters[] = {
    PER_PIXEL("TestUnitScalar", "Test Scalar", stylize, scalarInputs, scale),
    PER_PIXEL("TestUnitTime", "Test Time", stylize, timeInputs, copy),
    PER_PIXEL("TestUnitDistance", "Test Distance", stylize, distanceInputs, copy),
    PER_PIXEL("TestUnitAngle", "Test Angle", stylize, angleInputs, copy),
    PER_PIXEL("TestUnitBoolean", "Test Boolean", stylize, booleanInputs, copy),
    PER_PIXEL("TestUnitColor", "Test Color", colorEffect, colorInputs, tint),
    PER_PIXEL("TestUnitImage", "Test Image", stylize, imageInputs, mean),
    PER_PIXEL("TestUnitVector2", "Test Vector 2", stylize, vector2Inputs, copy),
    PER_PIXEL("TestUnitVector3", "Test Vector 3", stylize, vector3Inputs, copy),
    PER_PIXEL("TestUnitVector5", "Test Vector 5", stylize, vector5Inputs, copy),
    PER_PIXEL("TestUnitOffset", "Test Offset", stylize, offsetInputs, copy),
    PER_PIXEL("TestUnitPosition3", "Test Position 3", stylize, position3Inputs, copy),
    PER_PIXEL("TestUnitRectangle", "Test Rectangle", stylize, rectangleInputs, copy),
    PER_PIXEL("TestUnitPosition", "Test Position", stylize, positionInputs, copy),
    {"TestUnitImageOnly", "Test Image Only", stylize, imageOnlyInputs, COUNT(imageOnlyInputs),
     ZV_IMAGE_UNIT_NEIGHBOURHOOD, NULL, boxMean, 1},
    PER_PIXEL("TestUnitNoise", "Noise", stylize, noiseInputs, copy),
    PER_PIXEL("TestUnitUntitled", NULL, stylize, scalarInputs, copy),
    PER_PIXEL("TestUnitGaussianBlur", "Gaussian Blur", blur, distanceInputs, copy),
    PER_PIXEL("TestUnitGeometry", "Test Geometry", geometry, scalarInputs, copy),
    PER_PIXEL("TestUnitGradient", "Test Gradient", gradient, scalarInputs, copy),
};

static const zv_image_unit_description unit = {ZV_IMAGE_UNIT_ABI_VERSION, filters, COUNT(filters)};

/* The attribute exports the symbol even when the library is built with hidden visibility. The
   result points at static data: the caller must not free it, and it lasts as long as the library
   stays loaded. */
__attribute__((visibility("default"))) const zv_image_unit_description* zv_image_unit(void)
{
    return &unit;
}
