/*
 * Adds, changes and deletes time clocks on top of students::CatalogScreen. The constructor gives
 * the base its messages and a callback to limpiar(), while checks() and write() supply the
 * validation and the database work. limpiar() puts the screen in adding mode; btnBuscarClick()
 * switches it to changing and deleting once a clock is chosen. The hidden Edit4 ties this
 * together: its text is the key that loads a clock, and later the key that is updated or removed.
 */
#include "academics/frm_reloj_checador.h"
#include "academics/frm_busqueda_reloj_checador.h"
#include "academics/staff_catalogs.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "core/permissions.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_reloj_checador* f_reloj_checador = nullptr;

namespace {
const QString kTimeClockTitle = QStringLiteral("Reloj checador");
const QString kTimeClockModule = QStringLiteral("Catalogo Reloj checador");
const QString kSinIp = QStringLiteral("0.0.0.0");
} // namespace

// The clear callback is handed over before any widget exists, and limpiar() writes to the widgets,
// so it must not be run until this constructor has created them.
Tf_reloj_checador::Tf_reloj_checador(QWidget* parent)
    : students::CatalogScreen(
        {.clear = [this] { limpiar(); },
         .added = {QStringLiteral("Reloj checador insertado correctamente !"), kTimeClockTitle},
         .changed = {QStringLiteral("Reloj checador modificado correctamente !"), kTimeClockTitle},
         .deleted = {QStringLiteral("Reloj eliminado correctamente !"), QStringLiteral("Reloj Checador")},
         .askChange = {QStringLiteral("¿Desea modificar el reloj checador?"), kTimeClockTitle},
         .askDelete = {QStringLiteral("¿Desea eliminar el reloj checador?"), QStringLiteral("Reloj Checador")},
         .logModule = kTimeClockModule},
        parent)
{
    setObjectName(QStringLiteral("f_reloj_checador"));
    setWindowTitle(QStringLiteral("Reloj Checador"));
    auto* v = titled(QStringLiteral("   Reloj"), false);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Nombre del reloj"), this), 0, 0);
    Edit1 = ui::lineEdit(this, "Edit1");
    g->addWidget(Edit1, 0, 1);
    btnBuscar = ui::button(this, "btnBuscar", QStringLiteral("..."));
    g->addWidget(btnBuscar, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("IP"), this), 1, 0);
    JvIPAddress1 = ui::lineEdit(this, "JvIPAddress1");
    // One octet from 0 to 255 without leading zeros: the alternatives cover 250-255, 200-249,
    // 100-199 and 0-99, so 192 passes while 256 and 01 do not. arg() then replaces all four %1
    // marks at once.
    const QString octeto = QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])");
    JvIPAddress1->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^%1\\.%1\\.%1\\.%1$").arg(octeto)), JvIPAddress1));
    g->addWidget(JvIPAddress1, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Ejemplo 192.1.1.1"), this), 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Puerto"), this), 2, 0);
    Edit3 = ui::lineEdit(this, "Edit3");
    ui::decimalKeys(Edit3, ui::KeyRefusal{ui::kNoLetters});
    g->addWidget(Edit3, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Tipo de reloj"), this), 3, 0);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The position of each entry is what gets stored in tipoReloj, so changing this order would
    // change the meaning of saved rows.
    ComboBox1->addItems({QStringLiteral("Alumnos"), QStringLiteral("Empleados")});
    ui::pickOnly(ComboBox1);
    g->addWidget(ComboBox1, 3, 1);
    Edit4 = ui::lineEdit(this, "Edit4");
    Edit4->hide();
    ui::writesNoColumn(Edit4); // the loaded clock's key
    ui::fitColumns(QStringLiteral("reloj_checador"), {{Edit1, "nombre"}, {JvIPAddress1, "ip"}, {Edit3, "puerto"}});
    v->addLayout(g);
    v->addLayout(ui::buttonRow(this, {{&btnBajas, "btnBajas", QStringLiteral("Bajas")},
                                      {&btnAltas, "btnAltas", QStringLiteral("Altas")},
                                      {&btnLimpiar, "btnLimpiar", QStringLiteral("Limpiar")},
                                      {&btnActualizar, "btnActualizar", QStringLiteral("Actualizar")},
                                      {&btnSalir, "btnSalir", QStringLiteral("Salir")},
                                      {&btnImprimir, "btnImprimir", QStringLiteral("Imprimir")}}));
    // textChanged, unlike textEdited, also fires when code sets the text, which is the way a
    // hidden box gets its value.
    ui::connect(Edit4, &QLineEdit::textChanged, this, &Tf_reloj_checador::Edit4Change);
    connectFlowButtons();
    setRefusalFocus(Edit1);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_reloj_checador::btnLimpiarClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reloj_checador::btnImprimirClick);
    ui::connect(btnBuscar, &QPushButton::clicked, this, &Tf_reloj_checador::btnBuscarClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &QDialog::close);
    limpiar();
}

