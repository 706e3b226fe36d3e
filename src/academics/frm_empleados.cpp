/*
 * Runs the staff catalogue dialog: a filterable list of employees beside five pages that show one
 * of them. Choosing a row runs llenar_datos, which clears the form, reads the employee and then
 * fills the mailbox, service history, fiscal data and groups. id_empleado_privada ties these parts
 * together; it is empty while no stored employee is loaded. On saving, details gathers the fields
 * into one Employee, the functions in academics::employees accept or reject it, and display shows
 * a rejection. Events, fiscal data and the mailbox have their own save handlers, which need a
 * loaded employee.
 */
#include "academics/frm_empleados.h"
#include "core/conexiones.h"
#include "core/curp.h"
#include "core/cycles.h"
#include "core/frm_menu_principal.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "core/text_routines.h"
#include "core/web_panel.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "platform/ui/search_grid.h"
#include "reportkit/report_form.h"
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_empleados* f_empleados = nullptr;

namespace {

// Built on first call rather than at program start, so it does not depend on the initialisation
// order of other files. Entry 0 is the "nothing chosen" text that limpiar selects.
const QStringList& states()
{
    static const QStringList l = QStringList{QStringLiteral("SELECCIONAR")} + core::curp::states();
    return l;
}

// The text itself is stored with an event and matched exactly when the event is reopened.
// Rewording an entry would make older events fall back to the first one in gHistDblClickCell.
const QStringList kActivities = {
    QStringLiteral("RECONOCIMIENTO"), QStringLiteral("CONDECORACIÓN"),         QStringLiteral("PERMISO"),
    QStringLiteral("SUSPENSIÓN"),     QStringLiteral("REPORTE AL EXPEDIENTE"), QStringLiteral("AMONESTACIÓN"),
    QStringLiteral("BAJA TEMPORAL"),  QStringLiteral("BAJA DEFINITIVA"),       QStringLiteral("INTERCAMBIO"),
    QStringLiteral("INCAPACIDAD"),    QStringLiteral("CAMBIO DE PUESTO"),      QStringLiteral("OTRO")};

const QString kEmployeesTitle = QStringLiteral("Empleados");

// Kept as an expression because a WHERE clause cannot use the SELECT alias, so cargar_empleados
// needs it twice. CONCAT_WS skips NULL parts: PEREZ, NULL, ANA gives "PEREZ ANA", where plain
// CONCAT would give NULL.
const QString kEmployeesName = QStringLiteral("CONCAT_WS(' ', ap_paterno, ap_materno, nombre)");

// A multi-line text in capitals; alto 0 leaves its height free.
QPlainTextEdit* employeesText(QWidget* parent, const char* name, int alto = 0)
{
    auto* t = new QPlainTextEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    ui::upperCase(t);
    if (alto > 0) t->setMaximumHeight(alto);
    return t;
}

// Turns one query row into grid cells. Their order must match the columns declared in buildList,
// with the id first because gDblClickCell reads cell 0.
QStringList employeeRow(const db::Query& q)
{
    // The blank entry at index 0 lets the stored types 1 to 3 index the list directly: 2 gives
    // "Maestro".
    static const QStringList types = {QString(), QStringLiteral("Administrativo"), QStringLiteral("Maestro"),
                                      QStringLiteral("Tutor")};
    const qint64 t = q.field("tipo_empleado").integer();
    // A type outside 1 to 3 shows as blank instead of indexing past the list, and a status other
    // than 1 reads as "Baja".
    return {q.field("id").str(), q.field("clave").str(), q.field("nombre_completo").str(),
            t >= 1 && t <= 3 ? types[int(t)] : QString(),
            q.field("status").integer() == 1 ? QStringLiteral("Alta") : QStringLiteral("Baja")};
}

// Selects the entry with that text, or none when no entry has it.
void selectText(QComboBox* c, const QString& employeesText)
{
    // Signals are blocked so that loading a record does not look like a change to any listener.
    const QSignalBlocker block(c);
    // findText returns -1 when nothing matches, and setCurrentIndex(-1) leaves the combo without a
    // selection.
    c->setCurrentIndex(c->findText(employeesText, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

// Builds the whole dialog once. Signals are connected after every builder has run because
// connectSignals uses widgets from all the pages, and limpiar comes last to set the starting
// state.
Tf_empleados::Tf_empleados(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_empleados"));
    setWindowTitle(QStringLiteral("Catálogo de personal"));
    setModal(true);
    resize(1100, 640);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("Datos del empleado"), this);
    v->addWidget(lblTitulo);
    auto* body = new QHBoxLayout;
    v->addLayout(body, 1);

    buildList(body);

    pcDatos = new QTabWidget(this);
    pcDatos->setObjectName(QStringLiteral("pcDatos"));
    body->addWidget(pcDatos, 3);
    // The order of these five calls fixes the tab indexes: 0 employee, 1 personal, 2 groups, 3
    // service sheet, 4 fiscal. habilitar_tabs, deshabilitar_tabs and display rely on those
    // numbers, so a new page in between means changing them too.
    buildEmployeeData();
    buildPersonalData();
    buildGroups();
    buildServiceSheet();
    buildFiscalData();
    construyePie(v);
    connectSignals();
    pnlEspera = ui::curpWaitPanel(this, "pnlEspera", 640, 250);
    limpiar();
}

// The filter and the list of employees, left of the pages.
void Tf_empleados::buildList(QHBoxLayout* body)
{
    auto* left = new QVBoxLayout;
    auto* fl = new QHBoxLayout;
    fl->addWidget(new QLabel(QStringLiteral("Filtro:"), this));
    tFiltro = ui::lineEdit(this, "tFiltro", 100, true);
    fl->addWidget(tFiltro, 1);
    left->addLayout(fl);
    g = new ui::Grid(this);
    g->setObjectName(QStringLiteral("g"));
    // The id column has width 0: it is out of sight but still holds the key that a chosen row
    // hands to llenar_datos.
    ui::prepareSearch(g, {{QStringLiteral("ID"), 0},
                          {QStringLiteral("Clave"), 80},
                          {QStringLiteral("Nombre"), 180},
                          {QStringLiteral("Tipo"), 80},
                          {QStringLiteral("Estado"), 90}});
    left->addWidget(g, 1);
    body->addLayout(left, 2);
}

// Page "Datos Empleado": type, identity, contract and the mailbox.
void Tf_empleados::buildEmployeeData()
{
    auto* p1 = new QWidget;
    auto* f1 = new QFormLayout(p1);
    // The radio index runs from 0 while the stored type runs from 1; tipo() does the conversion,
    // so the order of these texts is part of the data.
    rdTipo = new reports::RadioGroup(
        QStringLiteral("rdTipo"), QStringLiteral("* Tipo de empleado"),
        {QStringLiteral("1.- Administrativo"), QStringLiteral("2.- Maestro"), QStringLiteral("3.- Tutor")}, p1);
    // The three types side by side, so that the page fits a 768-high screen.
    if (auto* kinds = qobject_cast<QBoxLayout*>(rdTipo->layout())) kinds->setDirection(QBoxLayout::LeftToRight);
    chkHonorarios = new QCheckBox(QStringLiteral("Honorarios"), p1);
    chkHonorarios->setObjectName(QStringLiteral("chkHonorarios"));
    f1->addRow(rdTipo, chkHonorarios);
    tClave = ui::lineEdit(p1, "tClave", 20, true);
    f1->addRow(QStringLiteral("Clave Nomina:"), tClave);
    tNombre = ui::lineEdit(p1, "tNombre", 100, true);
    f1->addRow(QStringLiteral("* Nombres:"), tNombre);
    tPaterno = ui::lineEdit(p1, "tPaterno", 60, true);
    f1->addRow(QStringLiteral("* Apellido Paterno:"), tPaterno);
    tMaterno = ui::lineEdit(p1, "tMaterno", 60, true);
    f1->addRow(QStringLiteral("Apellido Materno:"), tMaterno);
    tRfc = ui::lineEdit(p1, "tRfc", 16, true);
    f1->addRow(QStringLiteral("* R.F.C."), tRfc);
    tCurp = ui::lineEdit(p1, "tCurp", 30, true); // room for the look-up's "CURP NO ENCONTRADO!!!"
    btnBuscar = ui::button(p1, "btnBuscar", QStringLiteral("..."));
    btnBuscar->setToolTip(QStringLiteral("Consulta CURP"));
    btnBuscar->setFixedWidth(32);
    auto* curpRow = new QHBoxLayout;
    curpRow->addWidget(tCurp, 1);
    curpRow->addWidget(btnBuscar);
    f1->addRow(QStringLiteral("* C.U.R.P."), curpRow);
    tImss = ui::lineEdit(p1, "tImss", 20, false);
    ui::digitsOnly(tImss);
    f1->addRow(QStringLiteral("* I.M.S.S."), tImss);
    tIdChecador = ui::lineEdit(p1, "tIdChecador", 20, false);
    ui::digitsOnly(tIdChecador);
    f1->addRow(QStringLiteral("ID Checador:"), tIdChecador);
    // Index 0 means active and 1 means dropped. details, llenar_datos and cmbStatusChange test the
    // index and not the text, so the order must stay.
    cmbStatus = ui::pickList(p1, "cmbStatus", {QStringLiteral("ALTA"), QStringLiteral("BAJA")});
    f1->addRow(QStringLiteral("* Status:"), cmbStatus);
    fechaIngreso = ui::dateEdit(p1, "fechaIngreso", QDate::currentDate());
    f1->addRow(QStringLiteral("Fecha Ingreso:"), fechaIngreso);
    fechaBaja = ui::dateEdit(p1, "fechaBaja", QDate::currentDate());
    // Kept as a member because the label has to be hidden and shown together with its date.
    lblFechaBaja = new QLabel(QStringLiteral("Fecha Baja:"), p1);
    f1->addRow(lblFechaBaja, fechaBaja);
    tHoras = ui::lineEdit(p1, "tHoras", 2, false);
    ui::digitsOnly(tHoras);
    f1->addRow(QStringLiteral("Horas contratadas por semana:"), tHoras);
    tCosto = ui::lineEdit(p1, "tCosto", 13, false);
    ui::amountOnly(tCosto);
    f1->addRow(QStringLiteral("Costo por hora:"), tCosto);
    lblClave = new QLabel(QStringLiteral("Tipo Horario:"), p1);
    // Created empty; llenaCombo loads the schedule names each time the form is shown.
    cmbClave = ui::pickList(p1, "cmbClave", {});
    f1->addRow(lblClave, cmbClave);
    auto* mail = new QGroupBox(QStringLiteral("Correo"), p1);
    auto* gc = new QGridLayout(mail);
    tCorreo = ui::lineEdit(mail, "tCorreo", 60, false);
    // User and password are not typed here: showMailbox puts in either the stored account or a
    // proposed one.
    tCorreo->setReadOnly(true);
    gc->addWidget(new QLabel(QStringLiteral("Usuario:"), mail), 0, 0);
    gc->addWidget(tCorreo, 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("@"), mail), 0, 2);
    lblDominio = new QLabel(mail);
    lblDominio->setObjectName(QStringLiteral("lblDominio"));
    gc->addWidget(lblDominio, 0, 3);
    tPassword = ui::lineEdit(mail, "tPassword", 60, false);
    tPassword->setReadOnly(true);
    gc->addWidget(new QLabel(QStringLiteral("Contraseña:"), mail), 1, 0);
    gc->addWidget(tPassword, 1, 1);
    btnCorreo = ui::button(mail, "btnCorreo", QStringLiteral("Crear"));
    gc->addWidget(btnCorreo, 1, 2, 1, 2, Qt::AlignLeft);
    lblCorreo = new QLabel(mail);
    lblCorreo->setObjectName(QStringLiteral("lblCorreo"));
    gc->addWidget(lblCorreo, 2, 0, 1, 4);
    f1->addRow(mail);
    pcDatos->addTab(p1, QStringLiteral("Datos Empleado"));
}

// Page "Datos Personales".
void Tf_empleados::buildPersonalData()
{
    auto* p2 = new QWidget;
    auto* f2 = new QFormLayout(p2);
    tDireccion = employeesText(p2, "tDireccion", 60);
    f2->addRow(QStringLiteral("Dirección:"), tDireccion);
    tCP = ui::lineEdit(p2, "tCP", 10, false);
    ui::digitsOnly(tCP);
    f2->addRow(QStringLiteral("Código Postal:"), tCP);
    cmbEdo = ui::pickList(p2, "cmbEdo", states());
    f2->addRow(QStringLiteral("Estado:"), cmbEdo);
    tMunicipio = ui::lineEdit(p2, "tMunicipio", 80, true);
    f2->addRow(QStringLiteral("Municipio:"), tMunicipio);
    tTel = ui::lineEdit(p2, "tTel", 10, false);
    f2->addRow(QStringLiteral("* Tel. Casa:"), tTel);
    tCel = ui::lineEdit(p2, "tCel", 10, false);
    f2->addRow(QStringLiteral("* Celular:"), tCel);
    tEmail = ui::lineEdit(p2, "tEmail", 100, false);
    f2->addRow(QStringLiteral("E-mail:"), tEmail);
    FechaNac = ui::dateEdit(p2, "FechaNac", QDate::currentDate());
    f2->addRow(QStringLiteral("* Fecha Nacimiento:"), FechaNac);
    // llenar_datos selects by position, so MASCULINO must stay at index 0.
    cmbSexo = ui::pickList(p2, "cmbSexo", {QStringLiteral("MASCULINO"), QStringLiteral("FEMENINO")});
    f2->addRow(QStringLiteral("Sexo:"), cmbSexo);
    tEdoCivil = ui::lineEdit(p2, "tEdoCivil", 30, true);
    f2->addRow(QStringLiteral("Estado Civil:"), tEdoCivil);
    tTipoSangre = ui::lineEdit(p2, "tTipoSangre", 10, true);
    f2->addRow(QStringLiteral("Tipo de Sangre:"), tTipoSangre);
    tOcupacion = ui::lineEdit(p2, "tOcupacion", 60, true);
    f2->addRow(QStringLiteral("Ocupación:"), tOcupacion);
    tObservaciones = employeesText(p2, "tObservaciones", 60);
    f2->addRow(QStringLiteral("Observaciones:"), tObservaciones);
    pcDatos->addTab(p2, QStringLiteral("Datos Personales"));
}

// Page "Grupos": the groups the teacher is assigned to.
void Tf_empleados::buildGroups()
{
    auto* p3 = new QWidget;
    auto* v3 = new QVBoxLayout(p3);
    v3->addWidget(new QLabel(QStringLiteral("Listado de grupos en los cuales el profesor esta asignado:"), p3));
    lstGrupos = new QListWidget(p3);
    lstGrupos->setObjectName(QStringLiteral("lstGrupos"));
    v3->addWidget(lstGrupos, 1);
    pcDatos->addTab(p3, QStringLiteral("Grupos"));
}

// Page "Hoja de servicio": studies, service history and its list.
void Tf_empleados::buildServiceSheet()
{
    auto* p4 = new QWidget;
    auto* v4 = new QVBoxLayout(p4);
    pcHoja = new QTabWidget(p4);
    pcHoja->setObjectName(QStringLiteral("pcHoja"));
    v4->addWidget(pcHoja);
    auto* study = new QWidget;
    auto* ve = new QVBoxLayout(study);
    auto* fe = new QFormLayout;
    ve->addLayout(fe);
    ve->addStretch(1);
    tProfesionH = ui::lineEdit(study, "tProfesionH", 100, true);
    fe->addRow(QStringLiteral("Profesión:"), tProfesionH);
    tEgresadoH = ui::lineEdit(study, "tEgresadoH", 100, true);
    fe->addRow(QStringLiteral("Egresado de:"), tEgresadoH);
    tEstudiosH = employeesText(study, "tEstudiosH", 80);
    fe->addRow(QStringLiteral("Estudios:"), tEstudiosH);
    tCedulaH = ui::lineEdit(study, "tCedulaH", 30, true);
    fe->addRow(QStringLiteral("Cédula Profesional:"), tCedulaH);
    pcHoja->addTab(study, QStringLiteral("Datos de Estudio"));

    auto* history = new QWidget;
    auto* fh = new QFormLayout(history);
    // Holds the id of the event being edited. It is empty for a new event, and
    // btnGuardarHistorialClick passes it on as the event's id.
    lblIdEvento = new QLabel(history);
    lblIdEvento->setObjectName(QStringLiteral("lblIdEvento"));
    lblIdEvento->hide();
    fecha_registroH = ui::dateEdit(history, "fecha_registroH", QDate::currentDate());
    fh->addRow(QStringLiteral("Fecha de registro"), fecha_registroH);
    cmbCicloH = ui::pickList(history, "cmbCicloH", {});
    fh->addRow(QStringLiteral("Ciclo Escolar"), cmbCicloH);
    cmbActividadH = ui::pickList(history, "cmbActividadH", kActivities);
    fh->addRow(QStringLiteral("Actividad"), cmbActividadH);
    tDetalleH = employeesText(history, "tDetalleH");
    fh->addRow(QStringLiteral("Detalle del Evento"), tDetalleH);
    auto* bh = new QHBoxLayout;
    btnGuardarHistorial = ui::button(history, "btnGuardarHistorial", QStringLiteral("Guardar Evento"));
    btnLimpiarHistorial = ui::button(history, "btnLimpiarHistorial", QStringLiteral("Limpiar Evento"));
    bh->addWidget(btnGuardarHistorial);
    bh->addWidget(btnLimpiarHistorial);
    bh->addStretch(1);
    fh->addRow(bh);
    pcHoja->addTab(history, QStringLiteral("Historial de Servicio"));

    auto* query = new QWidget;
    auto* vc = new QVBoxLayout(query);
    gHist = new ui::Grid(query);
    gHist->setObjectName(QStringLiteral("gHist"));
    vc->addWidget(gHist);
    pcHoja->addTab(query, QStringLiteral("Consulta General"));
    // Needs gHist to exist, so it cannot move above the creation of the grid.
    cabecera_historial();
    pcDatos->addTab(p4, QStringLiteral("Hoja de servicio"));
}

// Page "Datos fiscales".
void Tf_empleados::buildFiscalData()
{
    auto* p5 = new QWidget;
    auto* f5 = new QFormLayout(p5);
    // Holds the id of the employee's fiscal record, and stays empty until one has been read or
    // saved.
    lblIdFiscal = new QLabel(p5);
    lblIdFiscal->setObjectName(QStringLiteral("lblIdFiscal"));
    lblIdFiscal->hide();
    tNombref = ui::lineEdit(p5, "tNombref", 150, true);
    f5->addRow(QStringLiteral("Nombre fiscal:"), tNombref);
    tRFCf = ui::lineEdit(p5, "tRFCf", 16, true);
    f5->addRow(QStringLiteral("RFC:"), tRFCf);
    auto* address = new QGroupBox(QStringLiteral("Dirección"), p5);
    auto* fd = new QFormLayout(address);
    tCallef = ui::lineEdit(address, "tCallef", 100, true);
    fd->addRow(QStringLiteral("Calle:"), tCallef);
    tIntf = ui::lineEdit(address, "tIntf", 20, true);
    fd->addRow(QStringLiteral("No. Interior:"), tIntf);
    tExtf = ui::lineEdit(address, "tExtf", 20, true);
    fd->addRow(QStringLiteral("No. Exterior:"), tExtf);
    tColf = ui::lineEdit(address, "tColf", 80, true);
    fd->addRow(QStringLiteral("Colonia:"), tColf);
    tcpf = ui::lineEdit(address, "tcpf", 10, false);
    ui::digitsOnly(tcpf);
    fd->addRow(QStringLiteral("Código Postal:"), tcpf);
    f5->addRow(address);
    tEstadof = ui::lineEdit(p5, "tEstadof", 60, true);
    f5->addRow(QStringLiteral("Estado:"), tEstadof);
    tMunicipiof = ui::lineEdit(p5, "tMunicipiof", 80, true);
    f5->addRow(QStringLiteral("Municipio:"), tMunicipiof);
    tPaisf = ui::lineEdit(p5, "tPaisf", 60, true);
    f5->addRow(QStringLiteral("Pais:"), tPaisf);
    auto* bf = new QHBoxLayout;
    btnGuardarFiscal = ui::button(p5, "btnGuardarFiscal", QStringLiteral("Guardar Datos Fiscales"));
    btnLimpiarFiscal = ui::button(p5, "btnLimpiarFiscal", QStringLiteral("Limpiar Datos Fiscales"));
    bf->addWidget(btnGuardarFiscal);
    bf->addWidget(btnLimpiarFiscal);
    bf->addStretch(1);
    f5->addRow(bf);
    pcDatos->addTab(p5, QStringLiteral("Datos fiscales"));
}

// The hidden save-mode labels, the notice line and the form's buttons.
void Tf_empleados::construyePie(QVBoxLayout* v)
{
    // These two labels remember the type and status as they were loaded, so that an update can be
    // given the earlier values after the user has changed the visible controls.
    lblTipoGuardado = new QLabel(this);
    lblTipoGuardado->hide();
    lblStatusGuardado = new QLabel(this);
    lblStatusGuardado->hide();
    lblAnuncio = new QLabel(this);
    lblAnuncio->setObjectName(QStringLiteral("lblAnuncio"));
    v->addWidget(lblAnuncio);

    auto* b = new QHBoxLayout;
    // Creates a button and appends it to the row, so the order of the calls below is the order on
    // screen.
    const auto button = [this, b](const char* name, const QString& text) {
        QPushButton* x = ui::button(this, name, text);
        b->addWidget(x);
        return x;
    };
    btnGuardar = button("btnGuardar", QStringLiteral("Guardar"));
    btnActualizar = button("btnActualizar", QStringLiteral("Actualizar"));
    btnLimpiar = button("btnLimpiar", QStringLiteral("Limpiar"));
    bimprimir = button("bimprimir", QStringLiteral("Imprimir"));
    btnSalir = button("btnSalir", QStringLiteral("Salir"));
    v->addLayout(b);
}

// Handlers of the controls.
void Tf_empleados::connectSignals()
{
    ui::connect(g, &ui::Grid::rowChosen, this, &Tf_empleados::gDblClickCell);
    ui::writesNoColumn(tFiltro);
    // Each field is paired with its column in the named table. The table matters as much as the
    // column: rfc and cp exist in both empleados and empleados_fiscal, with separate fields here.
    ui::fitColumns(QStringLiteral("empleados"), {{tClave, "clave"},
                                                 {tNombre, "nombre"},
                                                 {tPaterno, "ap_paterno"},
                                                 {tMaterno, "ap_materno"},
                                                 {tRfc, "rfc"},
                                                 {tCurp, "curp"},
                                                 {tImss, "imss"},
                                                 {tIdChecador, "id_checador"},
                                                 {tCP, "cp"},
                                                 {tMunicipio, "ciudad"},
                                                 {tTel, "tel_casa"},
                                                 {tCel, "celular"},
                                                 {tEmail, "email"},
                                                 {tEdoCivil, "edo_civil"},
                                                 {tTipoSangre, "tipo_sangre"},
                                                 {tOcupacion, "ocupacion"},
                                                 {tProfesionH, "profesion"},
                                                 {tEgresadoH, "egresado"},
                                                 {tCedulaH, "cedula_profesional"}});
    ui::fitNumber(tHoras, QStringLiteral("empleados"), QStringLiteral("horas_contratadas"));
    ui::fitNumber(tCosto, QStringLiteral("empleados"), QStringLiteral("costo_hora"));
    // The multi-line fields go one by one, since they are QPlainTextEdit and not the line edits
    // listed above.
    for (const auto& [memo, column] : {std::pair{tDireccion, "direccion"}, std::pair{tObservaciones, "observaciones"},
                                       std::pair{tEstudiosH, "estudios"}})
        ui::fitColumn(memo, QStringLiteral("empleados"), QString::fromLatin1(column));
    ui::fitColumn(tDetalleH, QStringLiteral("hoja_servicio"), QStringLiteral("detalles"));
    ui::fitColumns(QStringLiteral("empleados_fiscal"), {{tNombref, "nombre_fiscal"},
                                                        {tRFCf, "rfc"},
                                                        {tCallef, "calle"},
                                                        {tIntf, "num_int"},
                                                        {tExtf, "num_ext"},
                                                        {tColf, "colonia"},
                                                        {tcpf, "cp"},
                                                        {tEstadof, "estado"},
                                                        {tMunicipiof, "municipio"},
                                                        {tPaisf, "pais"}});
    ui::connect(tFiltro, &QLineEdit::textChanged, this, &Tf_empleados::tFiltroChange);
    ui::connect(rdTipo, &reports::RadioGroup::clicked, this, &Tf_empleados::rdTipoClick);
    // clicked is emitted for user actions and not by setChecked, so llenar_datos can set the box
    // without chkHonorariosClick wiping the hours and cost it is loading.
    ui::connect(chkHonorarios, &QCheckBox::clicked, this, &Tf_empleados::chkHonorariosClick);
    // activated fires when the user picks an entry, not on setCurrentIndex. With
    // currentIndexChanged, loading a dropped employee could replace the stored date with today's.
    ui::connect(cmbStatus, &QComboBox::activated, this, &Tf_empleados::cmbStatusChange);
    // editingFinished comes on Enter or when focus leaves, so the limit of 40 is not enforced
    // while the user is still typing.
    ui::connect(tHoras, &QLineEdit::editingFinished, this, &Tf_empleados::tHorasExit);
    ui::connect(tCosto, &QLineEdit::editingFinished, this, &Tf_empleados::tCostoExit);
    ui::connect(btnGuardar, &QPushButton::clicked, this, &Tf_empleados::btnGuardarClick);
    ui::connect(btnActualizar, &QPushButton::clicked, this, &Tf_empleados::btnActualizarClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_empleados::btnLimpiarClick);
    ui::connect(bimprimir, &QPushButton::clicked, this, &Tf_empleados::bimprimirClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &QDialog::close);
    ui::connect(btnGuardarFiscal, &QPushButton::clicked, this, &Tf_empleados::btnGuardarFiscalClick);
    ui::connect(btnLimpiarFiscal, &QPushButton::clicked, this, &Tf_empleados::btnLimpiarFiscalClick);
    ui::connect(btnGuardarHistorial, &QPushButton::clicked, this, &Tf_empleados::btnGuardarHistorialClick);
    ui::connect(btnLimpiarHistorial, &QPushButton::clicked, this, &Tf_empleados::btnLimpiarHistorialClick);
    ui::connect(gHist, &ui::Grid::rowChosen, this, &Tf_empleados::gHistDblClickCell);
    ui::connect(btnBuscar, &QPushButton::clicked, this, &Tf_empleados::btnBuscarClick);
    ui::connect(btnCorreo, &QPushButton::clicked, this, &Tf_empleados::btnCorreoClick);
}

void Tf_empleados::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Spontaneous show events come from the window system, for example when a minimised window
        // is restored. Running FormShow then would throw away whatever the user had entered.
        if (!e->spontaneous()) FormShow();
    });
}

