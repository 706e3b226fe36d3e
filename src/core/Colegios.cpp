/*
 * Maintains the table of schools through two dialogs, one that edits a school and one that finds
 * it by name. The name box drives the editing form: a change to it looks the text up in colegios,
 * fills or empties the other fields and decides whether the buttons offer an add or a change and
 * delete. The lists show readable names, while hidden boxes keep the company and tax ids that are
 * saved. Adding and changing go through a permission check, verificaCampos, a core call and a log
 * entry. The finder hands over its choice by writing the name box. Both dialogs look things up
 * through the one dm->query_kvr1, so a result must be read out before the next lookup starts.
 */
#include "core/Colegios.h"
#include "core/conexiones.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "core/validation.h"
#include "platform/db/query.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "platform/ui/search_grid.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Both pointers must be set before the finder is used: BitBtn6Click dereferences
// frmBusqueda_colegio, and that dialog writes its choice through frmColegios.
TfrmColegios* frmColegios = nullptr;
TfrmBusqueda_colegio* frmBusqueda_colegio = nullptr;

namespace {

// Doubles as the first argument of dm->log, so a new wording here also changes what later log
// entries carry.
const QString kSchoolsTitle = QStringLiteral("Colegios");
// The state, municipality and company prompts are displayed text, not rows read from the
// catalogues. verificaCampos compares the lists against these same constants to tell that nothing
// was chosen, so both sides must keep using them.
const QString kSchoolStatePrompt = QStringLiteral("Seleccione un estado");
const QString kSchoolMunicipalityPrompt = QStringLiteral("Seleccione un municipio");
const QString kCompanyPrompt = QStringLiteral("Seleccione una empresa");
// Unlike the other prompts this one is a real item, at index 0 of cmbBanco, so an index of 0 or
// less means no bank.
const QString kBankPrompt = QStringLiteral(".::SELECCIONAR::.");

QString schoolsText(const QComboBox* c) { return c->currentText(); }

// Text that is not a whole number gives a default-built Value instead of 0: " 12 " becomes 12,
// while "" and "12.5" give the empty one. An id that was never filled is therefore not mistaken
// for id 0.
db::Value integer(const QLineEdit* e)
{
    bool ok = false;
    const int v = e->text().trimmed().toInt(&ok);
    return ok ? db::Value(v) : db::Value();
}

// The record's boxes of colegios text columns besides its name: the ones
// fitted to their columns and loaded with the school.
ui::ColumnEdits recordEdits(const TfrmColegios& f)
{
    // The constructor fits these boxes and Edit1Change loads and clears them, both from this list.
    // Saving does not use it: a new text column must also be added to columns(). The name stays
    // out because loading it would rewrite the very box whose change started the load.
    return {{f.Edit2, "calle"},
            {f.Edit3, "numext"},
            {f.Edit4, "numint"},
            {f.Edit5, "colonia"},
            {f.Edit6, "cp"},
            {f.Edit7, "pais"},
            {f.Edit8, "localidad"},
            {f.Edit9, "correo_colegio"},
            {f.Edit10, "homoclabe"},
            {f.Edit11, "telefono"},
            {f.Edit12, "Registro_Patronal"},
            {f.Edit13, "folder_factura"},
            {f.Edit14, "folder_escolar"},
            {f.tCuenta, "cuenta"}};
}

} // namespace

