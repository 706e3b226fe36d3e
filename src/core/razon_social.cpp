/*
 * Keeps the companies of my_empresas in a modal dialog: a grid of all rows above which one company
 * is edited, added or removed. Showing the dialog runs FormShow, which refills the lists and loads
 * the company linked to the session's school; choosing a grid row loads another, and Limpiar
 * switches to adding a new one. Each successful write is logged and followed by FormShow.
 * id_empresa names the row that changes and removals act on. The methods share dm->query_kvr1, so
 * a result must be read out and closed before another method is called.
 */
#include "core/razon_social.h"
#include "core/companies.h"
#include "core/conexiones.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "core/validation.h"
#include "platform/db/query.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfrmRazonSocial* frmRazonSocial = nullptr;

namespace {
const QString kCompanyTitle = QStringLiteral("Empresas");
const QString kCompanyModule = QStringLiteral("EMPRESAS");
// The BD column holds this prefix plus the text of txtBD: load() strips it for display and
// company() puts it back.
const QString kCompanyPrefix = QStringLiteral("brz_");
// Both prompts sit at index 0 of their lists, so an index of 0 or less means that nothing is
// chosen.
const QString kCompanyStatePrompt = QStringLiteral(".: SELECCIONE UN ESTADO :.");
const QString kCompanyMunicipalityPrompt = QStringLiteral(".: SELECCIONE UN MUNICIPIO :.");
const QString kChooseCompany = QStringLiteral("Favor de Seleccionar la Razón Social.");

} // namespace

// Only builds and connects the widgets; the rows and lists are filled when the dialog is shown.
TfrmRazonSocial::TfrmRazonSocial(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRazonSocial"));
    setWindowTitle(kCompanyTitle);
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* f = new QGridLayout;
    txtEmpresa = ui::lineEdit(this, "txtEmpresa", 60, true);
    txtCalle = ui::lineEdit(this, "txtCalle", 50, true);
    txtNumExt = ui::lineEdit(this, "txtNumExt", 10, true);
    txtNumInt = ui::lineEdit(this, "txtNumInt", 10, true);
    txtCP = ui::lineEdit(this, "txtCP", 6, false);
    // At most six digits, typed or pasted.
    txtCP->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), txtCP));
    txtColonia = ui::lineEdit(this, "txtColonia", 50, true);
    cmbEstado = new QComboBox(this);
    cmbEstado->setObjectName(QStringLiteral("cmbEstado"));
    cmbCiudad = new QComboBox(this);
    cmbCiudad->setObjectName(QStringLiteral("cmbCiudad"));
    txtLocalidad = ui::lineEdit(this, "txtLocalidad", 25, true);
    txtPais = ui::lineEdit(this, "txtPais", 15, true);
    txtRFC = ui::lineEdit(this, "txtRFC", 16, true);
    txtBD = ui::lineEdit(this, "txtBD", 60, false);
    auto* bd = new QHBoxLayout;
    ui::fitColumns(QStringLiteral("my_empresas"), {{txtEmpresa, "Empresa"},
                                                   {txtCalle, "calle"},
                                                   {txtNumExt, "numext"},
                                                   {txtNumInt, "numint"},
                                                   {txtCP, "cp"},
                                                   {txtColonia, "colonia"},
                                                   {txtLocalidad, "localidad"},
                                                   {txtPais, "pais"},
                                                   {txtRFC, "rfc"}});
    // The column stores the prefix as well as the typed text, so the fit is given both.
    ui::fitColumn(txtBD, QStringLiteral("my_empresas"), QStringLiteral("BD"), kCompanyPrefix);
    bd->addWidget(new QLabel(kCompanyPrefix, this));
    bd->addWidget(txtBD, 1);
    const std::pair<const char*, QWidget*> rows[] = {{"Empresa:", txtEmpresa},
                                                     {"Calle:", txtCalle},
                                                     {"Número Exterior:", txtNumExt},
                                                     {"Número Interior:", txtNumInt},
                                                     {"CP:", txtCP},
                                                     {"Colonia:", txtColonia},
                                                     {"Estado:", cmbEstado},
                                                     {"Ciudad:", cmbCiudad},
                                                     {"Localidad:", txtLocalidad},
                                                     {"País:", txtPais},
                                                     {"RFC:", txtRFC}};
    // Two label and field pairs share a grid row: field 5 (Colonia) gets row 2, its label in
    // column 2 and its box in column 3.
    int r = 0;
    for (const auto& [label, w] : rows) {
        f->addWidget(new QLabel(QString::fromUtf8(label), this), r / 2, (r % 2) * 2);
        f->addWidget(w, r / 2, (r % 2) * 2 + 1);
        ++r;
    }
    // r is 11 after the loop, so the database name takes row 5, to the right of the RFC.
    f->addWidget(new QLabel(QStringLiteral("Base de datos:"), this), r / 2, (r % 2) * 2);
    f->addLayout(bd, r / 2, (r % 2) * 2 + 1);
    v->addLayout(f);

    v->addLayout(ui::buttonRow(this, {{&btnGuardar, "btnGuardar", QStringLiteral("Guardar")},
                                      {&btnActualizar, "btnActualizar", QStringLiteral("Cambios")},
                                      {&btnEliminar, "btnEliminar", QStringLiteral("Baja")},
                                      {&btnCancelar, "btnCancelar", QStringLiteral("Limpiar")},
                                      {&btnSalir, "btnSalir", QStringLiteral("Salir")}}));

    gridRazonSocial = new ui::Grid(this);
    gridRazonSocial->setObjectName(QStringLiteral("gridRazonSocial"));
    gridRazonSocial->setCols(13);
    // The headers follow the column order of the SELECT in recargarGrid(), which fills cells by
    // position. ID must stay in column 0, where the row choice reads it.
    gridRazonSocial->setHeaders({"ID", "EMPRESA", "CALLE", "NUM. EXT.", "NUM. INT.", "COLONIA", "CP", "ESTADO",
                                 "MUNICIPIO", QStringLiteral("PAÍS"), "LOCALIDAD", "RFC", "BD"});
    const int widths[] = {40, 400, 175, 60, 60, 150, 50, 70, 70, 70, 80, 110, 110};
    for (int c = 0; c < 13; ++c) gridRazonSocial->setColWidth(c, widths[c]);
    v->addWidget(gridRazonSocial, 1);
    resize(1000, 600);

    ui::connect(gridRazonSocial, &ui::Grid::rowChosen, this, &TfrmRazonSocial::gridRazonSocialDblClickCell);
    // activated is sent for a user's choice only, not when code sets the index, so load() has to
    // fill the municipalities itself.
    ui::connect(cmbEstado, &QComboBox::activated, this, &TfrmRazonSocial::cmbEstadoChange);
    ui::connect(btnGuardar, &QPushButton::clicked, this, &TfrmRazonSocial::btnGuardarClick);
    ui::connect(btnActualizar, &QPushButton::clicked, this, &TfrmRazonSocial::btnActualizarClick);
    ui::connect(btnEliminar, &QPushButton::clicked, this, &TfrmRazonSocial::btnEliminarClick);
    ui::connect(btnCancelar, &QPushButton::clicked, this, &TfrmRazonSocial::btnCancelarClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &TfrmRazonSocial::btnSalirClick);
}

