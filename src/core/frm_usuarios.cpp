#include "core/frm_usuarios.h"
#include "core/conexiones.h"
#include "core/password_hash.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "core/text_routines.h"
#include "core/validation.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/search_grid.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_usuarios* f_usuarios = nullptr;

namespace {

const QString kUsersNotice = QStringLiteral("AVISO");
const QString kUsersModule = QStringLiteral("Usuarios");
// What a loaded user's password field shows: never the stored hash.
const QString kPasswordLoaded = QStringLiteral("********");

// Refills a combo from one column of a query. With a placeholder at index 0 the real entries begin
// at 1, which is why validate() takes an index of 0 or less as nothing chosen.
void fillCombo(QComboBox* c, const QString& placeholder, db::Query& q, const QString& sql, const char* column)
{
    // Clearing and filling move the current index several times; the block hides these passing
    // changes from listeners.
    const QSignalBlocker block(c);
    c->clear();
    if (!placeholder.isEmpty()) c->addItem(placeholder);
    q.sql(sql);
    q.open();
    for (; !q.eof(); q.next()) c->addItem(q.field(QString::fromLatin1(column)).str());
    q.close();
    // On a combo without entries this changes nothing and the index stays -1.
    c->setCurrentIndex(0);
}

// The id of the catalogue row whose text column equals the chosen text; NULL when none.
db::Value idDe(db::Query& q, const QString& sql, const QString& text)
{
    // The statement must contain :t and give the id as its first column. The callers order by id
    // and take one row, so of two equal texts the lower id is used.
    q.sql(sql);
    q.param(":t", text);
    q.open();
    // Read before close(), while the record is still current.
    db::Value v = q.eof() ? db::Value() : db::Value(q.field(0).integer());
    q.close();
    return v;
}

// The yes/no columns are written as these texts and compared as the integer 1 when a user is
// loaded.
QString flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

Tf_usuarios::Tf_usuarios(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_usuarios"));
    setWindowTitle(QStringLiteral("Catálogo de Usuarios"));
    setModal(true);

    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* f = new QGridLayout;
    int r = 0;
    // Adds a label and its field and moves r on. Rows laid out by hand must advance r themselves:
    // the seven calls below fill rows 0 to 6, so the boxes go to row 7.
    auto row = [&](const QString& label, QWidget* w, int span = 1) {
        f->addWidget(new QLabel(label, this), r, 0);
        f->addWidget(w, r, 1, 1, span);
        ++r;
    };
    txtApellidoP = ui::lineEdit(this, "txtApellidoP", 60, true);
    txtApellidoM = ui::lineEdit(this, "txtApellidoM", 60, true);
    txtNombre = ui::lineEdit(this, "txtNombre", 100, true);
    txtUser = ui::lineEdit(this, "txtUser", 40, false);
    // Shows the proposal and what the administrator types, to be handed to the
    // user; only the stand-in of a loaded user's password is masked.
    txtPass = ui::lineEdit(this, "txtPass", 64, false);
    cmbDepto = ui::comboBox(this, "cmbDepto");
    cmbPuesto = ui::comboBox(this, "cmbPuesto");
    row(QStringLiteral("Apellido paterno:"), txtApellidoP, 2);
    row(QStringLiteral("Apellido materno:"), txtApellidoM, 2);
    row(QStringLiteral("Nombre(s):"), txtNombre, 2);
    row(QStringLiteral("Nombre de usuario:"), txtUser, 2);
    row(QStringLiteral("Password:"), txtPass, 2);
    row(QStringLiteral("Departamento:"), cmbDepto, 2);
    row(QStringLiteral("Puesto:"), cmbPuesto, 2);

    auto* boxes = new QHBoxLayout;
    chkCorreo = ui::checkBox(this, "chkCorreo", QStringLiteral("Correo"));
    chkMensajero = ui::checkBox(this, "chkMensajero", QStringLiteral("Mensajero"));
    chkDeruna = ui::checkBox(this, "chkDeruna", QStringLiteral("DERUNA"));
    chkControl = ui::checkBox(this, "chkControl", QStringLiteral("Control de Comunicados"));
    for (QCheckBox* c : {chkCorreo, chkMensajero, chkDeruna, chkControl}) boxes->addWidget(c);
    boxes->addStretch();
    f->addLayout(boxes, r++, 0, 1, 3);
    txtHomo = ui::lineEdit(this, "txtHomo", 20, true);
    row(QStringLiteral("Homoclave:"), txtHomo, 2);
    txtUsEmail = ui::lineEdit(this, "txtUsEmail", 60, false);
    // Not typed but derived: it follows txtUser while chkCorreo is ticked, and the part after the
    // at sign is chosen in cmbDominio.
    txtUsEmail->setReadOnly(true);
    cmbDominio = ui::comboBox(this, "cmbDominio");
    f->addWidget(new QLabel(QStringLiteral("Correo:"), this), r, 0);
    f->addWidget(txtUsEmail, r, 1);
    f->addWidget(cmbDominio, r, 2);
    ++r;
    lstTipo = new QListWidget(this);
    lstTipo->setObjectName(QStringLiteral("lstTipo"));
    lstTipo->setMaximumHeight(80);
    row(QStringLiteral("Tipo de usuario:"), lstTipo, 2);
    txtTel = ui::lineEdit(this, "txtTel", 30, false);
    txtExt = ui::lineEdit(this, "txtExt", 10, false);
    txtIP = ui::lineEdit(this, "txtIP", 40, false);
    row(QStringLiteral("Teléfono:"), txtTel, 2);
    row(QStringLiteral("Extensión:"), txtExt, 2);
    row(QStringLiteral("IP:"), txtIP, 2);
    chkCoordinacion = ui::checkBox(this, "chkCoordinacion", QStringLiteral("Coordinación"));
    f->addWidget(chkCoordinacion, r++, 1);
    cmbEscuela = ui::comboBox(this, "cmbEscuela");
    row(QStringLiteral("Escuela:"), cmbEscuela, 2);
    rdbEstado = new QGroupBox(QStringLiteral("Estado:"), this);
    rdbEstado->setObjectName(QStringLiteral("rdbEstado"));
    auto* eh = new QHBoxLayout(rdbEstado);
    // Both buttons have rdbEstado as parent, which makes Qt keep them exclusive: checking one
    // unchecks the other.
    rdbActivado = new QRadioButton(QStringLiteral("Activado"), rdbEstado);
    rdbActivado->setObjectName(QStringLiteral("rdbActivado"));
    rdbDesactivado = new QRadioButton(QStringLiteral("Desactivado"), rdbEstado);
    rdbDesactivado->setObjectName(QStringLiteral("rdbDesactivado"));
    eh->addWidget(rdbActivado);
    eh->addWidget(rdbDesactivado);
    f->addWidget(rdbEstado, r++, 1, 1, 2);
    top->addLayout(f, 3);

    // The user search is a panel of its own: Tab reaches it after the user's fields.
    auto* searchDialog = new QWidget(this);
    auto* right = new QVBoxLayout(searchDialog);
    right->setContentsMargins(0, 0, 0, 0);
    auto* sh = new QHBoxLayout;
    sh->addWidget(new QLabel(QStringLiteral("Nombre de usuario:"), searchDialog));
    txtBuscar = ui::lineEdit(searchDialog, "txtBuscar", 100, false);
    sh->addWidget(txtBuscar, 1);
    right->addLayout(sh);
    g = new ui::Grid(searchDialog);
    g->setObjectName(QStringLiteral("g"));
    right->addWidget(g, 1);
    top->addWidget(searchDialog, 2);
    v->addLayout(top, 1);

    v->addLayout(ui::buttonRow(this, {{&btnGuardar, "btnGuardar", QStringLiteral("Guardar")},
                                      {&btnEliminar, "btnEliminar", QStringLiteral("Eliminar")},
                                      {&btnLimpiar, "btnLimpiar", QStringLiteral("Limpiar")},
                                      {&btnActualizar, "btnActualizar", QStringLiteral("Actualizar")},
                                      {&btnSalir, "btnSalir", QStringLiteral("Salir")}}));
    resize(1000, 640);
    cabeceras();

    ui::connect(btnGuardar, &QPushButton::clicked, this, &Tf_usuarios::btnGuardarClick);
    ui::connect(btnActualizar, &QPushButton::clicked, this, &Tf_usuarios::btnActualizarClick);
    ui::connect(btnEliminar, &QPushButton::clicked, this, &Tf_usuarios::btnEliminarClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_usuarios::btnLimpiarClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_usuarios::btnSalirClick);
    ui::connect(g, &ui::Grid::rowChosen, this, &Tf_usuarios::gDblClick);
    ui::fitColumns(QStringLiteral("coordinacion"), {{txtApellidoP, "apellido_paterno"},
                                                    {txtApellidoM, "apellido_materno"},
                                                    {txtNombre, "nombre"},
                                                    {txtUser, "username"},
                                                    {txtHomo, "hcontrol"},
                                                    {txtTel, "telefono"},
                                                    {txtExt, "ext"},
                                                    {txtIP, "ip"}});
    ui::writesNoColumn(txtPass); // stored as its hash
    ui::writesNoColumn(txtBuscar);
    // textEdited reports typing only, so clearing the field from code starts no search;
    // btnLimpiarClick reloads the list itself.
    ui::connect(txtBuscar, &QLineEdit::textEdited, this, &Tf_usuarios::txtBuscarKeyUp);
    // textChanged also reports text set from code, so the mail name follows when a user is loaded
    // or the form is cleared.
    ui::connect(txtUser, &QLineEdit::textChanged, this, &Tf_usuarios::txtUserChange);
    ui::connect(txtPass, &QLineEdit::textEdited, this, [this] {
        passwordEdited_ = true;
        txtPass->setEchoMode(QLineEdit::Normal);
    });
    // toggled also fires when code changes a box, which is why gDblClick blocks the boxes while it
    // loads them.
    ui::connect(chkCorreo, &QCheckBox::toggled, this, &Tf_usuarios::chkCorreoClick);
    ui::connect(chkControl, &QCheckBox::toggled, this, &Tf_usuarios::chkControlClick);
    ui::connect(chkCoordinacion, &QCheckBox::toggled, this, &Tf_usuarios::chkCoordinacionClick);
}

void Tf_usuarios::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Leaves a half-typed user alone when the window system shows the dialog again, for
        // example after it was minimised.
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_usuarios::FormShow()
{
    txtApellidoP->setFocus();
    // The lists must be filled before the form is cleared, since clearing selects their first
    // entries.
    cargar_combos();
    cargar_grid();
    btnLimpiarClick();
}

// The lists hold texts without ids. Loading a user finds the entry by its text, and account()
// turns the text back into an id when saving.
void Tf_usuarios::cargar_combos()
{
    db::Query& q = dm->query_kvr1;
    fillCombo(cmbPuesto, QStringLiteral("SELECCIONAR EL PUESTO"), q,
              QStringLiteral("SELECT descripcion FROM puestos ORDER BY descripcion"), "descripcion");
    fillCombo(cmbDepto, QStringLiteral("SELECCIONAR EL DEPARTAMENTO"), q,
              QStringLiteral("SELECT descripcion FROM departamentos ORDER BY descripcion"), "descripcion");
    fillCombo(cmbDominio, QStringLiteral("SELECCIONAR EL DOMINIO"), q,
              QStringLiteral("SELECT dominio FROM dominios ORDER BY dominio"), "dominio");
    fillCombo(cmbEscuela, QStringLiteral("SELECCIONAR EL COLEGIO"), q,
              QStringLiteral("SELECT nombre_colegio FROM colegios ORDER BY nombre_colegio"), "nombre_colegio");
    lstTipo->clear();
    q.sql(QStringLiteral("SELECT nombre FROM tipo_usuario ORDER BY id"));
    q.open();
    for (; !q.eof(); q.next()) lstTipo->addItem(q.field("nombre").str());
    q.close();
    // This list has no placeholder, so its first type is chosen from the start; on an empty table
    // there is no current item, a case account() allows for.
    lstTipo->setCurrentRow(0);
}

// Column 0 holds the id and is hidden; column 1 holds the username, by which gDblClick looks the
// user up.
void Tf_usuarios::cabeceras()
{
    g->setCols(3);
    g->setHeaders({QString(), QStringLiteral("USERNAME"), QStringLiteral("NOMBRE")});
    g->hideCol(0);
    g->setColWidth(1, 130);
    g->setColWidth(2, 230);
}

// Expects a query with its text and parameters set but not yet opened, and closes it at the end.
// The statement must select id, username and the three name columns.
void Tf_usuarios::fillGrid(db::Query& q)
{
    q.open();
    // Emptied only after the query has opened, so a failing query leaves the old rows in view.
    g->clearRows();
    for (; !q.eof(); q.next()) {
        const QString name =
            QStringList{q.field("nombre").str(), q.field("apellido_paterno").str(), q.field("apellido_materno").str()}
                .join(QLatin1Char(' '));
        g->addRow({q.field("id").str(), q.field("username").str(), name});
    }
    q.close();
}

void Tf_usuarios::cargar_grid()
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral(
        "SELECT id, username, nombre, apellido_paterno, apellido_materno FROM coordinacion ORDER BY nombre"));
    fillGrid(q);
}

