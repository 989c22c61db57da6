/*
 * Entry point of the picture generator: it takes a checkout directory and optional group names,
 * then calls the painting function of each chosen group. The shared savePicture helper writes
 * every image under that directory, creating folders as needed, and reports each written file with
 * its size.
 */
#include "picgen.h"

#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

// The file format comes from the path's suffix, because no format is passed. Missing parent
// folders are created first. On failure the path goes to stderr and false is returned; on success
// the relative path and the pixel size are printed.
bool savePicture(const QImage &image, const QDir &root, const QString &relativePath, int quality)
{
    const QString path = root.filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, nullptr, quality)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(relativePath), image.width(), image.height());
    return true;
}

int main(int argc, char **argv)
{
    // This must be set before QGuiApplication is built, so the tool runs without a display. The
    // application object is still needed for fonts and text painting.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Drops the program name; the first remaining argument is the checkout.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: orvanta-picgen <checkout> [gauges] [weather] [window] [panel]\n");
        return 2;
    }
    const QDir root(args.takeFirst());
    // With no group names every group is painted; a name that matches no group is ignored.
    const bool all = args.isEmpty();
    if (all || args.contains(QLatin1String("gauges")))
        paintGaugePictures(root);
    if (all || args.contains(QLatin1String("weather")))
        paintWeatherPictures(root);
    if (all || args.contains(QLatin1String("window")))
        paintWindowPictures(root);
    if (all || args.contains(QLatin1String("panel")))
        paintPanelPictures(root);
    return 0;
}
