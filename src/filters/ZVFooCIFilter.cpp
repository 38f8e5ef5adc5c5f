/*
 * Hands the image stored under "inputImage" back untouched; one static description supplies both
 * the constructor's inputs and the name that new filters are looked up by.
 */
#include "filters/ZVFooCIFilter.h"

const ci::FilterDescription& ZVFooCIFilter::description()
{
    static const ci::FilterDescription d{
        .name = "ZVFooCIFilter",
        .displayName = "Custom Foo Filter",
        .categories = {"CICategoryCompositeOperation", "CICategoryStillImage", "CICategoryInterlaced",
                       "CICategoryNonSquarePixels"},
        .inputs = {ci::imageInput("inputImage")},
    };
    return d;
}

void ZVFooCIFilter::registerFilter()
{
    ci::registerFilterClass<ZVFooCIFilter>();
}

std::shared_ptr<ci::Filter> ZVFooCIFilter::filterWithName(const QString&)
{
    // The lookup below goes by name, so the class is registered first and callers need not do it.
    registerFilter();
    return ci::Filter::filterWithName(description().name);
}

ci::Image ZVFooCIFilter::outputImage() const
{
    return imageValue("inputImage");
}
