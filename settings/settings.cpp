#include "settings/settings.h"

#include "common/datafile.h"
#include "common/safefile.h"

#include "settings/autostart.h"
#include "settings/messagebox.h"
#include "settings/settingslog.h"
#include "settings/unitspage.h"
#include "settings/widgetstyle.h"
#include "services/mqttpage.h"
#include "services/servicespage.h"
#include "ui_settings.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QPushButton>

#include <algorithm>

namespace {

const char settingsFileName[] = "settings.txt";

// A sound settings file is a few hundred bytes; anything past this is not
// worth holding in memory.
constexpr qint64 maxSettingsFileSize = 64 * 1024;

// Station altitudes the dialog takes, in metres: from the shores of the Dead
// Sea to well above any weather station.
constexpr int minAltitude = -500;
constexpr int maxAltitude = 9000;

// The decimal point the coordinates are shown with: the language's own (a
// comma in Slovak); either is taken when typed.
QChar decimalPoint()
{
    // A QChar on Qt 5, a QString on Qt 6.
    const QString point(QLocale().decimalPoint());
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

int integerOf(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

settings::settings(QWidget *parent, const Clock &clock) : QDialog(parent), ui(new Ui::settings), clock(clock)
{
    ui->setupUi(this);

    // Only the styles that can be had here (Qt 6 builds no Motif or Plastique).
    for (int i = ui->comboBox->count() - 1; i >= 0; --i) {
        if (!isStyleAvailable(ui->comboBox->itemText(i)))
            ui->comboBox->removeItem(i);
    }

    // What a field lets through while it is typed; the ranges are checked
    // again as a whole at OK and Apply.
    const auto pattern = [this](const char *expression) {
        return new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(expression)), this);
    };
    ui->lineEdit->setValidator(new QIntValidator(minAltitude, maxAltitude, this));
    // Latitude and longitude in degrees with their decimals, with a decimal
    // point or the language's decimal comma.
    ui->lineEdit_2->setValidator(pattern("[+-]?[0-9]{0,2}([.,][0-9]{0,39})?"));
    ui->lineEdit_4->setValidator(pattern("[+-]?[0-9]{0,3}([.,][0-9]{0,39})?"));
    ui->lineEdit_7->setValidator(pattern("\\S{0,49}"));
    ui->serverHostEdit->setValidator(pattern("\\S{0,261}"));
    ui->accessCodeEdit->setValidator(pattern("[!-~]{0,63}"));
    ui->webPictureEdit->setValidator(pattern("\\S{0,999}"));
    ui->stationNameEdit->setValidator(pattern("\\S{0,64}"));
    ui->stationKeyEdit->setValidator(pattern("[!-~]{0,128}"));
    // The key is a secret: shown as dots, never in a tooltip, never copied out.
    ui->stationKeyEdit->setContextMenuPolicy(Qt::NoContextMenu);

    // Short fields sized for what they hold, in the font in use.
    const QFontMetrics metrics(font());
    const auto fitText = [&metrics](QLineEdit *edit, const QString &sample) {
        // What a line edit adds around its text (frame, margins), from its
        // own size hint of 17 'x'.
        const int chrome = edit->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
        edit->setFixedWidth(metrics.horizontalAdvance(sample) + qMax(chrome, 8));
    };
    fitText(ui->lineEdit, QStringLiteral("-00000"));
    fitText(ui->lineEdit_2, QStringLiteral("-00.0000000"));
    fitText(ui->lineEdit_4, QStringLiteral("-000.0000000"));
    // Both at the left of their column, under the other fields.
    ui->latitudeLayout->addStretch(1);
    ui->longitudeLayout->addStretch(1);
    ui->lineEdit_2->setPlaceholderText(coordinateText(QStringLiteral("48"), QStringLiteral("6120"), decimalPoint()));
    ui->lineEdit_4->setPlaceholderText(coordinateText(QStringLiteral("19"), QStringLiteral("1318"), decimalPoint()));

    // The background is chosen with Open; a path typed here would not be the
    // one in force.
    ui->lineEdit_6->setReadOnly(true);

    ui->problemLabel->setVisible(false);
    addStationTypeRows();
    // A tab of its own after the Network tab, so the others keep their height.
    m_units = new UnitsPage(this);
    ui->tabWidget->addTab(m_units, UnitsPage::title());
    load();
    showZoneNote();

    m_services = new ServicesPage(QString::fromLatin1(ServicesConfig::FileName), this);
    m_services->setStationName(stationName);
    ui->tabWidget->addTab(m_services, ServicesPage::title());
    // The broker is kept with the accounts but has a tab of its own: beside
    // the networks it would make the dialog taller than a small screen.
    ui->tabWidget->addTab(m_services->mqttPage(), MqttPage::title());
}

void settings::addStationTypeRows()
{
    // Under the place and the time zone, ahead of the log-in box: which
    // records the station keeps, and how its light becomes W/m².
    QGridLayout *grid = ui->generalLayout;
    grid->removeWidget(ui->autostartCheck);
    QLayoutItem *spacer = grid->itemAtPosition(7, 0);
    if (spacer)
        grid->takeAt(grid->indexOf(spacer));

    m_stationTypeBox = new QComboBox(ui->tab);
    m_stationTypeBox->setObjectName(QStringLiteral("stationTypeBox"));
    m_stationTypeBox->addItem(tr("Automatic (told from the station)"), int(StationType::Automatic));
    m_stationTypeBox->addItem(tr("16-byte records"), int(StationType::Records16));
    m_stationTypeBox->addItem(tr("20-byte records (light and UV sensor)"), int(StationType::Records20));
    auto *typeLabel = new QLabel(tr("Station t&ype:"), ui->tab);
    typeLabel->setObjectName(QStringLiteral("stationTypeLabel"));
    typeLabel->setBuddy(m_stationTypeBox);

    m_solarCoefficientBox = new QDoubleSpinBox(ui->tab);
    m_solarCoefficientBox->setObjectName(QStringLiteral("solarCoefficientBox"));
    m_solarCoefficientBox->setDecimals(5);
    m_solarCoefficientBox->setRange(0.00001, 1.0);
    m_solarCoefficientBox->setSingleStep(0.0001);
    connect(m_solarCoefficientBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double value) { m_solarCoefficient = value; });
    auto *coefficientLabel = new QLabel(tr("Li&ght to W/m²:"), ui->tab);
    coefficientLabel->setObjectName(QStringLiteral("solarCoefficientLabel"));
    coefficientLabel->setBuddy(m_solarCoefficientBox);
    auto *coefficientUnit = new QLabel(tr("[W/m² per lux]"), ui->tab);