TfrmColegios::TfrmColegios(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmColegios"));
    setWindowTitle(kSchoolsTitle);
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* header = new QLabel(QStringLiteral("   Colegios"), this);
    header->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(header);

    auto* f = new QGridLayout;
    int r = 0;
    // Places a label and its field in a half of the grid: column 0 is the left half, column 2 the
    // right. Only a right-hand call moves to the next line, so calls must come in pairs, left
    // first. Domicilio takes columns 0 and 1, then Número exterior takes 2 and 3 of the same line
    // and r goes up by one.
    auto row = [&](const QString& label, QWidget* w, int col = 0) {
        f->addWidget(new QLabel(label, this), r, col);
        f->addWidget(w, r, col + 1);
        if (col == 2) ++r;
    };
    Edit1 = ui::lineEdit(this, "Edit1", 100, false);
    ui::noDigits(Edit1, ui::Letters::Upper,
                 ui::KeyRefusal{ui::kNoNumbers, QStringLiteral("Aviso"), ui::Icon::Information});
    Edit16 = ui::lineEdit(this, "Edit16", 11, false);
    // The id is never typed: it comes from the loaded row, or from BitBtn2Click when a school is
    // added.
    Edit16->setReadOnly(true);
    f->addWidget(new QLabel(QStringLiteral("Nombre del Colegio:"), this), r, 0);
    f->addWidget(Edit1, r, 1);
    // The school's id, named after its column.
    auto* id = new QHBoxLayout;
    id->addWidget(new QLabel(QStringLiteral("ID Colegio:"), this));
    id->addWidget(Edit16, 1);
    f->addLayout(id, r, 2, 1, 2);
    ++r;
    Edit2 = ui::lineEdit(this, "Edit2", 100, true);
    Edit3 = ui::lineEdit(this, "Edit3", 10, true);
    ui::decimalKeys(Edit3, ui::KeyRefusal{ui::kNoLetters, QStringLiteral("Aviso"), ui::Icon::Information});
    Edit4 = ui::lineEdit(this, "Edit4", 10, true);
    Edit5 = ui::lineEdit(this, "Edit5", 100, true);
    Edit6 = ui::lineEdit(this, "Edit6", 10, true);
    ui::decimalKeys(Edit6, ui::KeyRefusal{ui::kNoLetters, QStringLiteral("Aviso"), ui::Icon::Information});
    ComboBox1 = ui::promptList(this, "ComboBox1");
    ComboBox2 = ui::promptList(this, "ComboBox2");
    Edit7 = ui::lineEdit(this, "Edit7", 40, true);
    Edit8 = ui::lineEdit(this, "Edit8", 80, true);
    Edit9 = ui::lineEdit(this, "Edit9", 100, true);
    Edit10 = ui::lineEdit(this, "Edit10", 20, false);
    Edit11 = ui::lineEdit(this, "Edit11", 30, false);
    ComboBox3 = ui::promptList(this, "ComboBox3");
    Edit12 = ui::lineEdit(this, "Edit12", 30, true);
    Edit13 = ui::lineEdit(this, "Edit13", 100, true);
    Edit14 = ui::lineEdit(this, "Edit14", 100, true);
    ComboBox4 = ui::promptList(this, "ComboBox4");
    cmbBanco = new QComboBox(this);
    cmbBanco->setObjectName(QStringLiteral("cmbBanco"));
    cmbBanco->addItems({kBankPrompt, QStringLiteral("BANCOMER"), QStringLiteral("SANTANDER")});
    tCuenta = ui::lineEdit(this, "tCuenta", 30, false);
    row(QStringLiteral("Domicilio:"), Edit2);
    row(QStringLiteral("Número exterior:"), Edit3, 2);
    row(QStringLiteral("Número interior:"), Edit4);
    row(QStringLiteral("Colonia:"), Edit5, 2);
    row(QStringLiteral("Codigo Postal:"), Edit6);
    row(QStringLiteral("Estado:"), ComboBox1, 2);
    row(QStringLiteral("Municipio:"), ComboBox2);
    row(QStringLiteral("País:"), Edit7, 2);
    row(QStringLiteral("Localidad:"), Edit8);
    row(QStringLiteral("Correo del colegio:"), Edit9, 2);
    row(QStringLiteral("Homoclave:"), Edit10);
    row(QStringLiteral("Teléfono:"), Edit11, 2);
    row(QStringLiteral("Empresa que pertenece:"), ComboBox3);
    row(QStringLiteral("Registro Patronal:"), Edit12, 2);
    row(QStringLiteral("Folder factura:"), Edit13);
    row(QStringLiteral("Folder escolar:"), Edit14, 2);
    row(QStringLiteral("I.V.A"), ComboBox4);
    QWidget* status = ui::radioPair(this, rdbActivo, "rdbActivo", QStringLiteral("Activo"), rdbNoActivo, "rdbNoActivo",
                                    QStringLiteral("No Activo"));
    row(QStringLiteral("Status:"), status, 2);
    row(QStringLiteral("Banco:"), cmbBanco);
    row(QStringLiteral("Núm de Cuenta:"), tCuenta, 2);
    v->addLayout(f);
    // These hidden boxes hold what the lists cannot show: Edit15 the company's id, Edit17 the tax
    // row's id and Edit18 the company's database name. They are filled by Edit1Change when a
    // school loads and by the list handlers when the user picks an entry.
    Edit15 = ui::lineEdit(this, "Edit15", 11, false);
    Edit17 = ui::lineEdit(this, "Edit17", 11, false);
    Edit18 = ui::lineEdit(this, "Edit18", 64, false);
    for (QLineEdit* e : {Edit15, Edit17, Edit18}) e->hide();
    ui::ColumnEdits fitted = recordEdits(*this);
    // The name is fitted to its column here, apart from the others, because recordEdits leaves it
    // out.
    fitted.insert(fitted.begin(), {Edit1, "nombre_colegio"});
    ui::fitColumns(QStringLiteral("colegios"), fitted);
    ui::fitNumber(Edit15, QStringLiteral("colegios"), QStringLiteral("FKempresa"));
    ui::fitNumber(Edit17, QStringLiteral("colegios"), QStringLiteral("iva"));
    ui::writesNoColumn(Edit18); // the company's database, named in statements

    v->addLayout(ui::buttonRow(this, {{&BitBtn2, "BitBtn2", QStringLiteral("Agregar")},
                                      {&BitBtn3, "BitBtn3", QStringLiteral("Modificar")},
                                      {&BitBtn4, "BitBtn4", QStringLiteral("Eliminar")},
                                      {&BitBtn5, "BitBtn5", QStringLiteral("Cancelar")},
                                      {&BitBtn6, "BitBtn6", QStringLiteral("Buscar")},
                                      {&BitBtn1, "BitBtn1", QStringLiteral("Salir")}}));
    resize(860, 520);

    // textChanged also fires when code sets the text, which is how the finder gets a school
    // loaded. The lists use activated, which Qt emits only for a user's choice, so showing a
    // loaded school does not run their handlers and overwrite its municipality or ids.
    ui::connect(Edit1, &QLineEdit::textChanged, this, &TfrmColegios::Edit1Change);
    ui::connect(ComboBox1, &QComboBox::activated, this, &TfrmColegios::ComboBox1Change);
    ui::connect(ComboBox3, &QComboBox::activated, this, &TfrmColegios::ComboBox3Change);
    ui::connect(ComboBox4, &QComboBox::activated, this, &TfrmColegios::ComboBox4Change);
    ui::connect(BitBtn2, &QPushButton::clicked, this, &TfrmColegios::BitBtn2Click);
    ui::connect(BitBtn3, &QPushButton::clicked, this, &TfrmColegios::BitBtn3Click);
    ui::connect(BitBtn4, &QPushButton::clicked, this, &TfrmColegios::BitBtn4Click);
    ui::connect(BitBtn5, &QPushButton::clicked, this, &TfrmColegios::BitBtn5Click);
    ui::connect(BitBtn6, &QPushButton::clicked, this, &TfrmColegios::BitBtn6Click);
    ui::connect(BitBtn1, &QPushButton::clicked, this, &TfrmColegios::BitBtn1Click);
}

