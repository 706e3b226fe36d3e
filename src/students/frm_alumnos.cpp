#include "students/frm_alumnos.h"
#include "billing/frm_catalago_fiscal_busqueda.h"
#include "billing/frm_catalogo_fiscal.h"
#include "billing/frm_movimientos_estado_de_cuenta.h"
#include "core/configuracion.h"
#include "core/curp.h"
#include "core/conexiones.h"
#include "core/consultas.h"
#include "core/reglas_captura.h"
#include "core/sesion.h"
#include "platform/db/error.h"
#include "core/panel_web.h"
#include "platform/ui/focus.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "core/permisos.h"
#include "platform/ui/tab_order.h"
#include "students/actualiza_alumno.h"
#include "students/alta_alumno.h"
#include "students/controles_catalogo.h"
#include "students/documentos.h"
#include "students/frm_busqueda_alumnos.h"
#include "students/frm_busqueda_grupo.h"
#include "students/frm_busqueda_padres.h"
#include "students/frm_padres.h"
#include "students/bitacora.h"
#include "students/frm_bitacora_de_eventos.h"
#include "students/hoja_alumno.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "platform/ui/builders.h"
#include "platform/ui/grid.h"
#include "students/historial_clinico.h"
#include "students/padres.h"
#include "students/referencias.h"
#include "students/reglas_alumno.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QScrollArea>
#include <QHBoxLayout>
#include <QLocale>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

Tf_alumnos* f_alumnos = nullptr;

namespace {

const QString kTituloAlumnos = QStringLiteral("Alumnos");
const QString kSeleccionaCiclo = QStringLiteral("Selecciona un ciclo");
const QString kPreinscripcion = QStringLiteral("Preinscripción");
const QString kReinscripcion = QStringLiteral("Reinscripción");
const QString kExtranjero = QStringLiteral("EXTRANJERO");

const QStringList& estadosNacimiento()
{
    static const QStringList e = curp::estados() + QStringList{kExtranjero};
    return e;
}

const QStringList& bancosAhorro()
{
    static const QStringList b{"Banamex", "Banca Afirme", "Banca Mifel", "Banco Ahorro Famsa", "Banco Amigo",
                               "Banco Autofin México", "Banco Azteca", "Banco del Bajío", "Banco Compartamos",
                               "Bancoppel", "Banco Fácil", "Banco Inbursa", "Banco Invex",
                               "Banco Mercantil del Norte", "Banco Regional de Monterrey", "Banco Santander",
                               "Banco Wal-Mart de México Adelante", "Banjército", "Bank of America México", "Bansí",
                               "BBVA Bancomer", "HSBC México", "ING Bank (México)", "Ixe Banco", "Prudential Bank",
                               "Scotiabank"};
    return b;
}

QStringList numerosAlumnos(int desde, int hasta, int ancho)
{
    QStringList l;
    for (int i = desde; i <= hasta; ++i) l << QStringLiteral("%1").arg(i, ancho, 10, QLatin1Char('0'));
    return l;
}

// Selects the entry equal to the text; without one the list keeps what it shows.
void seleccionaAlumnos(QComboBox* c, const QString& texto)
{
    const int i = c->findText(texto, Qt::MatchExactly);
    if (i >= 0) c->setCurrentIndex(i);
}

// Shows a stored value in its list. A value the list lacks (a cycle or an
// authoriser no longer offered, rows brought over from the previous system)
// is shown as it is, so that a save writes it back unchanged; the value added
// for one student goes when the next one is shown. An empty value the list
// lacks leaves the list as it is.
void muestra_guardado(QComboBox* c, const QString& texto)
{
    static const QString kAjeno = QStringLiteral("valor_guardado_ajeno");
    for (int i = c->count() - 1; i >= 0; --i)
        if (c->itemData(i).toString() == kAjeno) c->removeItem(i);
    int i = c->findText(texto, Qt::MatchExactly);
    if (i < 0) {
        if (texto.isEmpty()) return;
        c->addItem(texto, kAjeno);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

// A stored decimal as the form shows it: "10.00" as "10", "12.50" as "12.5".
QString numeroMostrado(const QString& t)
{
    if (!t.contains(QLatin1Char('.'))) return t;
    QString r = t;
    while (r.endsWith(QLatin1Char('0'))) r.chop(1);
    if (r.endsWith(QLatin1Char('.'))) r.chop(1);
    return r;
}

bool ceroONulo(const QString& t, bool nulo) { return nulo || t.isEmpty() || t.toDouble() == 0.0; }

// Blocks the change signals of every edit, list and box of the form while a
// routine fills or clears it, so that only a person's change fires a rule.
class BloqueoAlumnos {
public:
    explicit BloqueoAlumnos(QWidget* form)
    {
        for (QWidget* w : form->findChildren<QWidget*>()) {
            // The editors inside lists and date pickers belong to those controls.
            QWidget* padre = w->parentWidget();
            if (qobject_cast<QAbstractSpinBox*>(padre) || qobject_cast<QComboBox*>(padre)) continue;
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) ||
                qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w))
                bloqueos_.push_back(std::make_unique<QSignalBlocker>(w));
        }
    }

private:
    std::vector<std::unique_ptr<QSignalBlocker>> bloqueos_;
};

// One stored student row: every column as text, with its null flag.
class FilaAlumno {
public:
    bool leer(db::Query& q, const QString& matricula)
    {
        q.sql(QStringLiteral("SELECT * FROM alumnos WHERE matricula = :m"));
        q.param(":m", matricula);
        q.open();
        const bool hay = !q.eof();
        if (hay)
            for (int i = 0; i < q.columnCount(); ++i) {
                const db::Field f = q.field(i);
                valores_[q.columnName(i).toLower()] = {f.str(), f.isNull()};
                if (q.columnName(i).startsWith(QLatin1String("fecha"))) fechas_[q.columnName(i).toLower()] = f.date();
            }
        q.close();
        return hay;
    }
    QString v(const char* c) const { return valores_.at(QString::fromLatin1(c)).first; }
    bool nulo(const char* c) const { return valores_.at(QString::fromLatin1(c)).second; }
    bool vacio(const char* c) const { return nulo(c) || v(c).isEmpty(); }
    QDate fecha(const char* c) const { return fechas_.at(QString::fromLatin1(c)); }

private:
    std::map<QString, std::pair<QString, bool>> valores_;
    std::map<QString, QDate> fechas_;
};

} // namespace

void colorea_campo(QWidget* w, bool blanco)
{
    QPalette p = w->palette();
    const QColor c = blanco ? QColor(Qt::white) : QColor(192, 192, 192);
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) p.setColor(g, QPalette::Base, c);
    w->setPalette(p);
}

Tf_alumnos::Tf_alumnos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_alumnos"));
    setWindowTitle(QStringLiteral("Alumnos"));
    setModal(true);
    resize(980, 660);

    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("Datos de Alumnos"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);

    pagealumnos = new QTabWidget(this);
    pagealumnos->setObjectName(QStringLiteral("pagealumnos"));
    v->addWidget(pagealumnos, 1);
    const char* const titulos[] = {"Datos Personales", "Datos del  Padre de Familia", "Más Datos", "Documentación",
                                   "Bitácora de Eventos", "Información Clínica", "Ahorros"};
    QWidget* paginas[7];
    for (int i = 0; i < 7; ++i) {
        paginas[i] = new QWidget(pagealumnos);
        pagealumnos->addTab(paginas[i], QString::fromUtf8(titulos[i]));
    }
    construyePersonales(paginas[pPersonales]);
    construyePadre(paginas[pPadre]);
    construyeMasDatos(paginas[pMasDatos]);
    construyeDocumentacion(paginas[pDocumentacion]);
    construyeAhorros(paginas[pAhorros]);
    construyeClinica(paginas[pClinica]);
    construyeBitacora(paginas[pBitacora]);

    auto* b = new QHBoxLayout;
    bguardar = boton_catalogo(this, "bguardar", QStringLiteral("Guardar"));
    bactualizar = boton_catalogo(this, "bactualizar", QStringLiteral("Actualizar"));
    bsalir = boton_catalogo(this, "bsalir", QStringLiteral("Salir"));
    AdvSmoothButton4 = boton_catalogo(this, "AdvSmoothButton4", QStringLiteral("Limpiar"));
    bnuevo = boton_catalogo(this, "bnuevo", QStringLiteral("Nuevo"));
    bimprimir = boton_catalogo(this, "bimprimir", QStringLiteral("Imprimir"));
    for (QPushButton* x : {bguardar, bactualizar, bsalir, AdvSmoothButton4, bnuevo, bimprimir}) b->addWidget(x);
    v->addLayout(b);

    ui::fitColumns(QStringLiteral("alumnos"),
                   {{tapellidop, "apellidop"}, {tapellidom, "apellidom"}, {tnombre, "nombres"}, {tcurp, "curp"},
                    {tfolio_reloj_checador, "folio_reloj_checador"}, {tescuela_procedencia, "esc_procedencia"},
                    {tpromedio_anterior, "ult_promedio"}, {tahorroclabe, "referencia_ahorro"},
                    {ttitular_cuenta, "titular_ahorro"}});
    ui::fitColumn(tPassFact, QStringLiteral("datos_padres"), QStringLiteral("pass_fweb"));
    // The waiting panel of the CURP look-up, over the form while a request runs.
    JvCaptionPanel1 = espera_curp(this, "JvCaptionPanel1", 330, 250);

    conecta();
    llenaAnos();
}

