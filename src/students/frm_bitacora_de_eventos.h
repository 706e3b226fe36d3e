#pragma once
// The event screen: records one event of the student the student form holds,
// then mails its notice to the staff mailbox and to the student's parents.
#include "platform/db/save_token.h"
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

class Tf_bitacora_de_eventos : public QDialog {
    Q_OBJECT
public:
    explicit Tf_bitacora_de_eventos(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QDateEdit* dateregistro;
    QComboBox* Combotipo_evento;
    QDateEdit* Datesucedio;
    QComboBox* combopersona_que_reporta;
    QLineEdit* tarea;
    QPushButton* bbuscar_asignatura;
    QLabel *lasignatura, *lnivel;
    QPlainTextEdit* Memodetalles;
    QPushButton *bguardar, *bsalir;

    QString id_asignatura; // the chosen subject; answered by the subject search

public slots:
    void FormShow();
    void limpiar_bitacora();
    void bbuscar_asignaturaClick();
    void bguardarClick();
    void bsalirClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    db::PendingToken saveToken_; // the event's, until its save is known
};

extern Tf_bitacora_de_eventos* f_bitacora_de_eventos;
