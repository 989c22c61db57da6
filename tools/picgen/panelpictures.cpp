#include "picgen.h"

void paintPanelPictures(const QDir &root)
{
    Q_UNUSED(root);
}
