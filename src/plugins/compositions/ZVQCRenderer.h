#pragma once

// ZVQCRenderer: renders one composition off screen, as the client of one
// instance of its frei0r effect in the helper process.
//
// The instance is made at the renderer's size padded to multiples of 8 (as
// frei0r needs): each input frame is the image's pixels with the edge pixels
// repeated into the padding, and the padding is cut off the output again.
// Frames go over unpremultiplied, in the effect's byte order and in the
// renderer's colour space (the one it is given, else linear RGB); the images
// it is handed and answers are in the given space (sRGB without one). Each
// frame answered is an image over pixels of its own, valid for as long as
// it is used, whatever becomes of the renderer.
//
// When the helper crashes or does not answer in time, the call fails and an
// alert names the effect; the next call starts a new helper and a new
// instance with the values set so far.
//
//   auto renderer = ZVQCRenderer::initWithComposition(composition, 640, 480, 4096, {});
//   renderer->setValue(layerImage, QCCompositionInputImageKey);
//   renderer->setValue(0.25, "inputParameter0");
//   if (renderer->renderAtTime(0.5, {}))
//       ci::Image frame = renderer->valueForOutputKey(QCCompositionOutputImageKey, "CIImage");
//
// Main thread only.

#include "ci/ColorSpace.h"
#include "ci/Image.h"
#include "plugins/compositions/QCComposition.h"

#include <QVariant>

#include <cstdint>
#include <map>
#include <memory>

class ZVFrei0rHostConnection;
class ZVImageBuffer;

class ZVQCRenderer {
    struct ConstructionKey {};

public:
    // Null, with the reason in the log, for a null composition ("Composition
    // must not be a nil."), a side of 16 or less ("Width must be > 16.",
    // "Height must be > 16."), frames that cannot be had, or an effect that
    // makes no instance. The maximum image size is not used: nothing renders
    // on graphics hardware here.
    static std::unique_ptr<ZVQCRenderer>
    initWithComposition(std::shared_ptr<const QCComposition> composition, std::int64_t width, std::int64_t height,
                        std::int64_t maxImageSize, const ci::ColorSpace& colorSpace,
                        std::shared_ptr<ZVFrei0rHostConnection> host = {});

    ZVQCRenderer(ConstructionKey, std::shared_ptr<const QCComposition> composition,
                 std::shared_ptr<ZVFrei0rHostConnection> host, std::uint32_t width, std::uint32_t height,
                 const ci::ColorSpace& colorSpace);
    ~ZVQCRenderer();
    ZVQCRenderer(const ZVQCRenderer&) = delete;
    ZVQCRenderer& operator=(const ZVQCRenderer&) = delete;

    // Runs the effect on the current inputs; `arguments` is not used.
    bool renderAtTime(double time, const QVariantMap& arguments);
    // NO for a key the composition lacks or a value its input cannot take (a
    // number that is not finite, a text of another type…). Numbers are kept
    // to their range 0…1; position coordinates are not.
    bool setValue(const QVariant& value, const QString& forInputKey);
    // The image for one of the composition's image inputs.
    bool setValue(const ci::Image& image, const QString& forInputKey);
    // For "CIImage": the last frame rendered, whatever the key (null before
    // the first render and after a failed one). Nothing for any other type.
    ci::Image valueForOutputKey(const QString& key, const QString& ofType) const;

    QStringList inputKeys() const { return m_composition->inputKeys(); }
    // The effect's current value of a value input (its default until one is
    // set); nothing for an image input or an unknown key.
    QVariant valueForInputKey(const QString& key) const;

    const std::shared_ptr<const QCComposition>& composition() const { return m_composition; }
    std::uint32_t width() const { return m_width; }
    std::uint32_t height() const { return m_height; }
    // The size of the effect's frames.
    std::uint32_t paddedWidth() const { return m_paddedWidth; }
    std::uint32_t paddedHeight() const { return m_paddedHeight; }
    const ci::ColorSpace& colorSpace() const { return m_colorSpace; }
    // The pixels of the last frame, which valueForOutputKey answers.
    const std::shared_ptr<ZVImageBuffer>& lastFrame() const { return m_frame; }

private:
    bool makeFrameMemory();
    // A live instance of the current helper, made again after the helper went away.
    bool ensureInstance();
    void writeInputFrames();
    std::shared_ptr<ZVImageBuffer> readOutputFrame() const;
    std::uint8_t* frame(int index) const;
    // After a failed call: alerts when the helper crashed or timed out.
    void reportHostFailure() const;

    std::shared_ptr<const QCComposition> m_composition;
    std::shared_ptr<ZVFrei0rHostConnection> m_host;
    std::uint32_t m_width;
    std::uint32_t m_height;
    std::uint32_t m_paddedWidth;
    std::uint32_t m_paddedHeight;
    std::size_t m_frameBytes = 0;
    // The effect's space, and the space of the images in and out.
    ci::ColorSpace m_colorSpace;
    ci::ColorSpace m_imageColorSpace;

    int m_frameMemory = -1;
    void* m_frames = nullptr;
    std::size_t m_framesLength = 0;

    std::uint32_t m_instance = 0;
    bool m_hasInstance = false;
    std::uint64_t m_instanceGeneration = 0;
    QVector<frei0r::ParameterValue> m_values;
    // Values set since the instance was made, to set again on a new one.
    std::map<int, frei0r::ParameterValue> m_setValues;

    std::map<int, ci::Image> m_images;
    bool m_inputFramesWritten = false;
    std::shared_ptr<ZVImageBuffer> m_frame;
};
