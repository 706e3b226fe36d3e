#pragma once
// The student search dialog: lists the school's students, narrows them by a
// piece of a surname or first name, and answers the chosen row (double click)
// to busca_alumno and to the forms waiting for a pick.
#include "platform/ui/search_dialog.h"
#include <functional>

namespace students {

// The forms that wait for a pushed pick, in the order a double click answers them.
enum class StudentWaiter { Vinculo7Registration, Candidates, Advising, GradeEntry, SavingsQuery };
// A waiting form's answer: it tests its own request (v7reg, modulo, buscar_alumno)
// and, when set, takes the chosen row (grid columns 0 to 7). Each form installs
// its own when it is created; it never clears its request here.
using StudentAnswer = std::function<void(const QStringList& row)>;

void registerStudentAnswer(StudentWaiter who, StudentAnswer reply);

} // namespace students

class Tf_busqueda_alumnos : public ui::SearchDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_alumnos(QWidget* parent = nullptr);

    QLabel* lblTitulo = banner();
    QLineEdit* tbusqueda = filterEdit();
    QPushButton* bsalir = exitButton();
    ui::Grid* grid_alumnos = grid();

    // True when the dialog was left without choosing a row.
    bool salir = false;
    // True when the dialog was closed by choosing a row.
    bool salir2 = false;

    // Grid columns of the result.
    enum Col {
        kEnrolmentColumn = 0,
        kSurnamesColumn,
        kNameColumn,
        kStatusFlagColumn,
        kGroupIdColumn,
        kGradeColumn,
        kGroupColumn,
        kLevelColumn,
        kColumnCount
    };

    void showList() override;

public slots:
    void FormShow() { showList(); }
    void tbusquedaKeyUp() { applyFilter(); }
    void bsalirClick();
    void grid_alumnosDblClick() { chooseRow(); }

protected:
    void done(int r) override;
    void fill(db::Query& q, bool filtered) override;
    void chosen(const QStringList& row) override;
};

extern Tf_busqueda_alumnos* f_busqueda_alumnos;
