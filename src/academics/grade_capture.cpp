/*
 * Reads a student and his grade rows from the database and writes the rows back as one replaced
 * set. A capture starts with readStudent, whose group id feeds subjectList when new rows are
 * wanted, while readSavedGrades rebuilds the rows already stored for a cycle. Both row readers
 * return Rows with the cells in the same grid order, and saveGrades takes that structure back, so
 * a cell's position is the only link between a grid column and a table column. The readers run on
 * a query given by the caller; saveGrades opens its own transaction on the connection.
 */
#include "academics/grade_capture.h"
#include "academics/grade_rules.h"
#include "core/lookups.h"
#include "platform/db/retry.h"

namespace academics::grading {

namespace {

// Skips empty parts before joining, so a student without a second surname gets "Perez Ana" and not
// a double blank in the middle.
QString together(const QStringList& parts)
{
    QStringList l;
    for (const QString& p : parts)
        if (!p.isEmpty()) l << p;
    return l.join(QLatin1Char(' '));
}

// The stored columns in grid order (0 to 12).
const char* const kGradeCaptureColumns[kColumnCount] = {"materia",
                                                        "diagnostico",
                                                        "1bim",
                                                        "2bim",
                                                        "3bim",
                                                        "4bim",
                                                        "5bim",
                                                        "id_materia",
                                                        "tipo_materia",
                                                        "regularizacion",
                                                        "especial",
                                                        "intersemestral",
                                                        "promedio_materias"};

} // namespace

// The search is by enrolment alone: a student with status "Baja" is returned like the others, with
// the status in the result for the caller to judge.
std::optional<StudentGrades> readStudent(db::Query& q, const QString& enrolment)
{
    // Both grados and niveles call their text `descripcion`; the aliases keep the two apart,
    // because the fields are read by name below.
    q.sql(QStringLiteral(
        "SELECT a.matricula, a.apellidop, a.apellidom, a.nombres, a.status, a.id_grado, a.id_grupo, a.id_nivel, "
        "g.descripcion AS grado, gr.grupo, n.descripcion AS nivel, n.semestral, n.calf "
        "FROM alumnos a JOIN grados g ON a.id_grado = g.idgrados JOIN grupos gr ON a.id_grupo = gr.idgrupos "
        "JOIN niveles n ON a.id_nivel = n.idniveles WHERE a.matricula = :m"));
    q.param(":m", enrolment).open();
    if (q.eof()) {
        q.close();
        return std::nullopt;
    }
    StudentGrades a;
    a.matricula = q.field("matricula").str();
    a.nombre = together({q.field("apellidop").str(), q.field("apellidom").str(), q.field("nombres").str()});
    a.grado = q.field("grado").str();
    a.grupo = q.field("grupo").str();
    a.nivel = q.field("nivel").str();
    a.gradeId = q.field("id_grado").str();
    a.groupId = q.field("id_grupo").str();
    a.levelId = q.field("id_nivel").str();
    a.semestral = q.field("semestral").str();
    a.calf = q.field("calf").str();
    a.status = q.field("status").str();
    q.close();
    return a;
}

// Splits the stored rows by their type cell while keeping the stored order inside each of the two
// lists. No rows for the cycle gives a blank Rows, not an error.
Rows readSavedGrades(db::Query& q, const QString& enrolment, const QString& cycle)
{
    QStringList cols;
    // The SELECT list follows the array, so result field c is grid column c. Adding or moving a
    // name in the array shifts every cell read below unless the Col constants change with it.
    for (const char* c : kGradeCaptureColumns) cols << QStringLiteral("`%1`").arg(QLatin1String(c));
    // `orden` is text: ordered as a number, so that the tenth row follows the ninth.
    q.sql(QStringLiteral("SELECT %1 FROM captura_calificaciones WHERE matricula = :m AND ciclo = :c "
                         "ORDER BY CAST(orden AS UNSIGNED)")
              .arg(cols.join(QStringLiteral(", "))));
    q.param(":m", enrolment).param(":c", cycle).open();
    Rows r;
    for (; !q.eof(); q.next()) {
        QStringList f;
        for (int c = 0; c < kColumnCount; ++c) f << q.field(c).str();
        // Only the exact text "1" is official; an empty or other type goes to the complementary
        // list.
        if (f[kSubjectTypeColumn] == QLatin1String("1")) {
            r.official.push_back(savedOfficialRow(f));
        } else {
            // Whatever average was stored is dropped, which leaves the cell as newRow makes it for
            // a complementary subject.
            f[kAverageColumn].clear();
            r.supplementary.push_back(f);
        }
    }
    q.close();
    return r;
}

// Builds blank rows from the teacher assignments, without looking at grades already saved. A group
// with no assignment in the cycle gives a blank Rows.
Rows subjectList(db::Query& q, const QString& groupId, const QString& cycle)
{
    // Each subject once, however many teachers teach it to the group.
    q.sql(QStringLiteral("SELECT m.idmaterias, m.materia, m.tipo FROM materias m "
                         "WHERE m.idmaterias IN (SELECT r.id_materia FROM relacion_maestros_grupo r "
                         "WHERE r.id_grupo = :g AND r.ciclo_escolar = :c) "
                         "ORDER BY m.tipo = '1' DESC, m.idmaterias"));
    q.param(":g", groupId).param(":c", cycle).open();
    Rows r;
    for (; !q.eof(); q.next()) {
        // Stored as 1 official, 0 complementary, whatever the other type.
        const QString kind = q.field("tipo").str() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
        // The normalised kind, not the stored type, goes into the row, so the type cell agrees
        // with the list the row is put in and readSavedGrades later sorts it the same way.
        QStringList f = newRow(q.field("materia").str(), q.field("idmaterias").str(), kind);
        (kind == QLatin1String("1") ? r.official : r.supplementary).push_back(f);
    }
    q.close();
    return r;
}

// Works in a fixed order: take the student's turn, check his status, delete, insert, commit. The
// turn must come first, since a status read before it could change before the rows are written.
Saved saveGrades(db::Connection& c, const StudentGrades& a, const QString& cycle, const Rows& r)
{
    // The student's row serialises the saves of one student; read committed
    // keeps the delete and insert from taking gap locks that would tie two
    // students' saves together.
    return db::inTransaction(
        c,
        [&](db::Transaction& tx) -> Saved {
            db::Query q(c);
            // The student's row, written, serialises two workstations saving the
            // same student, and the save with a change of the student's status.
            if (!core::takeTurn(c, core::TurnOf::Student, a.matricula.toLongLong())) return Saved::NoStudent;
            // The status is read again because a.status dates from when the student was loaded and
            // may have changed on another workstation since.
            q.sql(QStringLiteral("SELECT status FROM alumnos WHERE matricula = :m"));
            q.param(":m", a.matricula).open();
            // This refusal and the next one leave before the DELETE, so the saved grades stay as
            // they were.
            if (q.eof()) return Saved::NoStudent;
            if (q.field("status").str() == QLatin1String("Baja")) return Saved::Withdrawn;

            // Runs even when there is nothing to insert: saving a Rows without named subjects
            // empties the student's cycle.
            q.sql(QStringLiteral("DELETE FROM captura_calificaciones WHERE matricula = :m AND ciclo = :c"));
            q.param(":m", a.matricula).param(":c", cycle).exec();

            // Holds pointers into r, which stays unchanged for the whole call, so no row is
            // copied. Rows without a subject are left out here, before numbering, and so leave no
            // gap in `orden`.
            std::vector<const QStringList*> subjectRows;
            for (const auto* group : {&r.official, &r.supplementary})
                for (const QStringList& f : *group)
                    if (!f.value(kSubjectColumn).isEmpty()) subjectRows.push_back(&f);
            if (!subjectRows.empty()) {
                QString sql = QStringLiteral(
                    "INSERT INTO captura_calificaciones (matricula, ciclo, id_grado, id_grupo, id_nivel, id_materia, grado, "
                    "grupo, nivel, materia, diagnostico, `1bim`, `2bim`, `3bim`, `4bim`, `5bim`, promedio_materias, "
                    "tipo_materia, orden, regularizacion, especial, intersemestral) VALUES ");
                // The values shared by every row are bound once.
                const QString common = QStringLiteral(":m, :c, :ig, :ip, :in, ");
                const QString descriptions = QStringLiteral(":g, :p, :n, ");
                for (size_t i = 0; i < subjectRows.size(); ++i) {
                    // The underscore keeps row and column apart: without it row 1 column 12 and
                    // row 11 column 2 would both be ":r112".
                    const QString p = QStringLiteral(":r%1_").arg(i);
                    if (i) sql += QStringLiteral(", ");
                    sql += QLatin1Char('(') + common + p + QStringLiteral("7, ") + descriptions;
                    // These grid columns must stand in the order of the INSERT's column list:
                    // subject, diagnostic, five bimesters, then the average (12) and the type (8).
                    // The subject id (7) was placed earlier, and `orden` and the extra exams (9 to
                    // 11) follow.
                    for (int col : {0, 1, 2, 3, 4, 5, 6, 12, 8}) sql += p + QString::number(col) + QStringLiteral(", ");
                    sql += p + QStringLiteral("o, ") + p + QStringLiteral("9, ") + p + QStringLiteral("10, ") + p
                           + QStringLiteral("11)");
                }
                q.sql(sql);
                q.param(":m", a.matricula).param(":c", cycle).param(":ig", a.gradeId).param(":ip", a.groupId);
                q.param(":in", a.levelId).param(":g", a.grado).param(":p", a.grupo).param(":n", a.nivel);
                for (size_t i = 0; i < subjectRows.size(); ++i) {
                    const QString p = QStringLiteral(":r%1_").arg(i);
                    const QStringList& f = *subjectRows[i];
                    // All 13 cells of a row have a placeholder in the statement. value() gives an
                    // empty text for a column beyond the end of a short row, where operator[]
                    // would be out of range.
                    for (int col = 0; col < kColumnCount; ++col) q.param(p + QString::number(col), f.value(col));
                    // Numbering runs on through both groups: with three official rows the first
                    // complementary one gets "4".
                    q.param(p + QStringLiteral("o"), QString::number(i + 1));
                }
                q.exec();
            }
            tx.commit();
            return Saved::Saved;
        },
        db::Isolation::ReadCommitted);
}

} // namespace academics::grading
