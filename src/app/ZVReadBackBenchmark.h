#pragma once

// The stand-alone OpenGL read-back benchmark the "glReadPixelsTest" switch
// starts instead of the editor. Ends the process itself.
[[noreturn]] void runReadBackBenchmark(int argc, char** argv);
