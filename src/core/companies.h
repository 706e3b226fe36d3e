#pragma once
// The group's companies (my_empresas on the group database): the company
// screen's add, change and delete. Values are bound; database errors are
// thrown (db::Error), except the duplicates below.
#include "platform/db/query.h"
#include <QString>

namespace core {

// One company as the screen holds it; bd is the database's whole name.
struct Company {
    QString empresa, calle, numext, numint, colonia, cp, estado, municipio, pais, localidad, rfc, bd;
};
// A save refused by a unique key: the company's name or its database's.
enum class CompanySave { Saved, CompanyTaken, DatabaseTaken };
// The new row's ID in *id when saved.
CompanySave addCompany(db::Query& q, const Company& c, qint64* id);
CompanySave changeCompany(db::Query& q, int id, const Company& c);
void removeCompany(db::Query& q, int id);

} // namespace core
