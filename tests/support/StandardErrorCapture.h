#pragma once

// Captures what the process writes to standard error while it lives, for
// tests of what is logged; the text is still shown, after the capture.

#include <QByteArray>

#include <cstdio>

#include <unistd.h>

namespace zvtest {

class StandardErrorCapture {
public:
    StandardErrorCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), STDERR_FILENO);
    }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;
    ~StandardErrorCapture()
    {
        const QByteArray captured = text();
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        std::fclose(m_file);
        std::fwrite(captured.constData(), 1, size_t(captured.size()), stderr);
    }
    QByteArray text() const
    {
        std::fflush(stderr);
        QByteArray all;
        std::rewind(m_file);
        char chunk[4096];
        size_t count;
        while ((count = std::fread(chunk, 1, sizeof chunk, m_file)) > 0)
            all.append(chunk, qsizetype(count));
        std::fseek(m_file, 0, SEEK_END);
        return all;
    }

private:
    int m_saved = -1;
    FILE* m_file = nullptr;
};

} // namespace zvtest
