/*
 * Edits one family in a tabbed dialog: father, mother and another authorised person. The form has
 * two states, switched by which buttons are enabled: a blank form offers saving, and a family
 * loaded by buscar_padre offers changing or deleting. id_padres ties these together, since
 * loading, changing and deleting all work on the family it names. Saving and changing run
 * validate, collect the widgets through parentsRow, write a log entry, clear the form and finally
 * hand the id to the student form if that one asked. When the form is shown for such a request, it
 * starts with the student's current family loaded.
 */
#include "students/frm_padres.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "core/permissions.h"
#include "core/validation.h"
#include "platform/ui/builders.h"
#include "platform/ui/focus.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "students/families.h"
#include "students/frm_alumnos.h"
#include "students/frm_busqueda_padres.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_padres* f_padres = nullptr;

namespace {

const QString kParentsTitle = QStringLiteral("Padres de Familia");
// Module name under which additions, changes and deletions are logged.
const QString kModuloPadres = QStringLiteral("Padres");

QComboBox* schoolingList(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(students::families::schoolings());
    // Filling an empty combo box selects its first entry. Index -1 undoes that, and validate
    // relies on it to tell that no schooling was chosen.
    c->setCurrentIndex(-1);
    return c;
}

// Selects the entry equal to texto; without one the list keeps what it shows.
void seleccionaPadres(QComboBox* c, const QString& content)
{
    const int i = c->findText(content, Qt::MatchExactly);
    if (i >= 0) c->setCurrentIndex(i);
}

} // namespace

