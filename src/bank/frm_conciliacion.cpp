#include "bank/frm_conciliacion.h"
#include "bank/correccion_concepto.h"
#include "bank/deposito_cuotas.h"
#include "bank/deposito_servicio.h"
#include "bank/formato_grid.h"
#include "billing/recibos.h"
#include "core/conexiones.h"
#include "core/consultas.h"
#include "core/permisos.h"
#include "core/sesion.h"
#include "platform/ui/builders.h"
#include "platform/ui/grid_pages.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "billing/rpt_recibo.h"
#include "students/frm_busqueda_alumnos.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <limits>
#include <map>
#include <set>

TF_Conciliacion* F_Conciliacion = nullptr;

namespace {

const QString kModuloConciliacion = QStringLiteral("Conciliación");
const QColor kVerde(0, 128, 0);
const QColor kAzul(Qt::blue);
const QColor kMorado(128, 0, 128);
const QColor kMarino(0, 0, 128);

QFrame* cuadro(QWidget* parent, const char* name, const QColor& fondo, const QColor& borde)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFixedSize(14, 14);
    f->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid %2;").arg(fondo.name(), borde.name()));
    f->hide();
    return f;
}

const QStringList kColsMovto = {
    QStringLiteral("No."), QStringLiteral("Cuenta"), QStringLiteral("Fecha"), QStringLiteral("Hora"),
    QStringLiteral("Sucursal"), QStringLiteral("Codigo Operación"), QStringLiteral("Descripción"), QStringLiteral("Cargo"),
    QStringLiteral("Abono"), QStringLiteral("Saldo"), QStringLiteral("Referencia"), QStringLiteral("Concepto"),
    QStringLiteral("Activo")};
const QStringList kColsConcil = {
    QStringLiteral("No."), QStringLiteral("Cuenta"), QStringLiteral("Fecha"), QStringLiteral("Hora"),
    QStringLiteral("Sucursal"), QStringLiteral("Codigo Operación"), QStringLiteral("Descripción"), QStringLiteral("Abono"),
    QStringLiteral("Referencia"), QStringLiteral("Ref. Banco"), QStringLiteral("Matricula"), QStringLiteral("Alumno"),
    QStringLiteral("Activo"), QString()};

// A classified grid: header and one blank row.
void vaciaConciliacion(ui::Grid* g)
{
    g->clearRows();
    g->setRows(2);
}

// Data rows of a grid that always ends with one blank row.
int datos(const ui::Grid* g)
{
    return g->rows() - 2;
}

// The cells of a pending line in GridMovto.
QStringList celdasPendiente(const bank::LineaPendiente& l)
{
    return {QString::number(l.id), l.cuenta, platform::fechaCorta(l.fecha), l.hora, l.sucursal, l.codigo,
            l.descripcion, l.cargo.format(), l.abono.format(), l.saldo.format(), l.referencia,
            l.concepto, l.conciliado ? QStringLiteral("1") : QStringLiteral("0")};
}

// A page key of the pending lines: the sort fields of the line it follows.
QVariant clavePendiente(const bank::LineaPendiente& l)
{
    return QVariantList{l.fecha, l.hora, l.concepto, l.id};
}

bank::LineaPendiente pendienteDeClave(const QVariant& k)
{
    const QVariantList v = k.toList();
    bank::LineaPendiente l;
    l.fecha = v.value(0).toDate();
    l.hora = v.value(1).toString();
    l.concepto = v.value(2).toString();
    l.id = v.value(3).toLongLong();
    return l;
}

bank::LineaConciliar aConciliar(const bank::LineaPendiente& p, qint64 matricula, qint64 grado)
{
    bank::LineaConciliar l;
    l.id = p.id;
    l.cuenta = p.cuenta;
    l.fecha = p.fecha;
    l.hora = p.hora;
    l.sucursal = p.sucursal;
    l.codigo = p.codigo;
    l.descripcion = p.descripcion;
    l.abono = p.abono;
    l.referencia = p.referencia;
    l.concepto = bank::conceptoClasificado(p.concepto);
    l.matricula = matricula;
    l.grado = grado;
    return l;
}

QWidget* pagina(QTabWidget* pager, const QString& titulo, QWidget* a, QWidget* b = nullptr, QLayout* extra = nullptr)
{
    auto* w = new QWidget(pager);
    auto* v = new QVBoxLayout(w);
    if (extra) v->addLayout(extra);
    v->addWidget(a, 1);
    if (b) v->addWidget(b, 1);
    pager->addTab(w, titulo);
    return w;
}

} // namespace

