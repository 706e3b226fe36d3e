/*
 * Lays out a plain dialog in its constructor: a bold heading on top, free space, and two buttons
 * at the lower right. The dialog is parent to its widgets, so Qt deletes them with it.
 */
#include "billing/frm_mvtos.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Null at start; the constructor does not set it.
Tf_mvtos* f_mvtos = nullptr;

Tf_mvtos::Tf_mvtos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_mvtos"));
    setWindowTitle(QStringLiteral("Movimientos"));
    auto* v = new QVBoxLayout(this);
    auto* header = new QLabel(QStringLiteral("   Movimientos de Pagos"), this);
    header->setObjectName(QStringLiteral("Shader1"));
    QFont f = header->font();
    f.setBold(true);
    // Relative to the widget's own font: 9 points become 13.
    f.setPointSize(f.pointSize() + 4);
    header->setFont(f);
    v->addWidget(header);
    v->addStretch();
    auto* buttons = new QHBoxLayout;
    btnGuardarRecibos = new QPushButton(QStringLiteral("Guardar Recibos"), this);
    btnGuardarRecibos->setObjectName(QStringLiteral("btnGuardarRecibos"));
    btnSalir = new QPushButton(QStringLiteral("Salir"), this);
    btnSalir->setObjectName(QStringLiteral("btnSalir"));
    buttons->addStretch();
    buttons->addWidget(btnGuardarRecibos);
    buttons->addWidget(btnSalir);
    v->addLayout(buttons);
    resize(640, 420);
}