void Tf_alumnos::construyePersonales(QWidget* w)
{
    auto* g = new QGridLayout(w);
    // The student's column of fields, then the grant and the references beside it.
    ui::tabByColumns(w);
    int r = 0;
    auto fila = [&](const QString& etiqueta, QWidget* a, QWidget* extra = nullptr) {
        g->addWidget(new QLabel(etiqueta, w), r, 0);
        g->addWidget(a, r, 1);
        if (extra) g->addWidget(extra, r, 2);
        ++r;
    };
    tmatricula = ui::lineEdit(w, "tmatricula");
    bbuscar_alumno = boton_catalogo(w, "bbuscar_alumno", QStringLiteral("Buscar Alumnos"));
    fila(QStringLiteral("Matrícula"), tmatricula, bbuscar_alumno);
    tapellidop = ui::lineEdit(w, "tapellidop");
    fila(QStringLiteral("Apellido Paterno"), tapellidop);
    tapellidom = ui::lineEdit(w, "tapellidom");
    fila(QStringLiteral("Apellido Materno"), tapellidom);
    tnombre = ui::lineEdit(w, "tnombre");
    fila(QStringLiteral("Nombre(s)"), tnombre);
    ComboSexo = ui::comboBox(w, "ComboSexo", {QStringLiteral("Femenino"), QStringLiteral("Masculino")}, -1);
    fila(QStringLiteral("Sexo"), ComboSexo);
    auto* nac = new QWidget(w);
    auto* hn = new QHBoxLayout(nac);
    hn->setContentsMargins(0, 0, 0, 0);
    Combodia = ui::comboBox(nac, "Combodia", numerosAlumnos(1, 31, 2), -1);
    Combomes = ui::comboBox(nac, "Combomes", numerosAlumnos(1, 12, 2), -1);
    Comboano = ui::comboBox(nac, "Comboano", {}, -1);
    for (QComboBox* c : {Combodia, Combomes, Comboano}) hn->addWidget(c);
    fila(QStringLiteral("Fecha Nacimiento"), nac);
    Combociudad_nacimiento = ui::comboBox(w, "Combociudad_nacimiento", estadosNacimiento(), -1);
    fila(QStringLiteral("Estado Nacimiento"), Combociudad_nacimiento);
    tcurp = ui::lineEdit(w, "tcurp");
    btnBuscar = boton_catalogo(w, "btnBuscar", QStringLiteral("..."));
    btnBuscar->setToolTip(QStringLiteral("Consulta CURP"));
    fila(QStringLiteral("CURP"), tcurp, btnBuscar);
    tgrupo = ui::lineEdit(w, "tgrupo", true);
    bbuscar_grupo = boton_catalogo(w, "bbuscar_grupo", QStringLiteral("Buscar Grupos"));
    fila(QStringLiteral("Grupo"), tgrupo, bbuscar_grupo);
    tgrado = ui::lineEdit(w, "tgrado", true);
    fila(QStringLiteral("Grado"), tgrado);
    tnivel = ui::lineEdit(w, "tnivel", true);
    fila(QStringLiteral("Nivel"), tnivel);
    Combociclo_escolar = ui::comboBox(w, "Combociclo_escolar", {}, -1);
    Combociclo_escolar->setEnabled(false);
    fila(QStringLiteral("Ciclo Escolar"), Combociclo_escolar);
    Combociclo_reinscripcion = ui::comboBox(w, "Combociclo_reinscripcion", {kSeleccionaCiclo}, -1);
    fila(QStringLiteral("Ciclo a Reinscribir"), Combociclo_reinscripcion);
    Combotipo_inscripcion = ui::comboBox(w, "Combotipo_inscripcion", {kPreinscripcion, QStringLiteral("Inscripción"), kReinscripcion}, -1);
    fila(QStringLiteral("Tipo Inscripción"), Combotipo_inscripcion);
    ComboEstatus = ui::comboBox(w, "ComboEstatus", {QStringLiteral("Activo"), QStringLiteral("Baja"), QStringLiteral("Reactivar")}, -1);
    fila(QStringLiteral("Estatus"), ComboEstatus);
    Datealumnos = ui::dateEdit(w, "Datealumnos");
    Datealumnos->setEnabled(false);
    fila(QStringLiteral("Fecha Inscripción"), Datealumnos);
    Datereinscripcion = ui::dateEdit(w, "Datereinscripcion");
    lreinscripcion = new QLabel(QStringLiteral("Fecha Reinscripción"), w);
    lreinscripcion->setObjectName(QStringLiteral("lreinscripcion"));
    g->addWidget(lreinscripcion, r, 0);
    g->addWidget(Datereinscripcion, r++, 1);
    tfolio_reloj_checador = ui::lineEdit(w, "tfolio_reloj_checador");
    fila(QStringLiteral("Folio Reloj Checador"), tfolio_reloj_checador);

    auto* beca = new QGroupBox(QStringLiteral("Datos de Beca"), w);
    auto* gb = new QGridLayout(beca);
    Combobeca = ui::comboBox(beca, "Combobeca", {QStringLiteral("SI"), QStringLiteral("NO")}, -1);
    tdescuento_beca = ui::lineEdit(beca, "tdescuento_beca");
    Comboautoriza = ui::comboBox(beca, "Comboautoriza", {QString()}, -1);
    tdescuento_empresa = ui::lineEdit(beca, "tdescuento_empresa");
    Memodescripcion = new QPlainTextEdit(beca);
    Memodescripcion->setObjectName(QStringLiteral("Memodescripcion"));
    Checkbeca_inscripcion = new QCheckBox(QStringLiteral("Beca Inscripción"), beca);
    Checkbeca_inscripcion->setObjectName(QStringLiteral("Checkbeca_inscripcion"));
    gb->addWidget(new QLabel(QStringLiteral("Beca SEP"), beca), 0, 0);
    gb->addWidget(Combobeca, 0, 1);
    gb->addWidget(new QLabel(QStringLiteral("Descuento (%)"), beca), 1, 0);
    gb->addWidget(tdescuento_beca, 1, 1);
    gb->addWidget(new QLabel(QStringLiteral("Aut. de Beca"), beca), 2, 0);
    gb->addWidget(Comboautoriza, 2, 1);
    gb->addWidget(new QLabel(QStringLiteral("Desc. Empresa (%)"), beca), 3, 0);
    gb->addWidget(tdescuento_empresa, 3, 1);
    gb->addWidget(new QLabel(QStringLiteral("Descripción"), beca), 4, 0);
    gb->addWidget(Memodescripcion, 4, 1);
    gb->addWidget(Checkbeca_inscripcion, 5, 1);
    g->addWidget(beca, 0, 3, 9, 2);

    auto* refs = new QGroupBox(QStringLiteral("Referencias "), w);
    auto* gr = new QGridLayout(refs);
    treferencia = ui::lineEdit(refs, "treferencia", true);
    treferencia_antigua = ui::lineEdit(refs, "treferencia_antigua", true);
    treferencia_libros = ui::lineEdit(refs, "treferencia_libros", true);
    treferencia_uniformes = ui::lineEdit(refs, "treferencia_uniformes", true);
    const std::pair<const char*, QLineEdit*> rs[] = {{"Referencia Bancaria", treferencia},
                                                     {"Referencia Bancaria Antigua", treferencia_antigua},
                                                     {"Referencia  Libros", treferencia_libros},
                                                     {"Referencia Uniformes", treferencia_uniformes}};
    int i = 0;
    for (const auto& [t, e] : rs) {
        gr->addWidget(new QLabel(QString::fromUtf8(t), refs), i, 0);
        gr->addWidget(e, i++, 1);
    }
    g->addWidget(refs, 9, 3, 6, 2);
    g->setRowStretch(r, 1);

    for (QLineEdit* e : {tapellidop, tapellidom, tnombre, tcurp}) ui::upperCase(e);
    mayusculas(Memodescripcion);
    ui::digitsOnly(tmatricula);
    ui::digitsOnly(tdescuento_beca);
    const QString decimales = QStringLiteral("0123456789.") + QLocale().decimalPoint();
    ui::allowOnly(tdescuento_empresa, decimales);
}

void Tf_alumnos::construyePadre(QWidget* w)
{
    auto* g = new QGridLayout(w);
    // The father's column, then the mother's.
    ui::tabByColumns(w);
    tid_padre = ui::lineEdit(w, "tid_padre");
    ui::digitsOnly(tid_padre);
    bbuscar = boton_catalogo(w, "bbuscar", QStringLiteral("Buscar Padres de Familia"));
    bllama_padre = boton_catalogo(w, "bllama_padre", QStringLiteral("Agregar Padre de Familia"));
    g->addWidget(new QLabel(QStringLiteral("Id Padre"), w), 0, 0);
    g->addWidget(tid_padre, 0, 1);
    g->addWidget(bbuscar, 0, 2);
    g->addWidget(bllama_padre, 0, 3);
    const std::pair<const char*, QLineEdit**> campos[] = {
        {"tnombrep", &tnombrep}, {"tdomiciliop", &tdomiciliop}, {"ttelp", &ttelp}, {"tcelp", &tcelp},
        {"tcorreop", &tcorreop}, {"tnombrem", &tnombrem}, {"tdomiciliom", &tdomiciliom}, {"ttelm", &ttelm},
        {"tcelm", &tcelm}, {"tcorreom", &tcorreom}};
    const char* const etiquetas[] = {"Nombre Papá", "Domicilio", "Teléfono", "Celular", "Correo",
                                     "Nombre Mamá", "Domicilio", "Teléfono", "Celular", "Correo"};
    for (int i = 0; i < 10; ++i) {
        *campos[i].second = ui::lineEdit(w, campos[i].first, true);
        const int col = i < 5 ? 0 : 2;
        g->addWidget(new QLabel(QString::fromUtf8(etiquetas[i]), w), 1 + i % 5, col);
        g->addWidget(*campos[i].second, 1 + i % 5, col + 1);
    }
    thermanos = ui::lineEdit(w, "thermanos", true);
    g->addWidget(new QLabel(QStringLiteral("Núm. Hijos en Colegio"), w), 6, 0);
    g->addWidget(thermanos, 6, 1);
    TPass = ui::lineEdit(w, "TPass", true);
    colorea_campo(TPass, false);
    g->addWidget(new QLabel(QStringLiteral("Password Facturación"), w), 7, 0);
    g->addWidget(TPass, 7, 1);
    g->setRowStretch(8, 1);
}

