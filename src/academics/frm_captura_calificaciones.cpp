#include "academics/frm_captura_calificaciones.h"
#include "academics/captura_calificaciones.h"
#include "academics/frm_captura_calificaciones_calif.h"
#include "academics/reglas_calificacion.h"
#include "academics/rpt_calificaciones.h"
#include "core/ciclos.h"
#include "core/conexiones.h"
#include "core/permisos.h"
#include "core/sesion.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "platform/ui/fit.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "students/frm_busqueda_alumnos.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_captura_calificaciones* f_captura_calificaciones = nullptr;

namespace {

const QString kBajaCapturaCalificaciones = QStringLiteral("Imposible capturar calificación para un alumno que esta dado de baja.");
const QString kSinAlumnoCapturaCalificaciones = QStringLiteral("Favor de seleccionar al alumno");

const QStringList kTitulosCapturaCalificaciones = {
    QStringLiteral("ASIGNATURA"), QStringLiteral("DIAG."), QStringLiteral("I BIM"), QStringLiteral("II BIM"),
    QStringLiteral("III BIM"), QStringLiteral("IV BIM"), QStringLiteral("V BIM"), QStringLiteral("ID_MATERIA"),
    QStringLiteral("TIPO MATERIA"), QStringLiteral("REGULARI."), QStringLiteral("ESPECIAL"),
    QStringLiteral("INTER. SEM."), QStringLiteral("PROMEDIO")};
const int kAnchos[calificacion::cColumnas] = {250, 45, 50, 50, 50, 50, 50, 0, 0, 70, 70, 75, 70};

ui::Grid* rejillaCapturaCalificaciones(QWidget* parent, const char* name, bool titulos)
{
    auto* g = new ui::Grid(parent, titulos);
    g->setObjectName(QString::fromLatin1(name));
    g->setCols(calificacion::cColumnas);
    if (titulos) g->setHeaders(kTitulosCapturaCalificaciones);
    for (int c = 0; c < calificacion::cColumnas; ++c) {
        g->setColWidth(c, kAnchos[c]);
        if (kAnchos[c] == 0) g->hideCol(c);
        if (c > calificacion::cAsignatura) g->setColAlign(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    g->horizontalHeader()->setStretchLastSection(false);
    return g;
}

} // namespace

Tf_captura_calificaciones::Tf_captura_calificaciones(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_captura_calificaciones"));
    setWindowTitle(QStringLiteral("Captura de calificaciones"));
    setModal(true);
    resize(1010, 640);

    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Captura de calificaciones"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);

    auto* d = new QGridLayout;
    d->addWidget(new QLabel(QStringLiteral("Matrícula:"), this), 0, 0);
    tMatricula = ui::lineEdit(this, "tMatricula", false);
    ui::digitsOnly(tMatricula);
    tMatricula->setMaxLength(11);
    d->addWidget(tMatricula, 0, 1);
    btnBuscarAlumno = ui::button(this, "btnBuscarAlumno", QStringLiteral("..."));
    d->addWidget(btnBuscarAlumno, 0, 2);
    d->addWidget(new QLabel(QStringLiteral("Ciclo:"), this), 0, 3);
    cmbCiclo = new QComboBox(this);
    cmbCiclo->setObjectName(QStringLiteral("cmbCiclo"));
    d->addWidget(cmbCiclo, 0, 4);
    btnBuscar = ui::button(this, "btnBuscar", QStringLiteral("Buscar"));
    d->addWidget(btnBuscar, 0, 5);
    d->addWidget(new QLabel(QStringLiteral("Alumno:"), this), 1, 0);
    tAlumno = ui::lineEdit(this, "tAlumno", true);
    d->addWidget(tAlumno, 1, 1, 1, 5);
    d->addWidget(new QLabel(QStringLiteral("Grupo:"), this), 2, 0);
    tGrupo = ui::lineEdit(this, "tGrupo", true);
    d->addWidget(tGrupo, 2, 1, 1, 5);
    d->setColumnStretch(1, 1);
    v->addLayout(d);

    g3 = rejillaCapturaCalificaciones(this, "g3", true);
    g3->setRows(1);
    g3->setFixedHeight(g3->horizontalHeader()->sizeHint().height() + 4);
    g3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->addWidget(g3);
    g1 = rejillaCapturaCalificaciones(this, "g1", false);
    v->addWidget(g1, 3);
    v->addWidget(new QLabel(QStringLiteral("Complementarias:"), this));
    g2 = rejillaCapturaCalificaciones(this, "g2", false);
    v->addWidget(g2, 2);
    // The headings stand over the columns of both data grids.
    ui::shareColumns(*g3, *g1);
    ui::shareColumns(*g3, *g2);

    auto* p = new QGridLayout;
    auto* lblPromedios = new QLabel(QStringLiteral("PROMEDIOS\nBIMESTRALES:"), this);
    p->addWidget(lblPromedios, 0, 0, 2, 1);
    const QStringList bims = {QStringLiteral("I BIM"), QStringLiteral("II BIM"), QStringLiteral("III BIM"),
                              QStringLiteral("IV BIM"), QStringLiteral("V BIM")};
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(bims[i], this);
        p->addWidget(l, 0, i + 1);
        tProm[i] = ui::lineEdit(this, QStringLiteral("tProm%1").arg(i + 1).toLatin1().constData(), true);
        tProm[i]->setAlignment(Qt::AlignRight);
        tProm[i]->setMaximumWidth(70);
        p->addWidget(tProm[i], 1, i + 1);
        if (i == 3) lblProm4 = l;
        if (i == 4) lblProm5 = l;
    }
    p->addWidget(new QLabel(QStringLiteral("PROMEDIO GENERAL DEL ALUMNO:"), this), 0, 6);
    lblProm = new QLabel(this);
    lblProm->setObjectName(QStringLiteral("lblProm"));
    p->addWidget(lblProm, 1, 6);
    p->setColumnStretch(7, 1);
    v->addLayout(p);

    auto* b = new QHBoxLayout;
    btnGuardar = ui::button(this, "btnGuardar", QStringLiteral("Guardar"));
    btnLimpiar = ui::button(this, "btnLimpiar", QStringLiteral("Limpiar"));
    btnImprimir = ui::button(this, "btnImprimir", QStringLiteral("Imprimir"));
    btnSalir = ui::button(this, "btnSalir", QStringLiteral("Salir"));
    b->addStretch();
    for (QPushButton* x : {btnGuardar, btnLimpiar, btnImprimir, btnSalir}) b->addWidget(x);
    v->addLayout(b);

    lblMatricula = ui::shown(ui::label(this, "lblMatricula"), false);
    lblGrado = ui::shown(ui::label(this, "lblGrado"), false);
    lblGrupo = ui::shown(ui::label(this, "lblGrupo"), false);
    lblNivel = ui::shown(ui::label(this, "lblNivel"), false);
    lblGradoID = ui::shown(ui::label(this, "lblGradoID"), false);
    lblGrupoID = ui::shown(ui::label(this, "lblGrupoID"), false);
    lblNivelID = ui::shown(ui::label(this, "lblNivelID"), false);
    lblSemestral = ui::shown(ui::label(this, "lblSemestral"), false);
    lblCalif = ui::shown(ui::label(this, "lblCalif"), false);
    lblStatus = ui::shown(ui::label(this, "lblStatus"), false);

    ui::connect(tMatricula, &QLineEdit::textEdited, this, &Tf_captura_calificaciones::tMatriculaChange);
    ui::connect(tMatricula, &QLineEdit::returnPressed, this, &Tf_captura_calificaciones::tMatriculaEnter);
    ui::connect(btnBuscarAlumno, &QPushButton::clicked, this, &Tf_captura_calificaciones::btnBuscarAlumnoClick);
    ui::connect(btnBuscar, &QPushButton::clicked, this, &Tf_captura_calificaciones::btnBuscarClick);
    ui::connect(cmbCiclo, &QComboBox::activated, this, &Tf_captura_calificaciones::cmbCicloChange);
    ui::connect(g1, &ui::Grid::rowChosen, this, &Tf_captura_calificaciones::g1DblClick);
    ui::connect(g2, &ui::Grid::rowChosen, this, &Tf_captura_calificaciones::g2DblClick);
    ui::connect(btnGuardar, &QPushButton::clicked, this, &Tf_captura_calificaciones::btnGuardarClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_captura_calificaciones::btnLimpiarClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_captura_calificaciones::btnImprimirClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_captura_calificaciones::btnSalirClick);

    // The student search writes the pick here while this form asked for it.
    registra_respuesta_alumno(EsperaAlumno::CapturaCalificaciones, [this](const QStringList& fila) {
        if (!buscar_alumno) return;
        lblMatricula->setText(fila.value(0));
        tMatricula->setText(fila.value(0));
        tMatricula->setEnabled(false);
    });
}

void Tf_captura_calificaciones::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
    });
}