void TfrmColegios::showEvent(QShowEvent* e)
{
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Running FormShow for those would reload the school and discard unsaved typing.
    ui::guarded([&] {
        QDialog::showEvent(e);
        if (!e->spontaneous()) FormShow();
    });
}

void TfrmColegios::FormShow()
{
    Edit1->setText(sesion.nombre_colegio);
    ComboBox2->clear();
    db::Query& q = dm->query_kvr1;
    // Refills a list from one column of a query. The list's signals are blocked while it changes,
    // and the query is closed at the end so that the next call can reuse it.
    const auto fill = [&q](QComboBox* c, const QString& sql, const char* column) {
        const QSignalBlocker block(c);
        c->clear();
        q.sql(sql);
        q.open();
        for (; !q.eof(); q.next()) c->addItem(q.field(QString::fromLatin1(column)).str());
        q.close();
    };
    fill(ComboBox1, QStringLiteral("SELECT NOMBRE FROM cat_estados ORDER BY ID"), "NOMBRE");
    fill(ComboBox3, QStringLiteral("SELECT Empresa FROM my_empresas ORDER BY ID"), "Empresa");
    fill(ComboBox4, QStringLiteral("SELECT porcentaje FROM ban_impuestos ORDER BY id"), "porcentaje");
    // Setting the name above may already have run the lookup, but before the lists had entries to
    // match against. It runs again now that they are filled, and this also covers a name equal to
    // the one already in the box, for which setText emits nothing.
    Edit1Change();
}