TF_Conciliacion::TF_Conciliacion(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Conciliacion"));
    setWindowTitle(QStringLiteral("Registro de Conciliación"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Conciliación"), this);
    QFont tf = titulo->font();
    tf.setPointSize(14);
    tf.setBold(true);
    titulo->setFont(tf);
    v->addWidget(titulo);

    auto* top = new QHBoxLayout;
    btnconciliar = ui::button(this, "btnconciliar", QStringLiteral("Conciliar"));
    btnguardar2 = ui::button(this, "btnguardar2", QStringLiteral("Guardar Recibos"));
    btnlimpiar = ui::button(this, "btnlimpiar", QStringLiteral("Limpiar"));
    btnsalir = ui::button(this, "btnsalir", QStringLiteral("Salir"));
    btnguardar2->setEnabled(false);
    Shape1 = cuadro(this, "Shape1", Qt::black, Qt::black);
    Shape2 = cuadro(this, "Shape2", kVerde, kVerde);
    Shape3 = cuadro(this, "Shape3", kMarino, kAzul);
    Shape4 = cuadro(this, "Shape4", kMorado, kMorado);
    lrecibos = ui::label(this, "lrecibos");
    lahorros = ui::label(this, "lahorros");
    lvotos = ui::label(this, "lvotos");
    lcafeteria = ui::label(this, "lcafeteria");
    for (QWidget* w : {static_cast<QWidget*>(btnconciliar), static_cast<QWidget*>(btnguardar2),
                       static_cast<QWidget*>(btnlimpiar), static_cast<QWidget*>(btnsalir)})
        top->addWidget(w);
    top->addSpacing(20);
    const std::pair<QFrame*, QLabel*> leyendas[] = {{Shape1, lrecibos}, {Shape2, lahorros}, {Shape3, lvotos},
                                                    {Shape4, lcafeteria}};
    for (const auto& [s, l] : leyendas) {
        top->addWidget(s);
        top->addWidget(l);
        l->hide();
    }
    top->addStretch();
    v->addLayout(top);

    pager = new QTabWidget(this);
    pager->setObjectName(QStringLiteral("pager"));
    GridMovto = ui::titledGrid(this, "GridMovto", kColsMovto);
    GridMovto->setSelectionBehavior(QAbstractItemView::SelectItems);
    GridMovto->installEventFilter(this);
    gridconcil = ui::titledGrid(this, "gridconcil", kColsConcil);
    pagina(pager, QStringLiteral("Conciliar"), GridMovto, gridconcil);

    gridconcil2 = ui::titledGrid(this, "gridconcil2", kColsConcil);
    gridrecibos = ui::titledGrid(this, "gridrecibos", {QStringLiteral("Matrícula"), QStringLiteral("Id Concepto"), QStringLiteral("Concepto"),
                        QStringLiteral("Ciclo Escolar"), QStringLiteral("Fecha"), QStringLiteral("Cargo"),
                        QStringLiteral("Abono"), QStringLiteral("Saldo"), QStringLiteral("Aplicado"),
                        QStringLiteral("Diferencia")});
    lrecibo = ui::label(this, "lrecibo");
    lmatricula = ui::label(this, "lmatricula");
    lalumno = ui::label(this, "lalumno");
    ltotal = ui::label(this, "ltotal");
    auto* datosRecibo = new QHBoxLayout;
    const std::pair<const char*, QLabel*> rotulos[] = {
        {"Num. Recibo:", lrecibo}, {"Matrícula:", lmatricula}, {"Alumno:", lalumno}, {"Total Aplicar:", ltotal}};
    for (const auto& [t, l] : rotulos) {
        datosRecibo->addWidget(new QLabel(QString::fromUtf8(t), this));
        datosRecibo->addWidget(l);
        datosRecibo->addSpacing(16);
    }
    datosRecibo->addStretch();
    pagina(pager, QStringLiteral("Recibos"), gridconcil2, gridrecibos, datosRecibo);

    const auto servicio = [&](const char* gname, const char* lname, const QString& titulo, ui::Grid*& g, QLabel*& l) {
        g = ui::titledGrid(this, gname, kColsConcil);
        l = ui::label(this, lname);
        auto* h = new QHBoxLayout;
        h->addWidget(l);
        h->addStretch();
        pagina(pager, titulo, g, nullptr, h);
    };
    servicio("gridahorros", "lsaldo_ahorros", QStringLiteral("Ahorros"), gridahorros, lsaldo_ahorros);
    servicio("gridvotos", "lsaldo_votos", QStringLiteral("Votos"), gridvotos, lsaldo_votos);
    servicio("gridcafeteria", "lsaldo_cafeteria", QStringLiteral("Cafetería"), gridcafeteria, lsaldo_cafeteria);
    servicio("gridlibros", "Lsaldo_libros", QStringLiteral("Libros"), gridlibros, Lsaldo_libros);
    servicio("griduniformes", "lsaldo_uniformes", QStringLiteral("Uniformes"), griduniformes, lsaldo_uniformes);
    for (ui::Grid* g : {gridconcil, gridconcil2, gridahorros, gridvotos, gridcafeteria, gridlibros, griduniformes})
        g->hideCol(kHecho);
    recibos_.grid = gridconcil2;
    ahorros_.grid = gridahorros;
    votos_.grid = gridvotos;
    cafeteria_.grid = gridcafeteria;
    libros_.grid = gridlibros;
    uniformes_.grid = griduniformes;
    v->addWidget(pager, 1);

    // Correction panel and reference search.
    CurvyPanel1 = new QFrame(this);
    CurvyPanel1->setObjectName(QStringLiteral("CurvyPanel1"));
    CurvyPanel1->setFrameShape(QFrame::StyledPanel);
    auto* cp = new QGridLayout(CurvyPanel1);
    CurvyEdit1 = new QLineEdit(CurvyPanel1);
    CurvyEdit1->setObjectName(QStringLiteral("CurvyEdit1"));
    CurvyEdit1->setMaxLength(100);
    ui::upperCase(CurvyEdit1);
    CurvyMemo1 = new QPlainTextEdit(CurvyPanel1);
    CurvyMemo1->setObjectName(QStringLiteral("CurvyMemo1"));
    CurvyMemo1->setMaximumHeight(60);
    CurvyMemo1->setTabChangesFocus(true);   // Tab goes on to the password
    CurvyEdit2 = new QLineEdit(CurvyPanel1);
    CurvyEdit2->setObjectName(QStringLiteral("CurvyEdit2"));
    CurvyEdit2->setEchoMode(QLineEdit::Password);
    CurvyEdit2->setPlaceholderText(QStringLiteral("Password"));
    btnvalidar = ui::button(CurvyPanel1, "btnvalidar", QStringLiteral("Validar"));
    BitBtn1 = ui::button(CurvyPanel1, "BitBtn1", QStringLiteral("X"));
    AdvSmoothButton1 = ui::button(CurvyPanel1, "AdvSmoothButton1", QStringLiteral("..."));
    AdvSmoothButton1->setToolTip(QStringLiteral("Buscar referencia de un alumno"));
    cp->addWidget(new QLabel(QStringLiteral("Nuevo Concepto"), CurvyPanel1), 0, 0);
    cp->addWidget(CurvyEdit1, 0, 1);
    cp->addWidget(AdvSmoothButton1, 0, 2);
    cp->addWidget(BitBtn1, 0, 3);
    cp->addWidget(new QLabel(QStringLiteral("Observación"), CurvyPanel1), 1, 0);
    cp->addWidget(CurvyMemo1, 1, 1, 1, 3);
    cp->addWidget(new QLabel(QStringLiteral("Password"), CurvyPanel1), 2, 0);
    cp->addWidget(CurvyEdit2, 2, 1);
    cp->addWidget(btnvalidar, 2, 2, 1, 2);
    CurvyPanel1->hide();
    v->addWidget(CurvyPanel1);
    CurvyEdit1->installEventFilter(this);
    CurvyEdit2->installEventFilter(this);

    CurvyPanel2 = new QFrame(this);
    CurvyPanel2->setObjectName(QStringLiteral("CurvyPanel2"));
    CurvyPanel2->setFrameShape(QFrame::StyledPanel);
    auto* sp = new QHBoxLayout(CurvyPanel2);
    sp->addWidget(new QLabel(QStringLiteral("Referencia a Buscar:"), CurvyPanel2));
    rbnormal = new QRadioButton(QStringLiteral("Referencia Normal"), CurvyPanel2);
    rbnormal->setObjectName(QStringLiteral("rbnormal"));
    rbuniformes = new QRadioButton(QStringLiteral("Referencia Uniformes"), CurvyPanel2);
    rbuniformes->setObjectName(QStringLiteral("rbuniformes"));
    rblibros = new QRadioButton(QStringLiteral("Referencia Libros"), CurvyPanel2);
    rblibros->setObjectName(QStringLiteral("rblibros"));
    for (QRadioButton* rb : {rbnormal, rbuniformes, rblibros}) sp->addWidget(rb);
    CurvyPanel2->hide();
    v->addWidget(CurvyPanel2);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Num. Cuenta"), this));
    Lcuenta = ui::label(this, "Lcuenta");
    bottom->addWidget(Lcuenta);
    bottom->addStretch();
    v->addLayout(bottom);

    ui::connect(btnconciliar, &QPushButton::clicked, this, &TF_Conciliacion::btnconciliarClick);
    ui::connect(btnguardar2, &QPushButton::clicked, this, &TF_Conciliacion::btnguardar2Click);
    ui::connect(btnlimpiar, &QPushButton::clicked, this, &TF_Conciliacion::btnlimpiarClick);
    ui::connect(btnsalir, &QPushButton::clicked, this, &TF_Conciliacion::btnsalirClick);
    ui::connect(GridMovto, &ui::Grid::rowChosen, this, &TF_Conciliacion::GridMovtoDblClickCell);
    ui::connect(btnvalidar, &QPushButton::clicked, this, &TF_Conciliacion::btnValidarClick);
    ui::connect(BitBtn1, &QPushButton::clicked, this, &TF_Conciliacion::BitBtn1Click);
    ui::connect(AdvSmoothButton1, &QPushButton::clicked, this, &TF_Conciliacion::AdvSmoothButton1Click);
    ui::connect(rbnormal, &QRadioButton::clicked, this, &TF_Conciliacion::rbnormalClick);
    ui::connect(rbuniformes, &QRadioButton::clicked, this, &TF_Conciliacion::rbuniformesClick);
    ui::connect(rblibros, &QRadioButton::clicked, this, &TF_Conciliacion::rblibrosClick);
}

void TF_Conciliacion::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
    QDialog::showEvent(e);
    if (!e->spontaneous()) {
        setWindowState(windowState() | Qt::WindowMaximized);
        FormShow();
    }
    });
}

