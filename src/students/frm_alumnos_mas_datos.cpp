// The "more data" page: services, surcharge day, previous school, the system mailbox and invoicing.
#include "core/conexiones.h"
#include "core/sesion.h"
#include "core/web_panel.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "students/families.h"
#include "students/frm_alumnos.h"
#include "students/frm_alumnos_comun.h"
#include "students/frm_catalago_fiscal_busqueda.h"
#include "students/frm_catalogo_fiscal.h"
#include "students/student_rules.h"
#include "students/student_update.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>

// Builds the page and runs the rules that open and close its fields. The system mailbox goes in
// two steps: generacorreo proposes an address and password or shows the stored ones, then
// bcrear_correoClick creates the mailbox and records it. Invoicing hangs on Combofactura, whose
// change handler opens the customer and password fields, while two modal windows help to find or
// add the customer. Those windows and the form exchange state through the shared text modulo, and
// the routines that open a dm query close it again after reading.
void Tf_alumnos::buildMoreData(QWidget* w)
{
    auto* g = new QGridLayout(w);
    checkestancia = new QCheckBox(QStringLiteral("Estancia"), w);
    checkestancia->setObjectName(QStringLiteral("checkestancia"));
    CheckComedor = new QCheckBox(QStringLiteral("Comedor"), w);
    CheckComedor->setObjectName(QStringLiteral("CheckComedor"));
    g->addWidget(checkestancia, 0, 0);
    g->addWidget(CheckComedor, 0, 1);
    // Width 1 gives the days without padding, "1" to "31", unlike the two-digit days of the birth
    // date. The list stays disabled until bautorizar_RecargosClick opens it.
    combodias_recargos = ui::comboBox(w, "combodias_recargos", students::student_form::studentNumbers(1, 31, 1), -1);
    combodias_recargos->setEnabled(false);
    bautorizar_Recargos = ui::button(w, "bautorizar_Recargos", QStringLiteral("Autorizar"));
    g->addWidget(new QLabel(QStringLiteral("Día para aplicar recargos"), w), 1, 0);
    g->addWidget(combodias_recargos, 1, 1);
    g->addWidget(bautorizar_Recargos, 1, 2);
    tescuela_procedencia = ui::lineEdit(w, "tescuela_procedencia");
    ui::upperCase(tescuela_procedencia);
    g->addWidget(new QLabel(QStringLiteral("Escuela de Procedencia"), w), 2, 0);
    g->addWidget(tescuela_procedencia, 2, 1, 1, 2);
    Comboescuela_publica = ui::comboBox(w, "Comboescuela_publica", {QStringLiteral("SI"), QStringLiteral("NO")}, -1);
    g->addWidget(new QLabel(QStringLiteral("Escuela Pública"), w), 3, 0);
    g->addWidget(Comboescuela_publica, 3, 1);
    tpromedio_anterior = ui::lineEdit(w, "tpromedio_anterior");
    // Takes the full stop as well as the decimal sign of the user's locale, so where that is a
    // comma both 8.5 and 8,5 can be typed.
    ui::allowOnly(tpromedio_anterior, QStringLiteral("0123456789.") + QLocale().decimalPoint());
    g->addWidget(new QLabel(QStringLiteral("Promedio Anterior"), w), 4, 0);
    g->addWidget(tpromedio_anterior, 4, 1);

    auto* mail = new QGroupBox(QStringLiteral("Generar Correo"), w);
    auto* gc = new QGridLayout(mail);
    tcorreo = ui::lineEdit(mail, "tcorreo", true);
    Ldominio = new QLabel(QStringLiteral("tareas."), mail);
    Ldominio->setObjectName(QStringLiteral("Ldominio"));
    tpassword = ui::lineEdit(mail, "tpassword", true);
    bcrear_correo = ui::button(mail, "bcrear_correo", QStringLiteral("CREAR"));
    lcorreo_mensaje = new QLabel(mail);
    lcorreo_mensaje->setObjectName(QStringLiteral("lcorreo_mensaje"));
    gc->addWidget(new QLabel(QStringLiteral("Correo del Sistema"), mail), 0, 0);
    gc->addWidget(tcorreo, 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("@"), mail), 0, 2);
    gc->addWidget(Ldominio, 0, 3);
    gc->addWidget(new QLabel(QStringLiteral("Contraseña"), mail), 1, 0);
    gc->addWidget(tpassword, 1, 1);
    gc->addWidget(bcrear_correo, 1, 3);
    gc->addWidget(lcorreo_mensaje, 2, 0, 1, 4);
    g->addWidget(mail, 5, 0, 1, 3);

    auto* fact = new QGroupBox(QStringLiteral("Facturación Eléctronica"), w);
    auto* gf = new QGridLayout(fact);
    Combofactura = ui::comboBox(fact, "Combofactura", {QStringLiteral("SI"), QStringLiteral("NO")}, -1);
    tcliente_fiscal = ui::lineEdit(fact, "tcliente_fiscal");
    ui::digitsOnly(tcliente_fiscal);
    ui::fitNumber(tcliente_fiscal, QStringLiteral("alumnos"), QStringLiteral("cliente_fiscal"));
    lcliente_fiscal = new QLabel(fact);
    lcliente_fiscal->setObjectName(QStringLiteral("lcliente_fiscal"));
    bbuscar_cliente_fiscal = ui::button(fact, "bbuscar_cliente_fiscal", QStringLiteral("Buscar Datos Fiscales"));
    bllama_cliente_fiscal = ui::button(fact, "bllama_cliente_fiscal", QStringLiteral("Agregar datos fiscales"));
    tPassFact = ui::lineEdit(fact, "tPassFact");
    ui::digitsOnly(tPassFact);
    gf->addWidget(new QLabel(QStringLiteral("Requiere Factura"), fact), 0, 0);
    gf->addWidget(Combofactura, 0, 1);
    gf->addWidget(new QLabel(QStringLiteral("Cliente Fiscal"), fact), 1, 0);
    gf->addWidget(tcliente_fiscal, 1, 1);
    gf->addWidget(bbuscar_cliente_fiscal, 1, 2);
    gf->addWidget(bllama_cliente_fiscal, 1, 3);
    gf->addWidget(lcliente_fiscal, 2, 1, 1, 3);
    gf->addWidget(new QLabel(QStringLiteral("Password  Facturación Web"), fact), 3, 0);
    gf->addWidget(tPassFact, 3, 1);
    g->addWidget(fact, 6, 0, 1, 3);
    g->setRowStretch(7, 1);
}