// The buttons for a form with no stored school loaded: adding is possible, changing and deleting
// are not. A successful lookup in Edit1Change sets the opposite.
void TfrmColegios::newState()
{
    BitBtn2->setEnabled(true);
    BitBtn3->setEnabled(false);
    BitBtn4->setEnabled(false);
}

void TfrmColegios::Edit1Change()
{
    // limpiar empties the name box while this flag is set. Without the check that clearing would
    // land in the branch below and run limpiar again inside itself.
    if (limpiando_) return;
    if (Edit1->text().isEmpty()) {
        limpiar();
        newState();
        return;
    }
    db::Query& q = dm->query_kvr1;
    // The match is on the whole name, not a part of it. The left joins keep a school whose company
    // or tax row no longer exists; its joined columns are then null.
    q.sql(QStringLiteral("SELECT c.*, e.Empresa AS empresa_nombre, i.porcentaje FROM colegios c "
                         "LEFT JOIN my_empresas e ON e.ID = c.FKempresa LEFT JOIN ban_impuestos i ON i.id = c.iva "
                         "WHERE c.nombre_colegio = :n"));
    q.param(":n", Edit1->text());
    q.open();
    ui::ColumnEdits campos = recordEdits(*this);
    // The id boxes are loaded and cleared along with the text boxes, so a name that matches
    // nothing cannot keep the ids of the school shown before. Edit18 is handled apart because its
    // value is not in this query.
    campos.insert(campos.end(), {{Edit16, "id_colegio"}, {Edit15, "FKempresa"}, {Edit17, "iva"}});
    if (q.eof()) {
        q.close();
        for (const auto& [e, column] : campos) e->clear();
        Edit18->clear();
        ui::showText(ComboBox1, kSchoolStatePrompt);
        ui::showText(ComboBox2, kSchoolMunicipalityPrompt);
        ui::showText(ComboBox3, kCompanyPrompt);
        ui::showText(ComboBox4, QString());
        cmbBanco->setCurrentIndex(0);
        newState();
        return;
    }
    for (const auto& [e, column] : campos) e->setText(q.field(QString::fromLatin1(column)).str());
    // The stored state is shown as text first, so one missing from the catalogue still appears; if
    // the list has it, its entry is selected as well.
    ui::showText(ComboBox1, q.field("estado").str());
    const int state = ComboBox1->findText(q.field("estado").str());
    if (state >= 0) {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(state);
    }
    // Only the stored municipality is shown and the list stays empty. ComboBox1Change fills it
    // when the user picks a state.
    ComboBox2->clear();
    ui::showText(ComboBox2, q.field("municipio").str());
    const int bank = cmbBanco->findText(q.field("banco_cuenta").str());
    // findText gives -1 for a bank not in the list and 0 for the prompt, and both end on the
    // prompt. The third item gives 2 and is selected.
    cmbBanco->setCurrentIndex(bank > 0 ? bank : 0);
    (q.field("estado_colegio").integer() == 1 ? rdbActivo : rdbNoActivo)->setChecked(true);
    const int company = ComboBox3->findText(q.field("empresa_nombre").str());
    if (company >= 0) {
        const QSignalBlocker block(ComboBox3);
        ComboBox3->setCurrentIndex(company);
    } else {
        ui::showText(ComboBox3, q.field("empresa_nombre").str());
    }
    ui::showText(ComboBox4, q.field("porcentaje").str());
    const int iva = ComboBox4->findText(q.field("porcentaje").str());
    // The null test keeps a school without a tax row from matching a list entry whose text happens
    // to be empty.
    if (iva >= 0 && !q.field("porcentaje").isNull()) {
        const QSignalBlocker block(ComboBox4);
        ComboBox4->setCurrentIndex(iva);
    }
    // The same query object is reused just below, so whatever is needed from the school's row must
    // be read before this point.
    q.close();
    // The company's database name, for a later add under another name.
    q.sql(QStringLiteral("SELECT BD FROM my_empresas WHERE ID = :id"));
    q.param(":id", integer(Edit15));
    q.open();
    // Left empty when the company is gone. verificaCampos looks the id up again and refuses to
    // save in that case.
    Edit18->setText(q.eof() ? QString() : q.field("BD").str());
    q.close();
    BitBtn3->setEnabled(true);
    BitBtn4->setEnabled(true);
    BitBtn5->setEnabled(true);
    BitBtn2->setEnabled(false);
}