void TfrmRazonSocial::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // A spontaneous show comes from the window system, such as restoring a minimised window;
        // running FormShow then would overwrite what the user has typed.
        if (!e->spontaneous()) FormShow();
    });
}

// Sets the mode for changing an existing company: no saving as new, and the database name locked.
// company() still reads the locked text, so a change passes on the name that was loaded.
void TfrmRazonSocial::stateLoaded()
{
    btnGuardar->setEnabled(false);
    btnActualizar->setEnabled(true);
    btnEliminar->setEnabled(true);
    txtBD->setReadOnly(true);
}

// Also serves as the refresh after each write and as the first half of btnCancelarClick(). When
// the session's school has no company, nothing is loaded, and the fields and id_empresa keep what
// they had.
void TfrmRazonSocial::FormShow()
{
    txtEmpresa->setFocus();
    stateLoaded();
    recargarGrid();
    {
        // Keeps the list silent while it is refilled; the block ends with these braces.
        const QSignalBlocker block(cmbEstado);
        cmbEstado->clear();
        cmbEstado->addItem(kCompanyStatePrompt);
        db::Query& q = dm->query_kvr1;
        q.sql(QStringLiteral("SELECT NOMBRE FROM cat_estados ORDER BY ID"));
        q.open();
        for (; !q.eof(); q.next()) cmbEstado->addItem(q.field("NOMBRE").str());
        q.close();
        cmbEstado->setCurrentIndex(0);
    }
    // The company is found through the school whose homoclabe equals the session's homoclave; the
    // first row counts if there are several.
    db::Query& q = dm->query_kvr1;
    q.sql(
        QStringLiteral("SELECT e.ID FROM my_empresas e JOIN colegios c ON c.FKempresa = e.ID WHERE c.homoclabe = :h"));
    q.param(":h", sesion.homoclave);
    q.open();
    // 0 stands for no linked company, and only a positive ID is loaded.
    const int id = q.eof() ? 0 : int(q.field("ID").integer());
    q.close();
    // load() puts its own statement on the same query object, so the ID was copied and the query
    // closed first.
    if (id > 0) load(id);
}

