/*
 * Runs the fiscal customer form in two states: an empty form that can only be saved as new, and a
 * loaded one that can only be changed or deleted. limpiar() sets up the first and llenar_datos()
 * the second, with id_fiscal holding the key of the loaded customer. Opening the dialog refills
 * the states, resets the form and loads a customer if the student form supplies a key. Both saves
 * check the permission, the fields and the RFC, look up the municipality, write, answer the
 * student form, log and reset.
 */
#include "students/frm_catalogo_fiscal.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "core/permissions.h"
#include "platform/db/error.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "students/fiscal_customers.h"
#include "students/frm_alumnos.h"
#include "students/frm_catalago_fiscal_busqueda.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

// The constructor does not set this pointer; whoever creates the dialog must assign it before
// others use it.
Tf_catalogo_fiscal* f_catalogo_fiscal = nullptr;

namespace {
// Each prompt sits at index 0 of its list, so an index above 0 means a real choice. validate() and
// fillMunicipalities() rely on that.
const QString kFiscalStatePrompt = QStringLiteral("SELECCIONE EL ESTADO");
const QString kFiscalMunicipalityPrompt = QStringLiteral("SELECCIONE EL MUNICIPIO");
const QString kFiscalCatalogueModule = QStringLiteral("Catalogo Facturacion");
const QString kFiscalCatalogueCountry = QStringLiteral("MEXICO");

// Turns false once answerStudents() has changed modulo to "correcto", so one request from the
// student form is answered once.
bool studentsMode() { return f_alumnos && f_alumnos->modulo == QLatin1String("cliente_fiscal"); }
} // namespace

Tf_catalogo_fiscal::Tf_catalogo_fiscal(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_catalogo_fiscal"));
    setWindowTitle(QStringLiteral("Catálogo Fiscal"));
    setModal(true);
    resize(620, 440);

    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("Datos fiscales"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Nombre fiscal:"), this), 0, 0);
    tnombre = ui::lineEdit(this, "tnombre");
    g->addWidget(tnombre, 0, 1);
    btnBuscar = ui::button(this, "btnBuscar", QStringLiteral("..."));
    g->addWidget(btnBuscar, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("RFC:"), this), 1, 0);
    tRFC = ui::lineEdit(this, "tRFC");
    g->addWidget(tRFC, 1, 1);
    v->addLayout(g);

    auto* dir = new QGroupBox(QStringLiteral("Dirección"), this);
    auto* gd = new QGridLayout(dir);
    const std::pair<const char*, const char*> campos[] = {{"Calle:", "tCalle"},
                                                          {"No. Interior:", "tInt"},
                                                          {"No. Exterior:", "tExt"},
                                                          {"Colonia:", "tCol"},
                                                          {"Código Postal:", "tcp"}};
    // Runs parallel to campos: entry r here receives the field described by entry r there, so a
    // new field needs the same position in both.
    QLineEdit** targets[] = {&tCalle, &tInt, &tExt, &tCol, &tcp};
    int r = 0;
    for (const auto& [label, name] : campos) {
        gd->addWidget(new QLabel(QString::fromUtf8(label), dir), r, 0);
        *targets[r] = ui::lineEdit(dir, name);
        gd->addWidget(*targets[r], r, 1);
        ++r;
    }
    // The loop used rows 0 to 4, so r is now 5: state, municipality and country take rows 5, 6 and
    // 7.
    gd->addWidget(new QLabel(QStringLiteral("Estado:"), dir), r, 0);
    cmbEdo = new QComboBox(dir);
    cmbEdo->setObjectName(QStringLiteral("cmbEdo"));
    gd->addWidget(cmbEdo, r++, 1);
    gd->addWidget(new QLabel(QStringLiteral("Municipio:"), dir), r, 0);
    cmbMuni = new QComboBox(dir);
    cmbMuni->setObjectName(QStringLiteral("cmbMuni"));
    gd->addWidget(cmbMuni, r++, 1);
    gd->addWidget(new QLabel(QStringLiteral("Pais:"), dir), r, 0);
    tPais = ui::lineEdit(dir, "tPais");
    // The pointers are read here, so every field listed must have been created above.
    ui::fitColumns(QStringLiteral("cat_datos_fiscales"), {{tnombre, "nombre"},
                                                          {tRFC, "rfc"},
                                                          {tCalle, "calle"},
                                                          {tInt, "num_int"},
                                                          {tExt, "num_ext"},
                                                          {tCol, "colonia"},
                                                          {tcp, "cp"}});
    tPais->setReadOnly(true);
    tPais->setText(kFiscalCatalogueCountry);
    gd->addWidget(tPais, r++, 1);
    v->addWidget(dir);

    for (QLineEdit* e : {tnombre, tRFC, tCalle, tInt, tExt, tCol}) ui::upperCase(e);
    ui::digitsOnly(tcp);

    // buttonRow takes the address of each button pointer and fills it in, so the connections below
    // have to come after it.
    v->addLayout(ui::buttonRow(this, {{&btnGuardar, "btnGuardar", QStringLiteral("Guardar")},
                                      {&btnEliminar, "btnEliminar", QStringLiteral("Eliminar")},
                                      {&btnActualizar, "btnActualizar", QStringLiteral("Actualizar")},
                                      {&btnLimpiar, "btnLimpiar", QStringLiteral("Limpiar")},
                                      {&bimprimir, "bimprimir", QStringLiteral("Imprimir")},
                                      {&btnSalir, "btnSalir", QStringLiteral("Salir")}}));

    // Qt emits activated only for a choice made by the user. Code that selects a state must call
    // fillMunicipalities() itself, as llenar_datos() does.
    ui::connect(cmbEdo, &QComboBox::activated, this, &Tf_catalogo_fiscal::cmbEdoChange);
    ui::connect(btnGuardar, &QPushButton::clicked, this, &Tf_catalogo_fiscal::btnGuardarClick);
    ui::connect(btnEliminar, &QPushButton::clicked, this, &Tf_catalogo_fiscal::btnEliminarClick);
    ui::connect(btnActualizar, &QPushButton::clicked, this, &Tf_catalogo_fiscal::btnActualizarClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_catalogo_fiscal::btnLimpiarClick);
    ui::connect(bimprimir, &QPushButton::clicked, this, &Tf_catalogo_fiscal::bimprimirClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_catalogo_fiscal::btnSalirClick);
    ui::connect(btnBuscar, &QPushButton::clicked, this, &Tf_catalogo_fiscal::btnBuscarClick);
}

