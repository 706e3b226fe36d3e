#pragma once
// The student update: the checks of the form's data and the status rules,
// then in one transaction on the school connection the scholarship re-pricing
// of the monthly charges (with calculaEdocta), the enrolment-history events,
// the ledger's grade on a grade change, the student's row, the delivered
// documents and the family figures (old and new family). Refusals are returned
// before anything is written; database errors are thrown (db::Error) and leave
// everything as it was; a birth date the calendar lacks throws
// std::invalid_argument before any write.
#include "students/student_insert.h"

namespace students {

struct UpdateDone {
    QString hermanos;           // the family's children count now
    QString id_grado, id_nivel; // of the student's group
    int repreciados = 0;        // "MENSUALIDAD" charges re-priced
    // The student has no ledger row of the save cycle and grade, is past
    // pre-enrolment and not dropped: the statement screen should generate.
    bool genera_edo_cuenta = false;
    QString ciclo_estado_cuenta; // the cycle it generates (the save cycle)
};

struct UpdateResult {
    std::optional<Rejection> rejection;
    UpdateDone done;
};

// The cycle a save writes: the re-enrolment list's cycle when one is chosen,
// else the enrolment cycle shown.
QString saveCycle(const StudentCapture& c);

UpdateResult updateStudent(db::Connection& conn, const StudentCapture& c, const SaveContext& s);

// The student's system mailbox once the web panel created it: the address and
// its password on the student's row (one statement). Throws db::Error.
void saveSystemMail(db::Query& q, const QString& enrolment, const QString& mail, const QString& password);

} // namespace students