bool TF_Conciliacion::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded([&] {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == GridMovto && !k->text().isEmpty() && k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter
            && bank::columnaActual(GridMovto) == mConcepto) {
            GridMovtoKeyPress();
            return true;
        }
        if (o == CurvyEdit1 || o == CurvyEdit2) {
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape) {
                CurvyEdit1KeyPress(k->key());
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
    }, true);
}

void TF_Conciliacion::vaciaClasificadas()
{
    for (Pagina* p : {&recibos_, &ahorros_, &votos_, &cafeteria_, &libros_, &uniformes_}) {
        vaciaConciliacion(p->grid);
        p->lineas.clear();
    }
    vaciaConciliacion(gridconcil);
    alumnos_.clear();
    tokens_.clear();
}

void TF_Conciliacion::FormShow()
{
    pager->setCurrentIndex(0);
    btnconciliar->setEnabled(true);
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT cuenta FROM colegios WHERE id_colegio = :id"));
    q.param(":id", sesion.id_colegio).open();
    if (q.eof()) return;
    const QString cuenta = q.field("cuenta").str();
    Lcuenta->setText(cuenta);
    vaciaConciliacion(GridMovto);
    vaciaClasificadas();
    vaciaConciliacion(gridrecibos);
    gridrecibos->hideCol(0);
    for (QLabel* l : {lrecibos, lahorros, lvotos, lcafeteria}) {
        l->clear();
        l->hide();
    }
    for (QLabel* l : {lrecibo, lmatricula, lalumno, ltotal, lsaldo_ahorros, lsaldo_votos, lsaldo_cafeteria, Lsaldo_libros,
                      lsaldo_uniformes})
        l->clear();
    for (QFrame* s : {Shape1, Shape2, Shape3, Shape4}) s->hide();
    for (QRadioButton* rb : {rbnormal, rbuniformes, rblibros}) {
        rb->setAutoExclusive(false);
        rb->setChecked(false);
        rb->setAutoExclusive(true);
    }
    CurvyEdit1->clear();
    CurvyMemo1->clear();
    CurvyEdit2->clear();
    CurvyPanel1->hide();
    CurvyPanel2->hide();
    pendientes_.clear();
    posicion_.clear();
    leidas_ = false;
    cuentaLista_.clear();
    marcadas_.clear();
    if (cuenta.isEmpty()) return;
    // The pending lines a page at a time, pinned to those stored now.
    tope_ = bank::ultimaLineaImportada(dm->Conexion_Brezal_Emp);
    cuentaLista_ = cuenta;
    for (int c : {mCargo, mAbono, mSaldo, mReferencia}) GridMovto->setColAlign(c, Qt::AlignRight | Qt::AlignVCenter);
    ui::GridPages::feed(*GridMovto, [this](const QVariant& from, const QVariant& until, int,
                                           std::vector<ui::FetchedRow>& out, QVariant& next) {
        return paginaLineas(from, until, out, next);
    });
    if (GridMovto->rows() <= 1) vaciaConciliacion(GridMovto);
    GridMovto->resizeColumnsToContents();   // amounts and references readable without widening by hand
}