// Lists the chosen state's municipalities by name. The two catalogues are joined on ESTADO because
// the list holds the state's name, not its key. The first municipality is selected; a state with
// none shows the prompt, which verificaCampos refuses.
void TfrmColegios::ComboBox1Change()
{
    ComboBox2->clear();
    ComboBox2->setEnabled(true);
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT m.NOMBRE FROM cat_municipios m JOIN cat_estados e ON e.ESTADO = m.ESTADO "
                         "WHERE e.NOMBRE = :n ORDER BY m.NOMBRE"));
    q.param(":n", ComboBox1->currentText());
    q.open();
    {
        const QSignalBlocker block(ComboBox2);
        for (; !q.eof(); q.next()) ComboBox2->addItem(q.field("NOMBRE").str());
    }
    q.close();
    if (ComboBox2->count() > 0)
        ComboBox2->setCurrentIndex(0);
    else
        ui::showText(ComboBox2, kSchoolMunicipalityPrompt);
}

// The company is picked by name but saved by id, so the id goes to Edit15 for columns() and
// verificaCampos, and the database name to Edit18 for addSchool.
void TfrmColegios::ComboBox3Change()
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT ID, BD FROM my_empresas WHERE Empresa = :e"));
    q.param(":e", ComboBox3->currentText());
    q.open();
    if (!q.eof()) {
        Edit15->setText(q.field("ID").str());
        Edit18->setText(q.field("BD").str());
    }
    q.close();
}

void TfrmColegios::ComboBox4Change()
{
    db::Query& q = dm->query_kvr1;
    // Several tax rows may share a percentage, and the lowest id wins: with ids 2 and 5 both at
    // 16, picking 16 stores 2. A loaded school that has id 5 keeps it in Edit17 until the user
    // picks from the list.
    q.sql(QStringLiteral("SELECT id FROM ban_impuestos WHERE porcentaje = :p ORDER BY id LIMIT 1"));
    q.param(":p", ComboBox4->currentText());
    q.open();
    if (!q.eof()) Edit17->setText(q.field("id").str());
    q.close();
}

// Returns the form to its blank state. Edit16 is left as it is on purpose of its callers:
// BitBtn2Click still reads the id from it after calling this.
void TfrmColegios::limpiar()
{
    limpiando_ = true;
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12, Edit13,
                         Edit14, Edit15, tCuenta})
        e->clear();
    limpiando_ = false;
    ui::showText(ComboBox1, kSchoolStatePrompt);
    ui::showText(ComboBox2, kSchoolMunicipalityPrompt);
    ui::showText(ComboBox3, kCompanyPrompt);
    ui::showText(ComboBox4, QString());
    cmbBanco->setCurrentIndex(0);
    // Neither status stays chosen, so verificaCampos makes the user pick one for the next school.
    ui::uncheck(rdbActivo);
    ui::uncheck(rdbNoActivo);
    Edit1->setFocus();
    newState();
}

