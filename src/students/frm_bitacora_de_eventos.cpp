#include "students/frm_bitacora_de_eventos.h"
#include "core/Funciones3.h"
#include "core/conexiones.h"
#include "core/screen_registry.h"
#include "platform/settings.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "students/event_log.h"
#include "students/frm_alumnos.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

Tf_bitacora_de_eventos* f_bitacora_de_eventos = nullptr;

namespace {

const QString kEventLogTitle = QStringLiteral("Bitácora de eventos");

} // namespace

Tf_bitacora_de_eventos::Tf_bitacora_de_eventos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_bitacora_de_eventos"));
    setWindowTitle(QStringLiteral("Bitácora de Eventos"));
    setModal(true);
    resize(620, 520);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("Datos del Historial"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);
    auto* g = new QGridLayout;
    v->addLayout(g);
    int r = 0;
    auto row = [&](const char* content, QWidget* w, QWidget* extra = nullptr) {
        g->addWidget(new QLabel(QString::fromUtf8(content), this), r, 0);
        g->addWidget(w, r, 1);
        if (extra) g->addWidget(extra, r, 2);
        ++r;
    };
    dateregistro = ui::dateEdit(this, "dateregistro");
    row("Fecha de Registro", dateregistro);
    Combotipo_evento = ui::pickList(this, "Combotipo_evento");
    Combotipo_evento->addItems(students::events::eventTypes());
    row("Historial del Alumno", Combotipo_evento);
    Datesucedio = ui::dateEdit(this, "Datesucedio");
    row("Fecha en que sucedió", Datesucedio);
    combopersona_que_reporta = ui::pickList(this, "combopersona_que_reporta");
    row("Persona que reporta", combopersona_que_reporta);
    tarea = ui::lineEdit(this, "tarea");
    ui::upperCase(tarea);
    ui::fitColumn(tarea, QStringLiteral("bitacora_eventos"), QStringLiteral("area"));
    row("Área", tarea);
    bbuscar_asignatura = ui::button(this, "bbuscar_asignatura", QStringLiteral("Elegir Asignatura"));
    lasignatura = ui::label(this, "lasignatura");
    row("Asignatura con la cual se relaciona", bbuscar_asignatura, lasignatura);
    lnivel = ui::label(this, "lnivel");
    g->addWidget(lnivel, r++, 2);
    Memodetalles = new QPlainTextEdit(this);
    Memodetalles->setObjectName(QStringLiteral("Memodetalles"));
    ui::upperCase(Memodetalles);
    ui::fitColumn(Memodetalles, QStringLiteral("bitacora_eventos"), QStringLiteral("evento"));
    row("Detalle del Evento", Memodetalles);
    auto* b = new QHBoxLayout;
    bguardar = ui::button(this, "bguardar", QStringLiteral("Guardar"));
    bsalir = ui::button(this, "bsalir", QStringLiteral("Salir"));
    b->addStretch();
    b->addWidget(bguardar);
    b->addWidget(bsalir);
    v->addLayout(b);

    ui::connect(bbuscar_asignatura, &QPushButton::clicked, this, &Tf_bitacora_de_eventos::bbuscar_asignaturaClick);
    ui::connect(bguardar, &QPushButton::clicked, this, &Tf_bitacora_de_eventos::bguardarClick);
    ui::connect(bsalir, &QPushButton::clicked, this, &Tf_bitacora_de_eventos::bsalirClick);
}

void Tf_bitacora_de_eventos::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_bitacora_de_eventos::FormShow()
{
    combopersona_que_reporta->clear();
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT CONCAT_WS(' ', ap_paterno, ap_materno, nombre) AS nombre FROM empleados "
                         "WHERE status = 1 ORDER BY id"));
    q.open();
    for (; !q.eof(); q.next()) combopersona_que_reporta->addItem(q.field("nombre").str());
    q.close();
    limpiar_bitacora();
}

void Tf_bitacora_de_eventos::limpiar_bitacora()
{
    tarea->clear();
    Memodetalles->clear();
    dateregistro->setDate(QDate::currentDate());
    Datesucedio->setDate(QDate::currentDate());
    Combotipo_evento->setCurrentIndex(-1);
    combopersona_que_reporta->setCurrentIndex(-1);
    lasignatura->clear();
    lnivel->clear();
    id_asignatura.clear();
}

void Tf_bitacora_de_eventos::bbuscar_asignaturaClick()
{
    core::screens::pick(QStringLiteral("Tf_busqueda_materia"), QStringLiteral("asignatura"));
    if (id_asignatura.isEmpty()) return;
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT m.materia, g.descripcion AS grado, n.descripcion AS nivel FROM materias m "
                         "JOIN grados g ON g.idgrados = m.clave_grado JOIN niveles n ON n.idniveles = g.clave_nivel "
                         "WHERE m.status = 1 AND m.idmaterias = :id"));
    q.param(":id", id_asignatura);
    q.open();
    if (!q.eof()) {
        lasignatura->setText(q.field("materia").str());
        lnivel->setText(q.field("grado").str() + QLatin1Char(' ') + q.field("nivel").str());
    }
    q.close();
}

void Tf_bitacora_de_eventos::bguardarClick()
{
    const std::tuple<bool, const char*, QWidget*> requirements[] = {
        {Combotipo_evento->currentIndex() < 0, "El tipo de evento no puede estar vacio", Combotipo_evento},
        {combopersona_que_reporta->currentIndex() < 0, "Persona que reporta no puede estar vacio",
         combopersona_que_reporta},
        {Memodetalles->toPlainText().isEmpty(), "El detalle no puede estar vacio", Memodetalles},
    };
    for (const auto& [missing, content, focus] : requirements)
        if (missing) {
            ui::error(QString::fromUtf8(content), kEventLogTitle);
            focus->setFocus();
            return;
        }

    students::events::Event e;
    e.matricula = f_alumnos->matricula_alumno;
    e.fecha_registro = dateregistro->date();
    e.tipo_evento = Combotipo_evento->currentText();
    e.fecha_sucedio = Datesucedio->date();
    e.evento = Memodetalles->toPlainText();
    e.persona_reporta = combopersona_que_reporta->currentText();
    e.area = tarea->text();
    e.id_materia = id_asignatura;
    e.asignatura = lasignatura->text();
    const qint64 id = students::events::insert(dm->q1, e, saveToken_.forContent(students::events::content(e)));
    saveToken_.settle();
    if (id > 0) dm->log(kEventLogTitle, QString::number(id), QStringLiteral("ALTAS"));
    f_alumnos->llenabitacora();

    const QString notice = students::events::notice(e);
    frmfunciones->enviacorreo(
        notice, platform::appSettings().value(QStringLiteral("correo_bitacora/buzon_personal")).toString());
    // The parents of the student the event was saved for.
    const QString targets = students::events::parentMailboxes(dm->q1, e.matricula);
    if (!targets.isEmpty()) {
        students::events::sendParentsNotice(targets, QStringLiteral("Notificaciones Electrónicas al padre de Familia"),
                                            notice);
        ui::info(QStringLiteral("Mensaje enviado correctamente."), QStringLiteral("Fin de proceso"));
    }
    ui::info(QStringLiteral("Evento guardado con éxito"), kEventLogTitle);
}

void Tf_bitacora_de_eventos::bsalirClick() { close(); }