bool TF_Conciliacion::paginaLineas(const QVariant& from, const QVariant& until, std::vector<ui::FetchedRow>& out,
                                   QVariant& next)
{
    const int porPagina = std::max(1, lineasPorPagina);
    std::vector<bank::LineaPendiente> lineas;
    bool more = false;
    const qint64 desdeId = from.isValid() ? pendienteDeClave(from).id : 0;
    if (leidas_ && (!from.isValid() || posicion_.contains(desdeId))) {
        // After "Conciliar" the list is what it classified, the lines it took included.
        const qsizetype desde = from.isValid() ? posicion_.value(desdeId) + 1 : 0;
        qsizetype hasta = std::min<qsizetype>(desde + porPagina, qsizetype(pendientes_.size()));
        if (until.isValid()) {
            const qint64 finId = pendienteDeClave(until).id;
            if (posicion_.contains(finId)) hasta = std::max(desde, posicion_.value(finId) + 1);
        }
        for (qsizetype i = desde; i < hasta; ++i) lineas.push_back(pendientes_[size_t(i)]);
        more = hasta < qsizetype(pendientes_.size());
    } else {
        const bank::LineaPendiente despues = pendienteDeClave(from);
        const bank::LineaPendiente hasta = pendienteDeClave(until);
        // Asked again, a page is every line up to its end, however many.
        more = bank::paginaPendientes(dm->Conexion_Brezal_Emp, cuentaLista_, tope_, from.isValid() ? &despues : nullptr,
                                      until.isValid() ? &hasta : nullptr,
                                      until.isValid() ? std::numeric_limits<int>::max() : porPagina, lineas);
    }
    for (const bank::LineaPendiente& l : lineas)
        out.push_back({celdasPendiente(l), QColor(), marcadas_.count(l.id) ? QColor(Qt::red) : QColor()});
    if (!lineas.empty()) next = clavePendiente(lineas.back());
    return more;
}

void TF_Conciliacion::leePendientes()
{
    if (leidas_ || cuentaLista_.isEmpty()) return;
    pendientes_.clear();
    for (bool more = true; more;) {
        const bank::LineaPendiente despues = pendientes_.empty() ? bank::LineaPendiente() : pendientes_.back();
        more = bank::paginaPendientes(dm->Conexion_Brezal_Emp, cuentaLista_, tope_, pendientes_.empty() ? nullptr : &despues,
                                      nullptr, 5000, pendientes_);
    }
    for (size_t i = 0; i < pendientes_.size(); ++i) posicion_.insert(pendientes_[i].id, qsizetype(i));
    leidas_ = true;
}

