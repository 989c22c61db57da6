#include "picgen.h"

void paintGaugePictures(const QDir &root)
{
    Q_UNUSED(root);
}
