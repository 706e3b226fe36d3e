#pragma once
// The student search dialog: lists the school's students, narrows them by a
// piece of a surname or first name, and answers the chosen row (double click)
// to busca_alumno and to the forms waiting for a pick.
#include "platform/db/query.h"
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

// The forms that wait for a pushed pick, in the order a double click answers them.
enum class EsperaAlumno { V7Registro, Candidatos, Asesorias, CapturaCalificaciones, AhorroConsulta };
// A waiting form's answer: it tests its own request (v7reg, modulo, buscar_alumno)
// and, when set, takes the chosen row (grid columns 0 to 7). Each form installs
// its own when it is created; it never clears its request here.
using RespuestaAlumno = std::function<void(const QStringList& fila)>;
void registra_respuesta_alumno(EsperaAlumno quien, RespuestaAlumno respuesta);

class Tf_busqueda_alumnos : public QDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_alumnos(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* tbusqueda;
    QPushButton* bsalir;
    ui::Grid* grid_alumnos;

    // True when the dialog was left without choosing a row.
    bool salir = false;
    // True when the dialog was closed by choosing a row.
    bool salir2 = false;

    // Grid columns of the result.
    enum Col { cMatricula = 0, cApellidos, cNombre, cEstatus, cIdGrupo, cGrado, cGrupo, cNivel, cColumnas };

public slots:
    void FormShow();
    void tbusquedaKeyUp();
    void bsalirClick();
    void grid_alumnosDblClick();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void llena(db::Query& q, bool marcaCiclo);
};

extern Tf_busqueda_alumnos* f_busqueda_alumnos;