// Tells whether the form can be saved, informing the user when it cannot. The interior number and
// the account have no rule and may stay blank. It uses the shared query, so callers must have
// finished with theirs first.
bool TfrmColegios::verificaCampos()
{
    // The hidden id may name a company deleted since the school was loaded.
    const auto companyExists = [this] {
        // A blank id is refused without asking the database.
        if (core::isBlank(Edit15)) return false;
        db::Query& q = dm->query_kvr1;
        q.sql(QStringLiteral("SELECT ID FROM my_empresas WHERE ID = :id"));
        q.param(":id", integer(Edit15));
        q.open();
        const bool exists = !q.eof();
        q.close();
        return exists;
    };
    // The conditions are worked out while this list is built, before passesRules runs. The company
    // lookup therefore happens even when an earlier field is blank, and is skipped only while the
    // company list still shows its prompt.
    const bool campos = core::passesRules(
        {
            {core::isBlank(Edit1), "Favor de introducir Nombre del colegio !", Edit1},
            {core::isBlank(Edit2), "Favor de introducir Domicilio !", Edit2},
            {core::isBlank(Edit3), "Favor de introducir Número exterior !", Edit3},
            {core::isBlank(Edit5), "Favor de introducir Colonia !", Edit5},
            {core::isBlank(Edit6), "Favor de introducir Codigo Postal !", Edit6},
            {schoolsText(ComboBox1) == kSchoolStatePrompt || schoolsText(ComboBox1).trimmed().isEmpty(),
             "Favor de introducir un Estado !", ComboBox1},
            {schoolsText(ComboBox2) == kSchoolMunicipalityPrompt || schoolsText(ComboBox2).trimmed().isEmpty(),
             "Favor de introducir un Municipio !", ComboBox2},
            {core::isBlank(Edit7), "Favor de introducir Pais !", Edit7},
            {core::isBlank(Edit8), "Favor de introducir Localidad !", Edit8},
            {core::isBlank(Edit9), "Favor de introducir Correo del colegio !", Edit9},
            {core::isBlank(Edit10), "Favor de introducir Homoclave !", Edit10},
            {core::isBlank(Edit11), "Favor de introducir Teléfono !", Edit11},
            // The company counts as chosen only with its id known.
            {schoolsText(ComboBox3) == kCompanyPrompt || !companyExists(),
             "Favor de introducir empresa que pertenece !", ComboBox3},
            {core::isBlank(Edit12), "Favor de introducir Registro patronal !", Edit12},
            {core::isBlank(Edit13), "Favor de introducir Folder de factura !", Edit13},
            {core::isBlank(Edit14), "Favor de introducir Folder escolar !", Edit14},
            {schoolsText(ComboBox4).isEmpty() || core::isBlank(Edit17), "Favor de seleccionar I.V.A !", ComboBox4},
            {!rdbActivo->isChecked() && !rdbNoActivo->isChecked(), "Favor de seleccionar un status para el colegio",
             nullptr},
        },
        [](const QString& m) { ui::info(m, kSchoolsTitle); });
    if (!campos) return false;
    // Without this check the prompt itself would be saved as the bank, since columns() writes the
    // list's current text.
    if (cmbBanco->currentIndex() <= 0) {
        ui::notice(QStringLiteral("Selecciona un banco."));
        return false;
    }
    return true;
}

// Turns a duplicate key error into a message on the field at fault: 20 stands for the name and 21
// for the homoclave. True means the user has been told; on false the caller throws the error on,
// so other failures are not swallowed.
bool TfrmColegios::isDuplicate(const db::Error& e)
{
    if (!e.isDuplicateKey()) return false;
    const int m = core::duplicateSchoolMessage(e.message());
    if (m == 20)
        ui::error(QStringLiteral("Ya existe el nombre del colegio, favor de corregirlo."), QStringLiteral("Atención"));
    else if (m == 21)
        ui::error(QStringLiteral("Ya existe la Homoclave, favor de corregirlo."), QStringLiteral("Atención"));
    else
        return false;
    (m == 20 ? Edit1 : Edit10)->setFocus();
    return true;
}

