#pragma once

#include <QByteArray>

#include <cstdio>

#include <stdlib.h>
#include <unistd.h>

// Catches what the program writes on standard output (file descriptor 1)
// while it lives, so a test can read the lines a user would see. Keep it
// short: the test's own report goes to standard output too.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        std::fflush(stdout);
        char name[] = "/tmp/orvanta-stdout-XXXXXX";
        m_file = ::mkstemp(name);
        if (m_file < 0)
            return;
        ::unlink(name);
        m_saved = ::dup(STDOUT_FILENO);
        ::dup2(m_file, STDOUT_FILENO);
    }
    ~StdoutCapture() { text(); if (m_file >= 0) ::close(m_file); }

    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Ends the capture (at the first call) and returns what was written.
    QByteArray text()
    {
        if (m_saved >= 0) {
            std::fflush(stdout);
            ::dup2(m_saved, STDOUT_FILENO);
            ::close(m_saved);
            m_saved = -1;
            ::lseek(m_file, 0, SEEK_SET);
            char buffer[4096];
            ssize_t got = 0;
            while ((got = ::read(m_file, buffer, sizeof buffer)) > 0)
                m_text.append(buffer, int(got));
        }
        return m_text;
    }

private:
    int m_file = -1;
    int m_saved = -1;
    QByteArray m_text;
};
