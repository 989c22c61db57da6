#include "picgen.h"

void paintWindowPictures(const QDir &root)
{
    Q_UNUSED(root);
}
