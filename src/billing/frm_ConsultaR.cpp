#include "billing/frm_ConsultaR.h"
#include "core/conexiones.h"
#include "core/consultas.h"
#include "core/sesion.h"
#include "platform/report/format.h"
#include "platform/ui/fit.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "reports/rpt_recibo.h"
#include "students/frm_busqueda_alumnos.h"

#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QVBoxLayout>

TFConsultaR* FConsultaR = nullptr;

namespace {

// What one list row shows of a group of payment rows.
const QString kColumnasGrupo = QStringLiteral(
    "m.num_recibo, MIN(m.ec_fecha) AS ec_fecha, MIN(m.ec_idconcepto) AS ec_idconcepto, "
    "MIN(m.ec_matricula) AS ec_matricula, MIN(m.ec_ciclo_escolar) AS ec_ciclo_escolar, "
    "SUM(m.ec_abono) AS total, MAX(m.status) AS status");

QString conNombre(const QString& agrupado, const QString& orden)
{
    return QStringLiteral("SELECT g.*, CONCAT(a.nombres, ' ', a.apellidop, ' ', a.apellidom) AS alumno FROM (")
           + agrupado + QStringLiteral(") g LEFT JOIN alumnos a ON a.matricula = g.ec_matricula ORDER BY ") + orden;
}

QString sentenciaRecibosAlumno()
{
    return conNombre(QStringLiteral("SELECT ") + kColumnasGrupo
                         + QStringLiteral(" FROM movimientos_edocuenta m WHERE m.ec_matricula = :m "
                                          "AND m.num_recibo IS NOT NULL GROUP BY m.num_recibo"),
                     QStringLiteral("g.num_recibo"));
}

QPushButton* boton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLabel* etiqueta(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

QString sentenciaListaRecibos()
{
    return conNombre(QStringLiteral("SELECT ") + kColumnasGrupo
                         + QStringLiteral(" FROM movimientos_edocuenta m WHERE m.num_recibo <> 0 AND m.ec_fecha <= :hoy "
                                          "GROUP BY m.num_recibo"),
                     QStringLiteral("g.num_recibo DESC"));
}

void llenaListaRecibos(ui::Grid& g, db::Query& q, bool conStatus)
{
    ui::Grid::Batch batch(g);
    g.clearRows();
    g.setRows(q.rowCount() + 1);
    // Columns looked up once and each day's text made once: the full list runs to 100,000 rows.
    const int cTotal = q.columnIndex(QStringLiteral("total")), cStatusCol = q.columnIndex(QStringLiteral("status")),
              cRecibo = q.columnIndex(QStringLiteral("num_recibo")), cFecha = q.columnIndex(QStringLiteral("ec_fecha")),
              cConcepto = q.columnIndex(QStringLiteral("ec_idconcepto")),
              cMatricula = q.columnIndex(QStringLiteral("ec_matricula")), cAlumno = q.columnIndex(QStringLiteral("alumno")),
              cCiclo = q.columnIndex(QStringLiteral("ec_ciclo_escolar"));
    QHash<QDate, QString> dias;
    int r = 1;
    for (q.first(); !q.eof(); q.next(), ++r) {
        const Money total = q.field(cTotal).money();
        const QString status = conStatus ? q.field(cStatusCol).str() : QString();
        const QDate fecha = q.field(cFecha).date();
        auto dia = dias.find(fecha);
        if (dia == dias.end()) dia = dias.insert(fecha, fechaCorta(fecha));
        const QString cells[] = {QString::number(r), q.field(cRecibo).str(), *dia,
                                 q.field(cConcepto).str(), q.field(cMatricula).str(), q.field(cAlumno).str(),
                                 q.field(cCiclo).str(),
                                 conStatus || !total.isZero() ? total.plain() : QString(), status};
        for (int c = 0; c < 9; ++c) g.setCell(c, r, cells[c]);
        if (status == QLatin1String("C")) g.setRowColor(r, Qt::red);
    }
}

TFConsultaR::TFConsultaR(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FConsultaR"));
    setWindowTitle(QStringLiteral("Consulta Recibos"));
    setModal(true);
    resize(1000, 720);

    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Alumno"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ui::digitsOnly(Edit1);
    h->addWidget(Edit1);
    btnAlumno = boton(this, "btnAlumno", QStringLiteral("..."));
    h->addWidget(btnAlumno);
    h->addStretch();
    btnSalir = boton(this, "btnSalir", QStringLiteral("Salir"));
    h->addWidget(btnSalir);
    v->addLayout(h);

    GrSr = new ui::Grid(this);
    GrSr->setObjectName(QStringLiteral("GrSr"));
    GrSr->setCols(9);
    GrSr->setHeaders({QStringLiteral("No."), QStringLiteral("Recibo"), QStringLiteral("Fecha"), QStringLiteral("Ref. Banco"),
                      QStringLiteral("Matricula"), QStringLiteral("Alumno"), QStringLiteral("Ciclo Escolar"),
                      QStringLiteral("Total"), QStringLiteral("Status")});
    GrSr->setColWidth(cStatus, 0);
    GrSr->hideCol(cStatus);
    GrSr->setColAlign(cTotal, Qt::AlignRight | Qt::AlignVCenter);
    ui::fitColumns(*GrSr, cAlumno);
    v->addWidget(GrSr, 3);

    cp = new QFrame(this);
    cp->setObjectName(QStringLiteral("cp"));
    cp->setFrameShape(QFrame::StyledPanel);
    auto* d = new QVBoxLayout(cp);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("R E C I B O   D E   P A G O "), cp));
    top->addStretch();
    Button2 = boton(cp, "Button2", QStringLiteral("X"));
    top->addWidget(Button2);
    d->addLayout(top);
    auto* datos = new QHBoxLayout;
    datos->addWidget(new QLabel(QStringLiteral("RECIBO"), cp));
    lblRecibo = etiqueta(cp, "lblRecibo");
    datos->addWidget(lblRecibo);
    datos->addWidget(new QLabel(QStringLiteral("FECHA:"), cp));
    lblFecha = etiqueta(cp, "lblFecha");
    datos->addWidget(lblFecha);
    d->addLayout(datos);
    auto* alumno = new QHBoxLayout;
    alumno->addWidget(new QLabel(QStringLiteral("ALUMNO:"), cp));
    lblAlumno = etiqueta(cp, "lblAlumno");
    alumno->addWidget(lblAlumno, 1);
    d->addLayout(alumno);
    sgr = new ui::Grid(cp);
    sgr->setObjectName(QStringLiteral("sgr"));
    sgr->setCols(3);
    sgr->setHeaders({QStringLiteral("ID"), QStringLiteral("CONCEPTO"), QStringLiteral("ABONO")});
    sgr->setColAlign(2, Qt::AlignRight | Qt::AlignVCenter);
    ui::fitColumns(*sgr, 1);
    sgr->setMinimumHeight(sgr->verticalHeader()->defaultSectionSize() * 6);
    d->addWidget(sgr, 1);
    auto* pie = new QHBoxLayout;
    pie->addStretch();
    pie->addWidget(new QLabel(QStringLiteral("TOTAL:"), cp));
    lblTotal = etiqueta(cp, "lblTotal");
    pie->addWidget(lblTotal);
    d->addLayout(pie);
    Button3 = boton(cp, "Button3", QStringLiteral("Imprimir Recibo de Pago"));
    d->addWidget(Button3);
    cp->hide();
    v->addWidget(cp, 2);

