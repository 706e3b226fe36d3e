#pragma once
// Tutoring assignments: a tutor paired, for one cycle, with an adviser and a
// subject. Unique on cycle, adviser and subject (the schema's key says so on
// insert and on update). The search dialog answers the chosen key into id_tutores.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_maestros_de_tutorias : public QDialog {
    Q_OBJECT
public:
    explicit Tf_maestros_de_tutorias(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLabel* ltutor;
    QPushButton* btutor;
    QLabel* lasesor;
    QPushButton* basesor;
    QComboBox* Combociclo_escolar;
    QLineEdit* tasignatura;
    QPushButton* bbuscar;
    QPushButton* btnAltas;
    QPushButton* btnActualizar;
    QPushButton* btnBajas;
    QPushButton* btnlimpiar;
    QPushButton* btnSalir;

    QString id_tutores;   // key of the assignment a search loaded

public slots:
    void FormShow();
    void carga_ciclo_actual();
    void btutorClick();
    void basesorClick();
    void bbuscarClick();
    void btnAltasClick();
    void btnActualizarClick();
    void btnBajasClick();
    void btnlimpiarClick();
    void btnSalirClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool valida();
    // Runs the insert or update; false after the duplicate's message.
    bool escribe(const QString& sql);
};

extern Tf_maestros_de_tutorias* f_maestros_de_tutorias;
