#include "picgen.h"

void paintWeatherPictures(const QDir &root)
{
    Q_UNUSED(root);
}
