/*
 * Holds the grid, company connection and save logic that statement import dialogs inherit; reading
 * the file is left to the derived class. Lines are shown with muestraLinea, checked against the
 * database by marcaGuardadas and stored by guardaNuevas, which picks them by the "SI" or "NO" that
 * the earlier steps left in the grid. token_ identifies the save across retries and changes when
 * the grid is emptied or a save is settled other than as a duplicate.
 */
#include "bank/pantalla_importacion.h"
#include "bank/formato_grid.h"
#include "core/conexiones.h"
#include "core/permisos.h"
#include "platform/ui/messages.h"

namespace bank {

namespace {
const QColor kGuardada(0, 128, 128);
}

PantallaImportacion::PantallaImportacion(QWidget* parent, const QString& nombreConexion)
    : QDialog(parent), conexion_(nombreConexion, db::OnLostConnection::Report)
{
    setModal(true);
}

ui::Grid* PantallaImportacion::creaGrid(const char* name)
{
    auto* g = new ui::Grid(this);
    g->setObjectName(QString::fromLatin1(name));
    // Matches Col, whose last value cActivo is 12; the header texts must stay in the enum's order.
    g->setCols(13);
    g->setHeaders({QStringLiteral("No."), QStringLiteral("Cuenta"), QStringLiteral("Fecha"), QStringLiteral("Hora"),
                   QStringLiteral("Sucursal"), QStringLiteral("Codigo Operación"), QStringLiteral("Descripción"),
                   QStringLiteral("Cargo"), QStringLiteral("Abono"), QStringLiteral("Saldo"), QStringLiteral("Referencia"),
                   QStringLiteral("Concepto"), QStringLiteral("Activo")});
    // The other methods write to the grid created last, and grid_ is null until this runs.
    grid_ = g;
    return g;
}

QPushButton* PantallaImportacion::boton(const char* name, const QString& text)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    // Keeps Enter from triggering the button, as QDialog would otherwise allow.
    b->setAutoDefault(false);
    return b;
}

void PantallaImportacion::fijaEscuela(const std::optional<EscuelaEstado>& e)
{
    escuela_ = e;
    // Drops the link to the previous company before a new one is set; with std::nullopt nothing
    // reopens it here.
    conexion_.close();
    if (e) apuntaEmpresa(conexion_, dm->parametros(QString()), e->bdEmpresa);
}

void PantallaImportacion::muestraLinea(int row, const LineaEstado& l)
{
    // Row 1 shows the first line, so the row index serves as the printed number unchanged.
    grid_->setCell(cNo, row, QString::number(row));
    grid_->setCell(cCuenta, row, l.cuenta);
    grid_->setCell(cFecha, row, l.fecha.toString(QStringLiteral("yyyy/MM/dd")));
    grid_->setCell(cHora, row, l.hora);
    grid_->setCell(cSucursal, row, l.sucursal);
    grid_->setCell(cCodigo, row, l.codigo);
    grid_->setCell(cDescripcion, row, l.descripcion);
    grid_->setCell(cCargo, row, l.cargo.format());
    grid_->setCell(cAbono, row, l.abono.format());
    grid_->setCell(cSaldo, row, l.saldo.format());
    grid_->setCell(cReferencia, row, l.referencia);
    grid_->setCell(cConcepto, row, l.concepto);
    grid_->setCell(cActivo, row, QStringLiteral("NO"));
    for (int c : {cCargo, cAbono, cSaldo, cReferencia}) alineaDerecha(grid_, c, row);
}

int PantallaImportacion::marcaGuardadas(const std::vector<LineaEstado>& lineas, const std::vector<int>& filas)
{
    // The three lists run in parallel: filas[i] is the grid row of lineas[i], and filas must be at
    // least as long as lineas.
    const std::vector<bool> guardadas = lineasGuardadas(conexion_, lineas);
    int nuevas = 0;
    for (size_t i = 0; i < lineas.size(); ++i) {
        grid_->setCell(cActivo, filas[i], guardadas[i] ? QStringLiteral("SI") : QStringLiteral("NO"));
        fondoFila(grid_, filas[i], guardadas[i] ? kGuardada : QColor());
        // Counts what remains to save: for guardadas {false, true, false} the result is 2.
        if (!guardadas[i]) ++nuevas;
    }
    return nuevas;
}

bool PantallaImportacion::guardaNuevas(const std::vector<LineaEstado>& lineas, const std::vector<int>& filas)
{
    if (!core::verifica_permiso(QStringLiteral("ALTAS"))) return false;
    // Takes copies of the lines whose row says "NO"; the grid decides, so marcaGuardadas should
    // have run on these same rows.
    std::vector<LineaEstado> nuevas;
    for (size_t i = 0; i < lineas.size(); ++i)
        if (grid_->cell(cActivo, filas[i]) == QLatin1String("NO")) nuevas.push_back(lineas[i]);
    // Nothing new ends quietly, with no message and the token unchanged.
    if (nuevas.empty()) return false;
    const ResultadoGuardado r = guardaLineas(conexion_, nuevas, aplicar_->isChecked(), token_);
    using E = ResultadoGuardado::Estado;
    if (r.estado == E::NoGuardado || r.estado == E::Desconocido) {
        // "Guardar" stays: the same lines and token try again.
        ui::error(r.estado == E::NoGuardado ? kLineasNoGuardadas : kLineasDesconocido, QStringLiteral("Aviso"));
        return false;
    }
    // Whatever is saved next is another save.
    if (r.estado != E::Duplicado) token_ = db::newSaveToken();
    // Reached only once the outcome is settled; the retry cases returned above with the button
    // still enabled.
    guardar_->setEnabled(false);
    marcaGuardadas(lineas, filas);
    switch (r.estado) {
    case E::Duplicado: ui::error(kGuardadoPorOtro, QStringLiteral("Aviso")); return false;
    case E::YaGuardado: ui::info(kLineasYaGuardadas, QStringLiteral("Aviso")); return false;
    case E::Guardado:
        if (r.trasPerdida) ui::info(kLineasGuardadasTrasPerdida, QStringLiteral("Aviso"));
        return true;
    // Both returned earlier; they are listed so that the switch names each state.
    case E::NoGuardado:
    case E::Desconocido: break;
    }
    return false;
}

void PantallaImportacion::vaciaGrid()
{
    grid_->clearRows();
    grid_->setRows(2);
    // Matters after a failed save, which leaves the old token in place.
    token_ = db::newSaveToken();   // a new file is a new save
}

void PantallaImportacion::done(int r)
{
    ui::guarded([&] {
    // Comes before QDialog::done, so the connection is already closed when the dialog reports its
    // result.
    conexion_.close();
    QDialog::done(r);
    });
}

} // namespace bank