// limpiar goes first: it empties the filter, so cargar_empleados then lists everybody. The cycles
// and schedules are read again on each opening.
void Tf_empleados::FormShow()
{
    limpiar();
    cargar_ciclos();
    cargar_empleados();
    llenaCombo();
}

// Index 0, 1 or 2 becomes type 1, 2 or 3, the numbering used in tipo_empleado.
int Tf_empleados::tipo() const { return rdTipo->itemIndex() + 1; }

void Tf_empleados::llenaCombo()
{
    db::Query& q = dm->q2;
    q.sql(QStringLiteral("SELECT nombre FROM cat_hr_admin"));
    q.open();
    QStringList names;
    // The names are collected and the query closed before the combo is touched, so nothing
    // triggered by the refill meets an open q2.
    for (; !q.eof(); q.next()) names << q.field("nombre").str();
    q.close();
    reports::setItems(cmbClave, names);
}

// Reloads the list, narrowed by the filter if there is one. The filter is compared with the full
// name as shown, surnames first, so typed text may run across surname and name.
void Tf_empleados::cargar_empleados()
{
    db::Query& q = dm->q1;
    const QString filter = tFiltro->text();
    q.sql(QStringLiteral("SELECT id, clave, tipo_empleado, status, %1 AS nombre_completo FROM empleados ")
              .arg(kEmployeesName)
          + (filter.isEmpty() ? QString() : QStringLiteral("WHERE %1 LIKE :t ").arg(kEmployeesName))
          + QStringLiteral("ORDER BY nombre_completo"));
    // Bound only when the WHERE clause was added; without a filter the statement has no :t.
    // Binding also keeps quotes in the typed text out of the SQL.
    if (!filter.isEmpty()) q.param(":t", ui::containsPattern(filter));
    q.open();
    ui::fillSearch(g, q, employeeRow);
}