void Tf_usuarios::txtBuscarKeyUp()
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT id, username, nombre, apellido_paterno, apellido_materno FROM coordinacion "
                         "WHERE CONCAT(nombre, apellido_paterno, apellido_materno) LIKE :p1 OR username LIKE :p2 "
                         "ORDER BY nombre"));
    // The same pattern is bound twice, once for each placeholder, so a row is listed when its name
    // or its username matches.
    q.param(":p1", ui::containsPattern(txtBuscar->text()));
    q.param(":p2", ui::containsPattern(txtBuscar->text()));
    fillGrid(q);
}

// Puts the form into the mode for a new user. It also runs after a save, an update and a removal,
// so whatever those steps need from the fields must be read before.
void Tf_usuarios::btnLimpiarClick()
{
    // Undoes the lock that gDblClick puts on the name of a loaded user.
    txtUser->setEnabled(true);
    for (QLineEdit* e : {txtApellidoP, txtApellidoM, txtNombre, txtUser, txtPass}) e->clear();
    for (QComboBox* c : {cmbDepto, cmbPuesto, cmbEscuela}) c->setCurrentIndex(0);
    lstTipo->setCurrentRow(0);
    for (QCheckBox* c : {chkCorreo, chkMensajero, chkDeruna, chkControl}) c->setChecked(false);
    // Called by hand because toggled is silent when a box was already unticked; the fields that
    // depend on it would then keep their old state.
    chkCorreoClick();
    chkControlClick();
    txtHomo->clear();
    txtUsEmail->clear();
    cmbDominio->setCurrentIndex(-1);
    for (QLineEdit* e : {txtTel, txtExt, txtIP}) e->clear();
    chkCoordinacion->setChecked(false);
    chkCoordinacionClick();
    rdbActivado->setChecked(true);
    txtBuscar->clear();
    // Only Guardar works for a new user; gDblClick turns the three buttons the other way round.
    btnGuardar->setEnabled(true);
    btnActualizar->setEnabled(false);
    btnEliminar->setEnabled(false);
    txtPass->setEchoMode(QLineEdit::Normal);
    // Six digits just meet the length rule in validate(), so the proposal can be saved as it
    // stands.
    txtPass->setText(core::secureRandomDigits(6));
    passwordEdited_ = true; // the proposal counts as typed: it is what the new user gets
    // Drops the domain left by an earlier withdrawal request.
    dominio.clear();
    cargar_grid();
}

