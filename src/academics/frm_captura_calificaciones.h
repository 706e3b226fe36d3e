#pragma once
// Grade capture: one student's grades of one school cycle, a row per subject
// (official grid g1, complementary grid g2), captured cell by cell through the
// entry box in the permitted order, with the subject, bimester and general
// averages; "Guardar" replaces the cycle's saved set, "Imprimir" prints it.
#include "platform/ui/grid.h"
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

class Tf_captura_calificaciones : public QDialog {
    Q_OBJECT
public:
    explicit Tf_captura_calificaciones(QWidget* parent = nullptr);

    // Public state read and written by the student search and the entry box.
    bool buscar_alumno = false; // the student search answers this form while set
    bool var_oficial = true;    // the entry box shows the numeric edit (else "A"/"NA")
    bool g1_activo = false;
    bool g2_activo = false;
    int col = 0;
    int row = 0;
    QString valor_celda;

    QLabel* lblTitulo;
    QLineEdit* tMatricula;
    QLineEdit* tAlumno;
    QLineEdit* tGrupo;
    QPushButton* btnBuscarAlumno; // "..."
    QComboBox* cmbCiclo;
    QPushButton* btnBuscar;
    ui::Grid* g3;        // the headings
    ui::Grid* g1;        // official subjects
    ui::Grid* g2;        // complementary subjects
    QLineEdit* tProm[5]; // tProm1 .. tProm5
    QLabel* lblProm4;    // captions of tProm4 and tProm5
    QLabel* lblProm5;
    QLabel* lblProm;
    QPushButton* btnGuardar;
    QPushButton* btnLimpiar;
    QPushButton* btnImprimir;
    QPushButton* btnSalir;
    // Hidden labels of the loaded student.
    QLabel* lblMatricula;
    QLabel* lblGrado;
    QLabel* lblGrupo;
    QLabel* lblNivel;
    QLabel* lblGradoID;
    QLabel* lblGrupoID;
    QLabel* lblNivelID;
    QLabel* lblSemestral;
    QLabel* lblCalif;
    QLabel* lblStatus;

    // A grid's rows as cell texts (columns 0 to 12).
    static std::vector<QStringList> gridRows(const ui::Grid* g);
    // The entry box's number went into g1 at `column`: the averages follow.
    void afterCapture(int column);

public slots:
    void FormShow();
    void limpiar();
    void tMatriculaChange(const QString& text);
    void tMatriculaEnter();
    void btnBuscarAlumnoClick();
    void llenar_datos_alumno(const QString& enrolment);
    void btnBuscarClick();
    void cmbCicloChange(int index);
    void g1DblClick(int column, int row);
    void g2DblClick(int column, int row);
    void calcular_promedios_materias();
    void calcular_promedios_bimestrales();
    void calcular_promedio_total();
    void validacion_examenes_extras();
    void btnGuardarClick();
    void btnLimpiarClick();
    void btnImprimirClick();
    void btnSalirClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void showExtras(bool visible);
    void showTerms45(bool visible);
    void paintEdits(const QColor& c);
    void writeRow(ui::Grid* g, int row, const QStringList& gridCells);
};

extern Tf_captura_calificaciones* f_captura_calificaciones;
