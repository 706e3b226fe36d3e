/*
 * Date arithmetic and small look-ups for the student form and its saves. The date functions work
 * on their arguments alone, except that the year list can fall back on the clock. The look-ups run
 * on the caller's query object, replacing its SQL and closing it after reading, so a result still
 * open on it must be finished with first.
 */
#include "students/student_rules.h"
#include "core/text_routines.h"
#include <QRandomGenerator>
#include <algorithm>

namespace students {

int DiffYears(const QDate& D1, const QDate& D2)
{
    if (!D1.isValid() || !D2.isValid()) return 0;
    int r = D2.year() - D1.year();
    // Multiplying the month by 31 keeps calendar order, since no day exceeds 31. From 15 September
    // 2006 to 1 June 2024 the years differ by 18, the keys are 294 and 187, so the result is 17.
    const int k1 = D1.month() * 31 + D1.day();
    const int k2 = D2.month() * 31 + D2.day();
    if (D1 < D2 && k2 < k1)
        --r;
    else if (D1 > D2 && k2 > k1)
        ++r;
    return r;
}

QString RepetirCadena(const QString& content, int count) { return count <= 0 ? QString() : content.repeated(count); }

bool allowedAge(const QDate& birth, const QDate& today, int levelId)
{
    if (levelId != 4 && levelId != 5) return true;
    // A student aged 17 still passes; refusal starts on the 18th birthday.
    return DiffYears(birth, today) <= 17;
}

QDate listsDate(const QString& day, const QString& month, const QString& year)
{
    bool okd = false, okm = false, oka = false;
    const int d = day.toInt(&okd), m = month.toInt(&okm), a = year.toInt(&oka);
    if (!okd || !okm || !oka) return {};
    return QDate(a, m, d); // invalid for a day the month does not have
}

QStringList birthYears(const QDate& today)
{
    const int upTo = today.isValid() ? today.year() : QDate::currentDate().year();
    QStringList l;
    for (int y = 1960; y <= upTo; ++y) l << QString::number(y);
    return l;
}

QString GenerarClave(int n) { return core::GenerarClave(0, std::clamp(n, 2, 9)); }

QString nextEnrolment(db::Query& q)
{
    q.sql(QStringLiteral("SELECT MAX(matricula) AS ultimo FROM alumnos"));
    q.open();
    // MAX over an empty table still returns one row, holding NULL, so the null test is what leads
    // to "1".
    const qint64 last = q.eof() || q.field("ultimo").isNull() ? 0 : q.field("ultimo").integer();
    q.close();
    return QString::number(last <= 0 ? 1 : last + 1);
}

std::optional<StudentGroup> readGroup(db::Query& q, const QString& groupId)
{
    // Inner joins drop the row when the grade or level is absent, so no partly filled group is
    // returned.
    q.sql(QStringLiteral("SELECT gr.idgrupos, gr.grupo, g.idgrados, g.descripcion AS grado, n.idniveles, "
                         "n.descripcion AS nivel FROM grupos gr "
                         "JOIN grados g ON gr.clave_grado = g.idgrados "
                         "JOIN niveles n ON g.clave_nivel = n.idniveles WHERE gr.idgrupos = :id"));
    q.param(":id", groupId);
    q.open();
    std::optional<StudentGroup> r;
    if (!q.eof())
        r = StudentGroup{q.field("idgrupos").str(), q.field("grupo").str(),     q.field("idgrados").str(),
                         q.field("grado").str(),    q.field("idniveles").str(), q.field("nivel").str()};
    q.close();
    return r;
}

QStringList autorizadores_beca(db::Query& q)
{
    q.sql(QStringLiteral("SELECT codigo FROM autorizadores_beca ORDER BY id"));
    q.open();
    QStringList l{QString()};
    for (; !q.eof(); q.next()) l << q.field("codigo").str();
    q.close();
    return l;
}

} // namespace students