void TF_Conciliacion::agregaClasificada(ui::Grid* g, const bank::LineaConciliar& l, const QString& alumno, bool alineada)
{
    const int r = g->rows() - 1;   // the blank row takes the line, a new blank row follows
    const QStringList celdas = {QString::number(l.id), l.cuenta, platform::fechaCorta(l.fecha), l.hora, l.sucursal, l.codigo,
                                l.descripcion, l.abono.format(), l.referencia, l.concepto,
                                l.matricula ? QString::number(l.matricula) : QString(), alumno, QString()};
    for (int c = 0; c < celdas.size(); ++c) g->setCell(c, r, celdas[c]);
    if (alineada)
        for (int c : {kAbono, kReferencia}) bank::alineaDerecha(g, c, r);
    g->setRows(r + 2);
}

void TF_Conciliacion::btnconciliarClick()
{
    vaciaClasificadas();
    servicioPerdido_ = false;
    const bank::ReferenciasServicio servicio = bank::leeReferenciasServicio(dm->CONEXION_COLEGIO);
    leePendientes();
    if (pendientes_.empty()) return;
    QStringList conceptos;
    for (const bank::LineaPendiente& l : pendientes_) conceptos << bank::conceptoClasificado(l.concepto);
    const std::vector<bank::Clasificacion> c = bank::clasifica(conceptos, servicio, bank::coincidenciasAlumnos(dm->CONEXION_COLEGIO, conceptos));
    for (size_t i = 0; i < pendientes_.size(); ++i) {
        const bank::Clasificacion& k = c[i];
        if (k.destino == bank::Destino::Pendiente) continue;
        const bank::LineaConciliar l = aConciliar(pendientes_[i], k.matricula, k.grado);
        Pagina* p = nullptr;
        QColor color;
        switch (k.destino) {
        case bank::Destino::Ahorros: p = &ahorros_; color = kVerde; break;
        case bank::Destino::Votos: p = &votos_; color = kAzul; break;
        case bank::Destino::Cafeteria: p = &cafeteria_; color = kMorado; break;
        case bank::Destino::Libros: p = &libros_; color = kMorado; break;
        case bank::Destino::Uniformes: p = &uniformes_; color = kMorado; break;
        case bank::Destino::Recibos: p = &recibos_; color = QColor(Qt::black); break;
        case bank::Destino::Pendiente: break;
        }
        agregaClasificada(gridconcil, l, k.alumno, false);
        bank::colorFila(gridconcil, gridconcil->rows() - 2, color);
        agregaClasificada(p->grid, l, k.alumno, true);
        p->lineas.push_back(l);
        if (k.destino == bank::Destino::Recibos) {
            alumnos_.push_back(k.alumno);
            if (!tokens_.count(l.concepto)) tokens_[l.concepto] = db::newSaveToken();
        }
        marcadas_.insert(pendientes_[i].id);
    }
    // The rows of the taken lines that the grid holds now; the others come red when fetched.
    for (int r = 1; r < GridMovto->rows(); ++r)
        if (marcadas_.count(GridMovto->cell(mNo, r).toLongLong())) bank::fondoFila(GridMovto, r, QColor(Qt::red));
    if (datos(gridconcil) > 0) {
        btnguardar2->setEnabled(true);
        btnconciliar->setEnabled(false);
    }
    // Receipts to come: one per fee reference whose student owes something.
    std::vector<qint64> matriculas;
    for (const bank::LineaConciliar& l : recibos_.lineas) matriculas.push_back(l.matricula);
    const std::set<qint64> conAdeudo = bank::alumnosConAdeudo(dm->CONEXION_COLEGIO, matriculas);
    std::set<QString> grupos;
    for (const bank::LineaConciliar& l : recibos_.lineas)
        if (conAdeudo.count(l.matricula)) grupos.insert(l.concepto);
    lrecibos->setText(QStringLiteral("Recibos: ") + QString::number(grupos.size()));
    lahorros->setText(QStringLiteral("Ahorros: ") + QString::number(ahorros_.lineas.size()));
    lvotos->setText(QStringLiteral("Votos: ") + QString::number(votos_.lineas.size()));
    lcafeteria->setText(QStringLiteral("Cafetería: ") + QString::number(cafeteria_.lineas.size()));
    for (QWidget* w : {static_cast<QWidget*>(lrecibos), static_cast<QWidget*>(lahorros), static_cast<QWidget*>(lvotos),
                       static_cast<QWidget*>(lcafeteria), static_cast<QWidget*>(Shape1), static_cast<QWidget*>(Shape2),
                       static_cast<QWidget*>(Shape3), static_cast<QWidget*>(Shape4)})
        w->show();
    for (Pagina* p : {&recibos_, &ahorros_, &votos_, &cafeteria_, &libros_, &uniformes_}) p->grid->resizeColumnsToContents();
    gridconcil->resizeColumnsToContents();
    guardarahorros();
    guardarvotos();
    guardarlibros();
    guardaruniformes();
    guardarcafeteria();
}