// Rebuilds the grid from the table in ID order. The thirteen selected columns match the thirteen
// headers one for one, so a column added here needs its header, its width and a higher count as
// well.
void TfrmRazonSocial::recargarGrid()
{
    gridRazonSocial->clearRows();
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral(
        "SELECT ID, Empresa, calle, numext, numint, colonia, cp, estado, municipio, pais, localidad, RFC, BD "
        "FROM my_empresas ORDER BY ID"));
    q.open();
    for (; !q.eof(); q.next()) {
        QStringList cells;
        for (int c = 0; c < 13; ++c) cells << q.field(c).str();
        gridRazonSocial->addRow(cells);
    }
    q.close();
}

// Refills the municipalities for the state now shown in cmbEstado, looked up by name and joined
// through the ESTADO key. The earlier choice is lost, as the list returns to its prompt, and
// without a match only the prompt remains.
void TfrmRazonSocial::estado_municipio()
{
    const QSignalBlocker block(cmbCiudad);
    cmbCiudad->clear();
    cmbCiudad->addItem(kCompanyMunicipalityPrompt);
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT m.NOMBRE FROM cat_municipios m JOIN cat_estados e ON e.ESTADO = m.ESTADO "
                         "WHERE e.NOMBRE = :n ORDER BY m.NOMBRE"));
    q.param(":n", cmbEstado->currentText());
    q.open();
    for (; !q.eof(); q.next()) cmbCiudad->addItem(q.field("NOMBRE").str());
    q.close();
    cmbCiudad->setCurrentIndex(0);
}

void TfrmRazonSocial::cmbEstadoChange() { estado_municipio(); }

// Copies one company into the fields and makes it the current one. The modes of the buttons are
// left alone, so a caller that may come from adding must call stateLoaded() too.
void TfrmRazonSocial::load(int id)
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT * FROM my_empresas WHERE ID = :id"));
    q.param(":id", id);
    q.open();
    // A row that is gone leaves the fields and id_empresa as they were.
    if (q.eof()) {
        q.close();
        return;
    }
    id_empresa = id;
    const std::pair<QLineEdit*, const char*> campos[] = {
        {txtEmpresa, "Empresa"}, {txtCalle, "calle"},         {txtNumExt, "numext"},
        {txtNumInt, "numint"},   {txtColonia, "colonia"},     {txtCP, "cp"},
        {txtPais, "pais"},       {txtLocalidad, "localidad"}, {txtRFC, "RFC"}};
    for (const auto& [e, column] : campos) e->setText(q.field(QString::fromLatin1(column)).str());
    QString bd = q.field("BD").str();
    // "brz_norte" is shown as "norte"; company() makes it "brz_norte" again.
    if (bd.startsWith(kCompanyPrefix)) bd = bd.mid(kCompanyPrefix.size());
    txtBD->setText(bd);
    // Both names are copied now because estado_municipio() replaces the statement of this same
    // query.
    const QString state = q.field("estado").str(), municipality = q.field("municipio").str();
    q.close();
    {
        const QSignalBlocker block(cmbEstado);
        // findText gives -1 for a name that is not in the catalogue; max turns that into 0, the
        // prompt, and checkRequired() then asks for a choice.
        cmbEstado->setCurrentIndex(std::max(0, cmbEstado->findText(state)));
    }
    // The municipality can be found only after the list of its state is in place, so this comes
    // between the two selections.
    estado_municipio();
    cmbCiudad->setCurrentIndex(std::max(0, cmbCiudad->findText(municipality)));
}

void TfrmRazonSocial::gridRazonSocialDblClickCell(int, int row)
{
    bool ok = false;
    // On a header row ok stays false, and an empty or non-numeric ID cell sets it false, so each
    // of them ends in the notice.
    const int id = row >= gridRazonSocial->fixedRows() ? gridRazonSocial->cell(0, row).toInt(&ok) : 0;
    if (!ok || id <= 0) {
        ui::notice(kChooseCompany);
        return;
    }
    load(id);
    // Leaves the adding mode if Limpiar had set it, so the chosen company can be changed or
    // removed.
    stateLoaded();
}

