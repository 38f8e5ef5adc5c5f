/*
 * Combines rectangles with the pixels already under them. Both entry points go through drawRects,
 * which cuts the rectangles to the area being redrawn, then either issues OpenGL calls between
 * beginNativePainting and endNativePainting or, on other paint engines, fills with a raster
 * operation. The rectangles are in the device's coordinates, so the painter's transform does not
 * move them.
 */
#include "render/ZVInvertedDrawing.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QPaintEngine>
#include <QPainter>

#include <vector>

namespace {

// How the white or grey of the rectangles meets what lies under them.
enum class Combination { invert, sourceOrNotDestination };

void drawRectsOnCurrentContext(std::span<const QRect> rects, double devicePixelRatio, Combination combination,
                               float grey)
{
    QOpenGLContext* glContext = QOpenGLContext::currentContext();
    if (!glContext || rects.empty())
        return;
    // The program lives as long as its context.
    auto* program = glContext->findChild<QOpenGLShaderProgram*>(QStringLiteral("ZVInvertedDrawing"));
    // Found again by object name, so each context compiles it once. A program that failed to link
    // is kept too, and later calls then return at the check below without another attempt.
    if (!program) {
        program = new QOpenGLShaderProgram(glContext);
        program->setObjectName(QStringLiteral("ZVInvertedDrawing"));
        program->addShaderFromSourceCode(QOpenGLShader::Vertex,
                                         "attribute highp vec2 position;\n"
                                         "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n");
        program->addShaderFromSourceCode(QOpenGLShader::Fragment,
                                         "uniform mediump float grey;\n"
                                         "void main() { gl_FragColor = vec4(grey, grey, grey, 1.0); }\n");
        program->bindAttributeLocation("position", 0);
        program->link();
    }
    if (!program->isLinked())
        return;

    QOpenGLFunctions* gl = glContext->functions();
    GLint viewport[4] = {0, 0, 0, 0};
    gl->glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] <= 0 || viewport[3] <= 0)
        return;
    // Two triangles per rectangle, in normalised device coordinates.
    std::vector<GLfloat> vertices;
    for (const QRect& r : rects) {
        // Scales to device pixels, then to −1 to 1: x = 100 at ratio 2 in a viewport 800 wide
        // gives 400 / 800 − 1 = −0.5. ny is flipped because widget rows count downwards, so y = 0
        // gives 1, the top.
        const auto nx = [&](double x) { return GLfloat(2.0 * x * devicePixelRatio / viewport[2] - 1.0); };
        const auto ny = [&](double y) { return GLfloat(1.0 - 2.0 * y * devicePixelRatio / viewport[3]); };
        const GLfloat x0 = nx(r.left()), x1 = nx(r.left() + r.width());
        const GLfloat y0 = ny(r.top()), y1 = ny(r.top() + r.height());
        vertices.insert(vertices.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
    }

    // The logic operation is desktop OpenGL's; the kit's functions do not list it.
    using LogicOp = void (*)(GLenum);
    constexpr GLenum kColorLogicOp = 0x0BF2;
    constexpr GLenum kOrReverse = 0x150B;
    const auto logicOp = combination == Combination::sourceOrNotDestination
                             ? reinterpret_cast<LogicOp>(glContext->getProcAddress("glLogicOp"))
                             : nullptr;
    // Without the entry point this combination draws nothing; the return comes before any blend or
    // logic state is changed.
    if (combination == Combination::sourceOrNotDestination && !logicOp)
        return;
    if (logicOp) {
        gl->glDisable(GL_BLEND);
        gl->glEnable(kColorLogicOp);
        logicOp(kOrReverse);
    } else {
        // One minus the destination colour: white inverts what lies under it.
        gl->glEnable(GL_BLEND);
        // The alpha factors keep the destination's alpha. A white source over a channel of 0.25
        // gives 1 × (1 − 0.25) = 0.75.
        gl->glBlendFuncSeparate(GL_ONE_MINUS_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
    }
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_STENCIL_TEST);
    gl->glDisable(GL_CULL_FACE);
    gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (glContext->format().majorVersion() >= 3)
        glContext->extraFunctions()->glBindVertexArray(0);
    // The vertices stay in client memory: with a buffer bound, the pointer given to
    // setAttributeArray would be taken as an offset into that buffer.
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    program->bind();
    program->setUniformValue("grey", grey);
    program->enableAttributeArray(0);
    program->setAttributeArray(0, GL_FLOAT, vertices.data(), 2);
    gl->glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size() / 2));
    program->disableAttributeArray(0);
    program->release();
    if (logicOp) {
        gl->glDisable(kColorLogicOp);
        gl->glEnable(GL_BLEND);
    }
    // Leaves blending on with source-over for premultiplied colours, whichever combination was
    // drawn.
    gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void drawRects(QPainter& painter, std::span<const QRect> rects, Combination combination, float grey)
{
    // The clip is mapped to device coordinates to match the rectangles, and rounded outward. The
    // OpenGL route turns the scissor test off, so this cut is what keeps it within the clip's
    // bounds.
    const QRect redrawn =
        painter.hasClipping()
            ? painter.transform().mapRect(painter.clipBoundingRect()).toAlignedRect()
            : QRect(QPoint(0, 0),
                    painter.device() ? QSize(painter.device()->width(), painter.device()->height()) : QSize());
    std::vector<QRect> visible;
    for (const QRect& rect : rects)
        if (const QRect part = rect.intersected(redrawn); !part.isEmpty())
            visible.push_back(part);
    if (visible.empty())
        return;
    if (painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::OpenGL2) {
        painter.beginNativePainting();
        drawRectsOnCurrentContext(visible, painter.device()->devicePixelRatioF(), combination, grey);
        painter.endNativePainting();
        return;
    }
    painter.save();
    painter.resetTransform();
    // White through an exclusive or inverts whatever lies under it.
    painter.setCompositionMode(combination == Combination::invert ? QPainter::RasterOp_SourceXorDestination
                                                                  : QPainter::RasterOp_SourceOrNotDestination);
    const QColor colour = QColor::fromRgbF(grey, grey, grey);
    for (const QRect& rect : visible)
        painter.fillRect(rect, colour);
    painter.restore();
}


} // namespace

namespace ZVInvertedDrawing {

// Inverting twice gives the first colour back, so where two of the rectangles overlap the
// inversion cancels out.
void invertRects(QPainter& painter, std::span<const QRect> rects)
{
    drawRects(painter, rects, Combination::invert, 1.0f);
}

// Works on the bits of each channel: a grey of 0x80 stays 0x80 over white (0xFF) and becomes 0xFF
// over black.
void drawRectsOrNotDestination(QPainter& painter, std::span<const QRect> rects, float grey)
{
    drawRects(painter, rects, Combination::sourceOrNotDestination, grey);
}

} // namespace ZVInvertedDrawing
