#pragma once
// Advising files of students: created, changed, deleted and printed here;
// listed, filtered and loaded back through the advising list. modulo holds
// "asesorias" only while this screen's student search or list is open.
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

class Tf_asesorias : public QDialog {
    Q_OBJECT
public:
    explicit Tf_asesorias(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* Edit1;      // student's name
    QPushButton* bbuscar;
    QLineEdit* Edit2;      // matricula (hidden)
    QLineEdit* Edit3;      // the student's group id as the search answers it (hidden)
    QLabel* lgrado_grupo;
    QLabel* lnivel;
    QLabel* lclave;
    QLabel* lciclo;
    QLineEdit* Edit7;      // teacher or tutor
    QPushButton* AdvSmoothButton2;
    QPushButton* AdvSmoothButton1;
    QLineEdit* Edit4;      // problem
    QLineEdit* Edit5;      // referral
    QDateEdit* DateTimePicker1;
    QLineEdit* Edit6;      // loaded file's key (hidden)
    QPlainTextEdit* Memo1; // follow-up
    QPlainTextEdit* Memo2; // subject
    QPlainTextEdit* Memo3; // observations
    QPushButton* btnAltas;
    QPushButton* btnBajas;
    QPushButton* btnActualizar;
    QPushButton* btnLimpiar;
    QPushButton* btnImprimir;
    QPushButton* btnSalir;

    QString modulo;

    // What the list writes into the screen when a file is chosen.
    struct Expediente {
        QString idasesorias, alumno, matricula, grupo, maestro, problema, canalizacion;
        QDate fecha;
        QString seguimiento, asunto, observacion;
    };
    void cargaExpediente(const Expediente& e);

public slots:
    void FormShow();
    void limpiar();
    void Edit3Change();
    void bbuscarClick();
    void AdvSmoothButton2Click();
    void AdvSmoothButton1Click();
    void btnAltasClick();
    void btnActualizarClick();
    void btnBajasClick();
    void btnImprimirClick();
    void btnLimpiarClick();
    void btnSalirClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool valida(bool recortando);
    void nuevo();
};

extern Tf_asesorias* f_asesorias;
