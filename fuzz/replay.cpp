// Runs a fuzz target over files without libFuzzer, so any compiler can
// replay the corpora:  fuzz-replay-<target> FILE_OR_DIRECTORY...
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

// The fuzz target linked into this program; each file's whole contents go to it in one call.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char *argv[])
{
    int inputs = 0;
    // A directory contributes its regular files sorted by name, without descending into
    // subdirectories.
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        QStringList files;
        if (QFileInfo(path).isDir()) {
            for (const QString &name : QDir(path).entryList(QDir::Files, QDir::Name))
                files << QDir(path).filePath(name);
        } else {
            files << path;
        }
        for (const QString &file : files) {
            QFile f(file);
            // An unreadable file ends the run at once with code 2, even after earlier inputs were
            // replayed.
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
                return 2;
            }
            const QByteArray bytes = f.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            ++inputs;
        }
    }
    std::printf("%d inputs replayed\n", inputs);
    // With no inputs at all (only empty directories, say) the exit code is 1, so an empty corpus
    // is not taken as a pass.
    return inputs > 0 ? 0 : 1;
}
