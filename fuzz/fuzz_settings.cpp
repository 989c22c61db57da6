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
    if (settingsFileText(again) != written)
        std::abort();
    parsed.latitude();
    parsed.longitude();
    decodePathToken(text.left(1024));
    isValidServerHost(QString::fromLatin1(text.left(300)));
    return 0;
}