void Tf_alumnos::construyeMasDatos(QWidget* w)
{
    auto* g = new QGridLayout(w);
    checkestancia = new QCheckBox(QStringLiteral("Estancia"), w);
    checkestancia->setObjectName(QStringLiteral("checkestancia"));
    CheckComedor = new QCheckBox(QStringLiteral("Comedor"), w);
    CheckComedor->setObjectName(QStringLiteral("CheckComedor"));
    g->addWidget(checkestancia, 0, 0);
    g->addWidget(CheckComedor, 0, 1);
    combodias_recargos = ui::comboBox(w, "combodias_recargos", numerosAlumnos(1, 31, 1), -1);
    combodias_recargos->setEnabled(false);
    bautorizar_Recargos = boton_catalogo(w, "bautorizar_Recargos", QStringLiteral("Autorizar"));
    g->addWidget(new QLabel(QStringLiteral("Día para aplicar recargos"), w), 1, 0);
    g->addWidget(combodias_recargos, 1, 1);
    g->addWidget(bautorizar_Recargos, 1, 2);
    tescuela_procedencia = ui::lineEdit(w, "tescuela_procedencia");
    ui::upperCase(tescuela_procedencia);
    g->addWidget(new QLabel(QStringLiteral("Escuela de Procedencia"), w), 2, 0);
    g->addWidget(tescuela_procedencia, 2, 1, 1, 2);
    Comboescuela_publica = ui::comboBox(w, "Comboescuela_publica", {QStringLiteral("SI"), QStringLiteral("NO")}, -1);
    g->addWidget(new QLabel(QStringLiteral("Escuela Pública"), w), 3, 0);
    g->addWidget(Comboescuela_publica, 3, 1);
    tpromedio_anterior = ui::lineEdit(w, "tpromedio_anterior");
    ui::allowOnly(tpromedio_anterior, QStringLiteral("0123456789.") + QLocale().decimalPoint());
    g->addWidget(new QLabel(QStringLiteral("Promedio Anterior"), w), 4, 0);
    g->addWidget(tpromedio_anterior, 4, 1);

    auto* correo = new QGroupBox(QStringLiteral("Generar Correo"), w);
    auto* gc = new QGridLayout(correo);
    tcorreo = ui::lineEdit(correo, "tcorreo", true);
    Ldominio = new QLabel(QStringLiteral("tareas."), correo);
    Ldominio->setObjectName(QStringLiteral("Ldominio"));
    tpassword = ui::lineEdit(correo, "tpassword", true);
    bcrear_correo = boton_catalogo(correo, "bcrear_correo", QStringLiteral("CREAR"));
    lcorreo_mensaje = new QLabel(correo);
    lcorreo_mensaje->setObjectName(QStringLiteral("lcorreo_mensaje"));
    gc->addWidget(new QLabel(QStringLiteral("Correo del Sistema"), correo), 0, 0);
    gc->addWidget(tcorreo, 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("@"), correo), 0, 2);
    gc->addWidget(Ldominio, 0, 3);
    gc->addWidget(new QLabel(QStringLiteral("Contraseña"), correo), 1, 0);
    gc->addWidget(tpassword, 1, 1);
    gc->addWidget(bcrear_correo, 1, 3);
    gc->addWidget(lcorreo_mensaje, 2, 0, 1, 4);
    g->addWidget(correo, 5, 0, 1, 3);

    auto* fact = new QGroupBox(QStringLiteral("Facturación Eléctronica"), w);
    auto* gf = new QGridLayout(fact);
    Combofactura = ui::comboBox(fact, "Combofactura", {QStringLiteral("SI"), QStringLiteral("NO")}, -1);
    tcliente_fiscal = ui::lineEdit(fact, "tcliente_fiscal");
    ui::digitsOnly(tcliente_fiscal);
    lcliente_fiscal = new QLabel(fact);
    lcliente_fiscal->setObjectName(QStringLiteral("lcliente_fiscal"));
    bbuscar_cliente_fiscal = boton_catalogo(fact, "bbuscar_cliente_fiscal", QStringLiteral("Buscar Datos Fiscales"));
    bllama_cliente_fiscal = boton_catalogo(fact, "bllama_cliente_fiscal", QStringLiteral("Agregar datos fiscales"));
    tPassFact = ui::lineEdit(fact, "tPassFact");
    ui::digitsOnly(tPassFact);
    gf->addWidget(new QLabel(QStringLiteral("Requiere Factura"), fact), 0, 0);
    gf->addWidget(Combofactura, 0, 1);
    gf->addWidget(new QLabel(QStringLiteral("Cliente Fiscal"), fact), 1, 0);
    gf->addWidget(tcliente_fiscal, 1, 1);
    gf->addWidget(bbuscar_cliente_fiscal, 1, 2);
    gf->addWidget(bllama_cliente_fiscal, 1, 3);
    gf->addWidget(lcliente_fiscal, 2, 1, 1, 3);
    gf->addWidget(new QLabel(QStringLiteral("Password  Facturación Web"), fact), 3, 0);
    gf->addWidget(tPassFact, 3, 1);
    g->addWidget(fact, 6, 0, 1, 3);
    g->setRowStretch(7, 1);
}

