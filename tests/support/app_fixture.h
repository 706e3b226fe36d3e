#pragma once
// The program's forms created as at start (without the splash pauses), with
// settings pointing at the test server; and small builders of group rows.
#include "support/recorder.h"
#include "support/test_server.h"
#include <QDate>
#include <QString>
#include <QWidgetList>

namespace testsupport {

// Creates the main window, the data module and every form once per binary.
void createProgramForms();
// The program's own forms: every window it created, but the main window.
QWidgetList programForms();

struct UserRow {
    QString username;
    QString password; // stored as a hash unless legacyClear
    int tipo = 3;     // 1 Administrador, 2 Supervisor, 3 Normal, 5 ...
    int coordinacion = 0;
    QString hescuela = QStringLiteral("TST");
    int status = 1;
    QString nombre;
    bool legacyClear = false;
};
// Inserts a user and returns its id.
int addUser(const UserRow& u);
// The group of the tests: user types, two companies, schools "COLEGIO PRUEBA"
// (TST, active) and "COLEGIO DOS" (DOS, active), a configuration for TST.
void addTestGroup();
void addPrivileges(int userId, const QStringList& captions);
// The usual start of a screen test: the forms, empty databases, the test
// group, and the data module pointed at the unit TST.
void openTestSchool();
// The demo group as scripts/demo loads it: both schools and companies from
// schema/, then the demo rows, dated as if loaded on `day` (so that what they
// show is alike on any day).
void loadDemoGroup(const QDate& day);
// The monthly attendance screen as a user fills it: group `groupId`'s grade
// and group chosen from its lists, the month, then "Buscar lista de Asistencia".
void searchMonthlyAttendance(db::Connection& school, int groupId, const QString& month);
// The demo's administrator logged in to "COLEGIO MONTALBO CENTRO" through the
// login form (scripted on `modals`), the main menu entered and put away.
void enterDemoAsAdministrator(ModalScript& modals);

} // namespace testsupport