// Queries the database on each change of the text, which is why code that clears the filter blocks
// its signals first.
void Tf_empleados::tFiltroChange() { cargar_empleados(); }

// Puts the form in the state for a new employee: type 1, active, today's dates, Guardar enabled
// and no id. It does not reload the employee list; a caller that needs that does it afterwards.
void Tf_empleados::limpiar()
{
    pcDatos->setCurrentIndex(0);
    {
        // Without the blocker, clearing the text would run cargar_empleados from inside the reset,
        // and callers that reload the list would query twice.
        const QSignalBlocker block(tFiltro);
        tFiltro->clear();
    }
    lblAnuncio->clear();
    rdTipo->setItemIndex(0);
    chkHonorarios->setChecked(false);
    // The box can be chosen freely only for type 2. Type 1 does not use it and type 3 has it fixed
    // on.
    chkHonorarios->setEnabled(false);
    for (QLineEdit* e : {tClave, tNombre, tPaterno, tMaterno, tRfc, tCurp, tImss, tIdChecador, tCP, tMunicipio, tTel,
                         tCel, tEmail, tEdoCivil, tTipoSangre, tOcupacion, tCorreo, tPassword})
        e->clear();
    lblCorreo->clear();
    lblDominio->setText(sesion.dominio_correo);
    btnCorreo->setEnabled(false);
    tClave->setEnabled(true);
    tDireccion->clear();
    tObservaciones->clear();
    cmbStatus->setCurrentIndex(0);
    fechaIngreso->setDate(QDate::currentDate());
    fechaBaja->setDate(QDate::currentDate());
    fechaBaja->hide();
    lblFechaBaja->hide();
    for (QLineEdit* e : {tHoras, tCosto}) {
        // Hours and cost hold "0" rather than an empty text, and stay locked until the employee is
        // marked as Honorarios.
        e->setText(QStringLiteral("0"));
        e->setEnabled(false);
    }
    // No schedule or state chosen: a change must ask for them again.
    reports::clearChoice(cmbClave);
    // Shown because the reset selects type 1, the type that has a schedule.
    lblClave->show();
    cmbClave->show();
    cmbEdo->setCurrentIndex(0);
    cmbSexo->setCurrentIndex(0);
    FechaNac->setDate(QDate::currentDate());
    // The remembered type and status go too; otherwise the next record could be compared with the
    // previous employee's values.
    lblTipoGuardado->clear();
    lblStatusGuardado->clear();
    limpiar_grupos();
    limpiar_hoja_servicio();
    limpiar_datos_fiscales();
    deshabilitar_tabs();
    btnGuardar->setEnabled(true);
    btnActualizar->setEnabled(false);
    // With no id, the handlers that save events, fiscal data or a mailbox stop before writing.
    id_empleado_privada.clear();
}

