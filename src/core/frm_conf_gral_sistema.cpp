/*
 * Edits the single configuration of the school in use and keeps the session in step with it. On
 * show, the lists are filled first and verificar_datos then looks for a stored row: if there is
 * one, cargar_datos puts it on screen and only changing or deleting is enabled, otherwise only
 * saving is. Both kinds of save run validate, findKeys, setReferences and guarda, and copy the
 * result to the session with refreshSession only once the row is written. Index 0 of the combos is
 * a prompt, so an index above 0 means a real choice throughout. The queries of dm are shared, so
 * each is closed before it is used again.
 */
#include "core/frm_conf_gral_sistema.h"
#include "core/conexiones.h"
#include "core/configuration.h"
#include "core/cycles.h"
#include "core/frm_menu_principal.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "platform/settings.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_conf_gral_sistema* f_conf_gral_sistema = nullptr;

namespace {
const QString kChooseSystemSetting = QStringLiteral(".::SELECCIONAR::.");
const QString kStatePrompt = QStringLiteral(".::ESTADO::.");
const QString kMunicipalityPrompt = QStringLiteral(".::MUNICIPIO::.");

// Selects the item whose text equals the value; the placeholder when absent.
void selectSystemSetting(QComboBox* c, const QString& value)
{
    // Keeps the combo's signals silent while code, not the user, changes the selection.
    const QSignalBlocker block(c);
    const int i = c->findText(value, Qt::MatchExactly);
    // findText gives -1 for a text that is not in the list and 0 for the prompt itself; both end
    // at the prompt. An empty value is therefore the way to reset a combo.
    c->setCurrentIndex(i > 0 ? i : 0);
}

// Refills a combo with the placeholder at index 0 and the items from index 1 on, and leaves the
// placeholder selected. The earlier choice is lost, so callers that need it must select it again
// afterwards.
void reinicia(QComboBox* c, const QString& placeholder, const QStringList& items)
{
    const QSignalBlocker block(c);
    c->clear();
    c->addItem(placeholder);
    c->addItems(items);
    c->setCurrentIndex(0);
}

// Runs a query whose SQL and parameters the caller has already set and collects its NOMBRE column
// in row order. It closes the query before returning, so the caller can reuse the same object at
// once.
QStringList nombres(db::Query& q)
{
    q.open();
    QStringList r;
    for (; !q.eof(); q.next()) r << q.field("NOMBRE").str();
    q.close();
    return r;
}
} // namespace