void Tf_usuarios::btnSalirClick() { close(); }

void Tf_usuarios::txtUserChange()
{
    // Without a mailbox the mail name stays empty, whatever is typed as username.
    if (chkCorreo->isChecked()) txtUsEmail->setText(txtUser->text());
}

void Tf_usuarios::chkCorreoClick()
{
    if (chkCorreo->isChecked()) {
        txtUsEmail->setText(txtUser->text());
        cmbDominio->setEnabled(true);
        // Index 0 is the placeholder: the domain must be chosen on purpose, and validate() refuses
        // the form until it is.
        cmbDominio->setCurrentIndex(0);
    } else {
        txtUsEmail->clear();
        cmbDominio->setEnabled(false);
        // No entry at all, so currentText() is empty and account() takes an empty domain.
        cmbDominio->setCurrentIndex(-1);
    }
}

void Tf_usuarios::chkControlClick()
{
    if (chkControl->isChecked()) {
        txtHomo->setEnabled(true);
        // Control de Comunicados brings the mailbox with it; if chkCorreo was unticked, its own
        // slot then fills the mail name. Unticking Control leaves chkCorreo as it is.
        chkCorreo->setChecked(true);
    } else {
        txtHomo->setEnabled(false);
        txtHomo->clear();
    }
}

void Tf_usuarios::chkCoordinacionClick()
{
    if (chkCoordinacion->isChecked()) {
        // Coordination and school exclude each other: back on the placeholder, the combo gives
        // account() no school to look up.
        cmbEscuela->setCurrentIndex(0);
        cmbEscuela->setEnabled(false);
    } else {
        cmbEscuela->setEnabled(true);
    }
}

