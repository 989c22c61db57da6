// The settings reader on arbitrary bytes: it must never crash, and what it
// reads must survive being written and read again.
#include "settings/settingsdata.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const SettingsData parsed = parseSettingsFile(text);
    const QByteArray written = settingsFileText(parsed);
    const SettingsData again = parseSettingsFile(written);
    // Known and left as is: a background path (line 6) or web picture address
    // (line 18) whose written form outgrows what the reader takes (invalid
    // UTF-8 read as U+FFFD triples in size; encoded characters too) reads back
    // as the default.
    const QList<QByteArray> lines = written.split('\n');
    const bool tooLong = lines.value(5).size() > 999 || lines.value(17).size() > 999;
    if (!tooLong && settingsFileText(again) != written)
        std::abort();
    parsed.latitude();
    parsed.longitude();
    decodePathToken(text.left(1024));
    isValidServerHost(QString::fromLatin1(text.left(300)));
    return 0;
}