    grid->addWidget(typeLabel, 6, 0);
    grid->addWidget(m_stationTypeBox, 6, 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(coefficientLabel, 7, 0);
    grid->addWidget(m_solarCoefficientBox, 7, 1, Qt::AlignLeft);
    grid->addWidget(coefficientUnit, 7, 2);
    grid->addWidget(ui->autostartCheck, 8, 0, 1, 3);
    if (spacer)
        grid->addItem(spacer, 9, 0, 1, 3);
}

namespace {

// "UTC+1", "UTC+5:30", "UTC-3", "UTC".
QString utcOffsetText(int seconds)
{
    if (seconds == 0)
        return QStringLiteral("UTC");
    const int minutes = qAbs(seconds) / 60;
    QString text = QStringLiteral("UTC") + QLatin1Char(seconds < 0 ? '-' : '+') + QString::number(minutes / 60);
    if (minutes % 60 != 0)
        text += QLatin1Char(':') + QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text;
}

} // namespace

QString settings::zoneNote(int timeZoneHours, const QTimeZone &zone, const QDateTime &now)
{
    const int offset = zone.offsetFromUtc(now);
    if (offset == timeZoneHours * 3600)
        return QString();
    // The other offset of the year, where the zone has summer time.
    const QTimeZone::OffsetData change = zone.nextTransition(now);
    const bool summerNow = zone.isDaylightTime(now);
    const bool changes = change.atUtc.isValid() && change.offsetFromUtc != offset
                         && (summerNow ? change.daylightTimeOffset == 0 : change.daylightTimeOffset != 0);
    if (!changes)
        return tr("This computer's clock is %1 now; times on screen follow the computer.").arg(utcOffsetText(offset));
    if (summerNow)
        return tr("This computer's clock is %1 now (summer time; in winter %2); times on screen follow the computer.")
            .arg(utcOffsetText(offset), utcOffsetText(change.offsetFromUtc));
    return tr("This computer's clock is %1 now (summer time: %2); times on screen follow the computer.")
        .arg(utcOffsetText(offset), utcOffsetText(change.offsetFromUtc));
}

void settings::showZoneNote()
{
    const QString note = zoneNote(ui->spinBox_2->value(), clock.timeZone(), clock.now());
    ui->zoneNoteLabel->setText(note);
    ui->zoneNoteLabel->setVisible(!note.isEmpty());
}

void settings::showEvent(QShowEvent *event)
{
    // The computer may have changed to or from summer time since the last look.
    showZoneNote();
    QDialog::showEvent(event);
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
    ui->autostartCheck->setChecked(Autostart::isEnabled());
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

QString settings::problemText() const
{
    return ui->problemLabel->text();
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

    latitudeInteger = data.latitudeInteger;
    latitudeFraction = data.latitudeFraction;
    ui->lineEdit_2->setText(coordinateText(latitudeInteger, latitudeFraction, decimalPoint()));
    latitude = data.latitude();
    longitudeInteger = data.longitudeInteger;
    longitudeFraction = data.longitudeFraction;
    ui->lineEdit_4->setText(coordinateText(longitudeInteger, longitudeFraction, decimalPoint()));
    longitude = data.longitude();

    backgroundPath = data.backgroundPath;
    ui->lineEdit_6->setText(backgroundPath);

    styleName = data.styleName;
    // A style not offered here shows as the desktop's own, as an unknown name does.
    styleIndex = std::max(0, ui->comboBox->findText(styleName));
    ui->comboBox->setCurrentIndex(styleIndex);
    ui->label_13->setText(styleName);

    textColor = data.textColor;
    panelColor = data.panelColor;
    showColour(ui->pushButton_4, textColor);
    showColour(ui->pushButton_5, panelColor);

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
    sendReadings = data.sendReadings;
    ui->sendReadingsCheck->setChecked(sendReadings);
    stationName = data.stationName;
    ui->stationNameEdit->setText(stationName);
    stationKey = data.stationKey;
    ui->stationKeyEdit->setText(stationKey);
    m_units->setValue(data.units);
    m_stationTypeBox->setCurrentIndex(qMax(0, m_stationTypeBox->findData(int(data.stationType))));
    m_solarCoefficient = data.solarCoefficient;
    const QSignalBlocker quiet(m_solarCoefficientBox);
    m_solarCoefficientBox->setValue(data.solarCoefficient);
}

SettingsData settings::currentData()
{
    SettingsData data;
    data.altitude = altitude;
    data.readingTime = readingTime;
    data.timeZone = timeZone;
    // A field that holds no number (yet) keeps the tokens in force.
    data.latitudeInteger = latitudeInteger;
    data.latitudeFraction = latitudeFraction;
    splitCoordinateText(ui->lineEdit_2->text(), &data.latitudeInteger, &data.latitudeFraction);
    data.longitudeInteger = longitudeInteger;
    data.longitudeFraction = longitudeFraction;
    splitCoordinateText(ui->lineEdit_4->text(), &data.longitudeInteger, &data.longitudeFraction);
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
    data.sendReadings = sendReadings;
    data.stationName = stationName;
    data.stationKey = stationKey;
    data.units = m_units->value();
    data.stationType = StationType(m_stationTypeBox->currentData().toInt());
    data.solarCoefficient = m_solarCoefficient;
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
    // The notice about reaching the station is the main window's to show, once
    // it knows whether the station answers.
    firstStart = true;
}

void settings::saveSettings()
{
    // What is in force is written, not edits the dialog may still hold; the
    // coordinates as they are written, so that what is in use now is what the
    // next start reads.
    for (QString *integer : {&m_applied.latitudeInteger, &m_applied.longitudeInteger})
        *integer = coordinateIntegerToken(*integer);
    for (QString *fraction : {&m_applied.latitudeFraction, &m_applied.longitudeFraction})
        *fraction = coordinateFractionToken(*fraction);
    latitude = m_applied.latitude();
    longitude = m_applied.longitude();
    if (!isVisible())
        apply(m_applied);
    if (fileProblem.isEmpty()) {
        writeFile(settingsFileText(m_applied));
    } else {
        // What is in use are the defaults, not what the file holds: writing
        // them would lose the user's settings for good.
        saveError = QStringLiteral("settings.txt was left as it is, since it could not be read: ") + fileProblem;
        qCWarning(lcSettings).noquote() << saveError;
    }
}

void settings::Notice()
{
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(tr("Weather station not reached"));
    box.setText(tr("Orvanta cannot reach the weather station.\n\n"
                   "Check that the station is plugged in by USB and has batteries or power.\n\n"
                   "The station is opened for the user at the desktop by a udev rule. The orvanta "
                   "package installs it. When Orvanta was built from its sources, install the rule "
                   "once, from the source folder:\n\n"
                   "    sudo cp packaging/60-orvanta.rules /etc/udev/rules.d/\n"
                   "    sudo udevadm control --reload-rules\n"
                   "    sudo udevadm trigger\n\n"
                   "Then unplug the station and plug it in again."));
    box.setStandardButtons(QMessageBox::Close | QMessageBox::Ok);
    box.button(QMessageBox::Close)->setText(tr("&Close"));
    box.button(QMessageBox::Ok)->setText(tr("Open the Web &Guide"));
    // Enter just dismisses the notice; the browser opens only when asked for.
    box.setDefaultButton(QMessageBox::Close);
    box.setEscapeButton(QMessageBox::Close);
    if (MessageBox::exec(box) == QMessageBox::Ok)
        wnavod();
}

void settings::showNotice(const QString &title, const QString &text)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(title);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Close);
    box.button(QMessageBox::Close)->setText(tr("&Close"));
    box.setDefaultButton(QMessageBox::Close);
    box.setEscapeButton(QMessageBox::Close);
    MessageBox::exec(box);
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

