#pragma once
// The grade scale catalogue's writes (calificaciones): a grade, its kind and
// its percentage band. Values are bound; database errors are thrown (db::Error).
#include "platform/db/query.h"
#include "platform/db/save_token.h"
#include <QString>

namespace academics::grade_scale {

// One grade as the catalogue screen holds it; asesoria is 1 or 0.
struct GradeScale {
    QString calificacion, tipo, bajo, alto;
    int asesoria = 0;
};
// A new grade, under the press's save token (db::insertOnce: no key tells two
// grades apart, so a press after an unknown outcome stores it once).
void addGradeScale(db::Query& q, const GradeScale& g, const QString& token);
// What identifies one grade for its token: every field it stores.
QString content(const GradeScale& g);
void changeGradeScale(db::Query& q, const QString& id, const GradeScale& g);
void removeGradeScale(db::Query& q, const QString& id);

} // namespace academics::grade_scale