void Tf_catalogo_fiscal::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // A spontaneous show event comes from the window system, for example when a minimized
        // window is restored. Running FormShow() then would wipe what the user had typed.
        if (!e->spontaneous()) FormShow();
    });
}

// limpiar() empties id_fiscal, so it has to run before the key is taken from the student form.
// Without a key the form stays ready for a new customer.
void Tf_catalogo_fiscal::FormShow()
{
    llenar_estado();
    limpiar();
    if (studentsMode() && !f_alumnos->tcliente_fiscal->text().isEmpty()) {
        id_fiscal = f_alumnos->tcliente_fiscal->text();
        llenar_datos();
    }
}

// Reads the states again on each call. Municipalities depend on the chosen state, so their list
// goes back to its prompt alone.
void Tf_catalogo_fiscal::llenar_estado()
{
    const QSignalBlocker b1(cmbEdo), b2(cmbMuni);
    cmbEdo->clear();
    cmbEdo->addItem(kFiscalStatePrompt);
    cmbEdo->addItems(students::fiscal::states(dm->query_kvr1));
    cmbEdo->setCurrentIndex(0);
    cmbMuni->clear();
    cmbMuni->addItem(kFiscalMunicipalityPrompt);
    cmbMuni->setCurrentIndex(0);
}

// Returns to the new customer state: no key, Guardar enabled, Actualizar and Eliminar disabled.
// The states already listed are kept, so this runs no query.
void Tf_catalogo_fiscal::limpiar()
{
    id_fiscal.clear();
    for (QLineEdit* e : {tnombre, tRFC, tCalle, tInt, tExt, tCol, tcp}) e->clear();
    tPais->setText(kFiscalCatalogueCountry);
    {
        const QSignalBlocker b1(cmbEdo), b2(cmbMuni);
        // Index 0 is the prompt. A list still empty, as before the first llenar_estado(), has no
        // entry 0 and takes -1, Qt's value for no selection.
        cmbEdo->setCurrentIndex(cmbEdo->count() > 0 ? 0 : -1);
        cmbMuni->clear();
        cmbMuni->addItem(kFiscalMunicipalityPrompt);
        cmbMuni->setCurrentIndex(0);
    }
    cmbMuni->setEnabled(false);
    btnGuardar->setEnabled(true);
    btnActualizar->setEnabled(false);
    btnEliminar->setEnabled(false);
    tnombre->setFocus();
}