// Loads the user of the chosen row. The order matters: each box is set and its slot run before the
// fields which that slot clears or overwrites get their stored values.
void Tf_usuarios::gDblClick(int, int row)
{
    // Header rows and rows without a username have nobody to load.
    if (row < g->fixedRows() || g->cell(1, row).isEmpty()) return;
    db::Query& q = dm->query_kvr1;
    // The left joins keep the user's row even when the type, department, position or school is not
    // found; the joined text is then missing and the combo goes back to its placeholder.
    q.sql(QStringLiteral(
        "SELECT c.*, t.nombre AS tipo_nombre, d.descripcion AS depto_texto, p.descripcion AS puesto_texto, "
        "e.nombre_colegio AS escuela FROM coordinacion c "
        "LEFT JOIN tipo_usuario t ON t.id = c.tipo "
        "LEFT JOIN departamentos d ON d.id = c.id_depto "
        "LEFT JOIN puestos p ON p.id = c.id_puesto "
        "LEFT JOIN colegios e ON e.homoclabe = c.hescuela AND c.hescuela <> '' "
        "WHERE c.username = :u"));
    q.param(":u", g->cell(1, row));
    q.open();
    // The user may have been removed since the list was filled; the form then stays as it was.
    if (q.eof()) {
        q.close();
        return;
    }
    txtApellidoP->setText(q.field("apellido_paterno").str());
    txtApellidoM->setText(q.field("apellido_materno").str());
    txtNombre->setText(q.field("nombre").str());
    txtUser->setText(q.field("username").str());
    // Updating and removing find the row by this name, so it must not change while the user is
    // loaded.
    txtUser->setEnabled(false);
    // The first key typed over the stand-in replaces it.
    txtPass->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    txtPass->setText(kPasswordLoaded);
    passwordEdited_ = false;
    // findText gives -1 for an unknown text, and max turns that into 0, the placeholder.
    cmbDepto->setCurrentIndex(std::max(0, cmbDepto->findText(q.field("depto_texto").str())));
    cmbPuesto->setCurrentIndex(std::max(0, cmbPuesto->findText(q.field("puesto_texto").str())));
    const std::pair<QCheckBox*, const char*> flags[] = {
        {chkCorreo, "correo"}, {chkMensajero, "mensajero"}, {chkDeruna, "deruna"}, {chkControl, "comunicado"}};
    // Each box is set silently and its slot then called once, so the slot runs even when the state
    // did not change. chkControl comes after chkCorreo because its slot can tick that box: a user
    // stored with comunicado 1 and correo 0 is shown with both ticked.
    for (const auto& [c, column] : flags) {
        {
            const QSignalBlocker block(c);
            c->setChecked(q.field(QString::fromLatin1(column)).integer() == 1);
        }
        if (c == chkCorreo) chkCorreoClick();
        if (c == chkControl) chkControlClick();
    }
    // Set after the loop, since chkControlClick clears this field for an unticked box.
    txtHomo->setText(q.field("hcontrol").str());
    // Replaces the username that chkCorreoClick put here, as the stored mail name may differ from
    // it.
    txtUsEmail->setText(q.field("email").str());
    const int d = cmbDominio->findText(q.field("domain").str());
    // A domain that is no longer in the list leaves the combo where chkCorreoClick put it.
    if (d >= 0 && !q.field("domain").str().isEmpty()) cmbDominio->setCurrentIndex(d);
    const QList<QListWidgetItem*> kind = lstTipo->findItems(q.field("tipo_nombre").str(), Qt::MatchExactly);
    if (!kind.isEmpty()) lstTipo->setCurrentItem(kind.first());
    txtTel->setText(q.field("telefono").str());
    txtExt->setText(q.field("ext").str());
    txtIP->setText(q.field("ip").str());
    cmbEscuela->setCurrentIndex(std::max(0, cmbEscuela->findText(q.field("escuela").str())));
    {
        const QSignalBlocker block(chkCoordinacion);
        chkCoordinacion->setChecked(q.field("coordinacion").integer() == 1);
    }
    // Runs after the school was selected, so a ticked Coordinación returns the combo to its
    // placeholder and locks it.
    chkCoordinacionClick();
    (q.field("status").integer() == 1 ? rdbActivado : rdbDesactivado)->setChecked(true);
    q.close();
    btnGuardar->setEnabled(false);
    btnActualizar->setEnabled(true);
    btnEliminar->setEnabled(true);
}

