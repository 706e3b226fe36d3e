#pragma once
// The monthly tutoring report of an assignment: sixteen sections in four pages,
// one report per assignment and month (the table's primary key). The search
// dialog answers into id_tutores while modulo holds "informe_tutorias".
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <array>

namespace db { class Query; }

class Tf_informe_tutorias : public QDialog {
    Q_OBJECT
public:
    explicit Tf_informe_tutorias(QWidget* parent = nullptr);

    static constexpr int kSecciones = 16;
    // The columns of the sections, in page order: aspect, then its comments.
    static const std::array<const char*, kSecciones>& columnas();

    QLabel* lblTitulo;
    QLineEdit* ttutor;
    QPushButton* bbuscar;
    QLabel* lciclo_escolar;
    QComboBox* Combomes;
    QLabel* lasesor;
    QLineEdit* tnum_alumnos;
    QTabWidget* Pager;
    // Memo1 is the "Altas" section; the others follow columnas().
    std::array<QPlainTextEdit*, kSecciones> secciones{};
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnAltas;
    QPushButton* btnActualizar;
    QPushButton* btnBajas;
    QPushButton* btnLimpiar;
    QPushButton* bimprimir;
    QPushButton* btnSalir;

    QString id_tutores;
    QString modulo;

public slots:
    void FormShow();
    void bbuscarClick();
    void CombomesChange();
    void Memo1Change();
    void Memo1F1();
    void btnAltasClick();
    void btnActualizarClick();
    void btnBajasClick();
    void bimprimirClick();
    void btnLimpiarClick();
    void btnSalirClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool valida();
    void valores(db::Query& q) const;
};

extern Tf_informe_tutorias* f_informe_tutorias;
