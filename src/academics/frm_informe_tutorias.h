#pragma once
// The monthly tutoring report of an assignment: sixteen sections in four pages,
// one report per assignment and month (the table's primary key). The search
// dialog answers into id_tutores while modulo holds "informe_tutorias".
#include "academics/tutoring.h"
#include "students/catalog_screen.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <array>

namespace db {
class Query;
}

class Tf_informe_tutorias : public students::CatalogScreen {
    Q_OBJECT
public:
    explicit Tf_informe_tutorias(QWidget* parent = nullptr);

    static constexpr int kSections = academics::tutoring::kReportSections;
    // The columns of the sections, in page order: aspect, then its comments.
    static const std::array<const char*, kSections>& columns();

    QLineEdit* ttutor;
    QPushButton* bbuscar;
    QLabel* lciclo_escolar;
    QComboBox* Combomes;
    QLabel* lasesor;
    QLineEdit* tnum_alumnos;
    QTabWidget* Pager;
    // Memo1 is the "Altas" section; the others follow columns().
    std::array<QPlainTextEdit*, kSections> sections{};
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnLimpiar;
    QPushButton* bimprimir;

    QString id_tutores;
    QString modulo;

public slots:
    void FormShow() override;
    void bbuscarClick();
    void CombomesChange();
    void Memo1Change();
    void Memo1F1();
    void bimprimirClick();
    void btnLimpiarClick();
    void btnSalirClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    bool checks(bool adding) override;
    std::optional<QString> write(students::CatalogWrite w) override;

private:
    academics::tutoring::MonthlyReport monthlyReport() const;
};

extern Tf_informe_tutorias* f_informe_tutorias;