void Tf_captura_calificaciones::FormShow()
{
    {
        const QSignalBlocker block(cmbCiclo);
        cmbCiclo->clear();
        cmbCiclo->addItems(lista_ciclos(dm->q4, true));
    }
    limpiar();
}

void Tf_captura_calificaciones::limpiar()
{
    for (QLineEdit* e : {tMatricula, tAlumno, tGrupo}) {
        const QSignalBlocker block(e);
        e->clear();
    }
    for (QLabel* l : {lblMatricula, lblGrado, lblGrupo, lblNivel, lblGradoID, lblGrupoID, lblNivelID, lblSemestral,
                      lblCalif, lblStatus})
        l->clear();
    {
        const QSignalBlocker block(cmbCiclo);
        cmbCiclo->setCurrentIndex(cmbCiclo->count() ? 0 : -1);
    }
    tMatricula->setEnabled(true);
    for (QLineEdit* t : tProm) t->setText(calificacion::kSinCapturar);
    lblProm->setText(calificacion::kSinCapturar);
    muestraBimestres45(true);
    g1->setRows(0);
    g2->setRows(0);
    muestraExtras(false);
    pintaEdits(Qt::white);
    btnImprimir->setEnabled(false);
    btnGuardar->setEnabled(false);
    tMatricula->setFocus();
}

