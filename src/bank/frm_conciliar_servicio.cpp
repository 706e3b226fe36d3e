/*
 * Shows, for one campus service, three figures read from the database: captured, received by the
 * bank, and the difference. The shared base dialog builds the labels and turns each showing by the
 * program into a call of the virtual FormShow. The derived dialogs supply only their titles and a
 * FormShow that ends in display() with their own service and session reference.
 */
#include "bank/frm_conciliar_servicio.h"
#include "bank/campus_ui.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/report/format.h"
#include "platform/ui/guard.h"
#include <QGridLayout>
#include <QShowEvent>
#include <QVBoxLayout>

Tf_conciliar_ahorro* f_conciliar_ahorro = nullptr;
Tf_conciliar_votos* f_conciliar_votos = nullptr;
Tf_conciliar_cafeteria* f_conciliar_cafeteria = nullptr;

namespace bank {

TConciliarServicio::TConciliarServicio(const QString& instanceName, const QString& caption,
                                       const QString& capturedCaption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(instanceName);
    setWindowTitle(caption);
    setModal(true);
    resize(360, 200);
    auto* v = new QVBoxLayout(this);
    v->addWidget(bank::campus::band(this, QStringLiteral("   Conciliación")));
    auto* g = new QGridLayout;
    lblCapturado = bank::campus::label(this, "lblCapturado");
    lblBancos = bank::campus::label(this, "lblBancos");
    lblDiferencia = bank::campus::label(this, "lblDiferencia");
    // Label and value share a grid row: r is raised only when the value is placed, so the three
    // pairs land on rows 0, 1 and 2.
    const std::pair<QString, QLabel*> labelRows[] = {{capturedCaption, lblCapturado},
                                                     {QStringLiteral("Suma bancos"), lblBancos},
                                                     {QStringLiteral("Diferencia"), lblDiferencia}};
    int r = 0;
    for (const auto& [content, value] : labelRows) {
        g->addWidget(new QLabel(content, this), r, 0);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(value, r++, 1);
    }
    v->addLayout(g);
    v->addStretch();
}

void TConciliarServicio::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Spontaneous show events come from the window system, for example when a minimised window
        // is restored; skipping them avoids running the query again. FormShow is pure virtual
        // here, so it is called on showing and not from the constructor, where the derived part
        // does not exist yet.
        if (!e->spontaneous()) FormShow();
    });
}

void TConciliarServicio::display(bank::Campus service, const QString& reference)
{
    // Cycle and reference are read from the session at each call, so a change made between two
    // showings is picked up by the next one.
    const bank::Reconciliation c = bank::reconcile(dm->CONEXION_COLEGIO, service, reference, sesion.ciclo_escolar);
    // The trailing space in the format keeps right-aligned figures off the edge: 1234.5 becomes
    // "1,234.50 ".
    const QString moneyFormat = QStringLiteral("#,##0.00 ");
    lblCapturado->setText(report::formatMoney(c.capturado, moneyFormat));
    lblBancos->setText(report::formatMoney(c.banco, moneyFormat));
    lblDiferencia->setText(report::formatMoney(c.diferencia, moneyFormat));
}

} // namespace bank

Tf_conciliar_ahorro::Tf_conciliar_ahorro(QWidget* parent)
    : bank::TConciliarServicio(QStringLiteral("f_conciliar_ahorro"), QStringLiteral("Conciliación de ahorro"),
                               QStringLiteral("Suma ahorros"), parent)
{ }

void Tf_conciliar_ahorro::sumaAhorro() { display(bank::Campus::Savings, sesion.referencia_ahorro); }

Tf_conciliar_votos::Tf_conciliar_votos(QWidget* parent)
    : bank::TConciliarServicio(QStringLiteral("f_conciliar_votos"), QStringLiteral("Conciliación de votos"),
                               QStringLiteral("Suma votos"), parent)
{ }

void Tf_conciliar_votos::sumaVotos() { display(bank::Campus::Votes, sesion.referencia_votos); }

Tf_conciliar_cafeteria::Tf_conciliar_cafeteria(QWidget* parent)
    : bank::TConciliarServicio(QStringLiteral("f_conciliar_cafeteria"), QStringLiteral("Conciliación de cafetería"),
                               QStringLiteral("Suma Cafetería"), parent)
{ }

void Tf_conciliar_cafeteria::FormShow() { display(bank::Campus::Cafeteria, sesion.referencia_cafeteria); }
