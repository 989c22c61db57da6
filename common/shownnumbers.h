#pragma once

#include <QLocale>
#include <QString>

// Readings as the user reads them: the default locale's decimal point and
// minus sign, never a thousands separator inside a value. (Files keep their
// own fixed format and do not use this.)
inline QLocale shownLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

inline QString shownNumber(double value, char format, int precision)
{
    return shownLocale().toString(value, format, precision);
}
