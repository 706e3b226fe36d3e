#pragma once
// What both statement import screens share: the 13-column grid, the school of
// the file and its company database reached by a connection of the screen's
// own (the shared company connection stays where the session put it), the
// duplicate test and the save.
#include "bank/statement_import.h"
#include "platform/db/connection.h"
#include "platform/ui/grid.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <optional>

namespace bank {

class PantallaImportacion : public QDialog {
    Q_OBJECT
public:
    enum Col { cNo = 0, cCuenta, cFecha, cHora, cSucursal, cCodigo, cDescripcion, cCargo, cAbono, cSaldo,
               cReferencia, cConcepto, cActivo };

    // The connection of this screen to the file's company database.
    db::Connection& conexionEmpresa() { return conexion_; }
    const std::optional<EscuelaEstado>& escuela() const { return escuela_; }

protected:
    PantallaImportacion(QWidget* parent, const QString& nombreConexion);
    ui::Grid* creaGrid(const char* name);
    QPushButton* boton(const char* name, const QString& text);

    // The school the lines go to; points the own connection at its company
    // database. std::nullopt forgets it.
    void fijaEscuela(const std::optional<EscuelaEstado>& e);
    // One grid row per line (row r + 1 shows lineas[r]).
    void muestraLinea(int row, const LineaEstado& l);
    // Marks which of `lineas` (shown at `filas`) are stored: "SI" and teal, or
    // "NO". Returns how many are new.
    int marcaGuardadas(const std::vector<LineaEstado>& lineas, const std::vector<int>& filas);
    // The save of the rows still "NO": permission, one transaction under the
    // screen's token, the outcome told in Spanish. Returns false when nothing
    // was written now.
    bool guardaNuevas(const std::vector<LineaEstado>& lineas, const std::vector<int>& filas);
    void vaciaGrid();
    void done(int r) override;

    ui::Grid* grid_ = nullptr;
    QCheckBox* aplicar_ = nullptr;
    QPushButton* guardar_ = nullptr;
    std::optional<EscuelaEstado> escuela_;
    db::Connection conexion_;
    QString token_ = db::newSaveToken();   // the save of the lines shown; every try passes it
};

} // namespace bank