    // An empty name makes the station anonymous again; an empty key is none.
    const QString name = ui->stationNameEdit->text().trimmed();
    if (name.isEmpty() || isValidStationId(name))
        stationName = name;
    ui->stationNameEdit->setText(stationName);
    const QString key = ui->stationKeyEdit->text().trimmed();
    if (key.isEmpty() || isValidStationKey(key))
        stationKey = key;
    ui->stationKeyEdit->setText(stationKey);
}

bool settings::checkFields()
{
    QLineEdit *field = nullptr;
    QString problem;
    const auto coordinateInRange = [](QLineEdit *edit, double limit) {
        QString integer;
        QString fraction;
        if (!edit->hasAcceptableInput() || !splitCoordinateText(edit->text(), &integer, &fraction))
            return false;
        const double value = composeCoordinate(integer, fraction);
        return value >= -limit && value <= limit;
    };

    if (!ui->lineEdit->hasAcceptableInput()) {
        field = ui->lineEdit;
        problem = tr("The altitude must be a whole number of metres from %1 to %2.").arg(minAltitude).arg(maxAltitude);
    } else if (!coordinateInRange(ui->lineEdit_2, 90.0)) {
        field = ui->lineEdit_2;
        problem = tr("The latitude must be a number from -90 to 90 (north positive).");
    } else if (!coordinateInRange(ui->lineEdit_4, 180.0)) {
        field = ui->lineEdit_4;
        problem = tr("The longitude must be a number from -180 to 180 (east positive).");
    } else if (ui->radioButton_2->isChecked() && !isValidProxyHost(ui->lineEdit_7->text().trimmed())) {
        field = ui->lineEdit_7;
        problem = tr("Enter the proxy's host name, or choose No Proxy.");
    } else if (const QString name = ui->stationNameEdit->text().trimmed();
               !name.isEmpty() && !isValidStationId(name)) {
        field = ui->stationNameEdit;
        problem = tr("The station name is 1 to 64 letters, digits, dots, dashes or underscores.");
    } else if (const QString key = ui->stationKeyEdit->text().trimmed(); !key.isEmpty() && !isValidStationKey(key)) {
        field = ui->stationKeyEdit;
        problem = tr("The station key is one word of letters, digits and symbols, as the server gave it.");
    } else if (name.isEmpty() && !key.isEmpty()) {
        field = ui->stationNameEdit;
        problem = tr("A station key needs the station's name.");
    } else if (QWidget *servicesField = nullptr; !(problem = m_services->check(&servicesField)).isEmpty()) {
        // The page has put the focus on its field; its tab is brought up.
        ui->problemLabel->setText(problem);
        ui->problemLabel->setVisible(true);
        ui->tabWidget->setCurrentWidget(servicesField && m_services->mqttPage()->isAncestorOf(servicesField)
                                            ? static_cast<QWidget *>(m_services->mqttPage())
                                            : m_services);
        return false;
    }

    ui->problemLabel->setText(problem);
    ui->problemLabel->setVisible(!problem.isEmpty());
    if (!field)
        return true;
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        if (ui->tabWidget->widget(i)->isAncestorOf(field))
            ui->tabWidget->setCurrentIndex(i);
    }
    field->setFocus();
    field->selectAll();
    return false;
}