// True for a password that was typed or proposed; blanks alone do not count. btnActualizarClick
// relies on it to decide whether there is a new password.
bool Tf_usuarios::typedPassword() const { return passwordEdited_ && !txtPass->text().trimmed().isEmpty(); }

bool Tf_usuarios::validate(PressedButton b)
{
    // Two rules depend on the button. The length is tested on saving only, where "12345" is
    // refused and "123456" passes; DERUNA without mail is refused on updating only.
    const bool save = b == PressedButton::Save;
    return core::passesRules(
        {
            {core::isBlank(txtApellidoP), "El apellido paterno es requerido", txtApellidoP},
            {core::isBlank(txtApellidoM), "El apellido materno es requerido", txtApellidoM},
            {core::isBlank(txtNombre), "El nombre es requerido", txtNombre},
            {core::isBlank(txtUser), "El nombre de usuario es requerido", txtUser},
            {core::isBlank(txtPass), "El password es requerido", txtPass},
            {save && txtPass->text().trimmed().size() <= 5, "La longitud del password debe ser de 6 caracteres",
             txtPass},
            {cmbDepto->currentIndex() <= 0, "El departamento es requerido", cmbDepto},
            {cmbPuesto->currentIndex() <= 0, "El puesto es requerido", cmbPuesto},
            {chkControl->isChecked() && core::isBlank(txtHomo), "La homoclave de comunicados es requerida", txtHomo},
            {chkCorreo->isChecked() && core::isBlank(txtUsEmail), "El correo es requerido", txtUsEmail},
            {!save && chkDeruna->isChecked() && !chkCorreo->isChecked(), "No puedes tener DERUNA sin Correo",
             chkCorreo},
            {chkCorreo->isChecked() && cmbDominio->currentIndex() <= 0, "El dominio del correo es requerido",
             cmbDominio},
            {!chkCoordinacion->isChecked() && cmbEscuela->currentIndex() <= 0, "Seleccione Colegio o Coordinación",
             cmbEscuela},
        },
        [](const QString& m) { ui::error(m, kUsersNotice); });
}

