/*
 * Carries the flow shared by the catalogue screens, while the derived screen supplies the fields,
 * the checks and the row. The derived screen builds its form by calling primeraFila, then
 * filaLista if it has a parent list, and terminaForma at the end. From then on the hidden Edit3
 * steers the screen: a new key there loads a row and switches the buttons from adding to changing
 * and deleting, and limpiar switches them back. The writes go through write, which passes the row
 * and the texts in t_ to the shared catalogue functions.
 */
#include "students/pantalla_estructura.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "platform/ui/builders.h"
#include <QHBoxLayout>
#include <QSignalBlocker>

// The base class is built before t_, so it copies its questions out of textos before the move
// empties it; the body must therefore read t_. The clear function reaches the pure virtual
// limpiaCampos and may run only once the derived screen is complete.
PantallaEstructura::PantallaEstructura(TextosPantallaEstructura textos, QWidget* parent)
    : CatalogScreen({.clear = [this] { limpiar(); },
                     .askChange = {textos.preguntaCambio, textos.titulo},
                     .askDelete = {textos.preguntaBaja, textos.titulo}},
                    parent),
      t_(std::move(textos))
{
    setObjectName(QString::fromLatin1(t_.nombre));
    setWindowTitle(t_.caption);
    auto* v = titled(t_.encabezado);
    campos = new QGridLayout;
    v->addLayout(campos);
}

QLineEdit* PantallaEstructura::primeraFila(const QString& caption, const char* name)
{
    campos->addWidget(new QLabel(caption, this), 0, 0);
    // limpiar, write and the search button's connection use what is set here, so this call has to
    // come before terminaForma.
    primerCampo = ui::lineEdit(this, name);
    setRefusalFocus(primerCampo);
    campos->addWidget(primerCampo, 0, 1);
    AdvSmoothButton3 = ui::button(this, "AdvSmoothButton3", QStringLiteral("..."));
    campos->addWidget(AdvSmoothButton3, 0, 2);
    return primerCampo;
}

QComboBox* PantallaEstructura::filaLista(int row, const QString& caption, QLineEdit*& clave, const char* nombreClave)
{
    campos->addWidget(new QLabel(caption, this), row, 0);
    QComboBox* lista = ui::promptList(this, "ComboBox1");
    campos->addWidget(lista, row, 1);
    clave = ui::lineEdit(this, nombreClave);
    clave->hide();
    // Only one list and one key edit are remembered; llenaLista, tomaPadre and muestraPadre work
    // on those of the latest call.
    lista_ = lista;
    clavePadre_ = clave;
    return lista;
}

void PantallaEstructura::llenaLista(const QString& sql, const QString& prompt)
{
    // Clearing and filling a combo box changes its current index, and the first item added becomes
    // current. Blocking the signals keeps that from passing for a choice by the user.
    const QSignalBlocker block(lista_);
    lista_->clear();
    db::Query& q = dm->q1;
    q.sql(sql);
    q.open();
    // The key travels as the item's data, where tomaPadre picks it up.
    for (; !q.eof(); q.next()) lista_->addItem(q.field("texto").str(), q.field("clave").str());
    q.close();
    ui::showText(lista_, prompt);
}

void PantallaEstructura::tomaPadre(int index)
{
    // Index -1 means that no entry is chosen, and it empties the key.
    clavePadre_->setText(index >= 0 ? lista_->itemData(index).toString() : QString());
}

void PantallaEstructura::muestraPadre(const QString& sql, const QString& clave)
{
    db::Query& q = dm->q1;
    q.sql(sql);
    q.param(":id", clave);
    q.open();
    // A parent that is not found shows as an empty text, yet its key is still stored below, so the
    // loaded row keeps the value it came with.
    ui::showText(lista_, q.eof() ? QString() : q.field("texto").str());
    q.close();
    clavePadre_->setText(clave);
}

