#pragma once

#include "common/clock.h"
#include "settings/settingsdata.h"

#include <QColor>
#include <QPoint>
#include <QString>
#include <QDialog>

class QPushButton;
class ServicesPage;
class UnitsPage;

namespace Ui {
class settings;
}

class QComboBox;
class QDoubleSpinBox;

// The user's settings and, at the same time, the dialog that edits them. One
// instance lives for the whole run: it loads "settings.txt" from the working
// directory when it is built (writing the defaults first on a first start),
// and writes the file back when the user confirms the dialog (OK or Apply)
// or the program quits (but not at quit when the file was there and could
// not be read). Edits take effect only when confirmed: Cancel, Esc or closing
// the dialog put back every value in force.
class settings : public QDialog
{
    Q_OBJECT

public:
    // clock (not owned; it must outlive the dialog) tells the computer's
    // offset from UTC for the note beside the time zone.
    explicit settings(QWidget *parent = nullptr, const Clock &clock = Clock::system());
    ~settings() override;

    // The settings in force: what the file held at start, or what OK applied
    // last. Edits in the open dialog are not part of it until OK.
    const SettingsData &value() const { return m_applied; }

    // What the dialog holds now, edits not yet applied included.
    SettingsData edited() { return currentData(); }

    // The panel's place on the desktop, saved with the settings at quit.
    void setPanelPosition(const QPoint &position);

    // What the dialog says beside the "Time Zone" field when the setting
    // (hours east of UTC, sent with the uploads) is not the offset zone has
    // at now, the offset every time on screen follows; empty when they agree.
    static QString zoneNote(int timeZoneHours, const QTimeZone &zone, const QDateTime &now);

    // Why the last OK or Apply was refused (a field out of its range); empty
    // when it was taken.
    QString problemText() const;

    // True when there was no "settings.txt" at start and the defaults were
    // written: the program's first start in this folder.
    bool isFirstStart() const { return firstStart; }

    // Why "settings.txt" could not be read whole at start (not a regular
    // file, unreadable, too large); empty when it was read or created. While
    // it is set the defaults are in use and saveSettings() leaves the file
    // as it is; confirming the dialog writes the values shown and clears it.
    QString unreadFileReason() const;
    // Why the last write of "settings.txt" failed or was skipped; empty
    // after a successful one.
    QString lastSaveError() const;

    // The Services tab: the weather networks' accounts ("services.conf").
    ServicesPage *servicesPage() const { return m_services; }

public slots:
    // Cancel, Esc and the window's close button: the edits go, the dialog
    // shows the settings in force again.
    void reject() override;
    int getMNM();
    int ReadingTime();
    int getTimeZone();
    double getLatitude();
    double getLongitude();
    void saveSettings();
    // How to let the user reach a station that does not answer (the udev rule).
    void Notice();
    // A notice that tells what is true of the station in use instead (the
    // simulated one, or one that answers).
    void showNotice(const QString &title, const QString &text);
    void wnavod();

signals:
    void OKklik();
    // OK or Apply was pressed and the settings saved: the new value, once,
    // for every part of the program that uses a setting.
    void applied(const SettingsData &settings);

private slots:
    void createFileSettings();

    // Bound by object name when the form is built.
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_applyButton_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_4_clicked();
    void on_pushButton_5_clicked();
    void on_horizontalSlider_valueChanged(int value);
    void on_radioButton_clicked();
    void on_radioButton_2_clicked();
    void on_spinBox_valueChanged(int value);
    void on_spinBox_2_valueChanged(int value);
    void on_sendReadingsCheck_toggled(bool on);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showZoneNote();
    void load();
    void apply(const SettingsData &data);
    // Checks every field; on a problem shows it, puts the focus on the field
    // and returns false.
    bool checkFields();
    // Takes the fields, writes the file and hands the new value out; false
    // when a field is out of its range.
    bool applyEdits();
    void showColour(QPushButton *button, const QColor &colour);
    SettingsData currentData();
    void addStationTypeRows();
    void takeServerFields();
    bool writeFile(const QByteArray &text);

    Ui::settings *ui;
    const Clock &clock;
    SettingsData m_applied;
    ServicesPage *m_services = nullptr;
    UnitsPage *m_units = nullptr;
    QComboBox *m_stationTypeBox = nullptr;
    QDoubleSpinBox *m_solarCoefficientBox = nullptr;
    // The coefficient as loaded, kept to the digit until the box is edited.
    double m_solarCoefficient = 0.0;

    // What the dialog holds while it is edited.
    int altitude = 0;           // metres above sea level
    int readingTime = 1;        // minutes between readings
    int timeZone = 0;           // whole hours east of UTC
    double latitude = 0.0;      // degrees, north positive
    double longitude = 0.0;     // degrees, east positive
    // The coordinates' tokens as the file writes them (whole part, fraction digits).
    QString latitudeInteger;
    QString latitudeFraction;
    QString longitudeInteger;
    QString longitudeFraction;
    QString backgroundPath;     // main window background; empty means the default picture
    int panelX = 0;             // desktop panel position
    int panelY = 0;
    QString styleName;
    int styleIndex = 0;         // position of styleName among the styles offered
    QColor textColor;           // panel text
    QColor panelColor;          // panel background
    int panelOpacity = 0;       // percent
    int proxyEnabled = 0;       // 1 = use the HTTP proxy
    QString proxyHost;
    int proxyPort = 0;
    QString serverHost;         // the project's web server, "host" or "host:port"
    QString accessCode;         // upload access code
    QString webPictureUrl;      // picture on the panel's web page
    bool sendReadings = true;   // uploads to the project's web server
    QString stationName;        // the name uploads carry; empty: anonymous
    QString stationKey;         // the server's key for that name (a secret)

    QString fileProblem;
    QString saveError;
    bool firstStart = false;
};