Tf_padres::Tf_padres(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_padres"));
    setWindowTitle(QStringLiteral("Catálogo Padres"));
    setModal(true);
    resize(720, 460);

    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Padres de Familia"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);

    oficer = new QTabWidget(this);
    oficer->setObjectName(QStringLiteral("oficer"));
    v->addWidget(oficer, 1);

    // The father's and the mother's pages have the same fields.
    auto currentPage = [this](const QString& titleText, const char* suffix, QLineEdit** edits, QComboBox*& schooling,
                              QPushButton*& button, const char* buttonName) {
        // Builds one page and hands its widgets back through the reference and pointer parameters.
        // The suffix keeps object names apart: "tnombre" becomes "tnombrep" on the father's page
        // and "tnombrem" on the mother's.
        auto* w = new QWidget(oficer);
        auto* g = new QGridLayout(w);
        static const char* const names[] = {"tnombre", "tdomicilio", "ttel",    "tcel",
                                            "tcorreo", "ttrabajo",   "tpuesto", "ttel_trabajo"};
        static const char* const labels[] = {
            "Nombre:", "Domicilio:", "Teléfono:", "Celular:", "Correo:", "Trabajo:", "Puesto:", "Tel. Trabajo:"};
        int row = 0;
        for (int i = 0; i < 8; ++i) {
            // The schooling list goes in just before the sixth edit and takes a grid row of its
            // own. Edits 0 to 4 therefore sit in rows 0 to 4, the list in row 5 and edits 5 to 7
            // in rows 6 to 8, which is why row is counted apart from i.
            if (i == 5) {
                g->addWidget(new QLabel(QStringLiteral("Escolaridad:"), w), row, 0);
                schooling = schoolingList(w, (QByteArray("comboescolaridad") + suffix).constData());
                g->addWidget(schooling, row++, 1);
            }
            g->addWidget(new QLabel(QString::fromUtf8(labels[i]), w), row, 0);
            edits[i] = ui::lineEdit(w, (QByteArray(names[i]) + suffix).constData());
            g->addWidget(edits[i], row, 1);
            if (i == 0) {
                button = ui::button(w, buttonName, QStringLiteral("..."));
                g->addWidget(button, row, 2);
            }
            ++row;
        }
        // The search button after the page's fields: Tab from the name goes to the address.
        QWidget::setTabOrder(edits[7], button);
        // The row after the last field, 9, takes the spare height so the fields stay together at
        // the top.
        g->setRowStretch(row, 1);
        oficer->addTab(w, titleText);
    };
    // Receives the page's edits in the order of the names array. The indexes below depend on that
    // order, so a field inserted in the array shifts the ones after it.
    QLineEdit* p[8];
    currentPage(QStringLiteral("Datos del papá"), "p", p, comboescolaridadp, bbuscar, "bbuscar");
    tnombrep = p[0];
    tdomiciliop = p[1];
    ttelp = p[2];
    tcelp = p[3];
    tcorreop = p[4];
    ttrabajop = p[5];
    tpuestop = p[6];
    ttel_trabajop = p[7];
    QLineEdit* m[8];
    currentPage(QStringLiteral("Datos de la Mamá"), "m", m, comboescolaridadm, AdvSmoothButton1, "AdvSmoothButton1");
    tnombrem = m[0];
    tdomiciliom = m[1];
    ttelm = m[2];
    tcelm = m[3];
    tcorreom = m[4];
    ttrabajom = m[5];
    tpuestom = m[6];
    ttel_trabajom = m[7];

    auto* other = new QWidget(oficer);
    auto* go = new QGridLayout(other);
    go->addWidget(new QLabel(QStringLiteral("Nombre Completo"), other), 0, 0);
    tnombreo = ui::lineEdit(other, "tnombreo");
    go->addWidget(tnombreo, 0, 1);
    go->addWidget(new QLabel(QStringLiteral("Parentesco"), other), 1, 0);
    tparentescoo = ui::lineEdit(other, "tparentescoo");
    go->addWidget(tparentescoo, 1, 1);
    go->addWidget(new QLabel(QStringLiteral("Teléfono"), other), 2, 0);
    ttelefonoo = ui::lineEdit(other, "ttelefonoo");
    go->addWidget(ttelefonoo, 2, 1);
    go->setRowStretch(3, 1);
    oficer->addTab(other, QStringLiteral("Otra persona autorizada"));

    // E-mail addresses and telephone numbers are left out and stay as typed.
    for (QLineEdit* e : {tnombrep, tdomiciliop, ttrabajop, tpuestop, tnombrem, tdomiciliom, ttrabajom, tpuestom,
                         tnombreo, tparentescoo})
        ui::upperCase(e);
    // columns() reads the member pointers, so this has to come after all three pages have been
    // built.
    ui::fitColumns(QStringLiteral("datos_padres"), columns());

    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Núm. Hijos en Colegio"), this));
    Combohermanos = new QComboBox(this);
    Combohermanos->setObjectName(QStringLiteral("Combohermanos"));
    // Entry texts equal their indexes, 0 to 9. The list is for display only: it is disabled here,
    // and parentsRow doesn't include it.
    for (int i = 0; i <= 9; ++i) Combohermanos->addItem(QString::number(i));
    Combohermanos->setEnabled(false);
    h->addWidget(Combohermanos);
    lstatus = new QLabel(this);
    lstatus->setObjectName(QStringLiteral("lstatus"));
    h->addWidget(lstatus, 1);
    v->addLayout(h);

    // The row is given the addresses of the button members, so it must be built before the
    // connections below use them.
    v->addLayout(ui::buttonRow(this, {{&bguardar, "bguardar", QStringLiteral("Guardar")},
                                      {&bbajas, "bbajas", QStringLiteral("Bajas")},
                                      {&bactualizar, "bactualizar", QStringLiteral("Actualizar")},
                                      {&blimpiar, "blimpiar", QStringLiteral("Limpiar")},
                                      {&bsalir, "bsalir", QStringLiteral("Salir")},
                                      {&bimprimir, "bimprimir", QStringLiteral("Imprimir")}}));

    ui::connect(bbuscar, &QPushButton::clicked, this, &Tf_padres::bbuscarClick);
    ui::connect(AdvSmoothButton1, &QPushButton::clicked, this, &Tf_padres::AdvSmoothButton1Click);
    ui::connect(bguardar, &QPushButton::clicked, this, &Tf_padres::bguardarClick);
    ui::connect(bbajas, &QPushButton::clicked, this, &Tf_padres::bbajasClick);
    ui::connect(bactualizar, &QPushButton::clicked, this, &Tf_padres::bactualizarClick);
    ui::connect(blimpiar, &QPushButton::clicked, this, &Tf_padres::blimpiarClick);
    ui::connect(bsalir, &QPushButton::clicked, this, &Tf_padres::bsalirClick);
    ui::connect(bimprimir, &QPushButton::clicked, this, &Tf_padres::bimprimirClick);
}