// Lists what must be filled before a write; the interior number and the locality may stay blank.
// withDatabase is true when adding: it also demands the database name, which is locked during a
// change, and shows messages as a titled information box instead of a notice.
bool TfrmRazonSocial::checkRequired(bool withDatabase)
{
    return core::passesRules(
        {
            {core::isBlank(txtEmpresa), "Ingresa el nombre de la empresa, por favor", txtEmpresa},
            {core::isBlank(txtCalle), "Ingresa la calle, por favor", txtCalle},
            {core::isBlank(txtNumExt), "Ingresa el número exterior, por favor", txtNumExt},
            {core::isBlank(txtColonia), "Ingresa colonia, por favor", txtColonia},
            {core::isBlank(txtCP), "Ingresa el Codigo Postal, por favor", txtCP},
            {cmbEstado->currentIndex() <= 0, "Selecciona el estado, por favor", cmbEstado},
            {cmbCiudad->currentIndex() <= 0, "Selecciona el municipio, por favor", cmbCiudad},
            {core::isBlank(txtPais), "Ingresa el país, por favor", txtPais},
            {core::isBlank(txtRFC), "Ingresa el RFC, por favor", txtRFC},
            {withDatabase && core::isBlank(txtBD), "Ingresa el nombre de la Base de datos, por favor", txtBD},
        },
        [withDatabase](const QString& m) { withDatabase ? ui::info(m, kCompanyTitle) : ui::notice(m); });
}

// Confirms that there is a current company and that its row still exists. An ID kept in the dialog
// is no proof, since the row may have been deleted after it was loaded. Tells the user to choose
// one when it answers false.
bool TfrmRazonSocial::companyLoaded()
{
    if (id_empresa > 0) {
        db::Query& q = dm->query_kvr1;
        q.sql(QStringLiteral("SELECT ID FROM my_empresas WHERE ID = :id"));
        q.param(":id", id_empresa);
        q.open();
        const bool found = !q.eof();
        q.close();
        if (found) return true;
    }
    ui::notice(kChooseCompany);
    return false;
}

namespace {
// The values are passed by position and are all texts, so a swapped pair would compile and be
// stored in the wrong columns. The order has to follow core::Company, and the prefix is added to
// the database name here.
core::Company company(const TfrmRazonSocial& f)
{
    return {f.txtEmpresa->text(), f.txtCalle->text(),     f.txtNumExt->text(),        f.txtNumInt->text(),
            f.txtColonia->text(), f.txtCP->text(),        f.cmbEstado->currentText(), f.cmbCiudad->currentText(),
            f.txtPais->text(),    f.txtLocalidad->text(), f.txtRFC->text(),           kCompanyPrefix + f.txtBD->text()};
}
} // namespace

// Adds the fields as a new company after four gates: the right, repeated names, required fields
// and the user's confirmation. A failed gate leaves the dialog as it is, with the typed text
// intact.
void TfrmRazonSocial::btnGuardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    db::Query& q = dm->query_kvr1;
    const auto exists = [&q](const char* column, const QString& value) {
        // The column name becomes part of the SQL text, so it must be a literal from this code;
        // the typed value goes in as a parameter.
        q.sql(QStringLiteral("SELECT ID FROM my_empresas WHERE %1 = :v").arg(QLatin1String(column)));
        q.param(":v", value);
        q.open();
        const bool found = !q.eof();
        q.close();
        return found;
    };
    const auto companyRepeated = [this] {
        ui::error(QStringLiteral("Ya existe la empresa"), kCompanyTitle);
        txtEmpresa->setFocus();
    };
    const auto databaseRepeated = [this] {
        ui::error(QStringLiteral("Ya existe la Base de Datos"), kCompanyTitle);
        txtBD->setFocus();
    };
    if (exists("Empresa", txtEmpresa->text())) return companyRepeated();
    // Compared with the prefix because the column stores it; "norte" alone would not find
    // "brz_norte".
    if (exists("BD", kCompanyPrefix + txtBD->text())) return databaseRepeated();
    if (!checkRequired(true)) return;
    if (!ui::ask(QStringLiteral("¿Están correctos los datos?"), kCompanyTitle)) return;
    qint64 newId = 0;
    // The look-ups above ran before the user answered the question, so a name can be taken in
    // between; the result of the save is what counts, and it leads to the same messages.
    switch (core::addCompany(q, company(*this), &newId)) {
    case core::CompanySave::DatabaseTaken: return databaseRepeated();
    case core::CompanySave::CompanyTaken: return companyRepeated();
    case core::CompanySave::Saved: break;
    }
    const QString id = QString::number(newId);
    ui::info(QStringLiteral("Se guardó correctamente la empresa"), kCompanyTitle);
    dm->log(kCompanyModule, id, QStringLiteral("ALTAS"));
    // Returns to the changing mode with the session's own company loaded, not the one just added.
    FormShow();
}