void Tf_alumnos::construyeDocumentacion(QWidget* w)
{
    auto* g = new QGridLayout(w);
    g->addWidget(new QLabel(QStringLiteral("Documentos a Entregar"), w), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Documentos Entregados"), w), 0, 2);
    ListBox1 = new QListWidget(w);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox2 = new QListWidget(w);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    auto* botones = new QVBoxLayout;
    benviar = boton_catalogo(w, "benviar", QStringLiteral(">"));
    bregresar = boton_catalogo(w, "bregresar", QStringLiteral("<"));
    botones->addStretch();
    botones->addWidget(benviar);
    botones->addWidget(bregresar);
    botones->addStretch();
    g->addWidget(ListBox1, 1, 0);
    g->addLayout(botones, 1, 1);
    g->addWidget(ListBox2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Observaciones:"), w), 2, 0);
    Memoobservaciones = new QPlainTextEdit(w);
    Memoobservaciones->setObjectName(QStringLiteral("Memoobservaciones"));
    mayusculas(Memoobservaciones);
    g->addWidget(Memoobservaciones, 3, 0, 1, 3);
}

void Tf_alumnos::construyeAhorros(QWidget* w)
{
    auto* g = new QGridLayout(w);
    checkahorro = new QCheckBox(QStringLiteral("   Recibir Ahorro por Transferencia Bancaria"), w);
    checkahorro->setObjectName(QStringLiteral("checkahorro"));
    g->addWidget(checkahorro, 0, 0, 1, 2);
    Comboahorro = ui::comboBox(w, "Comboahorro", bancosAhorro(), -1);
    Comboahorro->setEnabled(false);
    g->addWidget(new QLabel(QStringLiteral("Banco"), w), 1, 0);
    g->addWidget(Comboahorro, 1, 1);
    tahorroclabe = ui::lineEdit(w, "tahorroclabe");
    ui::digitsOnly(tahorroclabe);
    tahorroclabe->setMaxLength(18);
    tahorroclabe->setEnabled(false);
    g->addWidget(new QLabel(QStringLiteral("Clabe Interbancaria"), w), 2, 0);
    g->addWidget(tahorroclabe, 2, 1);
    ttitular_cuenta = ui::lineEdit(w, "ttitular_cuenta");
    g->addWidget(new QLabel(QStringLiteral("Titular cuenta Bancaria"), w), 3, 0);
    g->addWidget(ttitular_cuenta, 3, 1);
    g->setRowStretch(4, 1);
}


namespace {

template <class W>
W* hijo(QWidget* w, const char* nombre)
{
    W* x = w->findChild<W*>(QString::fromLatin1(nombre));
    if (!x) throw std::logic_error(std::string("clinical page lacks ") + nombre);
    return x;
}

// Headings printed before the answer of a column.
const char* encabezado_clinico(const QString& columna)
{
    static const std::map<QString, const char*> e{
        {QStringLiteral("imss"), "Servicios Médicos con que cuenta:"},
        {QStringLiteral("asma"), "Enfermedades padecidas por el alumno(a):"},
        {QStringLiteral("sangrado_nariz"), "Con qué frecuencia presenta:"},
        {QStringLiteral("cancer"), "Antecedentes de enfermedades en la familia:"},
        {QStringLiteral("padre"), "Familiares que murieron por enfermedades del corazón antes de los 50 años:"},
        {QStringLiteral("observaciones"), "Aspectos particulares del niño(a) a tomar en cuenta:"},
    };
    const auto it = e.find(columna);
    return it == e.end() ? nullptr : it->second;
}

} // namespace

void Tf_alumnos::construyeClinica(QWidget* w)
{
    auto* v = new QVBoxLayout(w);
    pageclinica = new QTabWidget(w);
    pageclinica->setObjectName(QStringLiteral("pageclinica"));
    v->addWidget(pageclinica);
    QGridLayout* rejillas[2];
    for (int i = 0; i < 2; ++i) {
        auto* area = new QScrollArea(pageclinica);
        area->setWidgetResizable(true);
        auto* hoja = new QWidget(area);
        rejillas[i] = new QGridLayout(hoja);
        area->setWidget(hoja);
        pageclinica->addTab(area, QStringLiteral("Página %1").arg(i + 1));
    }
    int filas[2] = {0, 0};
    for (const clinica::Campo& c : clinica::campos()) {
        QGridLayout* g = rejillas[c.pagina];
        QWidget* hoja = g->parentWidget();
        int& r = filas[c.pagina];
        if (const char* t = encabezado_clinico(QString::fromLatin1(c.columna))) {
            auto* l = new QLabel(QString::fromUtf8(t), hoja);
            l->setStyleSheet(QStringLiteral("font-weight: bold"));
            g->addWidget(l, r++, 0, 1, 2);
        }
        const QString etiqueta = QString::fromUtf8(c.etiqueta);
        QWidget* control = nullptr;
        switch (c.tipo) {
        case clinica::Tipo::Casilla: {
            auto* x = new QCheckBox(etiqueta, hoja);
            g->addWidget(x, r++, 1);
            control = x;
            break;
        }
        case clinica::Tipo::SiNo: {
            // Each pair in a box of its own, so the two pairs do not exclude each other.
            auto* par = new QWidget(hoja);
            auto* h = new QHBoxLayout(par);
            h->setContentsMargins(0, 0, 0, 0);
            auto* si = new QRadioButton(QStringLiteral("SI"), par);
            si->setObjectName(QString::fromLatin1(c.control));
            auto* no = new QRadioButton(QStringLiteral("NO"), par);
            no->setObjectName(QString::fromLatin1(c.control_no));
            h->addWidget(si);
            h->addWidget(no);
            h->addStretch();
            g->addWidget(new QLabel(etiqueta, hoja), r, 0);
            g->addWidget(par, r++, 1);
            break;
        }
        case clinica::Tipo::Frecuencia:
            control = ui::comboBox(hoja, c.control, clinica::frecuencias(), -1);
            solo_lista(static_cast<QComboBox*>(control));
            g->addWidget(new QLabel(etiqueta, hoja), r, 0);
            g->addWidget(control, r++, 1);
            break;
        case clinica::Tipo::Texto:
        case clinica::Tipo::TextoVacio:
            if (c.memo) {
                auto* m = new QPlainTextEdit(hoja);
                m->setMaximumHeight(70);
                if (c.mayusculas) mayusculas(m);
                control = m;
            } else {
                auto* e = ui::lineEdit(hoja, "");
                if (c.mayusculas) ui::upperCase(e);
                control = e;
            }
            g->addWidget(new QLabel(etiqueta, hoja), r, 0);
            g->addWidget(control, r++, 1);
            break;
        }
        if (control) control->setObjectName(QString::fromLatin1(c.control));
    }
    for (QGridLayout* g : rejillas) g->setRowStretch(g->rowCount(), 1);
    tllamar_a = hijo<QLineEdit>(w, "tllamar_a");
    tparentesco = hijo<QLineEdit>(w, "tparentesco");
    ttelefonos = hijo<QLineEdit>(w, "ttelefonos");
    Chimss = hijo<QCheckBox>(w, "Chimss");
    Chissste = hijo<QCheckBox>(w, "Chissste");
    Chssa = hijo<QCheckBox>(w, "Chssa");
    Chseg_popular = hijo<QCheckBox>(w, "Chseg_popular");
    Chotro = hijo<QCheckBox>(w, "Chotro");
    totro = hijo<QLineEdit>(w, "totro");
    Chgastos_particular = hijo<QCheckBox>(w, "Chgastos_particular");
    ttipo_sangre = hijo<QLineEdit>(w, "ttipo_sangre");
    rbalergias = hijo<QRadioButton>(w, "rbalergias");
    rbalergias_no = hijo<QRadioButton>(w, "rbalergias_no");
    tespecifique = hijo<QLineEdit>(w, "tespecifique");
    Chasma = hijo<QCheckBox>(w, "Chasma");
    Chvaricela = hijo<QCheckBox>(w, "Chvaricela");
    chrubeola = hijo<QCheckBox>(w, "chrubeola");
    Chsarampion = hijo<QCheckBox>(w, "Chsarampion");
    Chpaperas = hijo<QCheckBox>(w, "Chpaperas");
    Chotro2 = hijo<QCheckBox>(w, "Chotro2");
    tespecifique2 = hijo<QLineEdit>(w, "tespecifique2");
    rbvacunas_si = hijo<QRadioButton>(w, "rbvacunas_si");
    rbvacunas_no = hijo<QRadioButton>(w, "rbvacunas_no");
    Memoenfermedades = hijo<QPlainTextEdit>(w, "Memoenfermedades");
    Memooperaciones = hijo<QPlainTextEdit>(w, "Memooperaciones");
    csangrado = hijo<QComboBox>(w, "csangrado");
    cabdominales = hijo<QComboBox>(w, "cabdominales");
    cespalda = hijo<QComboBox>(w, "cespalda");
    cbrazo = hijo<QComboBox>(w, "cbrazo");
    cpecho = hijo<QComboBox>(w, "cpecho");
    Cadormecimiento = hijo<QComboBox>(w, "Cadormecimiento");
    cdesmayos = hijo<QComboBox>(w, "cdesmayos");
    ccansancio = hijo<QComboBox>(w, "ccansancio");
    ccancer = hijo<QComboBox>(w, "ccancer");
    Cdiabetes = hijo<QComboBox>(w, "Cdiabetes");
    Chipertension = hijo<QComboBox>(w, "Chipertension");
    Ccolesterol = hijo<QComboBox>(w, "Ccolesterol");
    Ctiroides = hijo<QComboBox>(w, "Ctiroides");
    crenales = hijo<QComboBox>(w, "crenales");
    totros3 = hijo<QLineEdit>(w, "totros3");
    chpadre = hijo<QCheckBox>(w, "chpadre");
    Chmadre = hijo<QCheckBox>(w, "Chmadre");
    Chhermano = hijo<QCheckBox>(w, "Chhermano");
    Chhermana = hijo<QCheckBox>(w, "Chhermana");
    Chabuelo = hijo<QCheckBox>(w, "Chabuelo");
    Chabuela = hijo<QCheckBox>(w, "Chabuela");
    Chninguno = hijo<QCheckBox>(w, "Chninguno");
    Memoobservaciones_medicas = hijo<QPlainTextEdit>(w, "Memoobservaciones_medicas");
}

void Tf_alumnos::construyeBitacora(QWidget* w)
{
    auto* v = new QVBoxLayout(w);
    auto* filtros = new QHBoxLayout;
    v->addLayout(filtros);
    Comboevento = ui::comboBox(w, "Comboevento", QStringList{QStringLiteral("TODOS")} + eventos::tipos_evento(), -1);
    solo_lista(Comboevento);
    filtros->addWidget(new QLabel(QStringLiteral("Evento"), w));
    filtros->addWidget(Comboevento);
    filtros->addSpacing(20);
    filtros->addWidget(new QLabel(QStringLiteral("Fecha del evento:"), w));
    datedesde = ui::dateEdit(w, "datedesde");
    Datehasta = ui::dateEdit(w, "Datehasta");
    filtros->addWidget(new QLabel(QStringLiteral("Desde"), w));
    filtros->addWidget(datedesde);
    filtros->addWidget(new QLabel(QStringLiteral("Hasta"), w));
    filtros->addWidget(Datehasta);
    filtros->addStretch();
    AdvSmoothButton1 = boton_catalogo(w, "AdvSmoothButton1", QStringLiteral("Añadir Evento"));
    filtros->addWidget(AdvSmoothButton1);
    gbitacora = new ui::Grid(w);
    gbitacora->setObjectName(QStringLiteral("gbitacora"));
    gbitacora->setCols(8);
    gbitacora->setHeaders({QString(), QStringLiteral("Fecha de Registro"), QStringLiteral("Evento"),
                           QStringLiteral("Fecha en que sucedió"), QStringLiteral("Detalle del evento"),
                           QStringLiteral("Persona que reportó"), QStringLiteral("Area que reportó"),
                           QStringLiteral("Asignatura")});
    const int anchos[] = {0, 115, 140, 150, 220, 170, 120, 200};
    for (int c = 0; c < 8; ++c) gbitacora->setColWidth(c, anchos[c]);
    gbitacora->hideCol(0);
    gbitacora->setRows(2);
    v->addWidget(gbitacora, 1);
}

void Tf_alumnos::muestraEventos(const eventos::Filtro& f)
{
    const std::vector<eventos::Fila> filas = eventos::lista(dm->q3, matricula_alumno, f);
    const ui::Grid::Batch lote(*gbitacora);
    gbitacora->setRows(1 + std::max<int>(1, int(filas.size())));
    for (int c = 0; c < 8; ++c) gbitacora->setCell(c, 1, QString());
    int r = 1;
    for (const eventos::Fila& e : filas) {
        const QString celdas[] = {QString(), e.fecha_registro, e.tipo_evento, e.fecha_sucedio, e.evento,
                                  e.persona_reporta, e.area, e.asignatura};
        for (int c = 0; c < 8; ++c) gbitacora->setCell(c, r, celdas[c]);
        ++r;
    }
}

void Tf_alumnos::llenabitacora()
{
    {
        const QSignalBlocker b(Comboevento);
        Comboevento->setCurrentIndex(-1);
    }
    muestraEventos(eventos::Filtro{});
}

void Tf_alumnos::ComboeventoChange()
{
    {
        const QSignalBlocker b1(datedesde), b2(Datehasta);
        datedesde->setDate(QDate::currentDate());
        Datehasta->setDate(QDate::currentDate());
    }
    eventos::Filtro f;
    if (Comboevento->currentText() != QLatin1String("TODOS")) f.tipo = Comboevento->currentText();
    muestraEventos(f);
}

void Tf_alumnos::consultabitacorafechas()
{
    {
        const QSignalBlocker b(Comboevento);
        Comboevento->setCurrentIndex(-1);
    }
    eventos::Filtro f;
    f.fechas = std::pair{datedesde->date(), Datehasta->date()};
    muestraEventos(f);
}

void Tf_alumnos::AdvSmoothButton1Click() { ui::showModal(*f_bitacora_de_eventos); }

void Tf_alumnos::conecta()
{
    // Field rules listen to what a person does (activated, textEdited, clicked).
    connect(Combobeca, &QComboBox::activated, this, &Tf_alumnos::CombobecaChange);
    connect(Comboautoriza, &QComboBox::activated, this, &Tf_alumnos::ComboautorizaChange);
    connect(Combotipo_inscripcion, &QComboBox::activated, this, &Tf_alumnos::Combotipo_inscripcionChange);
    connect(Combociclo_reinscripcion, &QComboBox::activated, this, &Tf_alumnos::Combociclo_reinscripcionChange);
    connect(Combociudad_nacimiento, &QComboBox::activated, this, &Tf_alumnos::Combociudad_nacimientoChange);
    connect(Combofactura, &QComboBox::activated, this, &Tf_alumnos::CombofacturaChange);
    connect(tcurp, &QLineEdit::editingFinished, this, &Tf_alumnos::tcurpExit);
    connect(tcliente_fiscal, &QLineEdit::textEdited, this, &Tf_alumnos::tcliente_fiscalChange);
    connect(checkahorro, &QCheckBox::clicked, this, &Tf_alumnos::checkahorroClick);
    connect(tmatricula, &QLineEdit::returnPressed, this, &Tf_alumnos::tmatriculaKeyPress);
    connect(tid_padre, &QLineEdit::returnPressed, this, &Tf_alumnos::tid_padreKeyPress);
    connect(tcliente_fiscal, &QLineEdit::returnPressed, this, &Tf_alumnos::tcliente_fiscalKeyPress);
    connect(tPassFact, &QLineEdit::returnPressed, this, &Tf_alumnos::tcliente_fiscalKeyPress);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &Tf_alumnos::enviadocumento);
    connect(ListBox2, &QListWidget::itemDoubleClicked, this, &Tf_alumnos::regresadocumento);

    connect(bbuscar_alumno, &QPushButton::clicked, this, &Tf_alumnos::bbuscar_alumnoClick);
    connect(bbuscar, &QPushButton::clicked, this, &Tf_alumnos::bbuscarClick);
    connect(bbuscar_grupo, &QPushButton::clicked, this, &Tf_alumnos::bbuscar_grupoClick);
    connect(bllama_padre, &QPushButton::clicked, this, &Tf_alumnos::bllama_padreClick);
    connect(bbuscar_cliente_fiscal, &QPushButton::clicked, this, &Tf_alumnos::bbuscar_cliente_fiscalClick);
    connect(bllama_cliente_fiscal, &QPushButton::clicked, this, &Tf_alumnos::bllama_cliente_fiscalClick);
    connect(bautorizar_Recargos, &QPushButton::clicked, this, &Tf_alumnos::bautorizar_RecargosClick);
    connect(btnBuscar, &QPushButton::clicked, this, &Tf_alumnos::btnBuscarClick);
    connect(bcrear_correo, &QPushButton::clicked, this, &Tf_alumnos::bcrear_correoClick);
    connect(benviar, &QPushButton::clicked, this, &Tf_alumnos::enviadocumento);
    connect(bregresar, &QPushButton::clicked, this, &Tf_alumnos::bregresarClick);
    connect(bguardar, &QPushButton::clicked, this, &Tf_alumnos::bguardarClick);
    connect(bactualizar, &QPushButton::clicked, this, &Tf_alumnos::bactualizarClick);
    connect(bsalir, &QPushButton::clicked, this, &Tf_alumnos::bsalirClick);
    connect(AdvSmoothButton4, &QPushButton::clicked, this, &Tf_alumnos::AdvSmoothButton4Click);
    connect(bnuevo, &QPushButton::clicked, this, &Tf_alumnos::bnuevoClick);
    connect(bimprimir, &QPushButton::clicked, this, &Tf_alumnos::bimprimirClick);
    connect(Comboevento, &QComboBox::activated, this, &Tf_alumnos::ComboeventoChange);
    connect(datedesde, &QDateEdit::dateChanged, this, &Tf_alumnos::consultabitacorafechas);
    connect(Datehasta, &QDateEdit::dateChanged, this, &Tf_alumnos::consultabitacorafechas);
    connect(AdvSmoothButton1, &QPushButton::clicked, this, &Tf_alumnos::AdvSmoothButton1Click);

    registra_ficha_alumno_grupo(&modulo, &id_grupo);
}

void Tf_alumnos::llenaAnos()
{
    const QStringList anos = anos_nacimiento(sesion.fecha_sistema);
    const int ultimo = anos.last().toInt();
    if (ultimo == anoLista_) return;
    anoLista_ = ultimo;
    const QSignalBlocker b(Comboano);
    const QString elegido = Comboano->currentText();
    Comboano->clear();
    Comboano->addItems(anos);
    Comboano->setCurrentIndex(Comboano->findText(elegido));
}

void Tf_alumnos::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tf_alumnos::rechaza(const QString& texto, int pagina, QWidget* foco)
{
    ui::error(texto, kTituloAlumnos);
    pagealumnos->setCurrentIndex(pagina);
    ui::revealAndFocus(foco);
}

// ---- Opening, modes and clearing ----

void Tf_alumnos::FormShow()
{
    const BloqueoAlumnos b(this);
    try {
        llenaAnos();
        for (int p : {pBitacora, pClinica, pAhorros}) pagealumnos->setTabEnabled(p, false);
        Combociclo_reinscripcion->clear();
        Combociclo_reinscripcion->addItem(kSeleccionaCiclo);
        creamatricula();
        limpiatab1();
        limpiatab2();
        limpiatab3();
        limpiatab4();
        limpiatab5();
        limpiatab6();
        // A student loaded before must not hand its dining service to the next new one.
        CheckComedor->setChecked(false);
        CheckComedor->setEnabled(true);
        for (QComboBox* c : {Combociclo_reinscripcion, Combociclo_escolar, Combotipo_inscripcion}) c->setEnabled(false);
        seleccionaAlumnos(Combotipo_inscripcion, kPreinscripcion);
        seleccionaAlumnos(Combociclo_reinscripcion, kSeleccionaCiclo);
        Combociclo_escolar->clear();
        db::Query& q = dm->q4;
        q.sql(QStringLiteral("SELECT ciclo FROM cat_ciclos ORDER BY ciclo"));
        q.open();
        for (; !q.eof(); q.next()) {
            Combociclo_escolar->addItem(q.field("ciclo").str());
            Combociclo_reinscripcion->addItem(q.field("ciclo").str());
        }
        q.close();
        Combociclo_escolar->setCurrentIndex(-1);
        Comboautoriza->clear();
        Comboautoriza->addItems(autorizadores_beca(dm->q1));
        Comboautoriza->setCurrentIndex(-1);
        creadatosgenerales();
        pagealumnos->setCurrentIndex(pPersonales);
        desactivabotones();
        tapellidop->setFocus();
    } catch (const db::Error&) {
        ui::notice(QStringLiteral("Error"));
    }
}

void Tf_alumnos::activabotones()
{
    bguardar->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{bactualizar, bimprimir, ComboEstatus}) w->setEnabled(true);
}

