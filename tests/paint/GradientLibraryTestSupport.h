#pragma once

// The gradient library over fresh folders: a bundle whose default library
// the test writes, a user library file, gradients told apart by their first
// stop's position, and the Gradients palette shown.

#include "BrushesPaletteTestSupport.h"
#include "paint/ZVGradientsController.h"
#include "paint/ZVGradientsView.h"

#include <vector>

namespace gradienttest {

// A two-stop linear gradient whose first stop sits at `mark`.
inline TinctGradient::Pointer marked(float mark)
{
    auto gradient = std::make_shared<TinctGradient>();
    gradient->addColor(ZVColor::colorWithRed(1, 0, 0, 1), mark);
    gradient->addColor(ZVColor::colorWithRed(0, 0, 1, 1), 1);
    gradient->generateUniqueID();
    return gradient;
}

inline std::vector<TinctGradient::Pointer> markedList(const std::vector<float>& marks)
{
    std::vector<TinctGradient::Pointer> gradients;
    for (const float mark : marks)
        gradients.push_back(marked(mark));
    return gradients;
}

inline std::vector<float> marksOf(const std::vector<TinctGradient::Pointer>& gradients)
{
    std::vector<float> marks;
    for (const auto& gradient : gradients)
        marks.push_back(gradient->colorStops().front()->position());
    return marks;
}

inline void writeLibrary(const QString& path, const std::vector<TinctGradient::Pointer>& gradients)
{
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(TinctGradient::writeLibraryFile(gradients, path));
}

class GradientLibraryFixture : public brushtest::BrushesPaletteFixture {
protected:
    void SetUp() override
    {
        brushtest::BrushesPaletteFixture::SetUp();
        ZVGradientsController::releaseSharedInstance();
        for (const QString& key : {ZVGradientsController::SelectedGradientKey,
                                   ZVGradientsController::SelectedGradientThumbnailKey,
                                   ZVGradientsController::GradientsUpdatedKey})
            painttest::defaults().removeObjectForKey(key);
        writeLibrary(defaultLibraryPath(), markedList({0.0f, 0.1f, 0.2f, 0.3f, 0.4f}));
    }
    void TearDown() override
    {
        ZVGradientsView::setDragRunnerForTesting({});
        ZVGradientsController::releaseSharedInstance();
        brushtest::BrushesPaletteFixture::TearDown();
    }

    QString defaultLibraryPath() const { return m_root.filePath("resources/DefaultGradients.zvg"); }
    QString savedLibraryPath() const { return QDir(supportFolder()).filePath("SavedGradients.zvg"); }
    static ZVGradientsController& gradients() { return ZVGradientsController::sharedInstance(); }
    static std::vector<float> marks()
    {
        gradients();
        return marksOf(ZVGradientsController::library());
    }
    static ZVGradientsView& grid() { return *gradients().gradientsView(); }
    static UmbraPanel& gradientsWindow() { return *static_cast<UmbraPanel*>(gradients().gradientsWindow()); }
    // Forgets the instance and the library, as a new start of the program.
    static void restart() { ZVGradientsController::releaseSharedInstance(); }
    // The same, without the user's library.
    void startAfresh() const
    {
        restart();
        QFile::remove(savedLibraryPath());
        painttest::defaults().removeObjectForKey(ZVGradientsController::SelectedGradientKey);
    }
    static void showGradients()
    {
        gradients().showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&gradientsWindow()));
        zvtest::waitForAnimations();
    }
};

} // namespace gradienttest