// The edits saved to a column of datos_padres, with that column.
ui::ColumnEdits Tf_padres::columns() const
{
    // Serves both the constructor's column fitting and the loading in buscar_padre. The combo
    // boxes and the status label aren't edits, so they are handled separately there; a new edit
    // also needs its own entry in parentsRow to be saved.
    return {{tnombrep, "pa_nombre"},
            {tdomiciliop, "pa_dom"},
            {ttelp, "pa_tel"},
            {tcelp, "pa_cel"},
            {tcorreop, "pa_correo"},
            {ttrabajop, "pa_trabajo"},
            {tpuestop, "pa_puesto"},
            {ttel_trabajop, "pa_tel_trabajo"},
            {tnombrem, "ma_nombre"},
            {tdomiciliom, "ma_dom"},
            {ttelm, "ma_tel"},
            {tcelm, "ma_cel"},
            {tcorreom, "ma_correo"},
            {ttrabajom, "ma_trabajo"},
            {tpuestom, "ma_puesto"},
            {ttel_trabajom, "ma_tel_trabajo"},
            {tnombreo, "otro_nombre"},
            {tparentescoo, "otro_parentesco"},
            {ttelefonoo, "otro_telefono"}};
}

void Tf_padres::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Spontaneous show events come from the window system, for instance when a minimised
        // window is restored. Resetting on those would wipe what the user had typed.
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_padres::FormShow()
{
    // Clearing first means that a form opened from the menu starts blank and ready to save,
    // whatever was left in it.
    limpiarpadres();
    if (f_alumnos && f_alumnos->modulo == QLatin1String("alumnos_reg")) {
        // The student form's family replaces the one remembered here. If no row has that id,
        // buscar_padre leaves the form blank, ready for a new family.
        id_padres = f_alumnos->tid_padre->text();
        buscar_padre();
    }
}

void Tf_padres::limpiarpadres()
{
    // id_padres is deliberately absent from this reset: bactualizarClick clears the form and then
    // still answers with that id.
    for (QLineEdit* e :
         {tnombrep, tdomiciliop, ttelp, tcelp, tcorreop, ttrabajop, tpuestop, ttel_trabajop, tnombrem, tdomiciliom,
          ttelm, tcelm, tcorreom, ttrabajom, tpuestom, ttel_trabajom, tnombreo, tparentescoo, ttelefonoo})
        e->clear();
    lstatus->clear();
    comboescolaridadp->setCurrentIndex(-1);
    comboescolaridadm->setCurrentIndex(-1);
    Combohermanos->setCurrentIndex(0);
    desactivabotones();
    // The first page must be in front before its name box is given the focus, as a widget on a
    // hidden page can't show it.
    oficer->setCurrentIndex(0);
    tnombrep->setFocus();
}

void Tf_padres::activabotones()
{
    // A loaded family already exists, so it can be changed or deleted but not added again.
    bguardar->setEnabled(false);
    bactualizar->setEnabled(true);
    bbajas->setEnabled(true);
}

void Tf_padres::desactivabotones()
{
    // With no family loaded there is nothing to change or delete, so only adding is offered.
    bguardar->setEnabled(true);
    bactualizar->setEnabled(false);
    bbajas->setEnabled(false);
}

void Tf_padres::buscar_padre()
{
    // An id without a row clears the form, which also takes it out of the change and delete state.
    const auto row = students::families::read(dm->q1, id_padres);
    if (!row) {
        limpiarpadres();
        return;
    }
    const students::families::Row& f = *row;
    auto col = [&f](const char* c) { return f.at(QString::fromLatin1(c)); };
    // Each edit is filled from the column it is paired with, so the order of the list doesn't
    // matter here.
    for (const auto& [e, c] : columns()) e->setText(col(c));
    seleccionaPadres(comboescolaridadp, col("pa_escolaridad"));
    seleccionaPadres(comboescolaridadm, col("ma_escolaridad"));
    const QString status = col("estatus");
    // An empty status shows nothing rather than a bare prefix; a status of X shows as "ESTATUS:
    // X".
    lstatus->setText(status.isEmpty() ? QString() : QStringLiteral("ESTATUS: ") + status);
    // Matched by text: a stored "3" selects the entry "3", which is also index 3.
    seleccionaPadres(Combohermanos, col("hermanos"));
    // Reached only when a row was found, so changing and deleting become available only with a
    // family on screen.
    activabotones();
}

