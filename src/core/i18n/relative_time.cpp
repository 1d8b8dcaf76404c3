#include "core/i18n/relative_time.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cmath>

namespace strovane {

namespace {

using Amount = RelativeTimePhrases::Amount;

Amount fixed(const QString& text) {
    return [text](int) {
        return text;
    };
}

// "%d" stands for the number.
Amount counted(const QString& pattern) {
    return [pattern](int n) {
        return QString(pattern).replace(QStringLiteral("%d"), QString::number(n));
    };
}

// East Slavic plural forms: one (1, 21, ...), few (2-4, 22-24, ...), many (the rest).
Amount slavic(const QString& one, const QString& few, const QString& many) {
    return [one, few, many](int n) {
        const int mod10 = n % 10;
        const int mod100 = n % 100;
        const QString& form = mod10 == 1 && mod100 != 11                                 ? one
                              : mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14) ? few
                                                                                         : many;
        return QString::number(n) + QLatin1Char(' ') + form;
    };
}

// Polish: one only for 1 itself.
Amount polish(const QString& one, const QString& few, const QString& many) {
    return [one, few, many](int n) {
        if (n == 1)
            return QStringLiteral("1 ") + one;
        const int mod10 = n % 10;
        const int mod100 = n % 100;
        const QString& form = mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14) ? few : many;
        return QString::number(n) + QLatin1Char(' ') + form;
    };
}

RelativeTimePhrases english() {
    RelativeTimePhrases p;
    p.suffixAgo = QStringLiteral("ago");
    p.suffixFromNow = QStringLiteral("from now");
    p.lessThanOneMinute = fixed(QStringLiteral("a moment"));
    p.aboutAMinute = fixed(QStringLiteral("a minute"));
    p.minutes = counted(QStringLiteral("%d minutes"));
    p.aboutAnHour = fixed(QStringLiteral("about an hour"));
    p.hours = counted(QStringLiteral("%d hours"));
    p.aDay = fixed(QStringLiteral("a day"));
    p.days = counted(QStringLiteral("%d days"));
    p.aboutAMonth = fixed(QStringLiteral("about a month"));
    p.months = counted(QStringLiteral("%d months"));
    p.aboutAYear = fixed(QStringLiteral("about a year"));
    p.years = counted(QStringLiteral("%d years"));
    return p;
}

RelativeTimePhrases simple(QString prefixAgo, QString suffixAgo, QString prefixFromNow, QString suffixFromNow,
                           const QStringList& words) {
    // words: moment, minute, minutes, hour, hours, day, days, month, months, year, years
    RelativeTimePhrases p;
    p.prefixAgo = std::move(prefixAgo);
    p.suffixAgo = std::move(suffixAgo);
    p.prefixFromNow = std::move(prefixFromNow);
    p.suffixFromNow = std::move(suffixFromNow);
    p.lessThanOneMinute = fixed(words.at(0));
    p.aboutAMinute = fixed(words.at(1));
    p.minutes = counted(words.at(2));
    p.aboutAnHour = fixed(words.at(3));
    p.hours = counted(words.at(4));
    p.aDay = fixed(words.at(5));
    p.days = counted(words.at(6));
    p.aboutAMonth = fixed(words.at(7));
    p.months = counted(words.at(8));
    p.aboutAYear = fixed(words.at(9));
    p.years = counted(words.at(10));
    return p;
}

RelativeTimePhrases chinese(const QString& fromNow, const QStringList& units) {
    // units: minute, hour, month
    RelativeTimePhrases p =
        simple({}, QStringLiteral("前"), {}, fromNow,
               {QStringLiteral("片刻"), QStringLiteral("1 ") + units.at(0), QStringLiteral("%d ") + units.at(0),
                QStringLiteral("1 ") + units.at(1), QStringLiteral("%d ") + units.at(1), QStringLiteral("1 天"),
                QStringLiteral("%d 天"), QStringLiteral("1 ") + units.at(2), QStringLiteral("%d ") + units.at(2),
                QStringLiteral("1 年"), QStringLiteral("%d 年")});
    p.wordSeparator = QString();
    return p;
}