void Tf_alumnos::desactivabotones()
{
    bguardar->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{bactualizar, bimprimir, ComboEstatus}) w->setEnabled(false);
}

void Tf_alumnos::creamatricula()
{
    matricula_alumno = siguiente_matricula(dm->q1);
    const QSignalBlocker b(tmatricula);
    tmatricula->setText(matricula_alumno);
}

void Tf_alumnos::creadatosgenerales()
{
    const auto c = lee_configuracion(dm->q1);
    if (!c) return;
    Ldominio->setText(c->dominio_correo);
    const QSignalBlocker b(Combociclo_escolar);
    seleccionaAlumnos(Combociclo_escolar, c->ciclo);
}

void Tf_alumnos::limpiatab1()
{
    const BloqueoAlumnos b(this);
    Combociclo_reinscripcion->setCurrentIndex(Combociclo_reinscripcion->count() > 0 ? 0 : -1);
    for (QLineEdit* e : {tapellidop, tapellidom, tnombre, treferencia, treferencia_libros, treferencia_uniformes,
                         treferencia_antigua, tfolio_reloj_checador, tcurp, tgrupo, tgrado, tnivel})
        e->clear();
    Memodescripcion->clear();
    for (QComboBox* c : {Combodia, Combomes, Comboano, Combociudad_nacimiento, ComboSexo, Combotipo_inscripcion,
                         Comboautoriza})
        c->setCurrentIndex(-1);
    seleccionaAlumnos(ComboEstatus, QStringLiteral("Activo"));
    seleccionaAlumnos(Combobeca, QStringLiteral("NO"));
    for (QLineEdit* e : {tdescuento_beca, tdescuento_empresa}) {
        e->clear();
        colorea_campo(e, false);
        e->setEnabled(false);
    }
    tcurp->setEnabled(true);
    btnBuscar->setEnabled(true);
    creadatosgenerales();
    Datealumnos->setDate(sesion.fecha_sistema);
    Datereinscripcion->setDate(sesion.fecha_sistema);
    Datereinscripcion->hide();
    lreinscripcion->hide();
    Checkbeca_inscripcion->setChecked(false);
}

void Tf_alumnos::limpiatab2()
{
    const BloqueoAlumnos b(this);
    for (QLineEdit* e : {tid_padre, tnombrep, tdomiciliop, ttelp, tcelp, tnombrem, tdomiciliom, ttelm, tcelm,
                         thermanos, tcorreop, tcorreom, TPass})
        e->clear();
}

void Tf_alumnos::limpiatab3()
{
    const BloqueoAlumnos b(this);
    checkestancia->setChecked(false);
    combodias_recargos->setCurrentIndex(-1);
    tescuela_procedencia->clear();
    tpromedio_anterior->clear();
    seleccionaAlumnos(Comboescuela_publica, QStringLiteral("NO"));
    seleccionaAlumnos(Combofactura, QStringLiteral("NO"));
    for (QLineEdit* e : {tcliente_fiscal, tcorreo, tpassword, tPassFact}) {
        e->clear();
        colorea_campo(e, false);
        e->setEnabled(false);
    }
    bbuscar_cliente_fiscal->setEnabled(false);
    bllama_cliente_fiscal->setEnabled(false);
    lcliente_fiscal->clear();
    bcrear_correo->setEnabled(false);
    lcorreo_mensaje->clear();
}

void Tf_alumnos::limpiatab4()
{
    const BloqueoAlumnos b(this);
    Memoobservaciones->clear();
    ListBox2->clear();
    llenadocumentos();
}

void Tf_alumnos::limpiatab5()
{
    const BloqueoAlumnos b(this);
    {
        const ui::Grid::Batch lote(*gbitacora);
        gbitacora->setRows(2);
        for (int c = 0; c < 8; ++c) gbitacora->setCell(c, 1, QString());
    }
    Comboevento->setCurrentIndex(-1);
    datedesde->setDate(QDate::currentDate());
    Datehasta->setDate(QDate::currentDate());
}

void Tf_alumnos::limpiatab6()
{
    const BloqueoAlumnos b(this);
    QWidget* pagina = pagealumnos->widget(pClinica);
    for (QLineEdit* e : pagina->findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget())) e->clear();
    for (QPlainTextEdit* m : pagina->findChildren<QPlainTextEdit*>()) m->clear();
    for (QCheckBox* c : pagina->findChildren<QCheckBox*>()) c->setChecked(false);
    for (QComboBox* c : pagina->findChildren<QComboBox*>()) c->setCurrentIndex(-1);
    rbalergias_no->setChecked(true);
    rbvacunas_no->setChecked(true);
}

void Tf_alumnos::historial_clinico(const QString& matricula)
{
    if (matricula.isEmpty()) return;
    const auto fila = clinica::lee(dm->q2, matricula);
    if (!fila) {
        ui::info(QStringLiteral("No Cuenta Con Historial Clinico Favor de Registrarlo"), QStringLiteral("Nubra - Aviso"));
        return;
    }
    const BloqueoAlumnos b(this);
    for (const clinica::Campo& c : clinica::campos()) {
        const std::optional<QString>& v = fila->at(QString::fromLatin1(c.columna));
        const QString nombre = QString::fromLatin1(c.control);
        switch (c.tipo) {
        case clinica::Tipo::Texto:
            if (v) findChild<QLineEdit*>(nombre)->setText(*v);
            break;
        case clinica::Tipo::TextoVacio:
            if (c.memo) findChild<QPlainTextEdit*>(nombre)->setPlainText(v.value_or(QString()));
            else findChild<QLineEdit*>(nombre)->setText(v.value_or(QString()));
            break;
        case clinica::Tipo::Casilla:
            findChild<QCheckBox*>(nombre)->setChecked(v == QStringLiteral("1"));
            break;
        case clinica::Tipo::SiNo:
            findChild<QRadioButton*>(v == QStringLiteral("1") ? nombre : QString::fromLatin1(c.control_no))
                ->setChecked(true);
            break;
        case clinica::Tipo::Frecuencia:
            if (v) seleccionaAlumnos(findChild<QComboBox*>(nombre), *v);
            break;
        }
    }
}

void Tf_alumnos::inserta_actualiza_HClinico(const QString& matricula)
{
    // On the school connection: inside the student update it joins its transaction.
    db::Query q(dm->CONEXION_COLEGIO);
    clinica::guarda(q, matricula, respuestas_clinicas());
}