void Tf_padres::bbuscarClick()
{
    // The choice and its id are read after the search dialog has been closed.
    ui::showModal(*f_busqueda_padres);
    // A search left without a choice keeps the form as it is.
    if (!f_busqueda_padres->choice) return;
    id_padres = f_busqueda_padres->chosenId();
    buscar_padre();
}

void Tf_padres::AdvSmoothButton1Click() { buscar_padre(); }

bool Tf_padres::validate(bool emailsFirst)
{
    // Shows the message, sends the focus to the given widget and returns false, so a failed check
    // can show its message and end validation in one statement.
    auto refuse = [](const char* content, QWidget* focus) {
        ui::refuse(QString::fromUtf8(content), kParentsTitle, focus);
        return false;
    };
    // One parent is enough for each of these checks: a blank father's name passes if the mother's
    // is filled. The first failed check ends validation, so the user sees one message at a time.
    if (core::isBlank(tnombrep) && core::isBlank(tnombrem))
        return refuse("El nombre del papá o de la mamá es requerido", tnombrep);
    if (core::isBlank(tdomiciliop) && core::isBlank(tdomiciliom))
        return refuse("El domicilio del papá o de la mamá es requerido", tdomiciliop);
    const auto emails = [&] {
        if (core::isBlank(tcorreop) && core::isBlank(tcorreom))
            return refuse("Algún Correo del papá o de la mamá es requerido", tcorreop);
        return true;
    };
    const auto phones = [&] {
        // Four boxes can satisfy this one: a single telephone or mobile number of either parent
        // will do.
        if (core::isBlank(ttelp) && core::isBlank(ttelm) && core::isBlank(tcelp) && core::isBlank(tcelm))
            return refuse("Algún teléfono o celular del papá o de la mamá es requerido", ttelp);
        return true;
    };
    // Both checks must pass in either order; the order only decides which message appears when
    // both would fail. With no e-mail and no telephone, true reports the e-mail and false the
    // telephone. The short circuit keeps the second message from showing too.
    if (emailsFirst ? !(emails() && phones()) : !(phones() && emails())) return false;
    // Schooling is required only of a parent who has a name, so a family with one parent can leave
    // the other's list unselected.
    if (comboescolaridadp->currentIndex() < 0 && !core::isBlank(tnombrep))
        return refuse("Debe seleccionar la escolaridad del papá", comboescolaridadp);
    if (comboescolaridadm->currentIndex() < 0 && !core::isBlank(tnombrem))
        return refuse("Debe seleccionar la escolaridad de la mamá", comboescolaridadm);
    return true;
}

namespace {
students::families::Row parentsRow(const Tf_padres& f)
{
    // Values for both adding and changing. The three names are trimmed and the rest is passed as
    // typed; an unselected schooling list gives an empty text. The status and the number of
    // siblings are not included, so this form doesn't hand them over for writing.
    return {
        {"pa_nombre", f.tnombrep->text().trimmed()},
        {"pa_dom", f.tdomiciliop->text()},
        {"pa_tel", f.ttelp->text()},
        {"pa_cel", f.tcelp->text()},
        {"pa_escolaridad", f.comboescolaridadp->currentText()},
        {"pa_trabajo", f.ttrabajop->text()},
        {"pa_puesto", f.tpuestop->text()},
        {"pa_tel_trabajo", f.ttel_trabajop->text()},
        {"ma_nombre", f.tnombrem->text().trimmed()},
        {"ma_dom", f.tdomiciliom->text()},
        {"ma_tel", f.ttelm->text()},
        {"ma_cel", f.tcelm->text()},
        {"ma_escolaridad", f.comboescolaridadm->currentText()},
        {"ma_trabajo", f.ttrabajom->text()},
        {"ma_puesto", f.tpuestom->text()},
        {"ma_tel_trabajo", f.ttel_trabajom->text()},
        {"pa_correo", f.tcorreop->text()},
        {"ma_correo", f.tcorreom->text()},
        {"otro_nombre", f.tnombreo->text().trimmed()},
        {"otro_parentesco", f.tparentescoo->text()},
        {"otro_telefono", f.ttelefonoo->text()},
    };
}
} // namespace

