#pragma once

// The stand-alone OpenGL read-back benchmark the "glReadPixelsTest" switch
// starts instead of the editor: one window whose pixels are read back with
// every sensible format and type, the rates printed to standard output.

#include <QOpenGLFunctions>
#include <QOpenGLWindow>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

class ZVReadBackBenchmark : public QOpenGLWindow, protected QOpenGLFunctions {
    Q_OBJECT

public:
    static constexpr int FormatCount = 4;
    static constexpr int TypeCount = 19;
    static constexpr int ReadsPerPass = 50;
    static constexpr int WarmUpPasses = 2;

    struct Record {
        std::int32_t type = 0;
        std::int32_t format = 0;
        double dataRate = -1.0; // negative: not measured
        double pixelRate = 0.0;
    };

    // Prints to `out`; `exit` ends the run (the process by default).
    explicit ZVReadBackBenchmark(const QString& title, std::FILE* out = stdout);

    static bool combinationIsTried(int format, int type);
    static const char* formatLabel(int format);
    static const char* typeLabel(int type);
    // Bytes of one row of a window `width` pixels wide, padded to 4.
    static std::size_t bytesPerRow(int format, int type, int width);

    std::function<void(int status)> exit;
    // The buffer size of every display pass so far, warm-up included.
    const std::vector<std::size_t>& bufferSizes() const { return m_bufferSizes; }
    const std::array<Record, FormatCount * TypeCount>& records() const { return m_records; }

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finishPass();
    bool advanceToNextCombination();
    void printSummaries();

    std::FILE* m_out;
    std::array<Record, FormatCount * TypeCount> m_records;
    std::vector<std::size_t> m_bufferSizes;
    int m_format = 0;
    int m_type = 0;
    int m_width = 0;
    int m_height = 0;
    int m_warmUpPassesLeft = WarmUpPasses;
    bool m_sized = false;
    bool m_finished = false;
};

// Runs the benchmark as the whole process and ends it.
[[noreturn]] void runReadBackBenchmark(int argc, char** argv);