Tf_conf_gral_sistema::Tf_conf_gral_sistema(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_conf_gral_sistema"));
    setWindowTitle(QStringLiteral("Configuración General del Sistema"));
    setModal(true);

    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    auto lineEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(false);
        return c;
    };
    tClave = lineEdit("tClave");
    // Key and name are not typed here: limpiar and setReferences take them from the session, and
    // cargar_datos from the stored row.
    tClave->setReadOnly(true);
    ui::upperCase(tClave);
    tNombre = lineEdit("tNombre");
    tNombre->setReadOnly(true);
    ui::upperCase(tNombre);
    tDireccion = new QPlainTextEdit(this);
    tDireccion->setObjectName(QStringLiteral("tDireccion"));
    tDireccion->setTabChangesFocus(true);
    ui::upperCase(tDireccion);
    ui::fitColumn(tDireccion, QStringLiteral("configuracion_sistema"), QStringLiteral("direccion"));
    cmbEstado = combo("cmbEstado");
    cmbMunicipio = combo("cmbMunicipio");
    tRFC = lineEdit("tRFC");
    ui::upperCase(tRFC);
    tTelefono = lineEdit("tTelefono");
    ui::allowOnly(tTelefono, QStringLiteral("0123456789-"));
    tCP = lineEdit("tCP");
    ui::digitsOnly(tCP);
    ui::fitColumns(QStringLiteral("configuracion_sistema"), {{tRFC, "rfc"}, {tTelefono, "telefono"}, {tCP, "cp"}});
    cmbCiclo = combo("cmbCiclo");
    cmbDominio = combo("cmbDominio");
    cmbBanco = combo("cmbBanco");
    cmbBanco->addItems({kChooseSystemSetting, QStringLiteral("BANCOMER"), QStringLiteral("SANTANDER")});
    cmbMCobro = combo("cmbMCobro");
    cmbMCobro->addItems({kChooseSystemSetting, QStringLiteral("DGB"), QStringLiteral("UNISON")});
    tAhorro = lineEdit("tAhorro");
    // The three references (savings, votes, cafeteria) are read-only because setReferences
    // computes them from the school key, the cycle and the bank at each save.
    tAhorro->setReadOnly(true);
    tVotos = lineEdit("tVotos");
    tVotos->setReadOnly(true);
    tfolio_recibos = lineEdit("tfolio_recibos");
    ui::digitsOnly(tfolio_recibos);
    ui::fitNumber(tfolio_recibos, QStringLiteral("docfolios"), QStringLiteral("folio"));
    tcafeteria = lineEdit("tcafeteria");
    tcafeteria->setReadOnly(true);

    f->addRow(QStringLiteral("Clave Escuela:"), tClave);
    f->addRow(QStringLiteral("Nombre:"), tNombre);
    f->addRow(QStringLiteral("Dirección:"), tDireccion);
    f->addRow(QStringLiteral("Estado:"), cmbEstado);
    f->addRow(QStringLiteral("Municipio:"), cmbMunicipio);
    f->addRow(QStringLiteral("RFC:"), tRFC);
    f->addRow(QStringLiteral("Teléfono:"), tTelefono);
    f->addRow(QStringLiteral("CP:"), tCP);
    f->addRow(QStringLiteral("Ciclo Escolar actual:"), cmbCiclo);
    f->addRow(QStringLiteral("Dominio Correo:"), cmbDominio);
    f->addRow(QStringLiteral("Banco:"), cmbBanco);
    f->addRow(QStringLiteral("Modalidad de Cobro:"), cmbMCobro);
    f->addRow(QStringLiteral("Referencia Ahorro:"), tAhorro);
    f->addRow(QStringLiteral("Referencia Votos:"), tVotos);
    f->addRow(QStringLiteral("Iniciar Folio Recibos en:"), tfolio_recibos);
    f->addRow(QStringLiteral("Cafetería:"), tcafeteria);
    v->addLayout(f);

    auto* b = new QHBoxLayout;
    auto button = [this, b](const char* name, const QString& text) {
        auto* x = new QPushButton(text, this);
        x->setObjectName(QString::fromLatin1(name));
        // Without this, Enter in one of the line edits would click the first button of the dialog
        // that accepts it.
        x->setAutoDefault(false);
        b->addWidget(x);
        return x;
    };
    btnGuardar = button("btnGuardar", QStringLiteral("Guardar"));
    btnEliminar = button("btnEliminar", QStringLiteral("Eliminar"));
    btnActualizar = button("btnActualizar", QStringLiteral("Actualizar"));
    btnLimpiar = button("btnLimpiar", QStringLiteral("Limpiar"));
    btnSalir = button("btnSalir", QStringLiteral("Salir"));
    v->addLayout(b);

    // The activated signal comes only from a choice by the user. When cargar_datos selects a state
    // by code this slot does not run, which is why it calls llenar_municipios itself.
    ui::connect(cmbEstado, qOverload<int>(&QComboBox::activated), this, &Tf_conf_gral_sistema::cmbEstadoChange);
    ui::connect(btnGuardar, &QPushButton::clicked, this, &Tf_conf_gral_sistema::btnGuardarClick);
    ui::connect(btnEliminar, &QPushButton::clicked, this, &Tf_conf_gral_sistema::btnEliminarClick);
    ui::connect(btnActualizar, &QPushButton::clicked, this, &Tf_conf_gral_sistema::btnActualizarClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_conf_gral_sistema::btnLimpiarClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_conf_gral_sistema::btnSalirClick);
}

