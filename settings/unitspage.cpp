/*
 * Builds the Units tab as four combo boxes, one per quantity, whose items carry their unit's enum
 * value as int data, plus three preset buttons that fill all four boxes at once through
 * setValue(). value() reads each box's current data back into a Units, and setValue() selects the
 * item holding each unit. The constructor ends by showing a default Units, so every box has a
 * current item and value() gives a defined answer before any caller sets one.
 */
#include "settings/unitspage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each entry holds its unit's enum value as its data, so the order shown is
// free of the enum's.
template<typename Unit>
void fill(QComboBox *box, const QList<QPair<Unit, QString>> &entries)
{
    for (const auto &entry : entries)
        box->addItem(entry.second, int(entry.first));
}

template<typename Unit>
Unit chosen(const QComboBox *box)
{
    // The item's int data is cast straight back to the enum; this round-trips because fill()
    // stored int(entry.first) for each item.
    return Unit(box->currentData().toInt());
}

template<typename Unit>
void choose(QComboBox *box, Unit unit)
{
    // findData() gives -1 when no item carries that value, and the first item is selected instead,
    // so a box never ends up with no current item.
    const int index = box->findData(int(unit));
    box->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace

UnitsPage::UnitsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("unitsPage"));
    auto *group = new QGroupBox(tr("Units"), this);
    group->setObjectName(QStringLiteral("unitsGroup"));

    temperatureBox = new QComboBox(group);
    temperatureBox->setObjectName(QStringLiteral("temperatureUnitBox"));
    fill<TemperatureUnit>(temperatureBox, {{TemperatureUnit::Celsius, tr("degrees Celsius (°C)")},
                                           {TemperatureUnit::Fahrenheit, tr("degrees Fahrenheit (°F)")}});
    pressureBox = new QComboBox(group);
    pressureBox->setObjectName(QStringLiteral("pressureUnitBox"));
    fill<PressureUnit>(pressureBox, {{PressureUnit::Hectopascal, tr("hectopascals (hPa)")},
                                     {PressureUnit::InchOfMercury, tr("inches of mercury (inHg)")},
                                     {PressureUnit::MillimetreOfMercury, tr("millimetres of mercury (mmHg)")}});
    windBox = new QComboBox(group);
    windBox->setObjectName(QStringLiteral("windUnitBox"));
    fill<WindUnit>(windBox, {{WindUnit::MetresPerSecond, tr("metres per second (m/s)")},
                             {WindUnit::KilometresPerHour, tr("kilometres per hour (km/h)")},
                             {WindUnit::MilesPerHour, tr("miles per hour (mph)")},
                             {WindUnit::Knots, tr("knots (kn)")},
                             {WindUnit::Beaufort, tr("Beaufort force (Bft)")}});
    rainBox = new QComboBox(group);
    rainBox->setObjectName(QStringLiteral("rainUnitBox"));
    fill<RainUnit>(rainBox, {{RainUnit::Millimetre, tr("millimetres (mm)")}, {RainUnit::Inch, tr("inches (in)")}});

    auto *form = new QFormLayout(group);
    // Each label is named after its box plus "Label" and made its buddy, so the "&" mnemonic in
    // its text moves focus to that box.
    const auto row = [form, group](const QString &text, QComboBox *box) {
        auto *label = new QLabel(text, group);
        label->setObjectName(box->objectName() + QStringLiteral("Label"));
        label->setBuddy(box);
        form->addRow(label, box);
    };
    row(tr("&Temperature:"), temperatureBox);
    row(tr("&Pressure:"), pressureBox);
    row(tr("&Wind:"), windBox);
    row(tr("&Rain:"), rainBox);

    // The three sets fill in all four at once.
    auto *presets = new QHBoxLayout();
    // Each button keeps its own copy of the Units it applies; auto-default is off so the button
    // does not become the default button that Enter would press.
    const auto preset = [this, group, presets](const QString &objectName, const QString &text, const Units &units) {
        auto *button = new QPushButton(text, group);
        button->setObjectName(objectName);
        button->setAutoDefault(false);
        // A click only changes the four boxes; nothing is applied until value() is read.
        connect(button, &QPushButton::clicked, this, [this, units] { setValue(units); });
        presets->addWidget(button);
    };
    preset(QStringLiteral("metricUnitsButton"), tr("M&etric"), Units::metric());
    preset(QStringLiteral("metricMsUnitsButton"), tr("Metric with m/&s"), Units::metricMs());
    preset(QStringLiteral("usUnitsButton"), tr("&US"), Units::us());
    presets->addStretch(1);
    form->addRow(presets);

    auto *note = new QLabel(tr("The files, the archive and the uploads keep °C, hPa, m/s and mm."), group);
    note->setObjectName(QStringLiteral("unitsNote"));
    note->setWordWrap(true);
    form->addRow(note);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch(1);
    // Selects whatever units a default-constructed Units holds, so the page starts from the
    // built-in choice.
    setValue(Units());
}

QString UnitsPage::title()
{
    return tr("Units");
}

Units UnitsPage::value() const
{
    Units units;
    units.temperature = chosen<TemperatureUnit>(temperatureBox);
    units.pressure = chosen<PressureUnit>(pressureBox);
    units.wind = chosen<WindUnit>(windBox);
    units.rain = chosen<RainUnit>(rainBox);
    return units;
}

void UnitsPage::setValue(const Units &units)
{
    choose(temperatureBox, units.temperature);
    choose(pressureBox, units.pressure);
    choose(windBox, units.wind);
    choose(rainBox, units.rain);
}