// Collects the form into the record to be stored. Username and password are not part of it; the
// callers pass them separately. validate() must have passed first, because a placeholder text
// would be looked up like a real one.
core::UserAccount Tf_usuarios::account()
{
    // The look-ups use a query of their own and leave query_kvr1 to the callers, which hand it to
    // core::addUser and core::changeUser.
    db::Query& look = dm->query_kvr2;
    core::UserAccount a;
    a.paternalSurname = txtApellidoP->text();
    a.maternalSurname = txtApellidoM->text();
    a.nombre = txtNombre->text();
    a.idDepto = idDe(look, QStringLiteral("SELECT id FROM departamentos WHERE descripcion = :t ORDER BY id LIMIT 1"),
                     cmbDepto->currentText());
    a.positionId = idDe(look, QStringLiteral("SELECT id FROM puestos WHERE descripcion = :t ORDER BY id LIMIT 1"),
                        cmbPuesto->currentText());
    a.correo = flag(chkCorreo->isChecked());
    a.mensajero = flag(chkMensajero->isChecked());
    a.deruna = flag(chkDeruna->isChecked());
    a.comunicado = flag(chkControl->isChecked());
    a.hcontrol = txtHomo->text();
    a.email = txtUsEmail->text();
    a.domain = cmbDominio->currentText();
    a.tipo = idDe(look, QStringLiteral("SELECT id FROM tipo_usuario WHERE nombre = :t ORDER BY id LIMIT 1"),
                  lstTipo->currentItem() ? lstTipo->currentItem()->text() : QString());
    a.telefono = txtTel->text();
    a.ext = txtExt->text();
    a.ip = txtIP->text();
    a.coordinacion = flag(chkCoordinacion->isChecked());
    // On the placeholder hescuela keeps its initial value, which is the case for a user of the
    // coordination.
    if (cmbEscuela->currentIndex() > 0) {
        look.sql(QStringLiteral("SELECT homoclabe FROM colegios WHERE nombre_colegio = :t"));
        look.param(":t", cmbEscuela->currentText());
        look.open();
        if (!look.eof()) a.hescuela = look.field("homoclabe").str();
        look.close();
    }
    a.status = flag(rdbActivado->isChecked());
    return a;
}