// Opens the pages that depend on a stored employee. The fiscal page depends on the argument, which
// llenar_datos takes from the Honorarios box.
void Tf_empleados::habilitar_tabs(bool fiscal)
{
    pcDatos->setTabEnabled(2, true);
    pcDatos->setTabEnabled(3, true);
    pcDatos->setTabEnabled(4, fiscal);
}

// Pages 0 and 1 stay open because a new employee is entered there; the other three hang on an id
// that does not exist yet.
void Tf_empleados::deshabilitar_tabs()
{
    for (int i : {2, 3, 4}) pcDatos->setTabEnabled(i, false);
}

void Tf_empleados::gDblClickCell()
{
    const int r = g->row();
    // Row 0 is the header. A blank row has no id either, so both cases end in the notice.
    const QString id = r >= 1 ? g->cell(0, r) : QString();
    if (id.isEmpty()) {
        ui::notice(QStringLiteral("Seleccione el empleado."));
        return;
    }
    llenar_datos(id);
}

// Loads one employee into a freshly cleared form. id must not be a reference to
// id_empleado_privada, because limpiar empties that member before the query uses the argument;
// gDblClickCell passes a local copy.
void Tf_empleados::llenar_datos(const QString& id)
{
    // Has to be read before limpiar empties the filter. The list is reloaded only if it was
    // narrowed; otherwise it already shows everybody.
    const bool hadFilter = !tFiltro->text().isEmpty();
    limpiar();
    // Must stay ahead of the next query, since cargar_empleados runs on the same dm->q1 and would
    // replace its result.
    if (hadFilter) cargar_empleados();
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT * FROM empleados WHERE id = :id"));
    q.param(":id", id);
    q.open();
    if (!q.eof()) {
        // Set before the calls further down, because the mailbox proposal, history, fiscal data
        // and groups are all looked up with this member.
        id_empleado_privada = id;
        const int t = int(q.field("tipo_empleado").integer());
        const bool hon = q.field("honorarios").integer() == 1;
        // Type 2 selects index 1. A value outside 1 to 3 falls back to the first option.
        rdTipo->setItemIndex(t >= 1 && t <= 3 ? t - 1 : 0);
        // Stores the radio index, not the type: a teacher is kept as "1", and btnActualizarClick
        // adds 1 to get type 2 back.
        lblTipoGuardado->setText(QString::number(rdTipo->itemIndex()));
        // A payroll key belongs to type 1 and to teachers who are not on Honorarios. Type 3 gets
        // none, as in rdTipoClick.
        tClave->setEnabled(t == 1 || (t == 2 && !hon));
        lblClave->setVisible(t == 1);
        cmbClave->setVisible(t == 1);
        chkHonorarios->setEnabled(t == 2);
        chkHonorarios->setChecked(hon);
        tHoras->setEnabled(hon);
        tCosto->setEnabled(hon);
        tClave->setText(q.field("clave").str());
        tNombre->setText(q.field("nombre").str());
        tPaterno->setText(q.field("ap_paterno").str());
        tMaterno->setText(q.field("ap_materno").str());
        tRfc->setText(q.field("rfc").str());
        tCurp->setText(q.field("curp").str());
        tImss->setText(q.field("imss").str());
        tIdChecador->setText(q.field("id_checador").str());
        tCosto->setText(q.field("costo_hora").money().plain());
        tHoras->setText(q.field("horas_contratadas").str());
        tCedulaH->setText(q.field("cedula_profesional").str());
        const bool alta = q.field("status").integer() == 1;
        cmbStatus->setCurrentIndex(alta ? 0 : 1);
        fechaBaja->setVisible(!alta);
        lblFechaBaja->setVisible(!alta);
        lblStatusGuardado->setText(alta ? QStringLiteral("ALTA") : QStringLiteral("BAJA"));
        // A missing or invalid date leaves today's, which limpiar has just set; the same goes for
        // the drop and birth dates.
        if (q.field("ingreso").date().isValid()) fechaIngreso->setDate(q.field("ingreso").date());
        if (q.field("baja").date().isValid()) fechaBaja->setDate(q.field("baja").date());
        tDireccion->setPlainText(q.field("direccion").str());
        tCP->setText(q.field("cp").str());
        // A schedule that is no longer in the list leaves the combo empty, and btnActualizarClick
        // then asks for one if the employee is of type 1.
        selectText(cmbClave, q.field("clave_hr").str());
        selectText(cmbEdo, q.field("estado").str());
        tMunicipio->setText(q.field("ciudad").str());
        tTel->setText(q.field("tel_casa").str());
        tCel->setText(q.field("celular").str());
        tEmail->setText(q.field("email").str());
        if (q.field("fecha_nac").date().isValid()) FechaNac->setDate(q.field("fecha_nac").date());
        // Every value other than MASCULINO, an empty one included, shows as FEMENINO.
        cmbSexo->setCurrentIndex(q.field("sexo").str() == QLatin1String("MASCULINO") ? 0 : 1);
        tEdoCivil->setText(q.field("edo_civil").str());
        tTipoSangre->setText(q.field("tipo_sangre").str());
        tOcupacion->setText(q.field("ocupacion").str());
        tObservaciones->setPlainText(q.field("observaciones").str());
        tProfesionH->setText(q.field("profesion").str());
        tEgresadoH->setText(q.field("egresado").str());
        tEstudiosH->setPlainText(q.field("estudios").str());
        // These values are copied out because showMailbox needs them after the query has been
        // closed.
        const bool mail = q.field("correo").integer() == 1;
        const QString user = q.field("usuario").str();
        const QString password = q.field("password").str();
        const QString rfc = q.field("rfc").str();
        q.close();
        showMailbox(t, mail, user, password, rfc);
        // The order matters for the fiscal step: it reads the Honorarios box, set above, to decide
        // whether missing data deserves a notice.
        carga_grid_historial();
        llenar_datos_fiscales();
        verifica_grupos();
    }
    q.close();
    btnGuardar->setEnabled(false);
    btnActualizar->setEnabled(true);
    // The fiscal page follows the box as loaded, so it opens only for employees on Honorarios.
    habilitar_tabs(chkHonorarios->isChecked());
}

