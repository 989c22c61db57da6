#pragma once

#include "common/units.h"

#include <QWidget>

class QComboBox;

// The settings dialog's Units tab: what temperature, pressure, wind and rain
// are shown in, chosen one by one or as one of three sets (metric, metric
// with m/s, US). It only edits a Units value; the dialog takes it at OK.
class UnitsPage : public QWidget
{
    Q_OBJECT

public:
    explicit UnitsPage(QWidget *parent = nullptr);

    static QString title();

    Units value() const;
    void setValue(const Units &units);

private:
    QComboBox *temperatureBox = nullptr;
    QComboBox *pressureBox = nullptr;
    QComboBox *windBox = nullptr;
    QComboBox *rainBox = nullptr;
};