void Tf_captura_calificaciones::pintaEdits(const QColor& c)
{
    for (QLineEdit* e : {tAlumno, tMatricula, tGrupo}) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, c);
        e->setPalette(p);
    }
}

void Tf_captura_calificaciones::muestraExtras(bool visibles)
{
    for (ui::Grid* g : {g3, g1, g2})
        for (int c = calificacion::cRegularizacion; c <= calificacion::cIntersemestral; ++c) {
            g->setColumnHidden(c, !visibles);
            if (visibles) g->setColWidth(c, kAnchos[c]);
        }
}

void Tf_captura_calificaciones::muestraBimestres45(bool visibles)
{
    for (ui::Grid* g : {g3, g1, g2})
        for (int c = calificacion::cBim5 - 1; c <= calificacion::cBim5; ++c) {
            g->setColumnHidden(c, !visibles);
            if (visibles) g->setColWidth(c, kAnchos[c]);
        }
    for (QWidget* w : std::initializer_list<QWidget*>{tProm[3], tProm[4], lblProm4, lblProm5}) w->setVisible(visibles);
}

std::vector<QStringList> Tf_captura_calificaciones::filas(const ui::Grid* g)
{
    std::vector<QStringList> l;
    for (int r = g->fixedRows(); r < g->rows(); ++r) {
        QStringList f;
        for (int c = 0; c < calificacion::cColumnas; ++c) f << g->cell(c, r);
        l.push_back(f);
    }
    return l;
}

void Tf_captura_calificaciones::escribeFila(ui::Grid* g, int fila, const QStringList& celdas)
{
    for (int c = 0; c < calificacion::cColumnas; ++c) g->setCell(c, fila, celdas.value(c));
}

void Tf_captura_calificaciones::tMatriculaChange(const QString& text) { lblMatricula->setText(text); }

void Tf_captura_calificaciones::tMatriculaEnter() { llenar_datos_alumno(lblMatricula->text()); }

void Tf_captura_calificaciones::btnBuscarAlumnoClick()
{
    buscar_alumno = true;
    struct Retira {
        bool& flag;
        ~Retira() { flag = false; }
    } retira{buscar_alumno};
    ui::showModal(*f_busqueda_alumnos);
    buscar_alumno = false;
    llenar_datos_alumno(lblMatricula->text());
}

