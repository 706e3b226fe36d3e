#pragma once
// Monthly attendance of a group: one row per student with the 25 cells of the
// month's school weeks, ticked and saved as one list. The grid remembers the
// grade, group and month it was loaded for; both saves write those.
#include "academics/attendance_rules.h"
#include "academics/monthly_attendance.h"
#include "platform/ui/grid.h"
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <optional>

namespace ui {
class SpanHeader;
}

class Tf_asistencia_alumnos_mes : public QDialog {
    Q_OBJECT
public:
    explicit Tf_asistencia_alumnos_mes(QWidget* parent = nullptr);

    // Grid columns.
    enum Col {
        kEnrolmentColumn = 0,
        kNameColumn = 1,
        kFirstCellColumn = 2,
        kLevelColumn = 27,
        kGradeColumn = 28,
        kGroupColumn = 29,
        kIdColumn = 30,
        kColumnCount = 31
    };

    QLabel* lblTitulo;
    QComboBox* ComboBox1; // grade
    QComboBox* ComboBox2; // group
    QComboBox* ComboBox3; // month
    ui::Grid* gridBusqueda;
    ui::SpanHeader* spanHeader;
    QPushButton* btnAltas;
    QPushButton* AdvSmoothButton4;
    QPushButton* AdvSmoothButton1;
    QPushButton* guardar;
    QPushButton* btnActualizar;
    QPushButton* AdvSmoothButton2;
    QPushButton* btnSalir;

    QString id_grado;
    QString id_grupo;
    // The chosen month's layout; none while "Seleccionar un mes" shows.
    std::optional<academics::attendance::MonthLayout> mes;
    // What the grid holds: set by a load, cleared with the grid.
    std::optional<academics::attendance::List> loaded;

public slots:
    void FormShow();
    void limpiar();
    void limpiarGrid();
    void cuadros();
    void asistencia(int row);
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox3Change();
    void btnAltasClick();
    void AdvSmoothButton4Click();
    void AdvSmoothButton1Click();
    void guardarClick();
    void btnActualizarClick();
    void AdvSmoothButton2Click();
    void btnSalirClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The grade, group and month checks; sinMes is the refusal without a month.
    bool chosenLists(const QString& sinMes);
    bool hasData();
    void markAll(bool checked);
    std::vector<academics::attendance::Row> gridRows() const;
    QString loadedGrade_; // the grade list's text at load, for the audit log
};

extern Tf_asistencia_alumnos_mes* f_asistencia_alumnos_mes;