void TF_Conciliacion::guardaServicio(bank::Servicio servicio, Pagina& p, QLabel* total, const QString& texto, const QColor& color,
                                     const QString& movimiento, const QString& nombre)
{
    if (p.lineas.empty() || servicioPerdido_) return;
    // The same lines keep their token until their outcome is known, so a
    // classification run again after a lost connection never saves them twice.
    QString clave = movimiento;
    for (const bank::LineaConciliar& l : p.lineas) clave += QLatin1Char(' ') + QString::number(l.id);
    QString& token = tokensServicio_[clave];
    if (token.isEmpty()) token = db::newSaveToken();
    const bank::ResultadoServicio r = bank::guardaDepositosServicio(dm->CONEXION_COLEGIO, sesion.bd_empresa, servicio,
                                                        p.lineas, sesion.fecha_sistema, token);
    using E = bank::ResultadoServicio::Estado;
    if (r.estado == E::NoGuardado || r.estado == E::Desconocido) {
        // The connection is gone: the services after this one wait for the next "Conciliar".
        servicioPerdido_ = true;
        ui::error(r.estado == E::NoGuardado
                      ? QStringLiteral("Se perdió la conexión con el servidor y los depósitos de %1 no se guardaron. "
                                       "Pulse \"Limpiar\" y vuelva a conciliar.").arg(nombre)
                      : QStringLiteral("Se perdió la conexión con el servidor y no se pudo confirmar si los depósitos de "
                                       "%1 se guardaron. Pulse \"Limpiar\" y vuelva a conciliar: si ya estaban guardados "
                                       "no se guardarán dos veces.").arg(nombre),
                  kModuloConciliacion);
        return;
    }
    tokensServicio_.erase(clave);
    Money suma = r.total;
    if (r.estado == E::YaGuardado) {
        suma = Money();
        for (const bank::LineaConciliar& l : p.lineas) suma += l.abono;
    }
    for (int row = 1; row <= int(p.lineas.size()); ++row) p.grid->setCell(kHecho, row, QStringLiteral("1"));
    QFont f = total->font();
    f.setPointSize(12);
    total->setFont(f);
    total->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    total->setText(texto + suma.format());
    dm->log(kModuloConciliacion, QStringLiteral("-"), movimiento);
    if (r.estado == E::YaGuardado)
        ui::info(QStringLiteral("Los depósitos de %1 ya estaban guardados; no se guardaron de nuevo.").arg(nombre), kModuloConciliacion);
    if (r.omitidas > 0)
        ui::info(QStringLiteral("%1 depósito(s) ya habían sido conciliados en otra estación y no se guardaron de nuevo.")
                     .arg(r.omitidas),
                 kModuloConciliacion);
}

void TF_Conciliacion::guardarahorros()
{
    guardaServicio(bank::Servicio::Ahorros, ahorros_, lsaldo_ahorros, QStringLiteral("TOTAL AHORROS: $"), kVerde,
                   QStringLiteral("CONCILIAR AHORROS"), QStringLiteral("ahorros"));
}

void TF_Conciliacion::guardarvotos()
{
    guardaServicio(bank::Servicio::Votos, votos_, lsaldo_votos, QStringLiteral("TOTAL VOTOS: $"), kAzul,
                   QStringLiteral("CONCILIAR VOTOS"), QStringLiteral("votos"));
}

void TF_Conciliacion::guardarlibros()
{
    guardaServicio(bank::Servicio::Libros, libros_, Lsaldo_libros, QStringLiteral("TOTAL LIBROS: $"), kAzul,
                   QStringLiteral("CONCILIAR LIBROS"), QStringLiteral("libros"));
}

void TF_Conciliacion::guardaruniformes()
{
    guardaServicio(bank::Servicio::Uniformes, uniformes_, lsaldo_uniformes, QStringLiteral("TOTAL UNIFORMES: $"), kAzul,
                   QStringLiteral("CONCILIAR UNIFORMES"), QStringLiteral("uniformes"));
}

void TF_Conciliacion::guardarcafeteria()
{
    guardaServicio(bank::Servicio::Cafeteria, cafeteria_, lsaldo_cafeteria, QStringLiteral("TOTAL CAFETERÍA: $"), kVerde,
                   QStringLiteral("CONCILIAR CAFETERIA"), QStringLiteral("cafetería"));
}

void TF_Conciliacion::btnguardar2Click()
{
    conciliar_v3();
}