void Tf_conf_gral_sistema::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Spontaneous show events come from the window system, for example when a minimized window
        // is restored. Loading again then would overwrite what the user has typed.
        if (!e->spontaneous()) FormShow();
    });
}

// Prepares the screen in an order that matters: the domain, cycle and state lists must be filled
// before verificar_datos, because selectSystemSetting can only select a text that is already in
// its list.
void Tf_conf_gral_sistema::FormShow()
{
    // The group's mail domains are a setting of the installation.
    reinicia(cmbDominio, kChooseSystemSetting,
             platform::appSettings().value(QStringLiteral("dominios_correo")).toStringList());
    limpiar();
    cargar_ciclos();
    llenar_estados();
    // The charge mode is reset here because limpiar leaves that combo alone.
    selectSystemSetting(cmbMCobro, QString());
    existe_registro = false;
    verificar_datos();
}

// Brings the boxes to the state of a school without configuration: key and name from the session,
// the other texts empty and the combos it handles on their prompts. The municipality list stays
// disabled until a state is chosen. It writes nothing to the database and does not touch the
// buttons.
void Tf_conf_gral_sistema::limpiar()
{
    tClave->setText(sesion.homoclave);
    tNombre->setText(sesion.nombre_colegio);
    for (QLineEdit* e : {tRFC, tTelefono, tCP, tfolio_recibos, tAhorro, tVotos, tcafeteria}) e->clear();
    tDireccion->clear();
    // The remembered folio goes together with its box, so the two still agree after clearing.
    folioLoaded_.clear();
    selectSystemSetting(cmbEstado, QString());
    cmbEstado->setEnabled(true);
    reinicia(cmbMunicipio, kMunicipalityPrompt, {});
    cmbMunicipio->setEnabled(false);
    for (QComboBox* c : {cmbCiclo, cmbDominio, cmbBanco}) selectSystemSetting(c, QString());
    tDireccion->setFocus();
}

void Tf_conf_gral_sistema::cargar_ciclos() { reinicia(cmbCiclo, kChooseSystemSetting, core::cycleList(dm->q4, true)); }

void Tf_conf_gral_sistema::llenar_estados()
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT NOMBRE FROM cat_estados ORDER BY NOMBRE"));
    reinicia(cmbEstado, kStatePrompt, nombres(q));
}

void Tf_conf_gral_sistema::cmbEstadoChange() { llenar_municipios(); }

// Fills the municipalities of the state now selected, found by the state's name. With the prompt
// selected no query runs, and the list is left with its own prompt and disabled. The previous
// municipality is always dropped, since it may belong to another state.
void Tf_conf_gral_sistema::llenar_municipios()
{
    QStringList municipalities;
    if (cmbEstado->currentIndex() > 0) {
        db::Query& q = dm->query_kvr1;
        q.sql(QStringLiteral("SELECT m.NOMBRE FROM cat_municipios m JOIN cat_estados e ON m.ESTADO = e.ESTADO "
                             "WHERE e.NOMBRE = :estado ORDER BY m.NOMBRE"));
        q.param(":estado", cmbEstado->currentText());
        municipalities = nombres(q);
    }
    reinicia(cmbMunicipio, kMunicipalityPrompt, municipalities);
    cmbMunicipio->setEnabled(cmbEstado->currentIndex() > 0);
}

// Chooses between the two modes of the screen by asking only whether a row exists. With a row,
// cargar_datos fills the boxes and sets the buttons; without one, the user is told, the boxes are
// cleared and only Guardar stays enabled. It sets existe_registro to true but not to false, so
// callers reset the flag first.
void Tf_conf_gral_sistema::verificar_datos()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT id FROM configuracion_sistema LIMIT 1"));
    q.open();
    const bool any = !q.eof();
    // Closed before cargar_datos, which reads through the same dm->q1.
    q.close();
    if (any) {
        existe_registro = true;
        cargar_datos();
        return;
    }
    ui::notice(QStringLiteral("No existen datos, favor de capturarlos."));
    limpiar();
    btnGuardar->setEnabled(true);
    btnActualizar->setEnabled(false);
    btnEliminar->setEnabled(false);
}