struct Registry {
    QMutex mutex;
    QHash<QString, RelativeTimePhrases> sets{{QStringLiteral("en"), english()}};
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

void RelativeTime::setLocaleMessages(const QString& code, RelativeTimePhrases phrases) {
    QMutexLocker lock(&registry().mutex);
    registry().sets.insert(code, std::move(phrases));
}

bool RelativeTime::hasLocale(const QString& code) {
    QMutexLocker lock(&registry().mutex);
    return registry().sets.contains(code);
}

QString RelativeTime::format(const QDateTime& moment, const QString& code, const QDateTime& now, bool allowFromNow) {
    RelativeTimePhrases p;
    {
        QMutexLocker lock(&registry().mutex);
        p = registry().sets.value(code, registry().sets.value(QStringLiteral("en")));
    }
    qint64 elapsedMs = moment.msecsTo(now);
    const bool future = allowFromNow && elapsedMs < 0;
    if (elapsedMs < 0)
        elapsedMs = future ? -elapsedMs : 0;
    const double seconds = double(elapsedMs) / 1000.0;
    const double minutes = seconds / 60.0;
    const double hours = minutes / 60.0;
    const double days = hours / 24.0;
    const double months = days / 30.0;
    const double years = days / 365.0;
    const auto rounded = [](double v) {
        return int(std::lround(v));
    };

    QString amount;
    if (seconds < 45)
        amount = p.lessThanOneMinute(rounded(seconds));
    else if (seconds < 90)
        amount = p.aboutAMinute(rounded(minutes));
    else if (minutes < 45)
        amount = p.minutes(rounded(minutes));
    else if (minutes < 90)
        amount = p.aboutAnHour(rounded(minutes));
    else if (hours < 24)
        amount = p.hours(rounded(hours));
    else if (hours < 48)
        amount = p.aDay(rounded(hours));
    else if (days < 30)
        amount = p.days(rounded(days));
    else if (days < 60)
        amount = p.aboutAMonth(rounded(days));
    else if (days < 365)
        amount = p.months(rounded(months));
    else if (years < 2)
        amount = p.aboutAYear(rounded(months));
    else
        amount = p.years(rounded(years));

    QStringList parts;
    for (const QString& part : {future ? p.prefixFromNow : p.prefixAgo, amount, future ? p.suffixFromNow : p.suffixAgo})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(p.wordSeparator);
}

void RelativeTime::registerProgramPhraseSets() {
    setLocaleMessages(QStringLiteral("en-US"), english());
    setLocaleMessages(QStringLiteral("fr"),
                      simple(QStringLiteral("il y a"), {}, QStringLiteral("dans"), {},
                             {QStringLiteral("un instant"), QStringLiteral("une minute"), QStringLiteral("%d minutes"),
                              QStringLiteral("environ une heure"), QStringLiteral("environ %d heures"),
                              QStringLiteral("environ un jour"), QStringLiteral("environ %d jours"),
                              QStringLiteral("environ un mois"), QStringLiteral("environ %d mois"),
                              QStringLiteral("environ un an"), QStringLiteral("%d ans")}));
    setLocaleMessages(
        QStringLiteral("fr_short"),
        simple({}, {}, {}, {},
               {QStringLiteral("maintenant"), QStringLiteral("1 min"), QStringLiteral("%d min"), QStringLiteral("~1 h"),
                QStringLiteral("%d h"), QStringLiteral("~1 j"), QStringLiteral("%d j"), QStringLiteral("~1 mois"),
                QStringLiteral("%d mois"), QStringLiteral("~1 an"), QStringLiteral("%d ans")}));
    setLocaleMessages(QStringLiteral("cs"),
                      simple(QStringLiteral("před"), {}, QStringLiteral("za"), {},
                             {QStringLiteral("chvílí"), QStringLiteral("minutou"), QStringLiteral("%d minutami"),
                              QStringLiteral("hodinou"), QStringLiteral("%d hodinami"), QStringLiteral("dnem"),
                              QStringLiteral("%d dny"), QStringLiteral("měsícem"), QStringLiteral("%d měsíci"),
                              QStringLiteral("rokem"), QStringLiteral("%d lety")}));
    setLocaleMessages(
        QStringLiteral("de"),
        simple(QStringLiteral("vor"), {}, QStringLiteral("in"), {},
               {QStringLiteral("einem Moment"), QStringLiteral("einer Minute"), QStringLiteral("%d Minuten"),
                QStringLiteral("ca. einer Stunde"), QStringLiteral("%d Stunden"), QStringLiteral("einem Tag"),
                QStringLiteral("%d Tagen"), QStringLiteral("ca. einem Monat"), QStringLiteral("%d Monaten"),
                QStringLiteral("ca. einem Jahr"), QStringLiteral("%d Jahren")}));
    setLocaleMessages(QStringLiteral("es"),
                      simple(QStringLiteral("hace"), {}, QStringLiteral("dentro de"), {},
                             {QStringLiteral("un momento"), QStringLiteral("un minuto"), QStringLiteral("%d minutos"),
                              QStringLiteral("una hora"), QStringLiteral("%d horas"), QStringLiteral("un día"),
                              QStringLiteral("%d días"), QStringLiteral("un mes"), QStringLiteral("%d meses"),
                              QStringLiteral("un año"), QStringLiteral("%d años")}));
    setLocaleMessages(
        QStringLiteral("hu"),
        simple({}, QStringLiteral("ezelőtt"), {}, QStringLiteral("múlva"),
               {QStringLiteral("egy pillanattal"), QStringLiteral("egy perccel"), QStringLiteral("%d perccel"),
                QStringLiteral("körülbelül egy órával"), QStringLiteral("%d órával"), QStringLiteral("egy nappal"),
                QStringLiteral("%d nappal"), QStringLiteral("körülbelül egy hónappal"), QStringLiteral("%d hónappal"),
                QStringLiteral("körülbelül egy évvel"), QStringLiteral("%d évvel")}));
    setLocaleMessages(QStringLiteral("it"),
                      simple({}, QStringLiteral("fa"), QStringLiteral("tra"), {},
                             {QStringLiteral("un momento"), QStringLiteral("un minuto"), QStringLiteral("%d minuti"),
                              QStringLiteral("un'ora"), QStringLiteral("%d ore"), QStringLiteral("un giorno"),
                              QStringLiteral("%d giorni"), QStringLiteral("un mese"), QStringLiteral("%d mesi"),
                              QStringLiteral("un anno"), QStringLiteral("%d anni")}));
    setLocaleMessages(
        QStringLiteral("nl"),
        simple({}, QStringLiteral("geleden"), QStringLiteral("over"), {},
               {QStringLiteral("een moment"), QStringLiteral("een minuut"), QStringLiteral("%d minuten"),
                QStringLiteral("ongeveer een uur"), QStringLiteral("%d uur"), QStringLiteral("een dag"),
                QStringLiteral("%d dagen"), QStringLiteral("ongeveer een maand"), QStringLiteral("%d maanden"),
                QStringLiteral("ongeveer een jaar"), QStringLiteral("%d jaar")}));
    RelativeTimePhrases pl = simple({}, QStringLiteral("temu"), QStringLiteral("za"), {},
                                    {QStringLiteral("chwilę"),
                                     QStringLiteral("minutę"),
                                     {},
                                     QStringLiteral("godzinę"),
                                     {},
                                     QStringLiteral("dzień"),
                                     QStringLiteral("%d dni"),
                                     QStringLiteral("miesiąc"),
                                     {},
                                     QStringLiteral("rok"),
                                     {}});
    pl.minutes = polish(QStringLiteral("minutę"), QStringLiteral("minuty"), QStringLiteral("minut"));
    pl.hours = polish(QStringLiteral("godzinę"), QStringLiteral("godziny"), QStringLiteral("godzin"));
    pl.months = polish(QStringLiteral("miesiąc"), QStringLiteral("miesiące"), QStringLiteral("miesięcy"));
    pl.years = polish(QStringLiteral("rok"), QStringLiteral("lata"), QStringLiteral("lat"));
    setLocaleMessages(QStringLiteral("pl"), pl);
    RelativeTimePhrases ru = simple({}, QStringLiteral("назад"), QStringLiteral("через"), {},
                                    {QStringLiteral("несколько секунд"),
                                     QStringLiteral("минуту"),
                                     {},
                                     QStringLiteral("час"),
                                     {},
                                     QStringLiteral("день"),
                                     {},
                                     QStringLiteral("месяц"),
                                     {},
                                     QStringLiteral("год"),
                                     {}});
    ru.minutes = slavic(QStringLiteral("минуту"), QStringLiteral("минуты"), QStringLiteral("минут"));
    ru.hours = slavic(QStringLiteral("час"), QStringLiteral("часа"), QStringLiteral("часов"));
    ru.days = slavic(QStringLiteral("день"), QStringLiteral("дня"), QStringLiteral("дней"));
    ru.months = slavic(QStringLiteral("месяц"), QStringLiteral("месяца"), QStringLiteral("месяцев"));
    ru.years = slavic(QStringLiteral("год"), QStringLiteral("года"), QStringLiteral("лет"));
    setLocaleMessages(QStringLiteral("ru"), ru);
    RelativeTimePhrases uk = simple({}, QStringLiteral("тому"), QStringLiteral("через"), {},
                                    {QStringLiteral("кілька секунд"),
                                     QStringLiteral("хвилину"),
                                     {},
                                     QStringLiteral("годину"),
                                     {},
                                     QStringLiteral("день"),
                                     {},
                                     QStringLiteral("місяць"),
                                     {},
                                     QStringLiteral("рік"),
                                     {}});
    uk.minutes = slavic(QStringLiteral("хвилину"), QStringLiteral("хвилини"), QStringLiteral("хвилин"));
    uk.hours = slavic(QStringLiteral("годину"), QStringLiteral("години"), QStringLiteral("годин"));
    uk.days = slavic(QStringLiteral("день"), QStringLiteral("дні"), QStringLiteral("днів"));
    uk.months = slavic(QStringLiteral("місяць"), QStringLiteral("місяці"), QStringLiteral("місяців"));
    uk.years = slavic(QStringLiteral("рік"), QStringLiteral("роки"), QStringLiteral("років"));
    setLocaleMessages(QStringLiteral("uk"), uk);
    setLocaleMessages(
        QStringLiteral("sv"),
        simple(QStringLiteral("för"), QStringLiteral("sedan"), QStringLiteral("om"), {},
               {QStringLiteral("en stund"), QStringLiteral("en minut"), QStringLiteral("%d minuter"),
                QStringLiteral("ungefär en timme"), QStringLiteral("%d timmar"), QStringLiteral("en dag"),
                QStringLiteral("%d dagar"), QStringLiteral("ungefär en månad"), QStringLiteral("%d månader"),
                QStringLiteral("ungefär ett år"), QStringLiteral("%d år")}));
    setLocaleMessages(
        QStringLiteral("tr"),
        simple({}, QStringLiteral("önce"), {}, QStringLiteral("sonra"),
               {QStringLiteral("birkaç saniye"), QStringLiteral("bir dakika"), QStringLiteral("%d dakika"),
                QStringLiteral("yaklaşık bir saat"), QStringLiteral("%d saat"), QStringLiteral("bir gün"),
                QStringLiteral("%d gün"), QStringLiteral("yaklaşık bir ay"), QStringLiteral("%d ay"),
                QStringLiteral("yaklaşık bir yıl"), QStringLiteral("%d yıl")}));
    const RelativeTimePhrases simplified =
        chinese(QStringLiteral("后"), {QStringLiteral("分钟"), QStringLiteral("小时"), QStringLiteral("个月")});
    setLocaleMessages(QStringLiteral("zh-CHS"), simplified);
    setLocaleMessages(QStringLiteral("zh"), simplified);
    setLocaleMessages(
        QStringLiteral("zh-TW"),
        chinese(QStringLiteral("後"), {QStringLiteral("分鐘"), QStringLiteral("小時"), QStringLiteral("個月")}));
}

} // namespace strovane