bool settings::applyEdits()
{
    if (!checkFields())
        return false;
    applyNamedStyle(ui->comboBox->currentText());
    styleName = ui->comboBox->currentText();
    styleIndex = ui->comboBox->currentIndex();
    ui->label_13->setText(styleName);
    takeServerFields();

    // The coordinates are taken in the form they are written, so the values in
    // use now are the ones the next start reads back.
    splitCoordinateText(ui->lineEdit_2->text(), &latitudeInteger, &latitudeFraction);
    splitCoordinateText(ui->lineEdit_4->text(), &longitudeInteger, &longitudeFraction);
    ui->lineEdit_2->setText(coordinateText(latitudeInteger, latitudeFraction, decimalPoint()));
    ui->lineEdit_4->setText(coordinateText(longitudeInteger, longitudeFraction, decimalPoint()));
    latitude = composeCoordinate(latitudeInteger, latitudeFraction);
    longitude = composeCoordinate(longitudeInteger, longitudeFraction);
    altitude = integerOf(ui->lineEdit->text());
    ui->lineEdit->setText(QString::number(altitude));

    // Confirmed by the user: these values replace whatever the file held.
    fileProblem.clear();
    m_applied = currentData();
    writeFile(settingsFileText(m_applied));
    m_services->setStationName(stationName);
    m_services->apply();

    // Start at login is the desktop's entry, not a line of the file.
    const bool startAtLogin = ui->autostartCheck->isChecked();
    if (startAtLogin != Autostart::isEnabled()) {
        QString error;
        const bool done = startAtLogin ? Autostart::enable(QCoreApplication::applicationFilePath(),
                                                           QDir::currentPath(), &error)
                                       : Autostart::disable(&error);
        if (!done) {
            qCWarning(lcSettings).noquote() << "start at login not changed:" << error;
            ui->autostartCheck->setChecked(Autostart::isEnabled());
            ui->problemLabel->setText(tr("Start at login could not be changed: %1").arg(error));
            ui->problemLabel->setVisible(true);
        }
    }
    return true;
}

