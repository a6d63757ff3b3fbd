// Serial day numbers of the two date systems and civil dates.

#include "numberformat/numberformat.h"

#include <cmath>

namespace padwell::numberformat
{
namespace
{

// Days since 1970-01-01 of a proleptic Gregorian date (month and day already in range).
long long daysFromCivil(long long year, int month, int day)
{
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(long long days, int& year, int& month, int& day)
{
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yearOfEra + era * 400 + (month <= 2));
}

const long long kEpoch1900 = daysFromCivil(1899, 12, 30); // serial 0 from day 61 on
const long long kEpoch1904 = daysFromCivil(1904, 1, 1);

} // namespace

// The 1900 system counts 29 February 1900, which never was: serial 60 is that day,
// serials 1 to 59 are one day later than a true count from 31 December 1899, and
// serial 0 is "0 January 1900". Weekdays follow the serial count, so serial 1 is a
// Sunday as the application reports it.
CivilDateTime serialToDateTime(double serial, bool date1904)
{
    CivilDateTime c;
    const double day = std::floor(serial);
    const long long days = static_cast<long long>(day);
    double seconds = (serial - day) * 86400.0;
    const double wholeSeconds = std::floor(seconds);
    c.fractionOfSecond = seconds - wholeSeconds;
    const int secondOfDay = static_cast<int>(wholeSeconds);
    c.hour = secondOfDay / 3600;
    c.minute = secondOfDay / 60 % 60;
    c.second = secondOfDay % 60;

    if (date1904) {
        civilFromDays(kEpoch1904 + days, c.year, c.month, c.day);
        c.weekday = int(((days + 5) % 7 + 7) % 7);
        return c;
    }
    c.weekday = int(((days + 6) % 7 + 7) % 7);
    if (days == 0) {
        c.year = 1900;
        c.month = 1;
        c.day = 0;
    } else if (days == 60) {
        c.year = 1900;
        c.month = 2;
        c.day = 29;
    } else {
        civilFromDays(kEpoch1900 + days + (days < 60 ? 1 : 0), c.year, c.month, c.day);
    }
    return c;
}

// Months and days outside their ranges carry over, as in the DATE function.
double dateToSerial(int year, int month, int day, bool date1904)
{
    long long y = year;
    long long m = month - 1;
    y += m >= 0 ? m / 12 : -((11 - m) / 12);
    m = ((m % 12) + 12) % 12;
    const long long civil = daysFromCivil(y, int(m) + 1, 1) + (day - 1);
    if (date1904)
        return double(civil - kEpoch1904);
    if (y == 1900 && m == 1 && day == 29)
        return 60;
    const long long serial = civil - kEpoch1900;
    return double(serial < 61 ? serial - 1 : serial);
}

} // namespace padwell::numberformat
