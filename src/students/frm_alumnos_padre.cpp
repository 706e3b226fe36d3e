// The family page: the parents shown by their id, found or added from here.
#include "core/conexiones.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "platform/ui/tab_order.h"
#include "students/families.h"
#include "students/frm_alumnos.h"
#include "students/frm_alumnos_comun.h"
#include "students/frm_busqueda_padres.h"
#include "students/frm_padres.h"
#include <QGridLayout>
#include <QLineEdit>

// Shows one family, both parents side by side, and fills it from a single id. consulta_papa is the
// centre: typing an id, choosing one in the search window or adding a family all end in it. It
// reads the record through families::read and spreads it over the fields with signals blocked. The
// two windows leave their result in shared state, id_padres and modulo, which their click handlers
// read after the window closes.
void Tf_alumnos::buildParent(QWidget* w)
{
    auto* g = new QGridLayout(w);
    // The father's column, then the mother's.
    ui::tabByColumns(w);
    tid_padre = ui::lineEdit(w, "tid_padre");
    ui::digitsOnly(tid_padre);
    ui::fitNumber(tid_padre, QStringLiteral("alumnos"), QStringLiteral("id_papa"));
    bbuscar = ui::button(w, "bbuscar", QStringLiteral("Buscar Padres de Familia"));
    bllama_padre = ui::button(w, "bllama_padre", QStringLiteral("Agregar Padre de Familia"));
    g->addWidget(new QLabel(QStringLiteral("Id Padre"), w), 0, 0);
    g->addWidget(tid_padre, 0, 1);
    g->addWidget(bbuscar, 0, 2);
    g->addWidget(bllama_padre, 0, 3);
    // Holds the address of each member pointer, not its value, because the edits do not exist yet:
    // the loop creates them and stores them through these addresses. The order must match labels,
    // as both are read with the same index.
    const std::pair<const char*, QLineEdit**> campos[] = {{"tnombrep", &tnombrep},
                                                          {"tdomiciliop", &tdomiciliop},
                                                          {"ttelp", &ttelp},
                                                          {"tcelp", &tcelp},
                                                          {"tcorreop", &tcorreop},
                                                          {"tnombrem", &tnombrem},
                                                          {"tdomiciliom", &tdomiciliom},
                                                          {"ttelm", &ttelm},
                                                          {"tcelm", &tcelm},
                                                          {"tcorreom", &tcorreom}};
    const char* const labels[] = {"Nombre Papá", "Domicilio", "Teléfono", "Celular", "Correo",
                                  "Nombre Mamá", "Domicilio", "Teléfono", "Celular", "Correo"};
    for (int i = 0; i < 10; ++i) {
        *campos[i].second = ui::lineEdit(w, campos[i].first, true);
        // The first five entries are the father's and the rest the mother's. Entry 7, ttelm, gives
        // row 1 + 7 % 5 = 3 with its label in column 2 and its edit in column 3, level with ttelp,
        // entry 2.
        const int col = i < 5 ? 0 : 2;
        g->addWidget(new QLabel(QString::fromUtf8(labels[i]), w), 1 + i % 5, col);
        g->addWidget(*campos[i].second, 1 + i % 5, col + 1);
    }
    thermanos = ui::lineEdit(w, "thermanos", true);
    g->addWidget(new QLabel(QStringLiteral("Núm. Hijos en Colegio"), w), 6, 0);
    g->addWidget(thermanos, 6, 1);
    TPass = ui::lineEdit(w, "TPass", true);
    students::colourField(TPass, false);
    g->addWidget(new QLabel(QStringLiteral("Password Facturación"), w), 7, 0);
    g->addWidget(TPass, 7, 1);
    g->setRowStretch(8, 1);
}

void Tf_alumnos::limpiatab2()
{
    const students::student_form::StudentsLock b(this);
    for (QLineEdit* e : {tid_padre, tnombrep, tdomiciliop, ttelp, tcelp, tnombrem, tdomiciliom, ttelm, tcelm, thermanos,
                         tcorreop, tcorreom, TPass})
        e->clear();
}

// An empty id changes nothing, so the family on screen stays. An unknown id gives a message and
// then empties the page, so the old parents are not left beside an id that is not theirs.
void Tf_alumnos::consulta_papa(const QString& id)
{
    if (id.isEmpty()) return;
    const auto f = students::families::read(dm->q2, id);
    if (!f) {
        ui::error(QStringLiteral("El Id del Padre de familia no existe"), students::student_form::kStudentsTitle);
        limpiatab2();
        return;
    }
    const students::student_form::StudentsLock b(this);
    // pass_fweb goes to two edits: TPass here and tPassFact on the invoicing page. Loading a
    // family thus also replaces the invoicing password, and both pages must be built before this
    // runs.
    const std::pair<QLineEdit*, const char*> campos[] = {
        {tid_padre, "id"},    {tnombrep, "pa_nombre"}, {tdomiciliop, "pa_dom"}, {ttelp, "pa_tel"},
        {tcelp, "pa_cel"},    {tnombrem, "ma_nombre"}, {tdomiciliom, "ma_dom"}, {ttelm, "ma_tel"},
        {tcelm, "ma_cel"},    {tcorreop, "pa_correo"}, {tcorreom, "ma_correo"}, {thermanos, "hermanos"},
        {TPass, "pass_fweb"}, {tPassFact, "pass_fweb"}};
    for (const auto& [e, c] : campos) e->setText(f->at(QString::fromLatin1(c)));
}

void Tf_alumnos::tid_padreKeyPress() { consulta_papa(tid_padre->text()); }

void Tf_alumnos::bbuscarClick()
{
    modulo = QStringLiteral("alumnos");
    ui::showModal(*f_busqueda_padres);
    modulo.clear();
    // Left without a choice: nothing changes here.
    if (!f_busqueda_padres->choice) return;
    // The chosen id is also kept in id_padres, not just passed on.
    id_padres = f_busqueda_padres->chosenId();
    consulta_papa(id_padres);
}

void Tf_alumnos::bllama_padreClick()
{
    modulo = QStringLiteral("alumnos_reg");
    ui::showModal(*f_padres);
    // Compared before modulo is cleared, as the window reports success by leaving "correcto" in
    // it. The family shown is then the one in id_padres, so that must hold the new id by this
    // point.
    const bool respondio = modulo == QLatin1String("correcto");
    modulo.clear();
    if (respondio) consulta_papa(id_padres);
}
