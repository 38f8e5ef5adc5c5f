#ifndef ZV_TEST_IMAGE_UNIT_KERNELS_H
#define ZV_TEST_IMAGE_UNIT_KERNELS_H

/* The per-pixel kernel the test units share: a copy of the first image. */

#include "ci/ImageUnitABI.h"

#include <string.h>

static void copy(int count, float* output, const float* const* inputs, int input_count,
                 const zv_image_unit_value* parameters, int parameter_count)
{
    (void)input_count;
    (void)parameters;
    (void)parameter_count;
    memcpy(output, inputs[0], sizeof(float) * 4 * (size_t)count);
}

#endif