void TF_Conciliacion::conciliar_v3()
{
    if (!core::verifica_permiso(QStringLiteral("ALTAS"))) return;
    pager->setCurrentIndex(1);
    if (recibos_.lineas.empty()) return;
    std::vector<bool> hecho(recibos_.lineas.size());
    bool perdidos = false;
    // Groups this run leaves pending, named in one message at its end.
    QStringList pendientes;
    const auto nombraGrupo = [](const bank::GrupoCuotas& g, const QString& motivo) {
        return QStringLiteral("Referencia %1 (matrícula %2): %3").arg(g.concepto).arg(g.matricula).arg(motivo);
    };
    for (size_t i = 0; i < hecho.size(); ++i) hecho[i] = !gridconcil2->cell(kHecho, int(i) + 1).isEmpty();
    // The groups in the walk's order: the first unmarked row of a reference
    // and every unmarked row of it below.
    struct Grupo {
        bank::GrupoCuotas cuotas;
        size_t primera = 0;
        std::vector<size_t> filas;
    };
    std::vector<Grupo> grupos;
    for (size_t i = 0; i < recibos_.lineas.size(); ++i) {
        if (hecho[i]) continue;
        Grupo gr;
        bank::GrupoCuotas& g = gr.cuotas;
        g.concepto = recibos_.lineas[i].concepto;
        g.matricula = recibos_.lineas[i].matricula;
        g.grado = recibos_.lineas[i].grado;
        g.token = tokens_[g.concepto];
        gr.primera = i;
        for (size_t j = i; j < recibos_.lineas.size(); ++j)
            if (!hecho[j] && recibos_.lineas[j].concepto == g.concepto) {
                g.lineas.push_back(recibos_.lineas[j]);
                gr.filas.push_back(j);
            }
        // This run does not come back to the group, whatever its outcome.
        for (size_t j : gr.filas) hecho[j] = true;
        grupos.push_back(std::move(gr));
    }
    // Applied a few groups of distinct students at a time, then each group is
    // shown as before: the ledger and receipt of a group show only its own
    // payment of the student's.
    for (size_t desde = 0; desde < grupos.size();) {
        std::vector<bank::GrupoCuotas> tanda;
        std::set<qint64> alumnos;
        for (size_t k = desde; k < grupos.size() && tanda.size() < bank::kGruposPorLote; ++k) {
            if (!alumnos.insert(grupos[k].cuotas.matricula).second) break;
            tanda.push_back(grupos[k].cuotas);
        }
        const std::vector<bank::SalidaCuotas> salidas = bank::aplicaDepositosCuotas(dm->CONEXION_COLEGIO, sesion.bd_empresa, tanda,
                                                                        sesion.ciclo_escolar, QDateTime::currentDateTime());
        for (size_t k = 0; k < salidas.size(); ++k) {
            const bank::GrupoCuotas& g = tanda[k];
            const Grupo& gr = grupos[desde + k];
            const bank::ResultadoCuotas& r = salidas[k].resultado;
            if (!salidas[k].error.isEmpty()) {
                // The group's save rolled back whole: it stays to do, and the
                // other groups of the click are still applied.
                pendientes << nombraGrupo(g, salidas[k].error);
                perdidos = true;
                continue;
            }
            if (r.estado == bank::ResultadoCuotas::Estado::SinImporte) {
                pendientes << nombraGrupo(g, QStringLiteral("los depósitos suman $ %1; no hay importe que aplicar")
                                                 .arg(r.total.format()));
                continue;
            }
            if (r.estado == bank::ResultadoCuotas::Estado::NoGuardado || r.estado == bank::ResultadoCuotas::Estado::Desconocido) {
                // The group stays to do: "Guardar Recibos" tries it again under its token.
                ui::error(r.estado == bank::ResultadoCuotas::Estado::NoGuardado ? kNoGuardado : kDesconocido,
                          QStringLiteral("Estado de Cuenta"));
                perdidos = true;
                continue;
            }
            if (r.estado == bank::ResultadoCuotas::Estado::SinCargos) {
                ui::error(QStringLiteral("El alumno con matricula ") + QString::number(g.matricula)
                              + QStringLiteral(" no tiene movimientos para ") + QStringLiteral("aplicarles el saldo"),
                          QStringLiteral("Aviso"));
                continue;
            }
            for (size_t j : gr.filas) gridconcil2->setCell(kHecho, int(j) + 1, QStringLiteral("1"));
            if (r.estado == bank::ResultadoCuotas::Estado::LineaTomada) {
                ui::error(QStringLiteral("Otra estación ya concilió un depósito de la referencia ") + g.concepto
                              + QStringLiteral("; no se escribió nada de ella."),
                          QStringLiteral("Aviso"));
                continue;
            }
            lrecibo->setText(QString::number(r.recibo));
            lmatricula->setText(QString::number(g.matricula));
            lalumno->setText(alumnos_[gr.primera]);
            ltotal->setText(r.total.plain());
            const int ledger = muestraLedger(g.matricula);
            if (r.saldoAFavor > Money())
                ui::info(QStringLiteral("El depósito excede los cargos del alumno; quedan $ %1 como saldo a favor.")
                             .arg(r.saldoAFavor.format()),
                         QStringLiteral("Estado de Cuenta"));
            if (ledger > 0) {
                ui::info(QStringLiteral("IMPRIMIR RECIBO"), QStringLiteral("Atención"));
                billing::imprimeRecibo(dm->q3, r.recibo, QString::number(g.matricula), sesion.empresa, sesion.ciclo_escolar);
            }
            if (r.estado == bank::ResultadoCuotas::Estado::Aplicado) dm->log(kModuloConciliacion, QStringLiteral("-"), QStringLiteral("ALTAS"));
            ui::info(r.estado == bank::ResultadoCuotas::Estado::Aplicado ? QStringLiteral("Guardado con éxito") : kYaGuardado,
                     QStringLiteral("Estado de Cuenta"));
            btnguardar2->setEnabled(false);
        }
        desde += salidas.size();
    }
    if (perdidos) btnguardar2->setEnabled(true);
    if (!pendientes.isEmpty())
        ui::error(QStringLiteral("No se aplicaron estos depósitos; quedan pendientes:\n") + pendientes.join(QLatin1Char('\n')),
                  QStringLiteral("Estado de Cuenta"));
}