// The path and the success message both come from p, so campos must be the fields built for that
// same request.
void Tf_usuarios::sendToPanel(core::PanelRequest p, const net::FormFields& campos)
{
    const QString reply = net::HttpForm::panel().post(core::requestPath(p), campos);
    // Any other reply is silent: the database write goes on all the same.
    if (core::panelAnswerOk(reply)) ui::info(core::requestSucceeded(p), QStringLiteral("USUARIOS"));
}

// Reads the form directly, so it must run before btnLimpiarClick empties it.
void Tf_usuarios::crear_correo()
{
    core::MailboxCreation a;
    a.nombre = txtNombre->text();
    a.paternalSurname = txtApellidoP->text();
    a.maternalSurname = txtApellidoM->text();
    a.email = txtUsEmail->text();
    // Trimmed in the same way as the text that is hashed, so mailbox and login get the same
    // password.
    a.passmail = txtPass->text().trimmed();
    a.domain = cmbDominio->currentText();
    a.puesto = cmbPuesto->currentText();
    a.depto = cmbDepto->currentText();
    a.deruna = chkDeruna->isChecked();
    a.tipo = lstTipo->currentItem() ? lstTipo->currentItem()->text() : QString();
    sendToPanel(core::PanelRequest::CreateMailbox, core::createMailboxFields(a));
}

void Tf_usuarios::eliminar_correo()
{
    // Takes the domain from the member and not from the combo, which has no entry once chkCorreo
    // is unticked. Callers must set dominio first.
    sendToPanel(core::PanelRequest::DeleteMailbox,
                core::withdrawalFields(txtUser->text(), dominio, chkDeruna->isChecked()));
}

void Tf_usuarios::elimina_deruna()
{
    // Like eliminar_correo, it depends on dominio being set by the caller.
    sendToPanel(core::PanelRequest::DeleteDeruna,
                core::withdrawalFields(txtUser->text(), dominio, chkDeruna->isChecked()));
}

void Tf_usuarios::btnGuardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    // The login trims what is typed, so the name is checked and stored trimmed.
    txtUser->setText(txtUser->text().trimmed());
    if (!validate(PressedButton::Save)) return;
    // Shared by the check before the insert and by the insert itself, so a taken name is answered
    // the same way in both cases.
    const auto userRepeated = [this] {
        ui::error(QStringLiteral("El nombre de usuario ya existe"), kUsersNotice);
        txtUser->setFocus();
    };
    db::Query& q = dm->query_kvr1;
    // This early check spares the look-ups and the hashing for a name that is already taken.
    q.sql(QStringLiteral("SELECT id FROM coordinacion WHERE username = :u"));
    q.param(":u", txtUser->text());
    q.open();
    const bool exists = !q.eof();
    q.close();
    if (exists) return userRepeated();

    const core::UserAccount a = account();
    // Another workstation may have stored the same name since the check.
    if (!core::addUser(q, a, txtUser->text(), core::hashPassword(txtPass->text().trimmed()))) return userRepeated();
    const QString user = txtUser->text();
    // Asked for only once the row is stored, so a name refused as repeated creates no mailbox.
    if (chkCorreo->isChecked()) crear_correo();
    dm->log(kUsersModule, user, QStringLiteral("ALTAS"));
    btnLimpiarClick();
    cargar_grid();
    ui::notice(QStringLiteral("Información Guardada"));
}