void Tf_padres::answerStudents(const QString& id)
{
    // Opened from elsewhere, the form stays open for the next family.
    if (!f_alumnos || f_alumnos->modulo != QLatin1String("alumnos_reg")) return;
    f_alumnos->id_padres = id;
    // Replacing the request marker ends the request: a later showing of this form won't load the
    // student's family, and a later save won't answer again.
    f_alumnos->modulo = QStringLiteral("correcto");
    close();
}

void Tf_padres::bguardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    if (!validate(true)) return;
    // Taken once, so that the token and the inserted row are based on the same content.
    const students::families::Row row = parentsRow(*this);
    const std::optional<QString> saved =
        students::families::insert(dm->q1, row, saveToken_.forContent(students::families::content(row)));
    // No id means the family was not added. The form keeps its contents for correction, and the
    // token is left unsettled.
    if (!saved) {
        ui::refuse(QStringLiteral("Los padres ya fueron dados de alta"), kParentsTitle, tnombrep);
        return;
    }
    // Settled only once the insert has returned an id, so a save that ends in an exception keeps
    // its token.
    saveToken_.settle();
    const QString id = *saved;
    ui::info(QStringLiteral("Guardado con Éxito"), kParentsTitle);
    limpiarpadres();
    dm->log(kModuloPadres, id, QStringLiteral("ALTAS"));
    // Comes last because it may close the form. It uses the id returned by the insert, as
    // id_padres still names whichever family was loaded before.
    answerStudents(id);
}

void Tf_padres::bactualizarClick()
{
    if (!core::checkPermission(QStringLiteral("CAMBIOS"))) return;
    if (!validate(false)) return;
    // The widgets must be read before limpiarpadres empties them below.
    students::families::update(dm->q1, id_padres, parentsRow(*this));
    dm->log(kModuloPadres, id_padres, QStringLiteral("ACTUALIZAR"));
    ui::info(QStringLiteral("Actualizado con Éxito"), kParentsTitle);
    limpiarpadres();
    // The form is already blank here, but id_padres survived the clearing.
    answerStudents(id_padres);
}

void Tf_padres::bbajasClick()
{
    if (!core::checkPermission(QStringLiteral("BAJAS"))) return;
    if (!ui::ask(QStringLiteral("¿Desea Eliminar el Registro?"), kParentsTitle)) {
        // Declining also clears the form, so the family must be loaded again before it can be
        // deleted.
        limpiarpadres();
        return;
    }
    switch (students::families::remove(dm->q1, id_padres)) {
    // A family linked to a student is kept, and it stays loaded so the user can go on working with
    // it.
    case students::families::Removal::Linked:
        ui::info(QStringLiteral("No es posible eliminar el registro ya que está enlazado a un alumno"), kParentsTitle);
        break;
    case students::families::Removal::Deleted:
        // Only a real deletion is logged; the refused and missing cases leave no entry.
        dm->log(kModuloPadres, id_padres, QStringLiteral("BAJAS"));
        ui::info(QStringLiteral("Registro Eliminado con Éxito"), kParentsTitle);
        limpiarpadres();
        break;
    // The row was already gone, so the form is cleared without a message.
    case students::families::Removal::Missing: limpiarpadres(); break;
    }
}

void Tf_padres::blimpiarClick() { limpiarpadres(); }

void Tf_padres::bsalirClick() { close(); }

void Tf_padres::bimprimirClick() { f_menu_principal->openScreen(QStringLiteral("Tf_reporte_padres_familia")); }