QStringList Tf_alumnos::respuestas_clinicas() const
{
    QStringList r;
    for (const clinica::Campo& c : clinica::campos()) {
        const QString nombre = QString::fromLatin1(c.control);
        switch (c.tipo) {
        case clinica::Tipo::Texto:
        case clinica::Tipo::TextoVacio:
            r << (c.memo ? findChild<QPlainTextEdit*>(nombre)->toPlainText() : findChild<QLineEdit*>(nombre)->text());
            break;
        case clinica::Tipo::Casilla:
            r << (findChild<QCheckBox*>(nombre)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case clinica::Tipo::SiNo: {
            // Allergies count as "SI" unless "NO" is chosen; vaccination only when "SI" is.
            const bool si = c.columna == std::string_view("alergias")
                                ? !findChild<QRadioButton*>(QString::fromLatin1(c.control_no))->isChecked()
                                : findChild<QRadioButton*>(nombre)->isChecked();
            r << (si ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        }
        case clinica::Tipo::Frecuencia: {
            const QComboBox* l = findChild<QComboBox*>(nombre);
            r << (l->currentIndex() < 0 ? QString() : l->currentText());
            break;
        }
        }
    }
    return r;
}

void Tf_alumnos::limpiatab7()
{
    const BloqueoAlumnos b(this);
    checkahorro->setChecked(false);
    Comboahorro->setCurrentIndex(-1);
    tahorroclabe->clear();
    ttitular_cuenta->clear();
    Comboahorro->setEnabled(false);
    tahorroclabe->setEnabled(false);
}

void Tf_alumnos::AdvSmoothButton4Click()
{
    switch (pagealumnos->currentIndex()) {
    case pPersonales: limpiatab1(); tapellidop->setFocus(); break;
    case pPadre: limpiatab2(); tid_padre->setFocus(); break;
    case pMasDatos: limpiatab3(); checkestancia->setFocus(); break;
    case pDocumentacion: limpiatab4(); break;
    case pBitacora: limpiatab5(); datedesde->setFocus(); break;
    case pClinica: limpiatab6(); break;
    case pAhorros: limpiatab7(); break;
    default: break;
    }
}

void Tf_alumnos::bnuevoClick()
{
    const BloqueoAlumnos b(this);
    creamatricula();
    limpiatab1();
    limpiatab2();
    limpiatab3();
    limpiatab4();
    limpiatab5();
    limpiatab6();
    limpiatab7();
    pagealumnos->setCurrentIndex(pPersonales);
    tmatricula->setEnabled(true);
    colorea_campo(tmatricula, true);
    bcrear_correo->setEnabled(false);
    for (int p : {pBitacora, pClinica, pAhorros}) pagealumnos->setTabEnabled(p, false);
    CheckComedor->setChecked(false);
    CheckComedor->setEnabled(true);
    Combociclo_reinscripcion->setEnabled(false);
    seleccionaAlumnos(Combotipo_inscripcion, kPreinscripcion);
    Combotipo_inscripcion->setEnabled(false);
    Checkbeca_inscripcion->setEnabled(true);
    desactivabotones();
}

void Tf_alumnos::bsalirClick() { close(); }

// ---- Saves ----

namespace {

// What the form shows, as the save rules take it.
CapturaAlumno capturaAlumnos(const Tf_alumnos& f)
{
    CapturaAlumno c;
    c.matricula = f.tmatricula->text();
    c.apellidop = f.tapellidop->text();
    c.apellidom = f.tapellidom->text();
    c.nombres = f.tnombre->text();
    c.curp = f.tcurp->text();
    c.dia = f.Combodia->currentText();
    c.mes = f.Combomes->currentText();
    c.ano = f.Comboano->currentText();
    c.sexo = f.ComboSexo->currentText();
    c.ciudad_nacimiento = f.Combociudad_nacimiento->currentText();
    c.grupo = f.tgrupo->text();
    c.nivel = f.tnivel->text();
    c.id_grado = f.id_grado;
    c.id_nivel = f.id_nivel;
    c.ciclo_escolar = f.Combociclo_escolar->currentText();
    c.ciclo_reinscripcion = f.Combociclo_reinscripcion->currentText();
    c.tipo_insc = f.Combotipo_inscripcion->currentText();
    c.status = f.ComboEstatus->currentText();
    c.beca_sep = f.Combobeca->currentText();
    c.descuento_beca = f.tdescuento_beca->text();
    c.autoriza = f.Comboautoriza->currentText();
    c.descuento_empresa = f.tdescuento_empresa->text();
    c.descripcion = f.Memodescripcion->toPlainText();
    c.beca_inscripcion = f.Checkbeca_inscripcion->isChecked();
    c.id_padre = f.tid_padre->text();
    c.estancia = f.checkestancia->isChecked();
    c.comedor = f.CheckComedor->isChecked();
    c.dias_recargos = f.combodias_recargos->currentText();
    c.esc_procedencia = f.tescuela_procedencia->text();
    c.esc_publica = f.Comboescuela_publica->currentText();
    c.ult_promedio = f.tpromedio_anterior->text();
    c.fecha_inscripcion = f.Datealumnos->date();
    c.fecha_reinscripcion = f.Datereinscripcion->date();
    c.observaciones = f.Memoobservaciones->toPlainText();
    c.factura = f.Combofactura->currentText();
    c.cliente_fiscal = f.tcliente_fiscal->text();
    c.pass_fact = f.tPassFact->text();
    c.folio_reloj = f.tfolio_reloj_checador->text();
    for (int i = 0; i < f.ListBox2->count(); ++i) c.entregados << f.ListBox2->item(i)->text();
    c.ahorro = f.checkahorro->isChecked();
    c.banco_ahorro = f.Comboahorro->currentText();
    c.clabe_ahorro = f.tahorroclabe->text();
    c.titular_ahorro = f.ttitular_cuenta->text();
    c.referencia = f.treferencia->text();
    c.referencia_libros = f.treferencia_libros->text();
    c.referencia_uniformes = f.treferencia_uniformes->text();
    return c;
}

ContextoGuardado contextoAlumnos()
{
    return {sesion.id_usuario, sesion.ciclo_escolar, sesion.homoclave, sesion.fecha_sistema};
}

} // namespace

void Tf_alumnos::muestraRechazo(const Rechazo& r)
{
    if (r.activa_cliente_fiscal) {
        tcliente_fiscal->setEnabled(true);
        colorea_campo(tcliente_fiscal, true);
    }
    if (r.pagina < 0) {
        ui::error(r.texto, kTituloAlumnos);
        return;
    }
    rechaza(r.texto, r.pagina, r.foco.isEmpty() ? nullptr : findChild<QWidget*>(r.foco));
}

void Tf_alumnos::bguardarClick()
{
    if (!verifica_permiso(QStringLiteral("ALTAS"))) {
        pagealumnos->setCurrentIndex(pPersonales);
        tmatricula->setFocus();
        return;
    }
    CapturaAlumno c = capturaAlumnos(*this);
    c.id_grupo = id_grupook;
    const ResultadoAlta r = alta_alumno(dm->CONEXION_COLEGIO, c, contextoAlumnos());
    if (r.rechazo) return muestraRechazo(*r.rechazo);

    const AltaHecha& a = r.alta;
    id_grado = a.id_grado;
    id_nivel = a.id_nivel;
    {
        const BloqueoAlumnos b(this);
        treferencia->setText(a.referencias.referencia);
        treferencia_libros->setText(a.referencias.libros);
        treferencia_uniformes->setText(a.referencias.uniformes);
        tmatricula->setText(a.matricula);
        thermanos->setText(a.hermanos);
    }
    matricula_alumno = a.matricula;
    generacorreo();
    dm->log(kTituloAlumnos, a.matricula, QStringLiteral("ALTAS"));
    ui::info(QStringLiteral("Alumno Registrado Éxito"), kTituloAlumnos);
    for (int p : {pBitacora, pClinica, pAhorros}) pagealumnos->setTabEnabled(p, true);
    pagealumnos->setCurrentIndex(pPersonales);
    tmatricula->setEnabled(false);
    colorea_campo(tmatricula, false);
    activabotones();
}

void Tf_alumnos::bactualizarClick()
{
    if (!verifica_permiso(QStringLiteral("CAMBIOS"))) return;
    CapturaAlumno c = capturaAlumnos(*this);
    c.id_grupo = id_grupo;
    c.inserta_actualiza_HClinico = [this](const QString& matricula) { inserta_actualiza_HClinico(matricula); };
    const ResultadoActualizacion r = actualiza_alumno(dm->CONEXION_COLEGIO, c, contextoAlumnos());
    if (r.rechazo) return muestraRechazo(*r.rechazo);

    const ActualizacionHecha& h = r.hecha;
    id_grado = h.id_grado;
    id_nivel = h.id_nivel;
    {
        // The student's cycle is now the one this save wrote: a second save
        // before the student is loaded again works in that cycle.
        const QSignalBlocker b(Combociclo_escolar);
        muestra_guardado(Combociclo_escolar, ciclo_de_guardado(c));
    }
    if (CheckComedor->isChecked()) CheckComedor->setEnabled(false);
    {
        const BloqueoAlumnos b(this);
        thermanos->setText(h.hermanos);
        TPass->setText(Combofactura->currentText() == QLatin1String("SI") ? tPassFact->text() : QString());
    }
    dm->log(kTituloAlumnos, tmatricula->text().trimmed(), QStringLiteral("ACTUALIZAR"));
    ui::info(QStringLiteral("Alumno Actualizado con Éxito"), kTituloAlumnos);
    pagealumnos->setCurrentIndex(pPersonales);

    if (h.genera_edo_cuenta && f_movimientos_estado_de_cuenta && !f_movimientos_estado_de_cuenta->isVisible()) {
        modulo = QStringLiteral("genera_edo_cuenta");
        // The request word goes whatever the statement screen does.
        const std::unique_ptr<QString, void (*)(QString*)> limpia(&modulo, [](QString* m) { m->clear(); });
        ui::showModal(*f_movimientos_estado_de_cuenta);
    }
}

// ---- Web panel: CURP look-up and mailbox ----

void Tf_alumnos::btnBuscarClick()
{
    struct Requisito {
        bool falta;
        const char* texto;
        QWidget* foco;
    };
    const Requisito requisitos[] = {
        {tapellidop->text().isEmpty(), "El apellido paterno del alumno no puede estar vacio", tapellidop},
        {tnombre->text().isEmpty(), "El nombre del alumno no puede estar vacio", tnombre},
        {Combodia->currentIndex() < 0 || Combomes->currentIndex() < 0 || Comboano->currentIndex() < 0,
         "La fecha de nacimiento del alumno no puede estar vacio", Combodia},
        {ComboSexo->currentIndex() < 0, "El sexo del alumno no puede estar vacio", ComboSexo},
        {Combociudad_nacimiento->currentIndex() < 0, "La ciudad de nacimiento del alumno no puede estar vacio",
         Combociudad_nacimiento},
    };
    for (const Requisito& r : requisitos)
        if (r.falta) return rechaza(QString::fromUtf8(r.texto), pPersonales, r.foco);
    const QString estado = curp::codigo_estado(Combociudad_nacimiento->currentIndex());
    if (estado.isEmpty()) return;   // born abroad: nothing to ask

    const MuestraEspera espera(JvCaptionPanel1);
    tcurp->setText(panel_web::consulta_curp({tapellidop->text(), tapellidom->text(), tnombre->text(),
                                             Combodia->currentText(), Combomes->currentText(),
                                             Comboano->currentText(), curp::codigo_sexo(ComboSexo->currentText()),
                                             estado}));
}

void Tf_alumnos::generacorreo()
{
    tcorreo->setText(sesion.homoclave + tmatricula->text());
    tpassword->setText(GenerarClave(6));
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT a.correo_sistema, a.password, g.correo FROM alumnos a "
                         "JOIN grados g ON a.id_grado = g.idgrados WHERE a.matricula = :m"));
    q.param(":m", tmatricula->text());
    q.open();
    const bool hay = !q.eof();
    const bool conCorreo = hay && q.field("correo").integer() == 1;
    const bool creado = hay && !q.field("correo_sistema").isNull() && !q.field("correo_sistema").str().isEmpty();
    const QString correo = hay ? q.field("correo_sistema").str() : QString();
    const QString password = hay ? q.field("password").str() : QString();
    q.close();
    if (!conCorreo) {
        tcorreo->clear();
        tpassword->clear();
        lcorreo_mensaje->clear();
        return;
    }
    if (creado) {
        tcorreo->setText(correo);
        tpassword->setText(password);
        return;
    }
    bcrear_correo->setEnabled(true);
    lcorreo_mensaje->setStyleSheet(QStringLiteral("color: red"));
    lcorreo_mensaje->setText(QStringLiteral("NO se ha creado el correo del alumno"));
}