// Rebuilds the list from its prompt each time, so municipalities of the previous state do not
// linger. With the state at its prompt (0) or unselected (-1), nothing is queried and the list is
// disabled.
void Tf_catalogo_fiscal::fillMunicipalities()
{
    const QSignalBlocker b(cmbMuni);
    cmbMuni->clear();
    cmbMuni->addItem(kFiscalMunicipalityPrompt);
    cmbMuni->setCurrentIndex(0);
    const bool state = cmbEdo->currentIndex() > 0;
    if (state) cmbMuni->addItems(students::fiscal::municipalities(dm->query_kvr2, cmbEdo->currentText()));
    cmbMuni->setEnabled(state);
}

void Tf_catalogo_fiscal::cmbEdoChange() { fillMunicipalities(); }

// Loads the customer whose key the caller has put in id_fiscal. If no row is found, limpiar()
// drops the key as well, leaving no stale customer to change or delete.
void Tf_catalogo_fiscal::llenar_datos()
{
    llenar_estado();
    const auto c = students::fiscal::read(dm->q1, id_fiscal);
    if (!c) {
        limpiar();
        return;
    }
    btnGuardar->setEnabled(false);
    btnActualizar->setEnabled(true);
    btnEliminar->setEnabled(true);
    tnombre->setText(c->nombre);
    tRFC->setText(c->rfc);
    tCalle->setText(c->calle);
    tInt->setText(c->num_int);
    tExt->setText(c->num_ext);
    tCol->setText(c->colonia);
    tcp->setText(c->cp);
    // The customer row holds only the municipality's key, which is turned here into the names the
    // two lists show. If nothing is found both stay at their prompts, and validate() will ask for
    // them before a change is saved.
    const auto u = students::fiscal::location(dm->query_kvr1, c->municipio);
    if (!u) return;
    {
        const QSignalBlocker b(cmbEdo);
        cmbEdo->setCurrentIndex(cmbEdo->findText(u->estado, Qt::MatchExactly));
    }
    // Must follow the selection of the state, because the municipalities are read for the state
    // currently shown.
    fillMunicipalities();
    const QSignalBlocker b(cmbMuni);
    const int i = cmbMuni->findText(u->municipio, Qt::MatchExactly);
    // A name missing from the list leaves the prompt selected; passing -1 would leave no selection
    // at all.
    if (i >= 0) cmbMuni->setCurrentIndex(i);
    cmbMuni->setEnabled(true);
}

// Stops at the first missing item, reports it and moves the focus there. The interior and exterior
// numbers may stay blank. Trimming serves only this test; customer() takes the text as typed.
bool Tf_catalogo_fiscal::validate()
{
    auto missing = [](const char* content, QWidget* focus) {
        ui::notice(QString::fromUtf8(content));
        focus->setFocus();
        return false;
    };
    auto isBlank = [](const QLineEdit* e) { return e->text().trimmed().isEmpty(); };
    if (isBlank(tnombre)) return missing("Favor de capturar el nombre", tnombre);
    if (isBlank(tRFC)) return missing("Favor de capturar el RFC", tRFC);
    if (isBlank(tCalle)) return missing("Favor de capturar la calle", tCalle);
    if (isBlank(tCol)) return missing("Favor de capturar la colonia", tCol);
    if (isBlank(tcp)) return missing("Favor de capturar el código postal", tcp);
    if (cmbEdo->currentIndex() <= 0) return missing("Favor de capturar el estado", cmbEdo);
    if (cmbMuni->currentIndex() <= 0) return missing("Favor de capturar el municipio", cmbMuni);
    return true;
}

// The RFC and the new modulo are set whether or not the save was an addition, since both save
// handlers call this after their write succeeds.
void Tf_catalogo_fiscal::answerStudents()
{
    if (!studentsMode()) return;
    f_alumnos->lcliente_fiscal->setText(tRFC->text());
    f_alumnos->modulo = QStringLiteral("correcto");
    close();
}