void Tf_captura_calificaciones::llenar_datos_alumno(const QString& matricula)
{
    if (matricula.isEmpty()) {
        ui::notice(kSinAlumnoCapturaCalificaciones);
        return;
    }
    const auto a = calificacion::leeAlumno(dm->q1, matricula);
    if (!a) {
        ui::notice(QStringLiteral("No existe la matricula solicitada."));
        return;
    }
    {
        const QSignalBlocker block(tMatricula);
        tMatricula->setText(a->matricula);
    }
    tAlumno->setText(a->nombre);
    QStringList grupo;
    for (const QString& p : {a->grado, a->grupo, a->nivel})
        if (!p.isEmpty()) grupo << p;
    tGrupo->setText(grupo.join(QLatin1Char(' ')));
    lblMatricula->setText(a->matricula);
    lblGrado->setText(a->grado);
    lblGrupo->setText(a->grupo);
    lblNivel->setText(a->nivel);
    lblGradoID->setText(a->idGrado);
    lblGrupoID->setText(a->idGrupo);
    lblNivelID->setText(a->idNivel);
    lblSemestral->setText(a->semestral);
    lblCalif->setText(a->calf);
    lblStatus->setText(a->status);
    pintaEdits(a->status == QLatin1String("Baja") ? Qt::red : Qt::white);
    tMatricula->setEnabled(false);
    btnBuscarClick();
}

void Tf_captura_calificaciones::btnBuscarClick()
{
    if (tAlumno->text().isEmpty()) {
        if (tMatricula->text().isEmpty()) {
            ui::notice(QStringLiteral("Seleccione al alumno."));
            return;
        }
        llenar_datos_alumno(tMatricula->text());   // loads, then searches
        return;
    }
    g1->setRows(0);
    g2->setRows(0);
    const QString ciclo = cmbCiclo->currentText();
    calificacion::Renglones r = calificacion::leeGuardadas(dm->q1, lblMatricula->text(), ciclo);
    const bool guardadas = !r.vacio();
    // The subjects of the student's current group when nothing is saved.
    if (!guardadas) r = calificacion::listaMaterias(dm->q1, lblGrupoID->text(), sesion.ciclo_escolar);
    for (const QStringList& f : r.oficiales) escribeFila(g1, g1->addRow(), f);
    for (const QStringList& f : r.complementarias) escribeFila(g2, g2->addRow(), f);
    for (QLineEdit* t : tProm) t->setText(calificacion::kSinCapturar);
    lblProm->setText(calificacion::kSinCapturar);
    btnImprimir->setEnabled(guardadas);
    if (guardadas) {
        calcular_promedios_bimestrales();
        calcular_promedio_total();
    }
    muestraBimestres45(calificacion::escala(lblSemestral->text()) == calificacion::Escala::Bimestral);
    btnGuardar->setEnabled(ciclo == sesion.ciclo_escolar && !r.vacio());
    muestraExtras(calificacion::extrasAlCargar(r.oficiales));
}

void Tf_captura_calificaciones::cmbCicloChange(int) { btnBuscarClick(); }

namespace {
calificacion::Contexto contextoCapturaCalificaciones(const Tf_captura_calificaciones& f)
{
    calificacion::Contexto c;
    c.hayAlumno = !(f.tAlumno->text().isEmpty() && f.tMatricula->text().isEmpty() && f.tGrupo->text().isEmpty());
    c.cicloActual = f.cmbCiclo->currentText() == sesion.ciclo_escolar;
    c.baja = f.lblStatus->text() == QLatin1String("Baja");
    c.escala = calificacion::escala(f.lblSemestral->text());
    c.minimo = calificacion::minimoAprobatorio(f.lblCalif->text());
    return c;
}
} // namespace

void Tf_captura_calificaciones::g1DblClick(int columna, int fila)
{
    QStringList celdas;
    for (int c = 0; c < calificacion::cColumnas; ++c) celdas << g1->cell(c, fila);
    const calificacion::Decision d = calificacion::decideOficial(contextoCapturaCalificaciones(*this), celdas, columna);
    if (d.tipo == calificacion::Decision::Tipo::Aviso) ui::notice(d.aviso);
    if (d.tipo != calificacion::Decision::Tipo::Captura) return;
    g1_activo = true;
    g2_activo = false;
    var_oficial = true;
    col = columna;
    row = fila;
    valor_celda = celdas[columna];
    ui::showModal(*f_captura_calificaciones_calif);
}

void Tf_captura_calificaciones::g2DblClick(int columna, int fila)
{
    QStringList celdas;
    for (int c = 0; c < calificacion::cColumnas; ++c) celdas << g2->cell(c, fila);
    const calificacion::Decision d = calificacion::decideComplementaria(contextoCapturaCalificaciones(*this), celdas, columna);
    if (d.tipo == calificacion::Decision::Tipo::Aviso) ui::notice(d.aviso);
    if (d.tipo != calificacion::Decision::Tipo::Captura) return;
    g1_activo = false;
    g2_activo = true;
    var_oficial = d.numerica;
    col = columna;
    row = fila;
    valor_celda = celdas[columna];
    ui::showModal(*f_captura_calificaciones_calif);
}