// Selecting "NO" under the lock sends no change signal, so CombofacturaChange cannot be relied on
// here: the routine itself clears, recolours and disables the invoicing fields and their buttons.
// The mailbox fields get the same treatment and wait for generacorreo to fill them.
void Tf_alumnos::limpiatab3()
{
    const students::student_form::StudentsLock b(this);
    checkestancia->setChecked(false);
    combodias_recargos->setCurrentIndex(-1);
    tescuela_procedencia->clear();
    tpromedio_anterior->clear();
    students::student_form::selectStudents(Comboescuela_publica, QStringLiteral("NO"));
    students::student_form::selectStudents(Combofactura, QStringLiteral("NO"));
    for (QLineEdit* e : {tcliente_fiscal, tcorreo, tpassword, tPassFact}) {
        e->clear();
        students::colourField(e, false);
        e->setEnabled(false);
    }
    bbuscar_cliente_fiscal->setEnabled(false);
    bllama_cliente_fiscal->setEnabled(false);
    lcliente_fiscal->clear();
    bcrear_correo->setEnabled(false);
    lcorreo_mensaje->clear();
}

void Tf_alumnos::bautorizar_RecargosClick() { combodias_recargos->setEnabled(true); }

// Fills in a proposal first, the homoclave followed by the matricula and a new password of
// GenerarClave(6), and then lets the record decide. Without a row, or with a grade whose correo is
// not 1, the proposal is wiped; with an address already stored, the stored pair replaces it;
// otherwise it stays on screen and bcrear_correo is enabled. With homoclave "AB" and matricula 120
// the proposal is "AB120".
void Tf_alumnos::generacorreo()
{
    tcorreo->setText(sesion.homoclave + tmatricula->text());
    tpassword->setText(students::GenerarClave(6));
    db::Query& q = dm->q1;
    // The inner join drops a student whose id_grado matches no grade, which then counts as having
    // no mailbox.
    q.sql(QStringLiteral("SELECT a.correo_sistema, a.password, g.correo FROM alumnos a "
                         "JOIN grados g ON a.id_grado = g.idgrados WHERE a.matricula = :m"));
    q.param(":m", tmatricula->text());
    q.open();
    const bool any = !q.eof();
    // The test of any comes first in each expression, so no field is read when the query gave no
    // row. The values are copied out here because the query is closed before the branches use
    // them.
    const bool withEmail = any && q.field("correo").integer() == 1;
    const bool created = any && !q.field("correo_sistema").isNull() && !q.field("correo_sistema").str().isEmpty();
    const QString mail = any ? q.field("correo_sistema").str() : QString();
    const QString password = any ? q.field("password").str() : QString();
    q.close();
    if (!withEmail) {
        tcorreo->clear();
        tpassword->clear();
        lcorreo_mensaje->clear();
        return;
    }
    if (created) {
        tcorreo->setText(mail);
        tpassword->setText(password);
        return;
    }
    bcrear_correo->setEnabled(true);
    lcorreo_mensaje->setStyleSheet(QStringLiteral("color: red"));
    lcorreo_mensaje->setText(QStringLiteral("NO se ha creado el correo del alumno"));
}