// Puts the stored row on screen, starting from cleared boxes so that nothing typed earlier
// remains. If no configuration can be read it stops there, with the boxes cleared and the buttons
// as they were.
void Tf_conf_gral_sistema::cargar_datos()
{
    limpiar();
    const std::optional<core::Configuration> c = core::readConfiguration(dm->q1);
    if (!c) return;
    tClave->setText(c->homoclave);
    tNombre->setText(c->nombre);
    tDireccion->setPlainText(c->direccion);

    // The state is found as it is saved: by the state code its municipality
    // names (or, without that municipality, by the stored code).
    llenar_estados();
    db::Query& k = dm->query_kvr1;
    k.sql(QStringLiteral("SELECT m.NOMBRE AS municipio, e.NOMBRE AS estado FROM cat_municipios m "
                         "JOIN cat_estados e ON e.ESTADO = m.ESTADO WHERE m.ID = :id"));
    k.param(":id", c->id_municipio);
    k.open();
    QString state, municipality;
    if (!k.eof()) {
        state = k.field("estado").str();
        municipality = k.field("municipio").str();
    }
    k.close();
    // Reached when the stored municipality is not in the catalogue. The state can then still be
    // shown, and the municipality falls back to its prompt, so validate will ask for it before the
    // next save.
    if (state.isEmpty() && !c->id_estado.isEmpty()) {
        k.sql(QStringLiteral("SELECT NOMBRE FROM cat_estados WHERE ESTADO = :e"));
        k.param(":e", c->id_estado);
        k.open();
        if (!k.eof()) state = k.field("NOMBRE").str();
        k.close();
    }
    selectSystemSetting(cmbEstado, state);
    // Must stand between the two selections: the list depends on the state just selected, and the
    // municipality can only be found once its list is filled.
    llenar_municipios();
    selectSystemSetting(cmbMunicipio, municipality);

    tRFC->setText(c->rfc);
    tTelefono->setText(c->telefono);
    tCP->setText(c->cp);
    // A stored value that is no longer in its list shows as the prompt here and in the next three
    // combos. The user then has to choose again before saving, except for the domain when no
    // domains are configured.
    selectSystemSetting(cmbCiclo, c->ciclo);
    selectSystemSetting(cmbDominio, c->dominio_correo);
    selectSystemSetting(cmbBanco, c->banco);
    selectSystemSetting(cmbMCobro, c->modo_cobro);
    tAhorro->setText(c->ahorro);
    tVotos->setText(c->votos);
    tcafeteria->setText(c->cafeteria);
    if (const auto folio = core::configuredFolio(dm->q1)) tfolio_recibos->setText(*folio);
    // Read back from the box, so that btnActualizarClick later compares two texts of the same box.
    // With no configured folio it is empty, and a number typed afterwards counts as a change.
    folioLoaded_ = tfolio_recibos->text();
    btnGuardar->setEnabled(false);
    btnActualizar->setEnabled(true);
    btnEliminar->setEnabled(true);
}

// The chosen mail domain; none while the list shows its prompt (no domain
// configured, or none chosen).
QString Tf_conf_gral_sistema::chosenDomain() const
{
    return cmbDominio->currentIndex() > 0 ? cmbDominio->currentText() : QString();
}