void settings::on_pushButton_clicked()
{
    if (!applyEdits())
        return;
    // Open still when something could not be done, so it can be read.
    if (!ui->problemLabel->isVisible())
        accept();
    emit applied(m_applied);
    emit OKklik();
}

void settings::on_applyButton_clicked()
{
    if (!applyEdits())
        return;
    emit applied(m_applied);
    emit OKklik();
}

void settings::on_pushButton_2_clicked()
{
    reject();
}

void settings::reject()
{
    apply(m_applied);
    m_services->revert();
    ui->autostartCheck->setChecked(Autostart::isEnabled());
    ui->problemLabel->clear();
    ui->problemLabel->setVisible(false);
    QDialog::reject();
}

void settings::showColour(QPushButton *button, const QColor &colour)
{
    // The button shows the colour it stands for, in a swatch as tall as its text.
    const int height = button->fontMetrics().height();
    const QSize size(2 * height, height);
    const qreal ratio = button->devicePixelRatioF();
    QPixmap swatch(size * ratio);
    swatch.setDevicePixelRatio(ratio);
    swatch.fill(colour);
    QPainter painter(&swatch);
    painter.setPen(button->palette().color(QPalette::WindowText));
    painter.drawRect(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0));
    painter.end();
    button->setIconSize(size);
    button->setIcon(QIcon(swatch));
    button->setToolTip(colour.name());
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
    QColor colour = QColorDialog::getColor(textColor, this, tr("Text Color"));
    if (colour.isValid()) {
        colour.setAlpha(255);
        textColor = colour;
        showColour(ui->pushButton_4, textColor);
    }
}

void settings::on_pushButton_5_clicked()
{
    QColor colour = QColorDialog::getColor(panelColor, this, tr("Panel Color"));
    if (colour.isValid()) {
        colour.setAlpha(255);
        panelColor = colour;
        showColour(ui->pushButton_5, panelColor);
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

void settings::on_sendReadingsCheck_toggled(bool on)
{
    sendReadings = on;
}

void settings::on_spinBox_valueChanged(int value)
{
    readingTime = value;
}

void settings::on_spinBox_2_valueChanged(int value)
{
    timeZone = value;
    showZoneNote();
}
