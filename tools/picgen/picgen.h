#pragma once

#include <QDir>
#include <QImage>
#include <QString>

// Each painter writes its pictures below root (root/obr/..., root/images/...).
void paintGaugePictures(const QDir &root);
void paintWeatherPictures(const QDir &root);
void paintWindowPictures(const QDir &root);
void paintPanelPictures(const QDir &root);

// Saves an image, creating the folder; reports and returns false on failure.
bool savePicture(const QImage &image, const QDir &root, const QString &relativePath, int quality = -1);
