#pragma once
// A Firebird file of the ERP stand-in for one test binary, opened by the
// embedded engine: a folder of its own and a FIREBIRD_LOCK folder of its own
// (set for this process before its first attachment), removed at exit. Made
// with isql-fb from tests/data/erp/erp.sql and the given scripts.
#include "platform/erp/database.h"
#include <QString>
#include <QStringList>

namespace testsupport {

// Creates (again, when it exists) the file `name` and returns its parameters.
// scripts: further files, relative to tests/data/erp, loaded after the tables.
erp::Params erpFile(const QString& name, const QStringList& scripts = {QStringLiteral("rows.sql")});

// Runs isql-fb over `sqlText` against an existing file (test set-up only).
void erpSql(const erp::Params& p, const QString& sqlText);

} // namespace testsupport