// Checks the required fields from a table in screen order. Only the first missing one is reported
// and given the focus, so the user meets one message per attempt. The charge mode text is a
// parameter because the two kinds of save word it differently.
bool Tf_conf_gral_sistema::validate(const QString& chargeModeMessage)
{
    const struct {
        QWidget* field;
        bool missing;
        QString messageText;
    } rules[] = {
        {cmbEstado, cmbEstado->currentIndex() <= 0, QStringLiteral("Seleccione el estado.")},
        {cmbMunicipio, cmbMunicipio->currentIndex() <= 0, QStringLiteral("Seleccione el municipio.")},
        {cmbCiclo, cmbCiclo->currentIndex() <= 0, QStringLiteral("Seleccione el ciclo escolar actual.")},
        // With no domain configured the list holds only its prompt: nothing to choose.
        {cmbDominio, cmbDominio->count() > 1 && cmbDominio->currentIndex() <= 0,
         QStringLiteral("Seleccione el dominio de correo.")},
        {cmbBanco, cmbBanco->currentIndex() <= 0, QStringLiteral("Seleccione el Banco.")},
        {cmbMCobro, cmbMCobro->currentIndex() <= 0, chargeModeMessage},
        {tfolio_recibos, tfolio_recibos->text().isEmpty(), QStringLiteral("El num. de folio no puede estar vacio.")},
    };
    for (const auto& r : rules) {
        if (!r.missing) continue;
        ui::notice(r.messageText);
        r.field->setFocus();
        return false;
    }
    return true;
}

// Turns the chosen names into the catalogue keys that guarda stores. The state must come first,
// because the municipality is searched within its key: the same municipality name can occur in
// several states. A name that is not found leaves an empty key.
void Tf_conf_gral_sistema::findKeys()
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT ESTADO FROM cat_estados WHERE NOMBRE = :n"));
    q.param(":n", cmbEstado->currentText());
    q.open();
    id_edo = q.eof() ? QString() : q.field("ESTADO").str();
    q.close();
    q.sql(QStringLiteral("SELECT ID FROM cat_municipios WHERE NOMBRE = :n AND ESTADO = :e"));
    q.param(":n", cmbMunicipio->currentText());
    q.param(":e", id_edo);
    q.open();
    id_mun = q.eof() ? QString() : q.field("ID").str();
    q.close();
}

// Takes key and name from the session again and rebuilds the references from the chosen cycle and
// bank. It must run before guarda, which copies these boxes into the row; otherwise a changed
// cycle or bank would be stored with the old references.
void Tf_conf_gral_sistema::setReferences()
{
    tClave->setText(sesion.homoclave);
    tNombre->setText(sesion.nombre_colegio);
    const core::ServiceReferences r =
        core::serviceReferences(sesion.homoclave, cmbCiclo->currentText(), cmbBanco->currentText());
    tAhorro->setText(r.ahorro);
    tVotos->setText(r.votos);
    tcafeteria->setText(r.cafeteria);
}

// Collects the row from the boxes and from id_edo and id_mun, so findKeys and setReferences must
// have run. The flag fresh is passed on for a new row, and the folio is handed over only if
// writeFolio asks for it.
bool Tf_conf_gral_sistema::guarda(bool fresh, bool writeFolio)
{
    core::Configuration c;
    c.homoclave = tClave->text();
    c.nombre = tNombre->text();
    c.direccion = tDireccion->toPlainText();
    c.id_estado = id_edo;
    c.id_municipio = id_mun;
    c.rfc = tRFC->text();
    c.telefono = tTelefono->text();
    c.cp = tCP->text();
    c.ciclo = cmbCiclo->currentText();
    c.dominio_correo = chosenDomain();
    c.banco = cmbBanco->currentText();
    c.modo_cobro = cmbMCobro->currentText();
    c.ahorro = tAhorro->text();
    c.votos = tVotos->text();
    c.cafeteria = tcafeteria->text();
    std::optional<int> folio;
    // toInt gives 0 for an empty text; validate has refused an empty folio before this point.
    if (writeFolio) folio = tfolio_recibos->text().toInt();
    const core::ConfigurationSave r = core::saveConfiguration(dm->CONEXION_COLEGIO, c, fresh, folio);
    // The notice shows the current receipt folio, and the typed one stays in its box to be
    // corrected. Both callers stop here, so the session keeps its old values.
    if (!r.saved) {
        ui::notice(
            QStringLiteral("El folio no puede ser menor que el folio actual de recibos (%1).").arg(r.folioActual));
        tfolio_recibos->setFocus();
        return false;
    }
    // The saved folio becomes the new reference for changes. Loaded as 100 and saved as 150, it is
    // not sent again by a later Actualizar that leaves 150 in the box.
    folioLoaded_ = tfolio_recibos->text();
    return true;
}

