// The server configuration reader on arbitrary bytes: no crash, and a
// configuration written back reads as the same tokens.
#include "server/serverconfig.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const ServerConfig config = parseServerConfig(text);
    config.port();
    if (isAdoptable(config)) {
        const ServerConfig again = parseServerConfig(formatServerConfig(config));
        if (again.baseUrl != config.baseUrl || again.path != config.path || again.marker != config.marker)
            std::abort();
        configDownloadUrl(config.baseUrl, config.port(), config.path);
    }
    isSafeBaseUrl(QString::fromLatin1(text.left(2048)));
    parseServerHost(QString::fromLatin1(text.left(300)));
    return 0;
}