    connect(Edit1, &QLineEdit::returnPressed, this, &TFConsultaR::Edit1KeyPress);
    connect(btnAlumno, &QPushButton::clicked, this, &TFConsultaR::btnAlumnoClick);
    connect(GrSr, &ui::Grid::rowChosen, this, &TFConsultaR::GrSrDblClickCell);
    connect(Button3, &QPushButton::clicked, this, &TFConsultaR::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &TFConsultaR::Button2Click);
    connect(btnSalir, &QPushButton::clicked, this, &TFConsultaR::btnSalirClick);
}

void TFConsultaR::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TFConsultaR::FormShow()
{
    Edit1->setFocus();
    Edit1->clear();
    cp->hide();
    recibo_ = 0;
    llenagrid();
}

void TFConsultaR::llenagrid()
{
    db::Query& q = dm->q1;
    q.sql(sentenciaListaRecibos());
    q.param(":hoy", QDate::currentDate()).open();
    llenaListaRecibos(*GrSr, q, true);
    q.close();
}

void TFConsultaR::LlenarGrid2()
{
    db::Query& q = dm->q1;
    q.sql(sentenciaRecibosAlumno());
    q.param(":m", Edit1->text().trimmed()).open();
    if (q.eof()) {
        q.close();
        ui::error(QStringLiteral("No exiten recibos para mostrar"), QStringLiteral("Atencion"));
        llenagrid();
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    llenaListaRecibos(*GrSr, q, false);
    q.close();
}

void TFConsultaR::Edit1KeyPress()
{
    LlenarGrid2();
}

void TFConsultaR::btnAlumnoClick()
{
    const QString m = busca_alumno();
    if (f_busqueda_alumnos->salir || m.isEmpty()) return;
    Edit1->setText(m);
    LlenarGrid2();
}

void TFConsultaR::GrSrDblClickCell(int, int row)
{
    if (row < 1 || row >= GrSr->rows()) return;
    const int numero = GrSr->cell(cRecibo, row).toInt();
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT r_concepto, r_abono, r_matricula FROM recibos WHERE recibo = :n ORDER BY id_recibo"));
    q.param(":n", numero).open();
    if (q.eof()) {
        q.close();
        return;
    }
    recibo_ = numero;
    matricula_ = q.field("r_matricula").str();
    lblRecibo->setText(GrSr->cell(cRecibo, row));
    lblFecha->setText(GrSr->cell(cFecha, row));
    lblAlumno->setText(GrSr->cell(cAlumno, row));
    sgr->clearRows();
    Money total;
    int n = 0;
    for (; !q.eof(); q.next()) {
        const Money abono = q.field("r_abono").money();
        sgr->addRow({QString::number(++n), q.field("r_concepto").str(), abono.plain()});
        total += abono;
    }
    q.close();
    lblTotal->setText(report::formatMoney(total, QStringLiteral("###,###.00")));
    cp->show();
    sgr->setFocus();
}

void TFConsultaR::Button3Click()
{
    // The receipt whose details are open, whatever row of the list is current.
    if (recibo_ == 0) return;
    reports::imprimeRecibo(dm->q1, recibo_, matricula_, sesion.empresa, sesion.ciclo_escolar);
}

void TFConsultaR::Button2Click()
{
    cp->hide();
}

void TFConsultaR::btnSalirClick()
{
    Edit1->setFocus();
    reject();
}