// Gathers the values to save as column and value pairs. An add includes the name; a change leaves
// it out, because there the name says which school to change. It does no checking itself, so
// verificaCampos must have passed.
core::SchoolColumns TfrmColegios::columns(bool withName) const
{
    core::SchoolColumns c;
    if (withName) c.emplace_back(QStringLiteral("nombre_colegio"), Edit1->text());
    c.emplace_back(QStringLiteral("calle"), Edit2->text());
    c.emplace_back(QStringLiteral("numext"), Edit3->text());
    c.emplace_back(QStringLiteral("numint"), Edit4->text());
    c.emplace_back(QStringLiteral("colonia"), Edit5->text());
    c.emplace_back(QStringLiteral("cp"), Edit6->text());
    c.emplace_back(QStringLiteral("estado"), ComboBox1->currentText());
    c.emplace_back(QStringLiteral("municipio"), ComboBox2->currentText());
    c.emplace_back(QStringLiteral("pais"), Edit7->text());
    c.emplace_back(QStringLiteral("localidad"), Edit8->text());
    c.emplace_back(QStringLiteral("correo_colegio"), Edit9->text());
    c.emplace_back(QStringLiteral("homoclabe"), Edit10->text());
    c.emplace_back(QStringLiteral("telefono"), Edit11->text());
    c.emplace_back(QStringLiteral("Registro_Patronal"), Edit12->text());
    // The company and the tax are saved by the ids in the hidden boxes, not by the texts their
    // lists show.
    c.emplace_back(QStringLiteral("FKempresa"), integer(Edit15));
    c.emplace_back(QStringLiteral("folder_factura"), Edit13->text());
    c.emplace_back(QStringLiteral("folder_escolar"), Edit14->text());
    c.emplace_back(QStringLiteral("iva"), integer(Edit17));
    c.emplace_back(QStringLiteral("cuenta"), tCuenta->text());
    c.emplace_back(QStringLiteral("banco_cuenta"), cmbBanco->currentText());
    // Edit1Change reads this back by comparing it with 1. With neither button checked it would
    // yield "0", a case verificaCampos stops beforehand.
    c.emplace_back(QStringLiteral("estado_colegio"),
                   rdbActivo->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return c;
}

void TfrmColegios::BitBtn2Click()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    db::Query& q = dm->query_kvr1;
    // This number is only provisional: with 7 as the highest id it shows 8, and in an empty table
    // 1. The id that counts is the one addSchool returns, which replaces it below.
    q.sql(QStringLiteral("SELECT COALESCE(MAX(id_colegio), 0) + 1 AS siguiente FROM colegios"));
    q.open();
    Edit16->setText(q.field("siguiente").str());
    q.close();
    if (!verificaCampos()) return;
    // Column names cannot be bound as parameters, so the name goes into the statement's text and
    // only the value is bound. Both calls pass literals from this method.
    const auto exists = [&q](const char* column, const QString& value) {
        q.sql(QStringLiteral("SELECT id_colegio FROM colegios WHERE %1 = :v").arg(QLatin1String(column)));
        q.param(":v", value);
        q.open();
        const bool found = !q.eof();
        q.close();
        return found;
    };
    // Looking first gives a clear message before anything is written. Another workstation may
    // still add the same name or homoclave between this look and the insert, which is why the
    // insert's duplicate error is handled too.
    if (exists("nombre_colegio", Edit1->text())) {
        ui::error(QStringLiteral("Ya existe el nombre del colegio, favor de corregirlo."), QStringLiteral("Atención"));
        Edit1->setFocus();
        return;
    }
    if (exists("homoclabe", Edit10->text())) {
        ui::error(QStringLiteral("Ya existe la Homoclave, favor de corregirlo."), QStringLiteral("Atención"));
        Edit10->setFocus();
        return;
    }
    qint64 id = 0;
    try {
        id = core::addSchool(dm->CONEXION_KVR, columns(true), Edit18->text(), Edit10->text());
    } catch (const db::Error& e) {
        // The form stays filled after a duplicate, so only the field at fault has to be corrected.
        if (isDuplicate(e)) return;
        throw;
    }
    // Must come before the log call, which takes the id from this box.
    Edit16->setText(QString::number(id));
    ui::info(QStringLiteral("Colegio insertado correctamente !"), kSchoolsTitle);
    limpiar();
    dm->log(kSchoolsTitle, Edit16->text(), QStringLiteral("ALTAS"));
}

void TfrmColegios::BitBtn3Click()
{
    if (!core::checkPermission(QStringLiteral("CAMBIOS"))) return;
    // Declining clears the form and drops the edits, whereas a failed check further down keeps
    // them for correction.
    if (!ui::ask(QStringLiteral("¿Desea modificar el Colegio?"), kSchoolsTitle)) {
        limpiar();
        return;
    }
    if (!verificaCampos()) return;
    try {
        // The button is enabled only after a lookup found this name, so the text names a school
        // that existed when it was loaded. Typing another name starts a new lookup, so this form
        // does not rename a school.
        core::changeSchool(dm->query_kvr1, columns(false), Edit1->text());
    } catch (const db::Error& e) {
        if (isDuplicate(e)) return;
        throw;
    }
    ui::info(QStringLiteral("Colegio modificado correctamente !"), kSchoolsTitle);
    dm->log(kSchoolsTitle, Edit16->text(), QStringLiteral("CAMBIOS"));
    limpiar();
    newState();
}

void TfrmColegios::BitBtn4Click()
{
    if (!core::checkPermission(QStringLiteral("BAJAS"))) return;
    if (!ui::ask(QStringLiteral("¿Desea eliminar la escuela?"), kSchoolsTitle)) {
        newState();
        Edit1->setFocus();
        return;
    }
    // The school is identified by its name, as in a change; the id in Edit16 is used only for the
    // log.
    core::removeSchool(dm->query_kvr1, Edit1->text());
    ui::info(QStringLiteral("Colegio eliminado correctamente !"), kSchoolsTitle);
    dm->log(kSchoolsTitle, Edit16->text(), QStringLiteral("BAJAS"));
    limpiar();
}

