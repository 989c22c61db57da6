#pragma once

// Spaces the uploads of readings about half an hour apart whatever the
// reading interval: one upload every 30 / minutes readings (every reading
// when readings are 30 minutes or more apart). The very first reading is
// uploaded at once.
class UploadPacer
{
public:
    static constexpr int MinutesBetweenUploads = 30;

    explicit UploadPacer(int readingMinutes = 1) { setReadingMinutes(readingMinutes); }

    // An interval below one minute (a damaged setting) counts as one minute.
    void setReadingMinutes(int minutes) { m_minutes = minutes < 1 ? 1 : minutes; }
    int readingMinutes() const { return m_minutes; }
    int readingsPerUpload() const { return MinutesBetweenUploads / m_minutes; }

    // Counts one reading; true when this one is to be uploaded.
    bool countReading()
    {
        const bool due = m_count >= readingsPerUpload();
        if (due)
            m_count = 0;
        ++m_count;
        return due;
    }

private:
    int m_minutes = 1;
    int m_count = MinutesBetweenUploads;
};