// Copies the saved values to the session and to the cycle label of the main window. It is called
// only after guarda succeeded, so a refused save does not reach them.
void Tf_conf_gral_sistema::refreshSession()
{
    sesion.dominio_correo = chosenDomain();
    sesion.ciclo_escolar = cmbCiclo->currentText();
    sesion.referencia_ahorro = tAhorro->text();
    sesion.referencia_votos = tVotos->text();
    sesion.referencia_cafeteria = tcafeteria->text();
    f_menu_principal->lblCiclo->setText(sesion.ciclo_escolar);
}

// Creates the row. The folio is always written here, since a first save has no loaded counter to
// compare with. Afterwards the buttons switch to the mode of an existing row.
void Tf_conf_gral_sistema::btnGuardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    if (!validate(QStringLiteral("Selecciona un modo de cobro."))) return;
    findKeys();
    setReferences();
    if (!guarda(true, true)) return;
    refreshSession();
    existe_registro = true;
    ui::plain(QStringLiteral("Se guardo la información."), QStringLiteral("Aulario"));
    btnGuardar->setEnabled(false);
    btnActualizar->setEnabled(true);
    btnEliminar->setEnabled(true);
}

void Tf_conf_gral_sistema::btnActualizarClick()
{
    if (!core::checkPermission(QStringLiteral("CAMBIOS"))) return;
    if (!validate(QStringLiteral("Seleccione un modo de cobro."))) return;
    setReferences();
    findKeys();
    // A counter left as loaded is not written back: other workstations may have
    // taken numbers since the screen was loaded.
    if (!guarda(false, tfolio_recibos->text() != folioLoaded_)) return;
    refreshSession();
    ui::plain(QStringLiteral("Se actualizó la información."), QStringLiteral("Aulario"));
    btnGuardar->setEnabled(false);
    btnActualizar->setEnabled(true);
    btnEliminar->setEnabled(true);
}

// Permission is checked before the question, so a user without it is not asked to confirm. After
// the deletion the session values that came from the row are emptied, and the main window shows
// that there is no cycle.
void Tf_conf_gral_sistema::btnEliminarClick()
{
    if (!core::checkPermission(QStringLiteral("BAJAS"))) return;
    if (!ui::ask(QStringLiteral("¿Desea continuar?"), QStringLiteral("Eliminando información"))) return;
    core::deleteConfiguration(dm->q1);
    sesion.dominio_correo.clear();
    sesion.ciclo_escolar.clear();
    sesion.referencia_votos.clear();
    sesion.referencia_ahorro.clear();
    sesion.referencia_cafeteria.clear();
    f_menu_principal->lblCiclo->setText(QStringLiteral("SIN CICLO ESCOLAR"));
    ui::plain(QStringLiteral("Se eliminó la información."), QStringLiteral("Aulario"));
    btnGuardar->setEnabled(true);
    btnActualizar->setEnabled(false);
    btnEliminar->setEnabled(false);
    existe_registro = false;
    // Looks at the table again: with no row left it tells the user so and clears the boxes for a
    // new entry.
    verificar_datos();
}

// Discards unsaved edits rather than just emptying the boxes: if a row exists it is loaded again,
// otherwise the screen is cleared for a new one.
void Tf_conf_gral_sistema::btnLimpiarClick()
{
    existe_registro = false;
    verificar_datos();
}

void Tf_conf_gral_sistema::btnSalirClick() { close(); }