// The name sent comes from the saved record and not from the edits on screen, so a matricula
// without a record ends here with nothing done. The address and password are the ones generacorreo
// left in the fields.
void Tf_alumnos::bcrear_correoClick()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT nombres, apellidop, apellidom FROM alumnos WHERE matricula = :m"));
    q.param(":m", tmatricula->text());
    q.open();
    if (q.eof()) {
        q.close();
        return;
    }
    const QString name = q.field("nombres").str();
    const QString surname = q.field("apellidop").str() + QLatin1Char(' ') + q.field("apellidom").str();
    q.close();
    // The mailbox is created before anything is saved: when this fails, the student's record stays
    // as it was and the button stays enabled for another try.
    if (!core::panel_web::createMailbox({name, surname, tcorreo->text(), tpassword->text(), Ldominio->text()})) return;
    students::saveSystemMail(q, tmatricula->text(), tcorreo->text(), tpassword->text());
    ui::info(QStringLiteral("Correo Generado con éxito"), students::student_form::kStudentsTitle);
    // Disabled after a success, so that a second press does not ask for the same mailbox again.
    bcrear_correo->setEnabled(false);
}

// Anything but "SI", an empty selection included, empties the three invoicing texts and closes the
// fields. With "SI" the password is looked up through the family id on the family page, so
// tid_padre should be filled first; a family that is not found leaves tPassFact as it is.
void Tf_alumnos::CombofacturaChange()
{
    const bool si = Combofactura->currentText() == QLatin1String("SI");
    if (!si) {
        tcliente_fiscal->clear();
        lcliente_fiscal->clear();
        tPassFact->clear();
    }
    for (QLineEdit* e : {tcliente_fiscal, tPassFact}) {
        students::colourField(e, si);
        e->setEnabled(si);
    }
    bbuscar_cliente_fiscal->setEnabled(si);
    bllama_cliente_fiscal->setEnabled(si);
    if (!si) return;
    const students::families::PassFweb p = students::families::pass_fweb(dm->q3, tid_padre->text());
    if (!p.exists) return;
    // An empty password that is not null gets a new one from GenerarClave(6). A null one is shown
    // as read, without generating any, and so is one that has content.
    tPassFact->setText(!p.null && p.content.isEmpty() ? students::GenerarClave(6) : p.content);
}

void Tf_alumnos::tcliente_fiscalChange() { tPassFact->setEnabled(true); }

// Shows the rfc of the typed customer number, or a blank label when no row has that id, so the
// label does not keep the previous customer's rfc.
void Tf_alumnos::tcliente_fiscalKeyPress()
{
    db::Query& q = dm->q3;
    q.sql(QStringLiteral("SELECT rfc FROM cat_datos_fiscales WHERE id = :id"));
    q.param(":id", tcliente_fiscal->text());
    q.open();
    lcliente_fiscal->setText(q.eof() ? QString() : q.field("rfc").str());
    q.close();
}

void Tf_alumnos::bbuscar_cliente_fiscalClick()
{
    modulo = QStringLiteral("busqueda_fiscal");
    ui::showModal(*f_catalago_fiscal_busqueda);
    // Cleared before the test below, so that both ways out leave modulo empty for the next window.
    modulo.clear();
    // Left without a choice: the customer shown stays.
    if (!f_catalago_fiscal_busqueda->respondio) return;
    // Setting the number under the blocker sends no change signal, so tcliente_fiscalChange does
    // not run for a number the program writes.
    const QSignalBlocker b(tcliente_fiscal);
    tcliente_fiscal->setText(id_fiscal);
}

// modulo works in both directions: it goes in as "cliente_fiscal" and must come back as "correcto"
// for the result to count. It is therefore compared before it is cleared.
void Tf_alumnos::bllama_cliente_fiscalClick()
{
    modulo = QStringLiteral("cliente_fiscal");
    ui::showModal(*f_catalogo_fiscal);
    const bool respondio = modulo == QLatin1String("correcto");
    modulo.clear();
    if (!respondio) return;
    db::Query& q = dm->q3;
    // The id is found through the rfc in lcliente_fiscal, so that label must hold the wanted
    // customer's rfc by the time the window closes. Without a match the number on screen stays.
    q.sql(QStringLiteral("SELECT id FROM cat_datos_fiscales WHERE rfc = :rfc"));
    q.param(":rfc", lcliente_fiscal->text());
    q.open();
    if (!q.eof()) {
        const QSignalBlocker b(tcliente_fiscal);
        tcliente_fiscal->setText(q.field("id").str());
    }
    q.close();
}