// Writes the fields over the row of id_empresa. The row is checked before the fields, so a user
// without a current company is told to choose one rather than to fill in blanks.
void TfrmRazonSocial::btnActualizarClick()
{
    if (!core::checkPermission(QStringLiteral("CAMBIOS"))) return;
    if (!companyLoaded()) return;
    if (!checkRequired(false)) return;
    if (!ui::ask(QStringLiteral("¿Están correctos los datos?"), kCompanyTitle)) return;
    const core::CompanySave saved = core::changeCompany(dm->query_kvr1, id_empresa, company(*this));
    if (saved != core::CompanySave::Saved) {
        // Any result other than Saved or DatabaseTaken is reported as a repeated company.
        ui::error(saved == core::CompanySave::DatabaseTaken ? QStringLiteral("Ya existe la Base de Datos")
                                                            : QStringLiteral("Ya existe la empresa"),
                  kCompanyTitle);
        txtEmpresa->setFocus();
        return;
    }
    ui::notice(QStringLiteral("Se actualizó correctamente la empresa"));
    // Logged before FormShow(), which may load another company and so replace id_empresa.
    dm->log(kCompanyModule, QString::number(id_empresa), QStringLiteral("CAMBIOS"));
    FormShow();
}

// Removes the current company unless a school still refers to it. As FormShow() picks its company
// through such a school, the one it loads is normally refused here, and a removable one is chosen
// from the grid.
void TfrmRazonSocial::btnEliminarClick()
{
    if (!core::checkPermission(QStringLiteral("BAJAS"))) return;
    if (!companyLoaded()) return;
    db::Query& q = dm->query_kvr1;
    // One row is enough to show that a school is attached.
    q.sql(QStringLiteral("SELECT id_colegio FROM colegios WHERE FKempresa = :id LIMIT 1"));
    q.param(":id", id_empresa);
    q.open();
    const bool attachments = !q.eof();
    q.close();
    if (attachments) {
        ui::notice(QStringLiteral("No se puede eliminar la Empresa, ya que tiene colegios adjuntos."));
        return;
    }
    if (!ui::ask(QStringLiteral("¿Desea dar de baja la empresa?"), kCompanyTitle)) return;
    core::removeCompany(q, id_empresa);
    ui::notice(QStringLiteral("Se elimino correctamente la empresa."));
    // As with a change, the ID is logged before the refresh can replace it.
    dm->log(kCompanyModule, QString::number(id_empresa), QStringLiteral("BAJAS"));
    FormShow();
}

// Empties the input fields only: id_empresa, the buttons and the lock on txtBD stay as they are.
void TfrmRazonSocial::LimpiarCampos()
{
    for (QLineEdit* e :
         {txtEmpresa, txtCalle, txtNumExt, txtNumInt, txtCP, txtColonia, txtLocalidad, txtPais, txtRFC, txtBD})
        e->clear();
    {
        const QSignalBlocker block(cmbEstado);
        cmbEstado->setCurrentIndex(0);
    }
    // This blocker lasts to the end of the method. The list keeps its prompt alone, in step with
    // the state set back to its own prompt.
    const QSignalBlocker block(cmbCiudad);
    cmbCiudad->clear();
    cmbCiudad->addItem(kCompanyMunicipalityPrompt);
}

// Switches to adding a new company. FormShow() has to come first: it sets the changing mode and
// may load a company, which would undo the button states, the unlocked database name and the
// emptied fields set below.
void TfrmRazonSocial::btnCancelarClick()
{
    FormShow();
    btnGuardar->setEnabled(true);
    btnActualizar->setEnabled(false);
    btnEliminar->setEnabled(false);
    txtBD->setReadOnly(false);
    LimpiarCampos();
}

void TfrmRazonSocial::btnSalirClick() { close(); }