void Tf_usuarios::btnActualizarClick()
{
    if (!core::checkPermission(QStringLiteral("CAMBIOS"))) return;
    if (!validate(PressedButton::Update)) return;
    db::Query& q = dm->query_kvr1;
    // The stored flags and domain are read before the row is changed; the form already shows the
    // new state, and the difference between the two decides the panel requests.
    q.sql(QStringLiteral("SELECT correo, deruna, domain FROM coordinacion WHERE username = :u"));
    q.param(":u", txtUser->text());
    q.open();
    const bool emailSaved = !q.eof() && q.field("correo").integer() == 1;
    const bool derunaSaved = !q.eof() && q.field("deruna").integer() == 1;
    const QString domainSaved = q.eof() ? QString() : q.field("domain").str();
    q.close();
    // Compares wanted and stored state of mail and DERUNA and gives the requests to send, in the
    // order in which the loop sends them.
    const std::vector<core::PanelRequest> requests =
        core::updateRequests(chkCorreo->isChecked(), emailSaved, chkDeruna->isChecked(), derunaSaved);
    // A new mailbox takes the typed password; the stored hash cannot give it.
    const bool creating =
        std::find(requests.begin(), requests.end(), core::PanelRequest::CreateMailbox) != requests.end();
    if (creating && !typedPassword()) {
        ui::error(QStringLiteral("El password es requerido"), kUsersNotice);
        txtPass->setFocus();
        return;
    }
    for (core::PanelRequest p : requests) {
        if (p == core::PanelRequest::CreateMailbox) {
            crear_correo();
        } else {
            // The withdrawal concerns the mailbox as it was stored; by now the combo may show
            // another domain or none.
            dominio = domainSaved;
            p == core::PanelRequest::DeleteMailbox ? eliminar_correo() : elimina_deruna();
        }
    }

    const core::UserAccount a = account();
    const std::optional<QString> hash =
        typedPassword() ? std::optional<QString>(core::hashPassword(txtPass->text().trimmed())) : std::nullopt;
    core::changeUser(q, a, txtUser->text(), hash);
    dm->log(kUsersModule, txtUser->text(), QStringLiteral("ACTUALIZAR"));
    // Returns to the mode for a new user and unlocks the name, so a further change needs the user
    // to be loaded again.
    btnLimpiarClick();
    cargar_grid();
    ui::notice(QStringLiteral("Información Guardada"));
}

void Tf_usuarios::btnEliminarClick()
{
    if (!core::checkPermission(QStringLiteral("BAJAS"))) return;
    // Declining either question returns before anything is sent or removed.
    if (!ui::ask(QStringLiteral("¿Desea eliminar al usuario?"), kUsersNotice)) return;
    if (chkCorreo->isChecked()) {
        if (!ui::ask(QStringLiteral("El usuario cuenta con correo... seguro que lo eliminará?"), kUsersNotice)) return;
        // Here the form still shows the loaded user, so the domain is taken from the combo. It is
        // set before the call because eliminar_correo reads the member.
        dominio = cmbDominio->currentText();
        eliminar_correo();
    }
    const QString user = txtUser->text();
    core::removeUser(dm->query_kvr1, user);
    ui::info(QStringLiteral("Usuario eliminado correctamente !"), kUsersNotice);
    dm->log(kUsersModule, user, QStringLiteral("BAJAS"));
    // Comes last, as it empties the fields; it also reloads the list, now without the removed
    // user.
    btnLimpiarClick();
}