void TfrmColegios::BitBtn5Click()
{
    limpiar();
    BitBtn2->setEnabled(true);
    BitBtn1->setEnabled(true);
}

// Nothing is returned here: the finder writes the chosen name into this form's Edit1 before it
// closes.
void TfrmColegios::BitBtn6Click() { ui::showModal(*frmBusqueda_colegio); }

void TfrmColegios::BitBtn1Click() { close(); }

TfrmBusqueda_colegio::TfrmBusqueda_colegio(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBusqueda_colegio"));
    setWindowTitle(QStringLiteral("Búsqueda de Colegios"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Nombre Colegio:"), this));
    Edit1 = ui::lineEdit(this, "Edit1", 100, true);
    // This box only filters the grid, so it has no column to be fitted to.
    ui::writesNoColumn(Edit1);
    h->addWidget(Edit1, 1);
    BitBtn1 = ui::button(this, "BitBtn1", QStringLiteral("Limpiar"));
    BitBtn2 = ui::button(this, "BitBtn2", QStringLiteral("Salir"));
    h->addWidget(BitBtn1);
    h->addWidget(BitBtn2);
    v->addLayout(h);
    gridBusqueda = new ui::Grid(this);
    gridBusqueda->setObjectName(QStringLiteral("gridBusqueda"));
    // The order of these columns is relied on twice: schoolRow supplies the cells in it, and
    // gridBusquedaDblClick takes the name from column 1.
    ui::prepareSearch(gridBusqueda, {{QStringLiteral("Número"), 60}, {QStringLiteral("Nombre Colegio"), 400}});
    v->addWidget(gridBusqueda, 1);
    resize(520, 420);
    ui::connect(Edit1, &QLineEdit::textChanged, this, &TfrmBusqueda_colegio::Edit1Change);
    ui::connect(BitBtn1, &QPushButton::clicked, this, &TfrmBusqueda_colegio::BitBtn1Click);
    ui::connect(BitBtn2, &QPushButton::clicked, this, &TfrmBusqueda_colegio::BitBtn2Click);
    ui::connect(gridBusqueda, &ui::Grid::rowChosen, this, &TfrmBusqueda_colegio::gridBusquedaDblClick);
}

void TfrmBusqueda_colegio::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // As in the other dialog, restoring the window must not reset the search.
        if (!e->spontaneous()) FormShow();
    });
}

namespace {
QStringList schoolRow(const db::Query& q) { return {q.field("id_colegio").str(), q.field("nombre_colegio").str()}; }
} // namespace

void TfrmBusqueda_colegio::recargarGrid()
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT id_colegio, nombre_colegio FROM colegios ORDER BY nombre_colegio"));
    q.open();
    ui::fillSearch(gridBusqueda, q, schoolRow);
}

void TfrmBusqueda_colegio::FormShow()
{
    // Needed even though clearing the box can refill the grid: when the box is already empty,
    // clear() emits no signal and the grid would keep its old rows, without schools added since.
    recargarGrid();
    Edit1->clear();
}

void TfrmBusqueda_colegio::Edit1Change()
{
    db::Query& q = dm->query_kvr1;
    // Runs on every change of the text, so the grid follows the typing. Matches come in id order,
    // while recargarGrid lists by name.
    q.sql(QStringLiteral(
        "SELECT id_colegio, nombre_colegio FROM colegios WHERE nombre_colegio LIKE :p ORDER BY id_colegio"));
    q.param(":p", ui::containsPattern(Edit1->text()));
    q.open();
    ui::fillSearch(gridBusqueda, q, schoolRow);
}

void TfrmBusqueda_colegio::BitBtn1Click()
{
    {
        // Blocking the signal keeps Edit1Change from running a search of its own just before the
        // full list is loaded.
        const QSignalBlocker block(Edit1);
        Edit1->clear();
    }
    recargarGrid();
}

void TfrmBusqueda_colegio::BitBtn2Click() { close(); }

void TfrmBusqueda_colegio::gridBusquedaDblClick(int, int row)
{
    // Heading rows come first in the grid and hold no school: with one fixed row, row 0 is ignored
    // and row 1 is the first that can be chosen.
    if (row < gridBusqueda->fixedRows()) return;
    // Setting the text fires textChanged in the main form, whose Edit1Change then loads the
    // school. If that name is already in the box no signal is sent, and the form stays as it was.
    frmColegios->Edit1->setText(gridBusqueda->cell(1, row));
    close();
}
