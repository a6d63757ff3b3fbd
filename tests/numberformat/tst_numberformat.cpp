/*
 * Tests the number-formatting module. It covers the General rendering of doubles, plainNumberText,
 * and parsing spreadsheet format codes and applying them to numbers and text. It also covers
 * built-in codes looked up by id, the kind checks, copy behaviour, and serial date conversion in
 * both directions. Each `_data` slot adds rows that its paired slot fetches and compares. Format
 * rows go through NumberFormat::parse(code).format(value, date1904). Two QBENCHMARK slots at the
 * end time rendering with parsed formats reused across calls.
 */
#include "numberformat/numberformat.h"

#include <QTest>

using namespace padwell::numberformat;

namespace
{

const double kJan1st2024 = 45292; // Monday, 1900 date system
// A serial's fractional part is the time of day, so one second is 1/86400 of a day.
const double kSecond = 1.0 / 86400;

} // namespace

class TestNumberFormat : public QObject
{
    Q_OBJECT
private slots:
    // The rows expect at most 11 characters, not counting the minus sign. For example,
    // 123.456789012345 rounds to 123.4567890, and its trailing zero is dropped. When the integer
    // part needs 12 digits, or a fraction would show fewer significant digits than scientific
    // form, the rows expect scientific notation with up to 6 significant digits. So 0.00001234567
    // becomes "1.23457E-05" rather than "0.000012346".
    void general_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::addRow("zero") << 0.0 << "0";
        QTest::addRow("negative zero") << -0.0 << "0";
        QTest::addRow("integer") << 42.0 << "42";
        QTest::addRow("negative") << -42.5 << "-42.5";
        QTest::addRow("one tenth") << 0.1 << "0.1";
        QTest::addRow("one third: 9 decimals") << 1.0 / 3 << "0.333333333";
        QTest::addRow("two thirds rounds") << 2.0 / 3 << "0.666666667";
        QTest::addRow("negative third: sign not counted") << -1.0 / 3 << "-0.333333333";
        QTest::addRow("decimals fill 11 characters") << 123.456789012345 << "123.456789";
        QTest::addRow("ten integer digits drop decimals") << 1234567890.12 << "1234567890";
        QTest::addRow("eleven digits whole") << 99999999999.0 << "99999999999";
        QTest::addRow("twelve digits scientific") << 123456789012.0 << "1.23457E+11";
        QTest::addRow("1E+11") << 1e11 << "1E+11";
        QTest::addRow("rounds up to twelve digits") << 99999999999.5 << "1E+11";
        QTest::addRow("large") << 1.5e100 << "1.5E+100";
        QTest::addRow("tiny") << 1.5e-200 << "1.5E-200";
        QTest::addRow("0.000123457 keeps decimals") << 0.0001234567 << "0.000123457";
        QTest::addRow("1.23457E-05 scientific keeps more") << 0.00001234567 << "1.23457E-05";
        QTest::addRow("0.00001 exact") << 0.00001 << "0.00001";
        QTest::addRow("short digits stay decimal") << 0.000000123 << "0.000000123";
        QTest::addRow("1E-09 fits") << 1e-9 << "0.000000001";
        // "0.0000000001" would need 12 characters, so scientific form is expected.
        QTest::addRow("1E-10 does not") << 1e-10 << "1E-10";
        QTest::addRow("nearly one") << 0.9999999999 << "1";
        QTest::addRow("decimal rounding of 2.675") << 2.675 << "2.675";
        QTest::addRow("binary noise hidden") << 0.1 + 0.2 << "0.3";
    }
    // The free function, a default-constructed format and a parsed "General" code must all give
    // identical text.
    void general()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(formatGeneral(value), expected);
        QCOMPARE(NumberFormat().format(value), expected);
        QCOMPARE(NumberFormat::parse(QStringLiteral("General")).format(value), expected);
    }

    // Here the rows expect up to 15 significant digits. Scientific form starts at 1E+15 and below
    // 1E-05, with the exponent padded to two digits, as in "1E-06".
    void plainText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::addRow("zero") << 0.0 << "0";
        QTest::addRow("integer") << -42.0 << "-42";
        QTest::addRow("decimal") << 1234.5 << "1234.5";
        QTest::addRow("one tenth") << 0.1 << "0.1";
        QTest::addRow("binary noise") << 0.1 + 0.2 << "0.3";
        QTest::addRow("third: 15 digits") << 1.0 / 3 << "0.333333333333333";
        QTest::addRow("15 digits whole") << 123456789012345.0 << "123456789012345";
        QTest::addRow("1E+15") << 1e15 << "1E+15";
        QTest::addRow("1E+20") << 1e20 << "1E+20";
        // 18 digits cannot fit, so the mantissa is rounded to 15 significant digits.
        QTest::addRow("18 digits") << 123456789012345678.0 << "1.23456789012346E+17";
        QTest::addRow("0.00001") << 0.00001 << "0.00001";
        QTest::addRow("0.000001") << 0.000001 << "1E-06";
        QTest::addRow("negative tiny") << -3e-7 << "-3E-07";
        QTest::addRow("huge") << 1.5e300 << "1.5E+300";
    }
    void plainText()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(plainNumberText(value), expected);
    }

    // Checked against LibreOffice Calc (contents saved as shown). It agrees on every row
    // but these, where the rows follow the spreadsheet application instead: "0.##" keeps
    // the trailing point ("1."); a negative number rounding to zero keeps its sign ("-0");
    // seconds round rather than cut; "A/P" shows an upper-case letter; serial dates count
    // the 1900 leap day; "e" is the year; an "else" section after conditions shows the
    // minus sign; negative and out-of-range dates, which the application fills with "#",
    // show as General.
    void format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("expected");
        // date1904 defaults to false, so only the 1904 rows pass it. Codes are read as UTF-8
        // because the currency tag row contains a non-ASCII symbol.
        auto row = [](const char* name, double value, const char* code, const char* expected,
                      bool date1904 = false) {
            QTest::newRow(name) << value << QString::fromUtf8(code) << date1904
                                << QString::fromUtf8(expected);
        };
        // placeholders, decimals, rounding
        row("0 rounds half up", 1234.5, "0", "1235");
        row("0.00", 1234.567, "0.00", "1234.57");
        // The double nearest 2.675 lies just below it, so "2.68" requires rounding on the decimal
        // digits rather than on the binary value.
        row("0.00 decimal rounding", 2.675, "0.00", "2.68");
        row("zero padding", 5, "000", "005");
        row("hash shows no zero", 0, "#", "");
        row("hash decimal point only", 0.5, "#.##", ".5");
        row("hash keeps the point", 1, "0.##", "1.");
        row("optional second decimal", 1.234, "0.0#", "1.23");
        row("optional decimal unused", 1.5, "0.0#", "1.5");
        // Each "?" with no digit to show becomes a space, giving one leading space and one
        // trailing space here.
        row("question marks pad", 12, "??0.0?", " 12.0 ");
        row("no integer placeholder", 1.5, ".00", "1.50");
        row("literal between digits", 123456789, "000-00-0000", "123-45-6789");
        // Only 15 significant digits are kept, and the remaining integer positions are filled with
        // zeros.
        row("beyond 15 digits zeros", 1234567890123456789.0, "0", "1234567890123460000");
        row("negative rounding to zero keeps sign", -0.3, "0", "-0");
        // The minus sign goes in front of everything, including the quoted "$".
        row("minus in front of literals", -5, "\"$\"0.00", "-$5.00");
        // thousands and scaling
        row("thousands", 1234567.891, "#,##0.00", "1,234,567.89");
        row("thousands zero", 0, "#,##0", "0");
        row("thousands negative", -1234.5, "#,##0", "-1,235");
        // A comma between digit placeholders means grouping. Zero padding to four digits gives
        // "0,005".
        row("thousands with zero padding", 5, "0,000", "0,005");
        // Each comma after the last digit placeholder divides by 1000. So 1234567 becomes
        // 1234.567, shown as "1,235", and two commas give 1.234567, shown as "1.2".
        row("scaling by thousand", 1234567, "#,##0,", "1,235");
        row("scaling by million", 1234567, "0.0,,", "1.2");
        row("scaling with literal", 1234567890, "#,##0,,\"M\"", "1,235M");
        // percent
        row("percent", 0.12, "0%", "12%");
        row("percent decimals", 0.1234, "0.00%", "12.34%");
        row("percent negative", -0.05, "0%", "-5%");
        // Multiplying 1e308 by 100 goes past the double range, so the row expects General text.
        row("percent beyond the double range: General", 1e308, "0%", "1E+308");
        // scientific
        row("scientific", 12345, "0.00E+00", "1.23E+04");
        row("scientific small", 0.000123, "0.00E+00", "1.23E-04");
        row("scientific zero", 0, "0.00E+00", "0.00E+00");
        // 99999 rounds to a mantissa of 10.00, which carries into the exponent as 1.00E+05.
        row("scientific carry", 99999, "0.00E+00", "1.00E+05");
        row("scientific negative", -12345, "0.00E+00", "-1.23E+04");
        // "E-" writes a sign only for negative exponents, while "E+" always writes one.
        row("scientific E- positive exponent", 12345, "0.0E-0", "1.2E4");
        row("scientific E- negative exponent", 0.0012345, "0.0E-0", "1.2E-3");
        row("scientific two zero placeholders", 12345, "00.0E+0", "01.2E+4");
        row("scientific lower case e", 12345, "0.00e+00", "1.23e+04");
        // Three integer placeholders keep the exponent a multiple of 3. For example, 12345 becomes
        // 12.345E+3, shown as "12.3E+3", and 0.001234 becomes 1.234E-3.
        row("engineering thousands", 12345, "##0.0E+0", "12.3E+3");
        row("engineering hundreds of thousands", 123456, "##0.0E+0", "123.5E+3");
        row("engineering units", 1234, "##0.0E+0", "1.2E+3");
        row("engineering small", 0.001234, "##0.0E+0", "1.2E-3");
        // fractions
        row("fraction mixed", 1.25, "# ?/?", "1 1/4");
        row("fraction below one", 0.5, "# ?/?", " 1/2");
        // With no fraction left, the " ?/?" part turns into four spaces, so the width matches the
        // mixed rows.
        row("fraction whole number", 2, "# ?/?", "2    ");
        row("fraction zero", 0, "# ?/?", "0    ");
        row("fraction rounds to whole", 1.999, "# ?/?", "2    ");
        row("fraction negative", -1.25, "# ?/?", "-1 1/4");
        row("fraction two digits", 3.14159, "# ?\?/?\?", "3 14/99");
        row("fraction two digits padded", 1.25, "# ?\?/?\?", "1  1/4 ");
        // Without "#" there is no whole part, so 1.25 becomes the improper 5/4.
        row("fraction improper", 1.25, "?/?", "5/4");
        row("fraction third", 0.333, "?/?", "1/3");
        // A fixed denominator is not reduced: 0.5 × 8 gives "4/8", and 0.3 × 16 = 4.8 rounds to
        // 5/16.
        row("fraction fixed eighths", 1.5, "# ?/8", "1 4/8");
        row("fraction fixed sixteenths", 0.3, "?/16", "5/16");
        // literals, escapes, spacing, fill, colours, locale tags
        row("quoted literal", 5, "0\" units\"", "5 units");
        row("escaped character", 5, "\\#0", "#5");
        // "_)" leaves a space as wide as ")", without printing the parenthesis.
        row("skip width", 5, "0_)", "5 ");
        row("fill renders nothing", 5, "0*x", "5");
        // Only the symbol before the dash is shown; the locale number after it prints nothing.
        row("currency tag", 12.3, "[$€-407]#,##0.00", "€12.30");
        row("currency tag with code", 12, "[$USD] 0", "USD 12");
        row("locale only tag", 12.3, "[$-409]0.0", "12.3");
        row("colour ignored", 12.3, "[Red]0.0", "12.3");
        // The colour tag prints nothing. The second section renders the absolute value, so no
        // minus appears.
        row("numbered colour ignored", -12.3, "0.0;[Color10]0.0", "12.3");
        // Each of these characters prints as itself without needing quotes.
        row("unquoted literals", 5, "$-+/():!^&'~{}<>= 0", "$-+/():!^&'~{}<>= 5");
        // sections
        row("two sections positive", 5, "0;(0)", "5");
        // A second section replaces the automatic minus sign, so only the parentheses mark the
        // value as negative.
        row("two sections negative loses sign", -5, "0;(0)", "(5)");
        row("two sections zero uses first", 0, "0.0;(0.0)", "0.0");
        row("second section without minus", -5, "0;0", "5");
        row("second section writes its own minus", -5, "0;-0", "-5");
        row("empty negative section hides", -5, "0;", "");
        row("three sections zero", 0, "0;(0);\"zero\"", "zero");
        row("three sections negative", -5, "0;(0);\"zero\"", "(5)");
        row("empty zero section", 0, "0;-0;;@", "");
        // -0.3 still picks the negative section even though it rounds to zero.
        row("negative that rounds to zero in section 2", -0.3, "0;(0)", "(0)");
        // A text second section does not serve negatives, so the first section renders them with a
        // minus.
        row("text section ignored for numbers", -5, "0;@", "-5");
        // Each "_(" and "_)" adds one space, and the "*" fill adds nothing, so 1234 becomes "
        // 1,234 ".
        row("accounting", 1234, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)", " 1,234 ");
        // conditions
        row("condition first", 150, "[>100]\"big\";[<=-5]\"neg\";0", "big");
        row("condition second", -10, "[>100]\"big\";[<=-5]\"neg\";0", "neg");
        row("condition else", 3, "[>100]\"big\";[<=-5]\"neg\";0", "3");
        row("condition else negative keeps sign", -3, "[>100]\"big\";[<=-5]\"neg\";0", "-3");
        // [<100] also covers positive values, so negatives keep their sign. [<0] covers only
        // negatives, so the sign is dropped.
        row("condition range with negatives keeps sign", -50, "[<100]0.0;0", "-50.0");
        row("condition negatives only drops sign", -50, "[<0]\"(\"0\")\";0", "(50)");
        // 5551234 meets [<=9999999] and uses seven placeholders. The ten-digit value falls through
        // to the bracketed second section.
        row("condition phone short", 5551234, "[<=9999999]###-####;(###) ###-####", "555-1234");
        row("condition phone long", 5551234567, "[<=9999999]###-####;(###) ###-####",
            "(555) 123-4567");
        // Neither condition holds for 5, yet the row expects "5" rather than empty text.
        row("no condition matches", 5, "[>10]0;[<0]0", "5");
        // General inside a code
        row("General with literal", 1.5, "General\" kg\"", "1.5 kg");
        row("General negative section", -1.5, "General;(General)", "(1.5)");
        // text format applied to a number
        row("number in text format", 123, "@", "123");
        // dates
        row("m/d/yyyy", kJan1st2024, "m/d/yyyy", "1/1/2024");
        row("d-mmm-yy", kJan1st2024, "d-mmm-yy", "1-Jan-24");
        row("long date", kJan1st2024, "dddd, mmmm d, yyyy", "Monday, January 1, 2024");
        // Adding 40 days changes both the weekday name and the month.
        row("short names", kJan1st2024 + 40, "ddd mmm", "Sat Feb");
        row("month letter", kJan1st2024, "mmmmm", "J");
        row("padded", kJan1st2024, "dd/mm/yy", "01/01/24");
        row("iso", kJan1st2024 + 200, "yyyy-mm-dd", "2024-07-19");
        row("e year", kJan1st2024, "e", "2024");
        // A fraction of 0.75 is 18 hours. "h" is not padded.
        row("date and time", kJan1st2024 + 0.75, "m/d/yyyy h:mm", "1/1/2024 18:00");
        row("literals in dates", kJan1st2024, "\"Day \"d", "Day 1");
        // times
        row("h:mm", 0.25, "h:mm", "6:00");
        row("hh:mm:ss", 0.5 + 61 * kSecond, "hh:mm:ss", "12:01:01");
        row("PM", 0.75, "h:mm AM/PM", "6:00 PM");
        // Noon shows as 12 PM and midnight as 12 AM, never 0.
        row("noon", 0.5, "h:mm AM/PM", "12:00 PM");
        row("midnight", 0, "h:mm:ss AM/PM", "12:00:00 AM");
        row("A/P", 0.75, "h:mm A/P", "6:00 P");
        row("a/p lower", 0.25, "h:mm a/p", "6:00 a");
        row("hour only", 0.75, "h AM/PM", "6 PM");
        // "mm" directly after hours, or directly before seconds, means minutes. A lone "m" means
        // the month.
        row("minutes after hours", kJan1st2024 + 0.5 + 15 * 60 * kSecond, "h:mm", "12:15");
        row("minutes before seconds", 0.5 + 15 * 60 * kSecond, "mm:ss", "15:00");
        row("m alone is month", kJan1st2024 + 0.5 + 15 * 60 * kSecond, "m", "1");
        // 0.2541666 × 86400 is about 21959.994 seconds, which rounds to 21960 and shows as
        // 6:06:00. Cutting instead would give 6:05:59.
        row("seconds round", 0.2541666, "h:mm:ss", "6:06:00");
        row("half second rounds up", 0.5 * kSecond, "h:mm:ss", "0:00:01");
        // 0.999999 of a day is 86399.91 seconds, which rounds to a whole day and carries the date
        // forward from serial 0 to serial 1.
        row("rounding carries into the next day", 0.999999, "m/d/yyyy h:mm:ss", "1/1/1900 0:00:00");
        // The time is 12:00:59, but without a seconds field the minutes stay at 00.
        row("minutes are cut not rounded", 0.5 + 59 * kSecond, "h:mm", "12:00");
        // 0.123456789 × 86400 = 10666.667 seconds, which is 2 hours, 57 minutes and 46.667
        // seconds.
        row("fractional seconds", 0.123456789, "hh:mm:ss.000", "02:57:46.667");
        row("tenths of seconds", 60.5 * kSecond, "mm:ss.0", "01:00.5");
        // Bracketed units count elapsed time without wrapping: 1.5 days is 36 hours or 2160
        // minutes, and half a day is 43200 seconds.
        row("elapsed hours", 1.5, "[h]:mm:ss", "36:00:00");
        row("elapsed minutes", 1.5, "[mm]:ss", "2160:00");
        row("elapsed seconds", 0.5, "[s]", "43200");
        row("elapsed padded", kSecond, "[ss]", "01");
        // the 1900 date system and its limits
        row("serial 0 is 0 January 1900", 0, "m/d/yyyy", "1/0/1900");
        row("serial 0 weekday", 0, "dddd", "Saturday");
        row("serial 1 is a Sunday", 1, "dddd d mmm", "Sunday 1 Jan");
        row("28 February 1900", 59, "m/d/yyyy", "2/28/1900");
        // Serial 60 is the leap day that the 1900 system counts. Every later serial is one past
        // the true day count, which the weekday on serial 61 checks.
        row("29 February 1900 exists", 60, "m/d/yyyy", "2/29/1900");
        row("1 March 1900", 61, "m/d/yyyy dddd", "3/1/1900 Thursday");
        row("last day", 2958465, "m/d/yyyy", "12/31/9999");
        // One serial past the last supported day renders as General rather than as a date.
        row("after the last day: General", 2958466, "m/d/yyyy", "2958466");
        row("negative date: General", -1, "m/d/yyyy", "-1");
        row("negative time: General", -0.25, "h:mm", "-0.25");
        // the 1904 date system
        row("1904 serial 0", 0, "m/d/yyyy", "1/1/1904", true);
        row("1904 weekday", 0, "dddd", "Friday", true);
        // The 1904 system counts 1462 fewer days to the same day.
        row("1904 same day", kJan1st2024 - 1462, "m/d/yyyy", "1/1/2024", true);
        row("1904 last day", 2957003, "m/d/yyyy", "12/31/9999", true);
        row("1904 beyond", 2957004, "m/d/yyyy", "2957004", true);
        // codes that cannot be parsed render as General
        row("unclosed quote", 1.5, "0.0\"x", "1.5");
        row("unclosed bracket", 1.5, "[Red0.0", "1.5");
        row("five sections", 1.5, "0;0;0;@;0", "1.5");
    }
    void format()
    {
        QFETCH(double, value);
        QFETCH(QString, code);
        QFETCH(bool, date1904);
        QFETCH(QString, expected);
        QCOMPARE(NumberFormat::parse(code).format(value, date1904), expected);
    }

    // Row names containing "%" or "?" use newRow, because addRow treats its name as a printf-style
    // format.
    void builtin_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::addRow("0 General") << 0 << 1234.5 << "1234.5";
        QTest::addRow("1 0") << 1 << 1234.5 << "1235";
        QTest::addRow("2 0.00") << 2 << 1234.5 << "1234.50";
        QTest::addRow("3 #,##0") << 3 << 1234.5 << "1,235";
        QTest::addRow("4 #,##0.00") << 4 << 1234.5 << "1,234.50";
        // The "_)" in the positive section leaves a trailing space, which lines positive values up
        // with the parentheses of negative ones.
        QTest::addRow("5 currency") << 5 << 1234.5 << "$1,235 ";
        QTest::addRow("5 currency negative") << 5 << -1234.5 << "($1,235)";
        QTest::addRow("6 currency red") << 6 << -1234.5 << "($1,235)";
        QTest::addRow("7 currency cents") << 7 << 1234.5 << "$1,234.50 ";
        QTest::addRow("8 currency cents red") << 8 << -1234.5 << "($1,234.50)";
        QTest::newRow("9 0%") << 9 << 0.5 << "50%";
        QTest::newRow("10 0.00%") << 10 << 0.5 << "50.00%";
        QTest::addRow("11 0.00E+00") << 11 << 1234.5 << "1.23E+03";
        QTest::addRow("12 # ?/?") << 12 << 1.5 << "1 1/2";
        QTest::newRow("13 # ?\?/?\?") << 13 << 1.5 << "1  1/2 ";
        QTest::addRow("14 m/d/yyyy") << 14 << kJan1st2024 << "1/1/2024";
        QTest::addRow("15 d-mmm-yy") << 15 << kJan1st2024 << "1-Jan-24";
        QTest::addRow("16 d-mmm") << 16 << kJan1st2024 << "1-Jan";
        QTest::addRow("17 mmm-yy") << 17 << kJan1st2024 << "Jan-24";
        QTest::addRow("18 h:mm AM/PM") << 18 << kJan1st2024 + 0.75 << "6:00 PM";
        QTest::addRow("19 h:mm:ss AM/PM") << 19 << kJan1st2024 + 0.75 << "6:00:00 PM";
        QTest::addRow("20 h:mm") << 20 << kJan1st2024 + 0.75 << "18:00";
        QTest::addRow("21 h:mm:ss") << 21 << kJan1st2024 + 0.75 << "18:00:00";
        QTest::addRow("22 m/d/yyyy h:mm") << 22 << kJan1st2024 + 0.75 << "1/1/2024 18:00";
        QTest::addRow("23 General") << 23 << 1234.5 << "1234.5";
        QTest::addRow("27 date") << 27 << kJan1st2024 << "1/1/2024";
        QTest::addRow("32 time") << 32 << 0.75 << "18:00:00";
        QTest::addRow("37 positive") << 37 << 1234.0 << "1,234 ";
        QTest::addRow("37 negative") << 37 << -1234.0 << "(1,234)";
        QTest::addRow("38 negative red") << 38 << -1234.0 << "(1,234)";
        QTest::addRow("39 positive") << 39 << 1234.5 << "1,234.50";
        QTest::addRow("40 negative red") << 40 << -1234.5 << "(1,234.50)";
        QTest::addRow("41 positive") << 41 << 1234.0 << " 1,234 ";
        QTest::addRow("41 negative") << 41 << -1234.0 << " (1,234)";
        // The zero section prints a quoted "-" between the spacing placeholders.
        QTest::addRow("41 zero") << 41 << 0.0 << " - ";
        QTest::addRow("42 positive") << 42 << 1234.0 << " $1,234 ";
        QTest::addRow("43 zero") << 43 << 0.0 << " -   ";
        QTest::addRow("44 positive") << 44 << 1234.5 << " $1,234.50 ";
        QTest::addRow("45 mm:ss") << 45 << 0.5 + 15 * 60 * kSecond << "15:00";
        QTest::addRow("46 [h]:mm:ss") << 46 << 1.5 << "36:00:00";
        QTest::addRow("47 mmss.0") << 47 << 60.5 * kSecond << "0100.5";
        QTest::addRow("48 ##0.0E+0") << 48 << 12345.0 << "12.3E+3";
        QTest::addRow("49 @") << 49 << 123.0 << "123";
    }
    void builtin()
    {
        QFETCH(int, id);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(NumberFormat::parse(builtinFormatCode(id)).format(value), expected);
    }

    // Every id from 0 to 49 must have a code. Ids outside that range, including -1, 50 and 164,
    // must give an empty string.
    void builtinRange()
    {
        for (int id = 0; id <= 49; ++id)
            QVERIFY2(!builtinFormatCode(id).isEmpty(), qPrintable(QString::number(id)));
        QVERIFY(builtinFormatCode(-1).isEmpty());
        QVERIFY(builtinFormatCode(50).isEmpty());
        QVERIFY(builtinFormatCode(164).isEmpty());
    }

    // Codes with only numeric sections leave text unchanged. A fourth section, or a text last
    // section, formats the text, and an empty fourth section hides it.
    void formatText_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::addRow("General keeps text") << "General"
                                            << "abc";
        QTest::addRow("number code keeps text") << "0.00"
                                                << "abc";
        QTest::addRow("three sections keep text") << "0;-0;0"
                                                  << "abc";
        QTest::addRow("text format") << "@"
                                     << "abc";
        QTest::addRow("text section with literals") << "\"Name: \"@"
                                                    << "Name: abc";
        QTest::addRow("fourth section") << "0;-0;0;\"[\"@\"]\""
                                        << "[abc]";
        QTest::addRow("empty fourth section hides") << "0;-0;0;"
                                                    << "";
        QTest::addRow("fourth section without @") << "0;-0;0;\"text\""
                                                  << "text";
        QTest::addRow("last of two sections") << "0;\"t:\"@"
                                              << "t:abc";
        QTest::addRow("accounting spacing") << "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"
                                            << " abc ";
        QTest::addRow("text twice") << "@\"/\"@"
                                    << "abc/abc";
    }
    void formatText()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(NumberFormat::parse(code).formatText(QStringLiteral("abc")), expected);
    }

    // An empty code counts as General, but General followed by a literal does not. Date detection
    // ignores quoted and escaped letters. code() must return the input exactly, including
    // "general" in lower case and the empty string.
    void kinds_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("general");
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("dateTime");
        QTest::addRow("General") << "General" << true << false << false;
        QTest::addRow("general lower case") << "general" << true << false << false;
        QTest::addRow("empty") << "" << true << false << false;
        QTest::addRow("General with literal") << "General\" kg\"" << false << false << false;
        QTest::addRow("number") << "0.00" << false << false << false;
        QTest::addRow("text") << "@" << false << true << false;
        QTest::addRow("text with literal") << "\"x\"@" << false << true << false;
        QTest::addRow("number with text section") << "0;@" << false << false << false;
        QTest::addRow("date") << "m/d/yyyy" << false << false << true;
        QTest::addRow("time") << "[h]:mm" << false << false << true;
        QTest::addRow("coloured date") << "[Red]d-mmm" << false << false << true;
        QTest::addRow("quoted letters are no date") << "0\" days\"" << false << false << false;
        QTest::addRow("escaped letters are no date") << "0\\d" << false << false << false;
    }
    void kinds()
    {
        QFETCH(QString, code);
        QFETCH(bool, general);
        QFETCH(bool, text);
        QFETCH(bool, dateTime);
        const NumberFormat format = NumberFormat::parse(code);
        QCOMPARE(format.isGeneral(), general);
        QCOMPARE(format.isText(), text);
        QCOMPARE(format.isDateTime(), dateTime);
        QCOMPARE(format.code(), code);
    }

    void defaultIsGeneral()
    {
        const NumberFormat format;
        QVERIFY(format.isGeneral());
        QCOMPARE(format.code(), QStringLiteral("General"));
        QCOMPARE(format.formatText(QStringLiteral("x")), QStringLiteral("x"));
    }

    // Both the copy and the moved-to object must render the parsed code. Assigning a default
    // format to b makes it render as General.
    void copiesShareTheParse()
    {
        NumberFormat a = NumberFormat::parse(QStringLiteral("0.00"));
        NumberFormat b = a;
        NumberFormat c = std::move(a);
        QCOMPARE(b.format(1), QStringLiteral("1.00"));
        QCOMPARE(c.format(1), QStringLiteral("1.00"));
        b = NumberFormat();
        QCOMPARE(b.format(1), QStringLiteral("1"));
    }

    void serialDates_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        // Weekdays are numbered from 0 for Sunday, as the first row shows: serial 1 is a Sunday.
        QTest::addColumn<int>("weekday");
        QTest::addRow("1900 first day") << 1.0 << false << 1900 << 1 << 1 << 0;
        QTest::addRow("1900 leap day") << 60.0 << false << 1900 << 2 << 29 << 3;
        QTest::addRow("1900 March") << 61.0 << false << 1900 << 3 << 1 << 4;
        QTest::addRow("1900 2024") << kJan1st2024 << false << 2024 << 1 << 1 << 1;
        QTest::addRow("1900 leap 2000") << 36585.0 << false << 2000 << 2 << 29 << 2;
        QTest::addRow("1900 last") << 2958465.0 << false << 9999 << 12 << 31 << 5;
        QTest::addRow("1904 first") << 0.0 << true << 1904 << 1 << 1 << 5;
        QTest::addRow("1904 2024") << kJan1st2024 - 1462 << true << 2024 << 1 << 1 << 1;
    }
    void serialDates()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, weekday);
        // Adding 0.75 checks that the time part goes to the hour field without disturbing the
        // date. dateToSerial must then return the original whole serial.
        const CivilDateTime c = serialToDateTime(serial + 0.75, date1904);
        QCOMPARE(c.year, year);
        QCOMPARE(c.month, month);
        QCOMPARE(c.day, day);
        QCOMPARE(c.weekday, weekday);
        QCOMPARE(c.hour, 18);
        QCOMPARE(dateToSerial(year, month, day, date1904), serial);
    }

    void dateToSerialCarries()
    {
        // Out-of-range parts carry over. Month 13 becomes month 1 of the next year. Month 0 is the
        // last month of the previous year, and day 32 of that month is one day past its 31 days.
        // Day 0 of month 1 in 1900 is serial 0.
        QCOMPARE(dateToSerial(2023, 13, 1, false), kJan1st2024);
        QCOMPARE(dateToSerial(2024, 0, 32, false), kJan1st2024);
        QCOMPARE(dateToSerial(1900, 1, 0, false), 0.0);
    }

    void renderGeneral()
    {
        const NumberFormat general;
        qsizetype total = 0;
        QBENCHMARK
        {
            for (int i = 0; i < 1000; ++i) {
                // Summing the lengths uses every result, and the check after the benchmark needs
                // the total to be non-zero.
                total += general.format(i * 1000.0 + 7).size();
                total += general.format(i / 8.0).size();
            }
        }
        QVERIFY(total > 0);
    }

    void renderMany()
    {
        // Built-in 44 is the accounting currency code with cents, and 22 is date plus time. Both
        // are parsed once, outside the timed loop.
        const NumberFormat money = NumberFormat::parse(builtinFormatCode(44));
        const NumberFormat date = NumberFormat::parse(builtinFormatCode(22));
        const NumberFormat general;
        qsizetype total = 0;
        QBENCHMARK
        {
            for (int i = 0; i < 1000; ++i) {
                total += money.format(i * 12.345).size();
                total += date.format(kJan1st2024 + i / 7.0).size();
                total += general.format(i / 3.0).size();
            }
        }
        QVERIFY(total > 0);
    }
};

QTEST_APPLESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