// Adapts the form to the chosen type. Type 1 has a payroll key and a schedule, type 2 may be on
// Honorarios, and type 3 must be and has no payroll key.
void Tf_empleados::rdTipoClick(int index)
{
    switch (index) {
    case 0:
        chkHonorarios->setChecked(false);
        chkHonorarios->setEnabled(false);
        tClave->setEnabled(true);
        lblClave->show();
        cmbClave->show();
        break;
    case 1:
        chkHonorarios->setChecked(false);
        chkHonorarios->setEnabled(true);
        tClave->setEnabled(true);
        lblClave->hide();
        cmbClave->hide();
        // A hidden schedule must also be deselected, or details would still send the one chosen
        // while the type was 1.
        reports::clearChoice(cmbClave);
        break;
    default:
        chkHonorarios->setChecked(true);
        chkHonorarios->setEnabled(false);
        tClave->setEnabled(false);
        tClave->clear();
        lblClave->hide();
        cmbClave->hide();
        reports::clearChoice(cmbClave);
        break;
    }
    // setChecked emits no clicked signal, so the handler is called here to bring key, hours and
    // cost in line with the new type.
    chkHonorariosClick();
}

// Payroll key and hourly pay exclude each other for types 2 and 3. Ticking the box for a teacher
// locks and empties the key and opens hours and cost; unticking it does the reverse and keeps the
// key text.
void Tf_empleados::chkHonorariosClick()
{
    const bool hon = chkHonorarios->isChecked();
    if (tipo() == 1) {
        tClave->setEnabled(true);
        tClave->clear();
        tHoras->setEnabled(false);
        tCosto->setEnabled(false);
    } else {
        tClave->setEnabled(!hon);
        if (hon) tClave->clear();
        tHoras->setEnabled(hon);
        tCosto->setEnabled(hon);
    }
    // Both amounts restart at zero whichever way the box went, so figures entered under the
    // earlier choice do not carry over.
    tHoras->setText(QStringLiteral("0"));
    tCosto->setText(QStringLiteral("0"));
}