void PantallaEstructura::terminaForma()
{
    Edit3 = ui::lineEdit(this, "Edit3");
    Edit3->hide();
    // The cast is unchecked and relies on the screen's main layout being a vertical box. The row
    // of buttons also fills the button pointers, so the connections have to follow it.
    static_cast<QVBoxLayout*>(layout())->addLayout(ui::buttonRow(this, {{&btnAltas, "btnAltas", QStringLiteral("Altas")},
            {&btnBajas, "btnBajas", QStringLiteral("Bajas")},
            {&btnActualizar, "btnActualizar", QStringLiteral("Actualizar")},
            {&btnLimpiar, "btnLimpiar", QStringLiteral("Limpiar")},
            {&bimprimir, "bimprimir", QStringLiteral("Imprimir")},
            {&btnSalir, "btnSalir", QStringLiteral("Salir")}}));

    ui::connect(Edit3, &QLineEdit::textChanged, this, &PantallaEstructura::Edit3Change);
    connectFlowButtons();
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &PantallaEstructura::btnLimpiarClick);
    ui::connect(bimprimir, &QPushButton::clicked, this, &PantallaEstructura::bimprimirClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &PantallaEstructura::btnSalirClick);
    ui::connect(AdvSmoothButton3, &QPushButton::clicked, this, &PantallaEstructura::AdvSmoothButton3Click);
}

void PantallaEstructura::FormShow()
{
    limpiar();
    llenaListas();
}

void PantallaEstructura::limpiar()
{
    limpiaCampos();
    {
        // Without the block, emptying a filled key would run Edit3Change, which would either call
        // limpiar a second time or look up an empty key.
        const QSignalBlocker block(Edit3);
        Edit3->clear();
    }
    btnAltas->setEnabled(true);
    btnBajas->setEnabled(false);
    btnActualizar->setEnabled(false);
    primerCampo->setFocus();
}

void PantallaEstructura::Edit3Change()
{
    if (t_.claveVaciaLimpia && Edit3->text().isEmpty()) {
        limpiar();
        return;
    }
    const auto f = estructura::lee(dm->q1, t_.tabla, Edit3->text());
    // An unknown key leaves the fields and buttons as they were.
    if (!f) return;
    muestraFila(*f);
    // A loaded row can be changed or deleted but not added again; limpiar makes adding possible
    // once more.
    btnAltas->setEnabled(false);
    btnBajas->setEnabled(true);
    btnActualizar->setEnabled(true);
}

EscrituraEstructura PantallaEstructura::escritura()
{
    // The function captures this screen, so the returned value must not outlive it. It either
    // clears everything or keeps what was typed and returns to the first field.
    return {t_.tabla, t_.titulo, t_.modulo, t_.duplicado, [this] {
                if (t_.limpiaAlDuplicar) limpiar();
                else primerCampo->setFocus();
            }};
}

std::optional<QString> PantallaEstructura::write(CatalogWrite w)
{
    // Read before the write, because a refused duplicate may clear the screen and the field with
    // it.
    const QString nombre = primerCampo->text();
    switch (w) {
    case CatalogWrite::Add:
        if (alta_estructura(escritura(), fila(), t_.insertado, nombre)) return nombre;
        return std::nullopt;
    case CatalogWrite::Change:
        if (cambio_estructura(escritura(), fila(), Edit3->text(), t_.modificado, nombre)) return nombre;
        return std::nullopt;
    case CatalogWrite::Delete:
        borra_estructura(escritura(), Edit3->text(), t_.baja, nombre);
        return nombre;
    }
    return std::nullopt;
}

void PantallaEstructura::bimprimirClick() { f_menu_principal->openScreen(t_.reporte); }

void PantallaEstructura::AdvSmoothButton3Click()
{
    ui::SearchDialog& busqueda = t_.busqueda();
    ui::showModal(busqueda);
    // The search gets the hidden key edit, and the change of its text loads the row through
    // Edit3Change.
    ui::loadChosen(busqueda, Edit3);
}