void Tf_reloj_checador::FormShow() { limpiar(); }

void Tf_reloj_checador::limpiar()
{
    Edit1->clear();
    {
        // textChanged fires only when the text differs, so emptying Edit4 also lets the same clock
        // be loaded again later.
        const QSignalBlocker block(Edit4);
        Edit4->clear();
    }
    Edit3->clear();
    JvIPAddress1->setText(kSinIp);
    ComboBox1->setCurrentIndex(0);
    btnAltas->setEnabled(true);
    btnActualizar->setEnabled(false);
    btnBajas->setEnabled(false);
    Edit1->setFocus();
}

// An id with no row leaves the fields as they were, and any nonzero tipoReloj selects the second
// entry. The buttons are not touched here; btnBuscarClick() sets them.
void Tf_reloj_checador::Edit4Change()
{
    if (Edit4->text().isEmpty()) return;
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT nombre, ip, puerto, tipoReloj FROM reloj_checador WHERE id = :id"));
    q.param(":id", Edit4->text());
    q.open();
    if (!q.eof()) {
        Edit1->setText(q.field("nombre").str());
        JvIPAddress1->setText(q.field("ip").str());
        Edit3->setText(q.field("puerto").str());
        ComboBox1->setCurrentIndex(q.field("tipoReloj").integer() != 0 ? 1 : 0);
    }
    q.close();
}

// The add trims name and port, the change does not.
bool Tf_reloj_checador::checks(bool adding)
{
    const auto content = [adding](const QLineEdit* e) { return adding ? e->text().trimmed() : e->text(); };
    const auto failure = [](const QString& m, QWidget* focus) {
        ui::error(m, kTimeClockTitle);
        focus->setFocus();
        return false;
    };
    if (content(Edit1).isEmpty()) return failure(QStringLiteral("Introducir nombre de reloj !"), Edit1);
    if (JvIPAddress1->text() == kSinIp || !JvIPAddress1->hasAcceptableInput())
        return failure(QStringLiteral("Introducir IP !"), JvIPAddress1);
    if (content(Edit3).isEmpty()) return failure(QStringLiteral("Introducir Puerto !"), Edit3);
    return true;
}

namespace {
// Field values in the one order that the insert and the update share. Name and port go in as
// typed; checks() trims only for its own test.
std::vector<db::Value> timeClockValues(const Tf_reloj_checador& f)
{
    // The list is pick-only, so its index is always 0 or 1.
    return {f.Edit1->text(), f.JvIPAddress1->text(), f.Edit3->text(), f.ComboBox1->currentIndex() == 1 ? 1 : 0};
}
} // namespace

// Carries out one catalogue action and returns the clock's name as it stands on screen, also after
// a delete, since the fields are not cleared here. Change and delete find the row by the key in
// Edit4.
std::optional<QString> Tf_reloj_checador::write(students::CatalogWrite w)
{
    switch (w) {
    case students::CatalogWrite::Add: {
        const auto& c = academics::personal::kClocksCatalogue;
        const std::vector<db::Value> values = timeClockValues(*this);
        academics::personal::insert(dm->q1, c, values, addToken(academics::personal::content(c, values)));
        return Edit1->text();
    }
    case students::CatalogWrite::Change: {
        academics::personal::update(dm->q1, academics::personal::kClocksCatalogue, Edit4->text(),
                                    timeClockValues(*this));
        return Edit1->text();
    }
    case students::CatalogWrite::Delete: {
        academics::personal::remove(dm->q1, academics::personal::kClocksCatalogue, Edit4->text());
        return Edit1->text();
    }
    }
    return std::nullopt;
}

void Tf_reloj_checador::btnLimpiarClick() { limpiar(); }

void Tf_reloj_checador::btnImprimirClick() { f_menu_principal->openScreen(QStringLiteral("Tf_reporte_reloj")); }

// Without a choice the screen stays as it was. With one, Edit4Change() fills the fields and the
// buttons then switch from adding to changing and deleting, so the loaded clock is not added a
// second time.
void Tf_reloj_checador::btnBuscarClick()
{
    ui::showModal(*f_busqueda_reloj_checador);
    if (!ui::loadChosen(*f_busqueda_reloj_checador, Edit4)) return;
    btnActualizar->setEnabled(true);
    btnBajas->setEnabled(true);
    btnAltas->setEnabled(false);
}