// Each pick by the user proposes today as the drop date, even when the same entry is picked again.
// A stored date comes from llenar_datos, which does not pass through here.
void Tf_empleados::cmbStatusChange()
{
    const bool dropped = cmbStatus->currentIndex() == 1;
    fechaBaja->setVisible(dropped);
    lblFechaBaja->setVisible(dropped);
    fechaBaja->setDate(QDate::currentDate());
}

void Tf_empleados::tHorasExit()
{
    if (tHoras->text().isEmpty()) tHoras->setText(QStringLiteral("0"));
    // 41 becomes 40 and 40 is left alone. The text is corrected before the notice appears, so if
    // focus moves and the handler runs again, the value already passes.
    if (tHoras->text().toInt() > 40) {
        tHoras->setText(QStringLiteral("40"));
        ui::notice(QStringLiteral("No se pueden asignar más de 40 horas."));
    }
}

void Tf_empleados::tCostoExit()
{
    if (tCosto->text().isEmpty()) tCosto->setText(QStringLiteral("0"));
}

// Takes a snapshot of the form for adding and updating. It does not carry the employee's id, which
// btnActualizarClick passes separately. Names, keys and tax numbers are trimmed, while the other
// texts go as typed.
academics::employees::Employee Tf_empleados::details() const
{
    academics::employees::Employee e;
    e.tipo = tipo();
    e.honorarios = chkHonorarios->isChecked();
    e.clave = tClave->text().trimmed();
    e.nombre = tNombre->text().trimmed();
    e.paternal = tPaterno->text().trimmed();
    e.maternal = tMaterno->text().trimmed();
    e.rfc = tRfc->text().trimmed();
    e.curp = tCurp->text().trimmed();
    e.imss = tImss->text().trimmed();
    e.id_checador = tIdChecador->text();
    e.alta = cmbStatus->currentIndex() == 0;
    e.ingreso = fechaIngreso->date();
    // Filled in for active employees as well, with the hidden control's date; alta tells whether
    // it means anything.
    e.baja = fechaBaja->date();
    e.direccion = tDireccion->toPlainText();
    e.cp = tCP->text();
    // With no state chosen this is the placeholder text from entry 0, not an empty string.
    e.estado = cmbEdo->currentText();
    e.ciudad = tMunicipio->text();
    e.tel_casa = tTel->text();
    e.celular = tCel->text();
    e.email = tEmail->text();
    e.fecha_nac = FechaNac->date();
    e.sexo = cmbSexo->currentText();
    e.edo_civil = tEdoCivil->text();
    e.tipo_sangre = tTipoSangre->text();
    e.ocupacion = tOcupacion->text();
    e.observaciones = tObservaciones->toPlainText();
    e.profesion = tProfesionH->text();
    e.egresado = tEgresadoH->text();
    e.estudios = tEstudiosH->toPlainText();
    e.cedula_profesional = tCedulaH->text();
    e.horas = tHoras->text();
    e.cost = tCosto->text();
    // No selection gives an empty text, which btnActualizarClick tests for.
    e.clave_hr = cmbClave->currentIndex() >= 0 ? cmbClave->currentText() : QString();
    return e;
}

// Shows why data was refused and takes the user to the field. btnBuscarClick builds its own
// rejections to reuse this.
void Tf_empleados::display(const academics::employees::Rejection& r)
{
    // The page is switched first, because a field on a hidden page could not take the focus. A
    // rejection that names neither page leaves the current one open.
    if (r.tab == academics::employees::Tab::EmployeeData) pcDatos->setCurrentIndex(0);
    if (r.tab == academics::employees::Tab::PersonalData) pcDatos->setCurrentIndex(1);
    if (r.box == academics::employees::Box::Notice)
        ui::notice(r.messageText);
    else
        ui::info(r.messageText, r.titleText);
    // The field is found by its object name, so renaming a widget also means changing the
    // rejections that mention it. An unknown name just leaves the focus where it was.
    if (!r.field.isEmpty())
        if (auto* w = findChild<QWidget*>(r.field)) w->setFocus();
}

void Tf_empleados::btnGuardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    // add returns a value only when it refuses the data; the form then stays as it is for
    // correction and Guardar remains enabled.
    if (auto r = academics::employees::add(dm->CONEXION_COLEGIO, details())) return display(*r);
    ui::info(QStringLiteral("Se guardo la información."), QStringLiteral("Aulario"));
    // Both buttons go off so that a second click cannot add the same person again. Clearing the
    // form or choosing a row brings one of them back.
    btnGuardar->setEnabled(false);
    btnActualizar->setEnabled(false);
    {
        // The filter is emptied so that the new employee is certain to be in range of the list;
        // blocking the signal leaves one reload, the call below.
        const QSignalBlocker block(tFiltro);
        tFiltro->clear();
    }
    cargar_empleados();
}

