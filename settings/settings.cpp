#include "settings/settings.h"

#include "common/datafile.h"
#include "common/safefile.h"

#include "settings/messagebox.h"
#include "settings/settingslog.h"
#include "settings/widgetstyle.h"
#include "ui_settings.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QIcon>
#include <QPushButton>
#include <QTimer>

namespace {

const char settingsFileName[] = "settings.txt";

// A sound settings file is a few hundred bytes; anything past this is not
// worth holding in memory.
constexpr qint64 maxSettingsFileSize = 64 * 1024;

int integerOf(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

settings::settings(QWidget *parent) : QWidget(parent), ui(new Ui::settings)
{
    ui->setupUi(this);
    // The form names the icon relative to the working directory; an installed
    // program may find it only in its data directory.
    const QIcon colourIcon(dataFile(QStringLiteral("obr/icon/color16.png")));
    ui->pushButton_4->setIcon(colourIcon);
    ui->pushButton_5->setIcon(colourIcon);
    load();
}

settings::~settings()
{
    delete ui;
}

void settings::load()
{
    const QString fileName = QString::fromLatin1(settingsFileName);
    SafeFile::ReadResult file = SafeFile::read(fileName, maxSettingsFileSize);
    // Only a missing file is a first start; one that is there but cannot be
    // read whole is left alone rather than replaced by the defaults.
    if (file.status == SafeFile::ReadStatus::Missing) {
        createFileSettings();
        file = SafeFile::read(fileName, maxSettingsFileSize);
    }

    SettingsData data;
    if (file.ok()) {
        data = parseSettingsFile(file.data);
    } else if (file.status != SafeFile::ReadStatus::Missing) {
        fileProblem = file.error;
        qCWarning(lcSettings).noquote() << "settings.txt could not be read, the defaults are in use:"
                                        << fileProblem;
    }
    apply(data);
    m_applied = currentData();
    // A style name the list does not offer is kept as it was written.
    m_applied.styleName = styleName;
}

void settings::setPanelPosition(const QPoint &position)
{
    panelX = position.x();
    panelY = position.y();
    m_applied.panelX = panelX;
    m_applied.panelY = panelY;
}

QString settings::unreadFileReason() const
{
    return fileProblem;
}

QString settings::lastSaveError() const
{
    return saveError;
}

bool settings::writeFile(const QByteArray &text)
{
    // The file may hold the upload access code: keep it to its owner.
    if (!SafeFile::write(QString::fromLatin1(settingsFileName), text, &saveError,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qCWarning(lcSettings).noquote() << "settings.txt not saved:" << saveError;
        return false;
    }
    saveError.clear();
    return true;
}

void settings::apply(const SettingsData &data)
{
    altitude = data.altitude;
    ui->lineEdit->setText(QString::number(altitude));

    readingTime = data.readingTime;
    ui->spinBox->setValue(readingTime);
    readingTime = ui->spinBox->value();
    timeZone = data.timeZone;
    ui->spinBox_2->setValue(timeZone);
    timeZone = ui->spinBox_2->value();

    ui->lineEdit_2->setText(data.latitudeInteger);
    ui->lineEdit_3->setText(data.latitudeFraction);
    latitude = data.latitude();
    ui->lineEdit_4->setText(data.longitudeInteger);
    ui->lineEdit_5->setText(data.longitudeFraction);
    longitude = data.longitude();

    backgroundPath = data.backgroundPath;
    ui->lineEdit_6->setText(backgroundPath);

    styleName = data.styleName;
    styleIndex = styleIndexOf(styleName);
    ui->comboBox->setCurrentIndex(styleIndex);
    ui->label_13->setText(styleName);

    textColor = data.textColor;
    panelColor = data.panelColor;

    ui->horizontalSlider->setValue(data.panelOpacity);
    panelOpacity = ui->horizontalSlider->value();
    ui->label_17->setText(QString::number(panelOpacity) + QLatin1Char('%'));

    proxyEnabled = data.proxyEnabled == 1 ? 1 : 0;
    ui->radioButton_2->setChecked(proxyEnabled == 1);
    ui->radioButton->setChecked(proxyEnabled != 1);
    ui->frame_2->setEnabled(proxyEnabled == 1);

    proxyHost = data.proxyHost;
    ui->lineEdit_7->setText(proxyHost);
    proxyPort = data.proxyPort;
    ui->spinBox_3->setValue(proxyPort);

    panelX = data.panelX;
    panelY = data.panelY;

    serverHost = data.serverHost;
    ui->serverHostEdit->setText(serverHost);
    accessCode = data.accessCode;
    ui->accessCodeEdit->setText(accessCode);
    webPictureUrl = data.webPictureUrl;
    ui->webPictureEdit->setText(webPictureUrl);
}

SettingsData settings::currentData()
{
    SettingsData data;
    data.altitude = altitude;
    data.readingTime = readingTime;
    data.timeZone = timeZone;
    data.latitudeInteger = ui->lineEdit_2->text();
    data.latitudeFraction = ui->lineEdit_3->text();
    data.longitudeInteger = ui->lineEdit_4->text();
    data.longitudeFraction = ui->lineEdit_5->text();
    data.backgroundPath = backgroundPath;
    data.panelX = panelX;
    data.panelY = panelY;
    data.styleName = ui->comboBox->currentText();
    data.textColor = textColor;
    data.panelColor = panelColor;
    data.panelOpacity = panelOpacity;
    data.proxyEnabled = proxyEnabled;
    data.proxyHost = proxyHost;
    data.proxyPort = proxyPort;
    data.serverHost = serverHost;
    data.accessCode = accessCode;
    data.webPictureUrl = webPictureUrl;
    return data;
}

int settings::getMNM()
{
    return altitude;
}

int settings::ReadingTime()
{
    return readingTime;
}

int settings::getTimeZone()
{
    return timeZone;
}

double settings::getLatitude()
{
    return latitude;
}

double settings::getLongitude()
{
    return longitude;
}

void settings::createFileSettings()
{
    writeFile(settingsFileText(SettingsData()));
    // Shown once the program is running: a modal box here would hold up the
    // first reading until the user answers it.
    QTimer::singleShot(0, this, &settings::Notice);
}

void settings::saveSettings()
{
    // The coordinates are taken in the form they are written, so the values in
    // use now are the ones the next start reads back.
    ui->lineEdit_2->setText(coordinateIntegerToken(ui->lineEdit_2->text()));
    ui->lineEdit_3->setText(coordinateFractionToken(ui->lineEdit_3->text()));
    ui->lineEdit_4->setText(coordinateIntegerToken(ui->lineEdit_4->text()));
    ui->lineEdit_5->setText(coordinateFractionToken(ui->lineEdit_5->text()));
    latitude = composeCoordinate(ui->lineEdit_2->text(), ui->lineEdit_3->text());
    longitude = composeCoordinate(ui->lineEdit_4->text(), ui->lineEdit_5->text());

    altitude = integerOf(ui->lineEdit->text());

    if (fileProblem.isEmpty()) {
        writeFile(settingsFileText(currentData()));
    } else {
        // What is in use are the defaults, not what the file holds: writing
        // them would lose the user's settings for good.
        saveError = QStringLiteral("settings.txt was left as it is, since it could not be read: ") + fileProblem;
        qCWarning(lcSettings).noquote() << saveError;
    }
    close();
}

void settings::Notice()
{
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(tr("Notice:"));
    box.setText(tr("You must set permissions of the USB device!! In the application USERS AND GROUP on the "
                   "Ubuntu. \nUser XXX and ROOT is need to be add to ONE group.(sudo apt-get install "
                   "gnome-system-tools)"));
    box.setStandardButtons(QMessageBox::Close | QMessageBox::Ok);
    box.button(QMessageBox::Close)->setText(tr("Ok"));
    box.button(QMessageBox::Ok)->setText(tr("Clcik to Web Tutorial"));
    // Enter just dismisses the notice; the browser opens only when asked for.
    box.setDefaultButton(QMessageBox::Close);
    if (MessageBox::exec(box) == QMessageBox::Ok)
        wnavod();
}

void settings::wnavod()
{
    if (!QDesktopServices::openUrl(tutorialPageUrl(serverHost)))
        qCDebug(lcSettings) << "the tutorial page could not be opened";
}

void settings::takeServerFields()
{
    // An entry that is not a usable value keeps the previous one, and the field
    // shows again what is in force.
    const QString proxy = ui->lineEdit_7->text().trimmed();
    if (isValidProxyHost(proxy))
        proxyHost = proxy;
    ui->lineEdit_7->setText(proxyHost);
    proxyPort = ui->spinBox_3->value();

    const QString host = ui->serverHostEdit->text().trimmed();
    if (isValidServerHost(host))
        serverHost = host;
    ui->serverHostEdit->setText(serverHost);

    const QString code = ui->accessCodeEdit->text().trimmed();
    if (isValidAccessCode(code))
        accessCode = code;
    ui->accessCodeEdit->setText(accessCode);

    const QString picture = ui->webPictureEdit->text().trimmed();
    if (isValidWebPictureUrl(picture))
        webPictureUrl = picture;
    ui->webPictureEdit->setText(webPictureUrl);
}

void settings::on_pushButton_clicked()
{
    applyNamedStyle(ui->comboBox->currentText());
    styleName = ui->comboBox->currentText();
    styleIndex = ui->comboBox->currentIndex();
    ui->label_13->setText(styleName);
    takeServerFields();
    // Confirmed by the user: these values replace whatever the file held.
    fileProblem.clear();
    saveSettings();
    m_applied = currentData();
    emit applied(m_applied);
    emit OKklik();
}

void settings::on_pushButton_2_clicked()
{
    close();
}

void settings::on_pushButton_3_clicked()
{
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Open Image"), dataFile(QStringLiteral("obr/background/")));
    // A path too long for the settings file would be lost at the next start:
    // keep the previous one instead. Cancelling still empties it, as before.
    if (isStorableBackgroundPath(chosen))
        backgroundPath = chosen;
    ui->lineEdit_6->setText(backgroundPath);
}

void settings::on_pushButton_4_clicked()
{
    QColor colour = QColorDialog::getColor(Qt::white, nullptr);
    if (colour.isValid()) {
        colour.setAlpha(255);
        textColor = colour;
    }
}

void settings::on_pushButton_5_clicked()
{
    QColor colour = QColorDialog::getColor(Qt::white, nullptr);
    if (colour.isValid()) {
        colour.setAlpha(255);
        panelColor = colour;
    }
}

void settings::on_horizontalSlider_valueChanged(int value)
{
    panelOpacity = value;
    ui->label_17->setText(QString::number(value) + QLatin1Char('%'));
}

void settings::on_radioButton_clicked()
{
    proxyEnabled = 0;
    ui->frame_2->setEnabled(false);
}

void settings::on_radioButton_2_clicked()
{
    proxyEnabled = 1;
    ui->frame_2->setEnabled(true);
}

void settings::on_spinBox_valueChanged(int value)
{
    readingTime = value;
}

void settings::on_spinBox_2_valueChanged(int value)
{
    timeZone = value;
}
