// Scans one frame of the SANE test backend with the options given as
// name=value and writes "width height colour" and a newline, then the
// frame's samples without line padding, to standard output. The import
// tests read what the scanner sent through it, apart from the editor, and
// keep libsane out of their own process.

#include <sane/sane.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int failed(const char* what)
{
    std::fprintf(stderr, "sane-reference-scan: %s\n", what);
    return 1;
}

bool setOption(SANE_Handle handle, const std::string& name, const std::string& value)
{
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
        if (!option)
            return false;
        if (!option->name || name != option->name)
            continue;
        std::vector<char> buffer(size_t(option->size), '\0');
        if (option->type == SANE_TYPE_STRING) {
            std::memcpy(buffer.data(), value.data(), std::min(value.size(), buffer.size() - 1));
        } else {
            const double number = std::strtod(value.c_str(), nullptr);
            const SANE_Word word = option->type == SANE_TYPE_FIXED ? SANE_FIX(number) : SANE_Word(number);
            std::memcpy(buffer.data(), &word, sizeof word);
        }
        return sane_control_option(handle, i, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) == SANE_STATUS_GOOD;
    }
}

} // namespace

int main(int argc, char** argv)
{
    SANE_Int version = 0;
    SANE_Handle handle = nullptr;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD || sane_open("test:0", &handle) != SANE_STATUS_GOOD)
        return failed("the test backend cannot be opened");
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const size_t equals = argument.find('=');
        if (equals == std::string::npos || !setOption(handle, argument.substr(0, equals), argument.substr(equals + 1)))
            return failed(argv[i]);
    }
    SANE_Parameters parameters;
    if (sane_start(handle) != SANE_STATUS_GOOD || sane_get_parameters(handle, &parameters) != SANE_STATUS_GOOD
        || parameters.depth != 8)
        return failed("the frame cannot be started");
    std::vector<unsigned char> raw;
    SANE_Byte chunk[4096];
    SANE_Int length = 0;
    while (sane_read(handle, chunk, sizeof chunk, &length) == SANE_STATUS_GOOD)
        raw.insert(raw.end(), chunk, chunk + length);
    const bool colour = parameters.format == SANE_FRAME_RGB;
    const size_t rowLength = size_t(parameters.pixels_per_line) * (colour ? 3 : 1);
    std::printf("%d %d %d\n", parameters.pixels_per_line, parameters.lines, colour ? 1 : 0);
    for (int y = 0; y < parameters.lines; ++y) {
        const size_t start = size_t(y) * size_t(parameters.bytes_per_line);
        if (start + rowLength > raw.size())
            return failed("the frame ended early");
        std::fwrite(raw.data() + start, 1, rowLength, stdout);
    }
    // No sane_cancel or sane_exit: cancelling the backend's reader thread
    // as it ends can hang, and the process ends here anyway.
    std::fflush(stdout);
    std::_Exit(0);
}