// Saves changes to the loaded employee. The permission is read at the start but reported after the
// schedule check, so a user without it may see the schedule message first.
void Tf_empleados::btnActualizarClick()
{
    const bool allowed = core::permiso_catalogo(sesion.id_usuario, QStringLiteral("CAMBIOS"));
    const academics::employees::Employee e = details();
    // Only type 1 needs a schedule; for the other types rdTipoClick and llenar_datos hide the
    // combo.
    if (e.tipo == 1 && e.clave_hr.isEmpty()) {
        ui::info(QStringLiteral("Selecciona el horario del empleado"), QStringLiteral("Aviso - Nubra"));
        return;
    }
    if (!allowed) {
        ui::error(QStringLiteral("No tiene permiso para hacer cambios"), QStringLiteral("Aviso"));
        return;
    }
    // Remembered because reloading refills the grid. What is restored afterwards is the position,
    // not the id.
    const int employeeRow = g->row();
    // Passes the previous type and status beside the new data. A stored label of "0" gives type 1,
    // and a status label other than BAJA counts as having been active.
    if (auto r = academics::employees::update(dm->CONEXION_COLEGIO, id_empleado_privada, e,
                                              lblTipoGuardado->text().toInt() + 1,
                                              lblStatusGuardado->text() != QLatin1String("BAJA")))
        return display(*r);
    ui::info(QStringLiteral("Se actualizó la información."), QStringLiteral("Aulario"));
    // The employee has to be chosen again before another update, which reloads the remembered type
    // and status along with the fields.
    btnGuardar->setEnabled(false);
    btnActualizar->setEnabled(false);
    cargar_empleados();
    g->setRow(employeeRow);
}

void Tf_empleados::bimprimirClick() { f_menu_principal->openScreen(QStringLiteral("Tf_reporte_empleados")); }

// ---- Groups, service sheet, fiscal data ----

void Tf_empleados::limpiar_grupos() { lstGrupos->clear(); }

// Lists the groups of the session's school cycle, not those of the cycle picked on the service
// page.
void Tf_empleados::verifica_grupos()
{
    lstGrupos->clear();
    lstGrupos->addItems(
        academics::employees::cycleGroups(dm->CONEXION_COLEGIO, id_empleado_privada, sesion.ciclo_escolar));
}

void Tf_empleados::cargar_ciclos()
{
    cmbCicloH->clear();
    cmbCicloH->addItems(core::cycleList(dm->q4, true));
    // Selects the first cycle, or nothing when the list is empty; limpiar_historial_servicio uses
    // the same rule.
    cmbCicloH->setCurrentIndex(cmbCicloH->count() > 0 ? 0 : -1);
}

void Tf_empleados::limpiar_datos_estudio()
{
    for (QLineEdit* e : {tProfesionH, tEgresadoH, tCedulaH}) e->clear();
    tEstudiosH->clear();
}

// Clearing the id label is what turns the next save into a new event. The other fields return to
// their first entry, today or blank.
void Tf_empleados::limpiar_historial_servicio()
{
    lblIdEvento->clear();
    fecha_registroH->setDate(QDate::currentDate());
    cmbCicloH->setCurrentIndex(cmbCicloH->count() > 0 ? 0 : -1);
    cmbActividadH->setCurrentIndex(0);
    tDetalleH->clear();
}

// Also empties the history grid and events_, so events of the previous employee cannot stay
// selectable.
void Tf_empleados::limpiar_hoja_servicio()
{
    pcHoja->setCurrentIndex(0);
    limpiar_datos_estudio();
    limpiar_historial_servicio();
    cabecera_historial();
}

// Empties events_ and the grid together, because a grid row is later used to index the vector.
// buildServiceSheet, limpiar_hoja_servicio and carga_grid_historial all start from this state.
void Tf_empleados::cabecera_historial()
{
    events_.clear();
    ui::prepareSearch(gHist, {{QStringLiteral("ID"), 0},
                              {QStringLiteral("Fecha"), 100},
                              {QStringLiteral("Ciclo"), 100},
                              {QStringLiteral("Actividad"), 100},
                              {QStringLiteral("Detalles"), 173}});
    gHist->clearRows();
    // The header and one blank row; choosing the blank row is caught in gHistDblClickCell by its
    // missing id.
    gHist->setRows(2);
}

void Tf_empleados::carga_grid_historial()
{
    cabecera_historial();
    events_ = academics::employees::events(dm->CONEXION_COLEGIO, id_empleado_privada);
    // Without events the header and blank row from cabecera_historial stay in place.
    if (events_.empty()) return;
    // Stays alive until the method returns, so it spans the resizing and every cell written below.
    const ui::Grid::Batch batch(*gHist);
    // One extra row for the header: three events need four rows and fill rows 1 to 3, so row r
    // shows events_[r - 1].
    gHist->setRows(int(events_.size()) + 1);
    int r = 1;
    for (const academics::employees::Event& e : events_) {
        gHist->setCell(0, r, e.id);
        gHist->setCell(1, r, e.fecha.isValid() ? platform::shortDate(e.fecha) : QString());
        gHist->setCell(2, r, e.ciclo);
        gHist->setCell(3, r, e.actividad);
        gHist->setCell(4, r, e.detalles);
        ++r;
    }
}

void Tf_empleados::gHistDblClickCell()
{
    const int r = gHist->row();
    const QString id = r >= 1 ? gHist->cell(0, r) : QString();
    // Checks the row against the vector before using it. Row 2 must have an entry at events_[1]
    // with the same id; a header, blank or mismatched row gets the notice.
    if (id.isEmpty() || size_t(r) > events_.size() || events_[size_t(r - 1)].id != id) {
        ui::notice(QStringLiteral("Seleccione un evento."));
        lblIdEvento->clear();
        return;
    }
    // A reference into events_, so nothing below may change the vector. limpiar_historial_servicio
    // leaves it alone, whereas limpiar_hoja_servicio would empty it and leave e dangling.
    const academics::employees::Event& e = events_[size_t(r - 1)];
    // Index 1 is the entry page of the service sheet and index 2 the list the user came from.
    pcHoja->setCurrentIndex(1);
    limpiar_historial_servicio();
    lblIdEvento->setText(e.id);
    if (e.fecha.isValid()) fecha_registroH->setDate(e.fecha);
    tDetalleH->setPlainText(e.detalles);
    // findText gives -1 for a cycle no longer offered, and max turns that into the first entry;
    // the activity works the same way.
    cmbCicloH->setCurrentIndex(std::max(0, cmbCicloH->findText(e.ciclo, Qt::MatchExactly | Qt::MatchCaseSensitive)));
    cmbActividadH->setCurrentIndex(
        std::max(0, cmbActividadH->findText(e.actividad, Qt::MatchExactly | Qt::MatchCaseSensitive)));
}

