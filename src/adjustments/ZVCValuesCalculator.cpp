/*
 * Keeps four curve channels in one process-wide object and turns their tables into a values image
 * on request. Each change to a channel's points is followed at once by recalculateCurveValues, so
 * the tables match the points whenever valuesImageForColorSpace reads them. A refused setPoints
 * leaves the channel as it was.
 */
#include "adjustments/ZVCValuesCalculator.h"

#include "platform/Log.h"

ZVCValuesCalculator& ZVCValuesCalculator::sharedInstance()
{
    static ZVCValuesCalculator calculator;
    return calculator;
}

ZVCValuesCalculator::ZVCValuesCalculator()
{
    // A ZVCurveChannel starts with the straight line's two points, so they are cleared; without
    // points each table entry comes out 0.
    for (ZVCurveChannel& channel : m_channels) {
        channel.points.clear();
        recalculateCurveValues(channel);
    }
}

void ZVCValuesCalculator::resetCalculator()
{
    for (ZVCurveChannel& channel : m_channels) {
        channel.points = {{0.0f, 0.0f}, {255.0f, 255.0f}};
        recalculateCurveValues(channel);
    }
}

void ZVCValuesCalculator::setPoints(const platform::Point* points, int pointsCount, int channel)
{
    ZV_ASSERT(channel >= 0 && channel < kCurveChannelCount, "A curve channel is 0 to 3.");
    ZV_ASSERT(points && pointsCount >= 2, "A curve has at least two points.");
    if (channel < 0 || channel >= kCurveChannelCount || !points || pointsCount < 2)
        return;
    std::vector<ZVCurvePoint> copied;
    copied.reserve(std::size_t(pointsCount));
    for (int i = 0; i < pointsCount; ++i)
        copied.push_back({float(points[i].x), float(points[i].y)});
    // Equal x would divide by zero in the spline, but for the two-point step.
    bool ordered = true;
    // The test runs on the single-precision copies, so two x that differ only in double precision
    // count as equal. A NaN x fails it too.
    for (std::size_t i = 1; i < copied.size(); ++i)
        ordered &= copied[i - 1].x < copied[i].x || (pointsCount == 2 && copied[0].x == copied[1].x);
    ZV_ASSERT(ordered, "A curve's points go by increasing x.");
    if (!ordered)
        return;
    ZVCurveChannel& made = m_channels[std::size_t(channel)];
    made.points = std::move(copied);
    recalculateCurveValues(made);
}

ci::Image ZVCValuesCalculator::valuesImageForColorSpace(const ci::ColorSpace&, bool) const
{
    return floatValuesImage(m_channels);
}