void Tf_captura_calificaciones::despues_de_capturar(int columna)
{
    if (columna >= calificacion::cBim1 && columna <= calificacion::cBim5) calcular_promedios_materias();
    if (columna >= calificacion::cRegularizacion && columna <= calificacion::cIntersemestral) {
        QStringList celdas;
        for (int c = 0; c < calificacion::cColumnas; ++c) celdas << g1->cell(c, row);
        calificacion::aplicaExtras(celdas);
        g1->setCell(calificacion::cPromedio, row, celdas[calificacion::cPromedio]);
    }
    calcular_promedios_bimestrales();
    calcular_promedio_total();
}

void Tf_captura_calificaciones::calcular_promedios_materias()
{
    std::vector<QStringList> oficiales = filas(g1);
    calificacion::recalculaPromedios(oficiales);
    for (size_t i = 0; i < oficiales.size(); ++i)
        g1->setCell(calificacion::cPromedio, g1->fixedRows() + int(i), oficiales[i][calificacion::cPromedio]);
    validacion_examenes_extras();
}

void Tf_captura_calificaciones::calcular_promedios_bimestrales()
{
    const calificacion::Promedios p = calificacion::promedios(filas(g1));
    for (int i = 0; i < 5; ++i) tProm[i]->setText(p.bimestre[i].texto());
}

void Tf_captura_calificaciones::calcular_promedio_total() { lblProm->setText(calificacion::promedios(filas(g1)).general.promedio()); }

void Tf_captura_calificaciones::validacion_examenes_extras()
{
    const auto visibles = calificacion::extrasTrasCaptura(filas(g1), calificacion::escala(lblSemestral->text()), calificacion::minimoAprobatorio(lblCalif->text()));
    if (visibles) muestraExtras(*visibles);
}

void Tf_captura_calificaciones::btnGuardarClick()
{
    if (!verifica_permiso(QStringLiteral("ALTAS"))) return;
    if (lblMatricula->text().isEmpty()) {
        ui::notice(kSinAlumnoCapturaCalificaciones);
        return;
    }
    if (lblStatus->text() == QLatin1String("Baja")) {
        ui::notice(kBajaCapturaCalificaciones);
        return;
    }
    calificacion::AlumnoCalificaciones a;
    a.matricula = lblMatricula->text();
    a.grado = lblGrado->text();
    a.grupo = lblGrupo->text();
    a.nivel = lblNivel->text();
    a.idGrado = lblGradoID->text();
    a.idGrupo = lblGrupoID->text();
    a.idNivel = lblNivelID->text();
    const calificacion::Renglones r{filas(g1), filas(g2)};
    switch (calificacion::guardaCalificaciones(dm->CONEXION_COLEGIO, a, cmbCiclo->currentText(), r)) {
    case calificacion::Guardado::Baja:
        ui::notice(kBajaCapturaCalificaciones);
        return;
    case calificacion::Guardado::SinAlumno:
        ui::notice(QStringLiteral("No existe la matricula solicitada."));
        return;
    case calificacion::Guardado::Guardado:
        break;
    }
    btnImprimir->setEnabled(true);
    ui::notice(QStringLiteral("Se han guardado las calificaciones."));
}

void Tf_captura_calificaciones::btnLimpiarClick() { limpiar(); }

void Tf_captura_calificaciones::btnImprimirClick()
{
    reports::EncabezadoCalificaciones e;
    e.grupo = tGrupo->text();
    e.alumno = tAlumno->text();
    e.matricula = lblMatricula->text();
    e.ciclo = cmbCiclo->currentText();
    e.semestral = calificacion::escala(lblSemestral->text()) == calificacion::Escala::Semestral;
    for (int i = 0; i < 5; ++i) e.promediosBimestrales << tProm[i]->text();
    e.promedioGeneral = lblProm->text();
    db::Query& q = dm->q1;
    struct Cierra {
        db::Query& q;
        ~Cierra() { q.close(); }
    } cierra{q};
    if (!reports::abreCalificaciones(q, e.matricula, e.ciclo)) {
        ui::notice(QStringLiteral("No hay registros."));
        return;
    }
    report::preview(reports::documentoCalificaciones(q, sesion, e));
}

void Tf_captura_calificaciones::btnSalirClick() { close(); }