int TF_Conciliacion::muestraLedger(qint64 matricula)
{
    db::Query& q = dm->q2;
    q.sql(QStringLiteral("SELECT ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, ec_cargo, ec_abono, "
                         "saldo, aplicado, diferencia FROM movimientos_edocuenta WHERE ec_matricula = :m "
                         "AND ec_ciclo_escolar = :ciclo AND status <> 'C' ORDER BY ec_fecha, ec_idconcepto"));
    q.param(":m", matricula).param(":ciclo", sesion.ciclo_escolar).open();
    gridrecibos->clearRows();
    gridrecibos->setRows(std::max(q.rowCount(), 1) + 1);
    for (int r = 1; !q.eof(); q.next(), ++r) {
        gridrecibos->setCell(0, r, q.field("ec_matricula").str());
        gridrecibos->setCell(1, r, q.field("ec_idconcepto").str());
        gridrecibos->setCell(2, r, q.field("ec_concepto").str());
        gridrecibos->setCell(3, r, q.field("ec_ciclo_escolar").str());
        gridrecibos->setCell(4, r, platform::fechaCorta(q.field("ec_fecha").date()));
        int c = 5;
        for (const char* col : {"ec_cargo", "ec_abono", "saldo", "aplicado", "diferencia"})
            gridrecibos->setCell(c++, r, q.field(QString::fromLatin1(col)).isNull() ? QString()
                                                                                      : q.field(QString::fromLatin1(col)).money().plain());
    }
    gridrecibos->resizeColumnsToContents();
    return q.rowCount();
}

void TF_Conciliacion::btnlimpiarClick()
{
    FormShow();
    btnguardar2->setEnabled(false);
}

void TF_Conciliacion::btnsalirClick()
{
    close();
}

int TF_Conciliacion::filaActual() const
{
    const int r = GridMovto->row();
    return r >= 1 && r < GridMovto->rows() && !GridMovto->cell(mNo, r).isEmpty() ? r : 0;
}

void TF_Conciliacion::abreCorreccion(bool conConcepto)
{
    const int r = filaActual();
    if (!r) return;
    if (!core::permiso_bancos()) {
        ui::notice(QStringLiteral("No Tienes Permiso"));
        return;
    }
    CurvyPanel2->hide();
    CurvyPanel1->show();
    if (conConcepto) {
        CurvyEdit1->setText(GridMovto->cell(mConcepto, r));
        CurvyMemo1->clear();
    } else {
        CurvyEdit1->clear();
    }
    CurvyEdit2->clear();
    CurvyEdit1->setFocus();
}

void TF_Conciliacion::GridMovtoDblClickCell(int col, int row)
{
    if (col != mConcepto || row < 1) return;
    GridMovto->setRow(row);
    abreCorreccion(true);
}

void TF_Conciliacion::GridMovtoKeyPress()
{
    if (bank::columnaActual(GridMovto) != mConcepto) return;
    abreCorreccion(false);
}

void TF_Conciliacion::CurvyEdit1KeyPress(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) CurvyEdit2->setFocus();
    else if (key == Qt::Key_Escape) BitBtn1Click();
}

void TF_Conciliacion::AdvSmoothButton1Click()
{
    CurvyPanel1->hide();
    CurvyPanel2->show();
}

void TF_Conciliacion::buscaReferencia(QRadioButton* rb, const QString& columna)
{
    if (!rb->isChecked()) return;
    CurvyPanel2->hide();
    const QString m = core::busca_alumno();
    if (f_busqueda_alumnos->salir || m.isEmpty()) return;
    const QStringList v = core::datos_alumno(m, {columna});
    if (v.isEmpty() || v[0].isEmpty()) return;
    CurvyEdit1->setText(v[0]);
    CurvyPanel1->show();
}

void TF_Conciliacion::rbnormalClick()
{
    buscaReferencia(rbnormal, QStringLiteral("referencia"));
}

void TF_Conciliacion::rbuniformesClick()
{
    buscaReferencia(rbuniformes, QStringLiteral("referencia_uniformes"));
}

void TF_Conciliacion::rblibrosClick()
{
    buscaReferencia(rblibros, QStringLiteral("referencia_libros"));
}

void TF_Conciliacion::btnValidarClick()
{
    if (CurvyEdit2->text().isEmpty()) {
        ui::notice(QStringLiteral("Escriba Contraseña"));
        return;
    }
    if (!core::valida_password(CurvyEdit2->text())) {
        ui::notice(QStringLiteral("No tienes permiso"));
        return;
    }
    const QString nuevo = CurvyEdit1->text().trimmed();
    const int r = filaActual();
    if (nuevo.isEmpty() || !r) return;
    bank::Correccion c;
    c.id = GridMovto->cell(mNo, r).toLongLong();
    c.conceptoNuevo = nuevo;
    c.observacion = CurvyMemo1->toPlainText();
    c.usuario = sesion.username;
    c.momento = QDateTime::currentDateTime();
    if (bank::corrigeConcepto(dm->CONEXION_COLEGIO, sesion.bd_empresa, c) == bank::ResultadoCorreccion::NoPendiente) {
        ui::error(bank::kLineaYaConciliada, QStringLiteral("Aviso"));
        return;
    }
    GridMovto->setCell(mConcepto, r, nuevo);
    for (bank::LineaPendiente& l : pendientes_)
        if (l.id == c.id) l.concepto = nuevo;
    CurvyPanel1->hide();
    GridMovto->setFocus();
}

void TF_Conciliacion::BitBtn1Click()
{
    CurvyPanel1->hide();
}