namespace {
// Values go by position and must follow the member order of Customer. id_municipio is not derived
// here: the caller must look it up first, or the row would carry the one from an earlier save.
students::fiscal::Customer customer(const Tf_catalogo_fiscal& f)
{
    return {f.id_fiscal,    f.tnombre->text(), f.tRFC->text(), f.tCalle->text(), f.tInt->text(),
            f.tExt->text(), f.tCol->text(),    f.tcp->text(),  f.id_municipio,   kFiscalCatalogueCountry};
}

// The duplicate-RFC notice, with the name of the customer that holds it.
bool rfcTaken(const QString& rfc, const QString& exceptId)
{
    // An addition has no key to exempt. A change passes its own, so saving customer 12 with its
    // RFC unchanged does not report customer 12 as the holder.
    const auto other = students::fiscal::rfcOfAnother(dm->q1, rfc, exceptId);
    if (!other) return false;
    ui::notice(QStringLiteral("Ya existe este RFC con: ") + *other);
    return true;
}
} // namespace

void Tf_catalogo_fiscal::btnGuardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    if (!validate()) return;
    if (rfcTaken(tRFC->text(), {})) return;
    // The state goes along with the name because municipalities in different states can share a
    // name.
    id_municipio = students::fiscal::id_municipio(dm->query_kvr1, cmbMuni->currentText(), cmbEdo->currentText());
    // Another user can take the RFC between the check above and this insert, and the database then
    // refuses the row. The lookup is repeated to name the holder, and the form keeps its contents
    // for correction. Other errors, or a duplicate with no holder found, are passed on.
    try {
        students::fiscal::insert(dm->q1, customer(*this));
    } catch (const db::Error& e) {
        if (!e.isDuplicateKey() || !rfcTaken(tRFC->text(), {})) throw;
        return;
    }
    const QString name = tnombre->text();
    // In student mode this closes the dialog before the message appears. Closing only hides it, so
    // its fields can still be used below.
    answerStudents();
    dm->log(kFiscalCatalogueModule, name, QStringLiteral("ALTAS"));
    ui::plain(QStringLiteral("Se guardo la información."), QStringLiteral("Aulario"));
    limpiar();
}

// Follows the steps of btnGuardarClick(), but exempts id_fiscal from both duplicate checks so that
// the customer does not collide with itself.
void Tf_catalogo_fiscal::btnActualizarClick()
{
    if (!core::checkPermission(QStringLiteral("CAMBIOS"))) return;
    if (!validate()) return;
    if (rfcTaken(tRFC->text(), id_fiscal)) return;
    id_municipio = students::fiscal::id_municipio(dm->query_kvr1, cmbMuni->currentText(), cmbEdo->currentText());
    try {
        students::fiscal::update(dm->q1, customer(*this));
    } catch (const db::Error& e) {
        if (!e.isDuplicateKey() || !rfcTaken(tRFC->text(), id_fiscal)) throw;
        return;
    }
    const QString name = tnombre->text();
    answerStudents();
    ui::plain(QStringLiteral("Se guardo la información."), QStringLiteral("Aulario"));
    dm->log(kFiscalCatalogueModule, name, QStringLiteral("CAMBIOS"));
    limpiar();
}

// Relies on a loaded customer: only llenar_datos() enables this button, with id_fiscal set. The
// name is logged before limpiar() empties its field.
void Tf_catalogo_fiscal::btnEliminarClick()
{
    if (!core::checkPermission(QStringLiteral("BAJAS"))) return;
    if (!ui::ask(QStringLiteral("¿Desea continuar?"), QStringLiteral("Eliminando información"))) return;
    students::fiscal::remove(dm->q1, id_fiscal);
    ui::plain(QStringLiteral("Se eliminó la información."), QStringLiteral("Aulario"));
    dm->log(kFiscalCatalogueModule, tnombre->text(), QStringLiteral("BAJAS"));
    limpiar();
}

void Tf_catalogo_fiscal::btnLimpiarClick() { limpiar(); }

void Tf_catalogo_fiscal::bimprimirClick() { f_menu_principal->openScreen(QStringLiteral("Tf_reporte_fiscal")); }

void Tf_catalogo_fiscal::btnSalirClick() { close(); }

// Dereferences the shared search dialog, which must exist before the first click.
void Tf_catalogo_fiscal::btnBuscarClick() { ui::showModal(*f_catalago_fiscal_busqueda); }