void Tf_alumnos::bcrear_correoClick()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT nombres, apellidop, apellidom FROM alumnos WHERE matricula = :m"));
    q.param(":m", tmatricula->text());
    q.open();
    if (q.eof()) {
        q.close();
        return;
    }
    const QString nombre = q.field("nombres").str();
    const QString apell = q.field("apellidop").str() + QLatin1Char(' ') + q.field("apellidom").str();
    q.close();
    if (!panel_web::crea_buzon({nombre, apell, tcorreo->text(), tpassword->text(), Ldominio->text()})) return;
    q.sql(QStringLiteral("UPDATE alumnos SET correo_sistema = :c, password = :p WHERE matricula = :m"));
    q.param(":c", tcorreo->text());
    q.param(":p", tpassword->text());
    q.param(":m", tmatricula->text());
    q.exec();
    ui::info(QStringLiteral("Correo Generado con éxito"), kTituloAlumnos);
    bcrear_correo->setEnabled(false);
}

// ---- Field rules ----

void Tf_alumnos::CombobecaChange()
{
    const bool si = Combobeca->currentText() == QLatin1String("SI");
    if (!si) tdescuento_beca->clear();
    colorea_campo(tdescuento_beca, si);
    tdescuento_beca->setEnabled(si);
}

void Tf_alumnos::ComboautorizaChange()
{
    const bool elegido = !Comboautoriza->currentText().isEmpty();
    if (!elegido) tdescuento_empresa->clear();
    colorea_campo(tdescuento_empresa, elegido);
    tdescuento_empresa->setEnabled(elegido);
}

void Tf_alumnos::Combotipo_inscripcionChange()
{
    const bool re = Combotipo_inscripcion->currentText() == kReinscripcion;
    Datereinscripcion->setEnabled(re);
    Datereinscripcion->setVisible(re);
    lreinscripcion->setVisible(re);
}

void Tf_alumnos::Combociclo_reinscripcionChange()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT ciclo_reinsc FROM alumnos WHERE matricula = :m"));
    q.param(":m", tmatricula->text());
    q.open();
    if (!q.eof()) Datereinscripcion->setEnabled(Combociclo_reinscripcion->currentText() != q.field("ciclo_reinsc").str());
    q.close();
}

void Tf_alumnos::Combociudad_nacimientoChange()
{
    const bool fuera = Combociudad_nacimiento->currentText() == kExtranjero;
    tcurp->setText(fuera ? kExtranjero : QString());
    tcurp->setEnabled(!fuera);
    btnBuscar->setEnabled(!fuera);
}

void Tf_alumnos::tcurpExit()
{
    if (Combociudad_nacimiento->currentText() == kExtranjero) Combociudad_nacimientoChange();
}

void Tf_alumnos::checkahorroClick()
{
    const bool si = checkahorro->isChecked();
    if (!si) {
        Comboahorro->setCurrentIndex(-1);
        tahorroclabe->clear();
    }
    Comboahorro->setEnabled(si);
    tahorroclabe->setEnabled(si);
}

void Tf_alumnos::bautorizar_RecargosClick() { combodias_recargos->setEnabled(true); }

// ---- Picks ----

bool Tf_alumnos::revisa_edad(int idNivel)
{
    const QDate nacimiento =
        fecha_de_listas(Combodia->currentText(), Combomes->currentText(), Comboano->currentText());
    if (!nacimiento.isValid())
        throw std::invalid_argument(QStringLiteral("'%1/%2/%3' no es una fecha válida")
                                        .arg(Combodia->currentText(), Combomes->currentText(), Comboano->currentText())
                                        .toStdString());
    if (edad_permitida(nacimiento, sesion.fecha_sistema, idNivel)) return true;
    rechaza(QStringLiteral("El alumno no puede inscribirse ya que no cuenta con la edad requerida"), pPersonales,
            nullptr);
    return false;
}

void Tf_alumnos::bbuscar_alumnoClick()
{
    matricula_alumno = busca_alumno();
    {
        const QSignalBlocker b(tmatricula);
        tmatricula->setText(matricula_alumno);
    }
    if (!matricula_alumno.isEmpty()) consulta_alumno(matricula_alumno);
    if (f_busqueda_alumnos->salir) {
        bnuevoClick();
        f_busqueda_alumnos->salir = false;
        return;
    }
    historial_clinico(matricula_alumno);
}

void Tf_alumnos::bbuscar_grupoClick()
{
    const QString antes = id_grupo;
    modulo = QStringLiteral("grupo");
    id_grupo.clear();
    registra_ficha_alumno_grupo(&modulo, &id_grupo);   // ours, whoever registered last
    ui::showModal(*f_busqueda_grupo);
    modulo.clear();
    const auto noTomado = [this, antes] { id_grupo = antes; };
    if (id_grupo.isEmpty()) return noTomado();
    const auto g = lee_grupo(dm->q1, id_grupo);
    if (!g) return noTomado();
    if (Combodia->currentIndex() < 0 || Combomes->currentIndex() < 0 || Comboano->currentIndex() < 0) {
        noTomado();
        rechaza(QStringLiteral("La fecha de nacimiento es requerida"), pPersonales, Combodia);
        return;
    }
    const int nivel = g->idnivel.toInt();
    try {
        if (!revisa_edad(nivel)) return noTomado();
    } catch (...) {
        noTomado();
        throw;
    }
    tgrupo->setText(g->grupo);
    tgrado->setText(g->grado);
    tnivel->setText(g->nivel);
    id_grupook = id_grupo;
    const bool becaInscripcion = nivel == 4 || nivel == 5;
    if (!becaInscripcion) Checkbeca_inscripcion->setChecked(false);
    Checkbeca_inscripcion->setEnabled(becaInscripcion);
    llenadocumentos();
}

// ---- Family and fiscal links ----

void Tf_alumnos::consulta_papa(const QString& id)
{
    if (id.isEmpty()) return;
    const auto f = padres::lee(dm->q2, id);
    if (!f) {
        ui::error(QStringLiteral("El Id del Padre de familia no existe"), kTituloAlumnos);
        limpiatab2();
        return;
    }
    const BloqueoAlumnos b(this);
    const std::pair<QLineEdit*, const char*> campos[] = {
        {tid_padre, "id"},       {tnombrep, "pa_nombre"}, {tdomiciliop, "pa_dom"}, {ttelp, "pa_tel"},
        {tcelp, "pa_cel"},       {tnombrem, "ma_nombre"}, {tdomiciliom, "ma_dom"}, {ttelm, "ma_tel"},
        {tcelm, "ma_cel"},       {tcorreop, "pa_correo"}, {tcorreom, "ma_correo"}, {thermanos, "hermanos"},
        {TPass, "pass_fweb"},    {tPassFact, "pass_fweb"}};
    for (const auto& [e, c] : campos) e->setText(f->at(QString::fromLatin1(c)));
}

void Tf_alumnos::tid_padreKeyPress() { consulta_papa(tid_padre->text()); }

void Tf_alumnos::bbuscarClick()
{
    modulo = QStringLiteral("alumnos");
    ui::showModal(*f_busqueda_padres);
    modulo.clear();
    // Left without a choice: nothing changes here.
    if (!f_busqueda_padres->eleccion) return;
    id_padres = f_busqueda_padres->chosenId();
    consulta_papa(id_padres);
}

void Tf_alumnos::bllama_padreClick()
{
    modulo = QStringLiteral("alumnos_reg");
    ui::showModal(*f_padres);
    const bool respondio = modulo == QLatin1String("correcto");
    modulo.clear();
    if (respondio) consulta_papa(id_padres);
}

void Tf_alumnos::CombofacturaChange()
{
    const bool si = Combofactura->currentText() == QLatin1String("SI");
    if (!si) {
        tcliente_fiscal->clear();
        lcliente_fiscal->clear();
        tPassFact->clear();
    }
    for (QLineEdit* e : {tcliente_fiscal, tPassFact}) {
        colorea_campo(e, si);
        e->setEnabled(si);
    }
    bbuscar_cliente_fiscal->setEnabled(si);
    bllama_cliente_fiscal->setEnabled(si);
    if (!si) return;
    const padres::PassFweb p = padres::pass_fweb(dm->q3, tid_padre->text());
    if (!p.existe) return;
    tPassFact->setText(!p.nulo && p.texto.isEmpty() ? GenerarClave(6) : p.texto);
}

void Tf_alumnos::tcliente_fiscalChange() { tPassFact->setEnabled(true); }

void Tf_alumnos::tcliente_fiscalKeyPress()
{
    db::Query& q = dm->q3;
    q.sql(QStringLiteral("SELECT rfc FROM cat_datos_fiscales WHERE id = :id"));
    q.param(":id", tcliente_fiscal->text());
    q.open();
    lcliente_fiscal->setText(q.eof() ? QString() : q.field("rfc").str());
    q.close();
}

void Tf_alumnos::bbuscar_cliente_fiscalClick()
{
    modulo = QStringLiteral("busqueda_fiscal");
    ui::showModal(*f_catalago_fiscal_busqueda);
    modulo.clear();
    // Left without a choice: the customer shown stays.
    if (!f_catalago_fiscal_busqueda->respondio) return;
    const QSignalBlocker b(tcliente_fiscal);
    tcliente_fiscal->setText(id_fiscal);
}

void Tf_alumnos::bllama_cliente_fiscalClick()
{
    modulo = QStringLiteral("cliente_fiscal");
    ui::showModal(*f_catalogo_fiscal);
    const bool respondio = modulo == QLatin1String("correcto");
    modulo.clear();
    if (!respondio) return;
    db::Query& q = dm->q3;
    q.sql(QStringLiteral("SELECT id FROM cat_datos_fiscales WHERE rfc = :rfc"));
    q.param(":rfc", lcliente_fiscal->text());
    q.open();
    if (!q.eof()) {
        const QSignalBlocker b(tcliente_fiscal);
        tcliente_fiscal->setText(q.field("id").str());
    }
    q.close();
}

// ---- Documents page ----