void Tf_empleados::btnGuardarHistorialClick()
{
    if (id_empleado_privada.isEmpty()) {
        ui::notice(QStringLiteral("Seleccione al empleado."));
        return;
    }
    // The id is empty for a new event and filled when one was opened from the history, so the same
    // button serves both.
    const academics::employees::Event e{lblIdEvento->text(), fecha_registroH->date(), cmbCicloH->currentText(),
                                        cmbActividadH->currentText(), tDetalleH->toPlainText()};
    // The token is computed from the employee and the event's content together. settle is reached
    // only if the save returns, so an exception leaves the token unsettled.
    academics::employees::saveEventEntry(
        dm->CONEXION_COLEGIO, id_empleado_privada, e,
        serviceToken_.forContent(academics::employees::content(id_empleado_privada, e)));
    serviceToken_.settle();
    // The entry fields are emptied before the list is reloaded and shown, so the next event starts
    // without the id of this one.
    limpiar_historial_servicio();
    carga_grid_historial();
    pcHoja->setCurrentIndex(2);
}

void Tf_empleados::limpiar_datos_fiscales()
{
    // The record id goes with the fields; left behind, it could send one employee's data to
    // another's record.
    lblIdFiscal->clear();
    for (QLineEdit* e : {tNombref, tRFCf, tCallef, tIntf, tExtf, tColf, tcpf, tEstadof, tMunicipiof, tPaisf})
        e->clear();
}

void Tf_empleados::llenar_datos_fiscales()
{
    // Clears first, so an employee without fiscal data does not show the previous one's.
    limpiar_datos_fiscales();
    const std::optional<academics::employees::FiscalData> d =
        academics::employees::readFiscal(dm->CONEXION_COLEGIO, id_empleado_privada);
    if (!d) {
        // The notice concerns only employees on Honorarios, for whom llenar_datos opens the fiscal
        // page.
        if (chkHonorarios->isChecked())
            lblAnuncio->setText(QStringLiteral("NO SE HAN CAPTURADO LOS DATOS FISCALES AL EMPLEADO."));
        return;
    }
    lblIdFiscal->setText(d->id);
    tNombref->setText(d->nombre_fiscal);
    tRFCf->setText(d->rfc);
    tCallef->setText(d->calle);
    tIntf->setText(d->num_int);
    tExtf->setText(d->num_ext);
    tColf->setText(d->colonia);
    tcpf->setText(d->cp);
    tEstadof->setText(d->estado);
    tMunicipiof->setText(d->municipio);
    tPaisf->setText(d->pais);
}

void Tf_empleados::btnGuardarFiscalClick()
{
    // The RFC is the one required field; blanks alone count as missing.
    if (tRFCf->text().trimmed().isEmpty()) {
        ui::notice(QStringLiteral("Favor de capturar el RFC"));
        tRFCf->setFocus();
        return;
    }
    if (id_empleado_privada.isEmpty()) return;
    // The values follow the member order of FiscalData, with the record id first. Swapping two of
    // them would still compile, since they are all strings.
    academics::employees::FiscalData d{
        lblIdFiscal->text(),        tNombref->text().trimmed(),    tRFCf->text().trimmed(), tCallef->text().trimmed(),
        tIntf->text().trimmed(),    tExtf->text().trimmed(),       tColf->text().trimmed(), tcpf->text().trimmed(),
        tEstadof->text().trimmed(), tMunicipiof->text().trimmed(), tPaisf->text().trimmed()};
    // Inside this method g is the result of the save and hides the employee grid of the same name.
    const academics::employees::FiscalSave g =
        academics::employees::saveFiscal(dm->CONEXION_COLEGIO, id_empleado_privada, d);
    // The id is read back from d after the save, so saving again without reloading uses the id the
    // record has now.
    lblIdFiscal->setText(d.id);
    if (g == academics::employees::FiscalSave::Updated) {
        ui::notice(QStringLiteral("Se actualizaron los datos fiscales correctamente."));
    } else {
        // The warning about missing fiscal data, put there by llenar_datos_fiscales, no longer
        // holds after a first save.
        lblAnuncio->clear();
        ui::notice(QStringLiteral("Se guardaron los datos fiscales correctamente."));
    }
}

// ---- Web panel: mailbox and CURP look-up ----

void Tf_empleados::showMailbox(int kind, bool mail, const QString& user, const QString& password, const QString& rfc)
{
    // One of three outcomes fills the fields: the stored account, a proposal for a new one, or
    // nothing. The state also decides whether the button is enabled and what text goes below.
    const academics::employees::MailboxState e = academics::employees::mailboxState(kind, mail);
    if (e.saved) {
        tCorreo->setText(user);
        tPassword->setText(password);
    } else if (e.proposeAccount) {
        // User and password are just a proposal here. Nothing is stored until btnCorreoClick has
        // created the mailbox.
        tCorreo->setText(academics::employees::proposedUser(sesion.homoclave, rfc, id_empleado_privada));
        tPassword->setText(core::GenerarClave(0, 6));
    } else {
        tCorreo->clear();
        tPassword->clear();
    }
    btnCorreo->setEnabled(e.create);
    lblCorreo->setText(e.messageText);
}

void Tf_empleados::btnCorreoClick()
{
    if (id_empleado_privada.isEmpty()) return;
    const QString surnames = tPaterno->text() + QLatin1Char(' ') + tMaterno->text();
    // The mailbox is created first and recorded afterwards, so a failed creation leaves no account
    // on the employee's row.
    if (!core::panel_web::createMailbox(
            {tNombre->text(), surnames, tCorreo->text(), tPassword->text(), lblDominio->text()}))
        return;
    academics::employees::saveMailbox(dm->CONEXION_COLEGIO, id_empleado_privada, tCorreo->text(), tPassword->text());
    ui::info(QStringLiteral("Correo Generado con éxito"), kEmployeesTitle);
    // The form returns to a blank employee; choosing the row again shows the account as stored.
    limpiar();
}

// Looks up the CURP from the name, birth date, sex and state. The maternal surname is sent but not
// required.
void Tf_empleados::btnBuscarClick()
{
    // Written as rejections so that display opens the right page and focuses the field; the state
    // is on the second page, not the one holding the button. The three checks below refer to these
    // entries by position.
    const academics::employees::Rejection missing[] = {
        {QStringLiteral("Favor de capturar el apellido paterno."),
         {},
         academics::employees::Box::Notice,
         academics::employees::Tab::EmployeeData,
         QStringLiteral("tPaterno")},
        {QStringLiteral("Favor de capturar el nombre."),
         {},
         academics::employees::Box::Notice,
         academics::employees::Tab::EmployeeData,
         QStringLiteral("tNombre")},
        {QStringLiteral("Favor de seleccionar el Estado."),
         {},
         academics::employees::Box::Notice,
         academics::employees::Tab::PersonalData,
         QStringLiteral("cmbEdo")},
    };
    // An empty code means that no usable state is selected, and that is what the third check
    // tests.
    const QString state = core::curp::stateCode(cmbEdo->currentText());
    if (tPaterno->text().trimmed().isEmpty()) return display(missing[0]);
    if (tNombre->text().trimmed().isEmpty()) return display(missing[1]);
    if (state.isEmpty()) return display(missing[2]);

    // Lives until the method returns, so the waiting panel covers the whole look-up and is
    // released even if the look-up throws.
    const ui::PanelShown waiting(pnlEspera);
    const QDate nac = FechaNac->date();
    // The date travels as three zero-padded texts: 5 March 2001 gives "05", "03" and "2001". The
    // answer replaces whatever was in the field and is not saved until the employee is.
    tCurp->setText(core::panel_web::lookUpCurp({tPaterno->text(), tMaterno->text(), tNombre->text(),
                                                nac.toString(QStringLiteral("dd")), nac.toString(QStringLiteral("MM")),
                                                nac.toString(QStringLiteral("yyyy")),
                                                core::curp::sexCode(cmbSexo->currentText()), state}));
}