void Tf_alumnos::llenadocumentos()
{
    ListBox1->clear();
    ListBox2->clear();
    ListBox1->addItems(documentos::del_nivel(dm->q3, tnivel->text()));
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
    benviar->setEnabled(true);
    bregresar->setEnabled(false);
}

void Tf_alumnos::enviadocumento()
{
    QListWidgetItem* it = ListBox1->currentItem();
    if (!it || !it->isSelected()) {
        ui::error(QStringLiteral("Debe de seleccionar un documento"), kTituloAlumnos);
        return;
    }
    ListBox2->addItem(it->text());
    delete ListBox1->takeItem(ListBox1->row(it));
    if (ListBox1->count() == 0) {
        benviar->setEnabled(false);
        bregresar->setEnabled(true);
    } else {
        ListBox1->setCurrentRow(0);
        benviar->setEnabled(true);
        bregresar->setEnabled(true);
    }
}

void Tf_alumnos::regresadocumento()
{
    QListWidgetItem* it = ListBox2->currentItem();
    if (!it || !it->isSelected()) {
        ui::error(QStringLiteral("Debe de seleccionar un documento"), kTituloAlumnos);
        return;
    }
    ListBox1->addItem(it->text());
    delete ListBox2->takeItem(ListBox2->row(it));
    if (ListBox2->count() == 0) {
        bregresar->setEnabled(false);
        benviar->setEnabled(true);
    } else {
        ListBox2->setCurrentRow(0);
        benviar->setEnabled(true);
    }
}

void Tf_alumnos::bregresarClick() { regresadocumento(); }

void Tf_alumnos::botonesDocumentos()
{
    if (ListBox1->count() == 0) benviar->setEnabled(false);
    else {
        ListBox1->setCurrentRow(0);
        benviar->setEnabled(true);
    }
    if (ListBox2->count() == 0) bregresar->setEnabled(false);
    else {
        ListBox2->setCurrentRow(0);
        bregresar->setEnabled(true);
    }
}

// ---- Loading a stored student ----

void Tf_alumnos::tmatriculaKeyPress()
{
    matricula_alumno = tmatricula->text();
    consulta_alumno(matricula_alumno);
    historial_clinico(matricula_alumno);
}

void Tf_alumnos::consulta_alumno(const QString& matricula)
{
    const BloqueoAlumnos bloqueo(this);
    llenaAnos();
    limpiatab1();
    limpiatab2();
    limpiatab3();
    limpiatab4();
    limpiatab5();
    limpiatab6();
    limpiatab7();

    FilaAlumno a;
    if (!a.leer(dm->q1, matricula)) return;

    tmatricula->setEnabled(false);
    colorea_campo(tmatricula, false);
    tmatricula->setText(a.v("matricula"));
    tapellidop->setText(a.v("apellidop"));
    tapellidom->setText(a.v("apellidom"));
    tnombre->setText(a.v("nombres"));

    // A missing reference is rebuilt for display; the update stores it.
    const QString base = base_referencia(sesion.homoclave, a.v("matricula"));
    const std::tuple<const char*, QLineEdit*, const char*> refs[] = {
        {"referencia", treferencia, ""}, {"referencia_libros", treferencia_libros, "L"},
        {"referencia_uniformes", treferencia_uniformes, "U"}};
    for (const auto& [col, e, letra] : refs)
        e->setText(a.vacio(col) ? completa_referencia(dm->q3, sesion.ciclo_escolar, base + QLatin1String(letra))
                                      .value_or(QString())
                                : a.v(col));
    treferencia_antigua->setText(a.v("referencia_antigua"));
    tfolio_reloj_checador->setText(a.v("folio_reloj_checador"));

    seleccionaAlumnos(Combociudad_nacimiento, a.v("ciudad_nacimiento"));
    const QDate nacimiento = a.fecha("fecha_nacimiento");
    if (nacimiento.isValid()) {
        seleccionaAlumnos(Combodia, QStringLiteral("%1").arg(nacimiento.day(), 2, 10, QLatin1Char('0')));
        seleccionaAlumnos(Combomes, QStringLiteral("%1").arg(nacimiento.month(), 2, 10, QLatin1Char('0')));
        seleccionaAlumnos(Comboano, QString::number(nacimiento.year()));
    }
    tcurp->setText(a.v("curp"));
    seleccionaAlumnos(ComboSexo, a.v("sexo"));
    muestra_guardado(Combociclo_reinscripcion, a.v("ciclo_reinsc"));
    muestra_guardado(Combociclo_escolar, a.v("ciclo_escolar"));

    if (!a.nulo("id_grupo"))
        if (const auto g = lee_grupo(dm->q2, a.v("id_grupo"))) {
            id_grupo = a.v("id_grupo");
            id_grado = a.v("id_grado");
            id_nivel = a.v("id_nivel");
            tgrupo->setText(g->grupo);
            tgrado->setText(g->grado);
            tnivel->setText(g->nivel);
        }

    seleccionaAlumnos(ComboEstatus, a.v("status"));
    Combotipo_inscripcion->setEnabled(true);
    seleccionaAlumnos(Combotipo_inscripcion, a.v("tipo_insc"));
    Combociclo_reinscripcion->setEnabled(true);

    if (!a.nulo("fecha_inscripcion")) Datealumnos->setDate(a.fecha("fecha_inscripcion"));
    if (!a.nulo("fecha_reinscripcion")) {
        Datereinscripcion->show();
        lreinscripcion->show();
        Datereinscripcion->setDate(a.fecha("fecha_reinscripcion"));
    }
    if (Combotipo_inscripcion->currentText() == kReinscripcion) {
        db::Query& q = dm->q2;
        q.sql(QStringLiteral("SELECT fecha FROM historial_insc WHERE matricula_alumno = :m "
                             "AND status = 'Reinscripción' AND ciclo_escolar = :c ORDER BY id DESC LIMIT 1"));
        q.param(":m", a.v("matricula"));
        q.param(":c", a.v("ciclo_escolar"));
        q.open();
        if (!q.eof()) {
            Datereinscripcion->show();
            lreinscripcion->show();
            Datereinscripcion->setDate(q.field("fecha").date());
        }
        q.close();
    }

    seleccionaAlumnos(Combobeca, a.v("aut_beca_sep"));
    if (!ceroONulo(a.v("descuento_beca_sep"), a.nulo("descuento_beca_sep")))
        tdescuento_beca->setText(numeroMostrado(a.v("descuento_beca_sep")));
    muestra_guardado(Comboautoriza, a.v("aut_beca_emp"));
    const bool sep = Combobeca->currentText() == QLatin1String("SI");
    colorea_campo(tdescuento_beca, sep);
    tdescuento_beca->setEnabled(sep);
    if (!ceroONulo(a.v("descuento_beca_emp"), a.nulo("descuento_beca_emp")))
        tdescuento_empresa->setText(numeroMostrado(a.v("descuento_beca_emp")));
    const bool autoriza = !Comboautoriza->currentText().isEmpty();
    colorea_campo(tdescuento_empresa, autoriza);
    tdescuento_empresa->setEnabled(autoriza);
    const bool becaInscripcion = a.v("beca_inscripcion").toInt() != 0;
    Checkbeca_inscripcion->setChecked(becaInscripcion);
    Checkbeca_inscripcion->setEnabled(!becaInscripcion);
    Memodescripcion->setPlainText(a.v("descripcion"));

    if (!a.nulo("id_papa")) {
        tid_padre->setText(a.v("id_papa"));
        consulta_papa(a.v("id_papa"));
    }

    checkestancia->setChecked(!ceroONulo(a.v("estancia"), a.nulo("estancia")));
    const bool comedor = !ceroONulo(a.v("comedor"), a.nulo("comedor"));
    CheckComedor->setChecked(comedor);
    CheckComedor->setEnabled(!comedor);
    seleccionaAlumnos(combodias_recargos, a.v("dias_recargos"));
    tescuela_procedencia->setText(a.v("esc_procedencia"));
    seleccionaAlumnos(Comboescuela_publica, a.v("esc_publica"));
    tpromedio_anterior->setText(a.v("ult_promedio"));
    seleccionaAlumnos(Combofactura, a.v("factura"));

    id_fiscal.clear();
    if (!ceroONulo(a.v("cliente_fiscal"), a.nulo("cliente_fiscal"))) {
        tcliente_fiscal->setText(a.v("cliente_fiscal"));
        id_fiscal = a.v("cliente_fiscal");
        db::Query& q = dm->q3;
        q.sql(QStringLiteral("SELECT rfc FROM cat_datos_fiscales WHERE id = :id"));
        q.param(":id", id_fiscal);
        q.open();
        if (!q.eof()) lcliente_fiscal->setText(q.field("rfc").str());
        q.close();
    }
    const bool factura = Combofactura->currentText() == QLatin1String("SI");
    if (!factura) tPassFact->clear();
    for (QLineEdit* e : {tcliente_fiscal, tPassFact}) {
        colorea_campo(e, factura);
        e->setEnabled(factura);
    }
    bbuscar_cliente_fiscal->setEnabled(factura);
    bllama_cliente_fiscal->setEnabled(factura);

    if (!a.vacio("correo_sistema")) {
        tcorreo->setText(a.v("correo_sistema"));
        lcorreo_mensaje->clear();
        bcrear_correo->setEnabled(false);
    } else {
        generacorreo();
    }
    if (!a.vacio("password")) tpassword->setText(a.v("password"));
    Memoobservaciones->setPlainText(a.v("observaciones"));

    const documentos::Reparto docs = documentos::del_alumno(dm->q3, a.v("matricula"), a.v("id_nivel"));
    ListBox1->clear();
    ListBox2->clear();
    ListBox1->addItems(docs.pendientes);
    ListBox2->addItems(docs.entregados);
    botonesDocumentos();

    pagealumnos->setTabEnabled(pAhorros, true);
    const bool ahorro = a.v("ahorro_por_transferencia").toInt() != 0;
    checkahorro->setChecked(ahorro);
    tahorroclabe->setText(a.v("referencia_ahorro"));
    seleccionaAlumnos(Comboahorro, a.v("banco_ahorro"));
    ttitular_cuenta->setText(a.v("titular_ahorro"));
    // Bank and CLABE are editable exactly while the transfer box is ticked.
    Comboahorro->setEnabled(ahorro);
    tahorroclabe->setEnabled(ahorro);

    pagealumnos->setTabEnabled(pBitacora, true);
    pagealumnos->setTabEnabled(pClinica, true);
    llenabitacora();
    activabotones();
}

void Tf_alumnos::bimprimirClick()
{
    const auto hoja = hoja_alumno::layout(dm->q1, tmatricula->text(), sesion);
    if (!hoja) {
        ui::error(QStringLiteral("No existen datos para imprimir."), QStringLiteral("Atención"));
        return;
    }
    report::preview(report::layOut(*hoja), report::Zoom::pageWidth(), this);
}
