#pragma once
// The vote candidates of each cycle (Tf_candidatos) and the paid votes
// captured per candidate (Tf_votos, its amount dialog Tf_cantidad_votos).
#include "bank/campus_ui.h"
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_candidatos : public QDialog {
    Q_OBJECT
public:
    explicit Tf_candidatos(QWidget* parent = nullptr);

    // "candidatos" while this screen waits for the student search dialog.
    QString modulo;
    int grado = 0;
    int nivel = 0;

    QLineEdit* Edit1; // name (surnames, given names)
    QLineEdit* Edit2; // matricula (hidden)
    QLineEdit* Edit3; // what the search writes of the student's group (hidden)
    QLabel *Label3, *Label5, *Label7, *Label9, *Label10;
    QComboBox* ComboBox1;
    ui::Grid* gridBusqueda;
    QPushButton *bbuscar, *btnAltas, *btnBajas, *btnLimpiar, *btnSalir;

public slots:
    void FormShow();
    void recargarGrid();
    void ComboBox1Change();
    void gridBusquedaClick(int col, int row);
    void bbuscarClick();
    void Edit3Change();
    void btnAltasClick();
    void btnBajasClick();
    void limpiar();
    void btnSalirClick() { reject(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void list(const QString& cycle, bool withEnrolmentId);
    int group_ = 0; // the group id the look-up found
};

class Tf_cantidad_votos : public bank::campus::AmountDialog {
    Q_OBJECT
public:
    explicit Tf_cantidad_votos(QWidget* parent = nullptr);

public slots:
    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;
};

class Tf_votos : public QDialog {
    Q_OBJECT
public:
    explicit Tf_votos(QWidget* parent = nullptr);

    int fila = 0;
    int columna = 0;
    QString celda;

    ui::Grid* gridBusqueda;
    QPushButton *btnAltas, *btnLimpiar, *btnSalir;

    enum Col {
        kEnrolmentColumn = 0,
        kGroupColumn,
        kGradeColumn,
        kLevelColumn,
        kNameColumn,
        kClassroomColumn,
        kQuantityColumn
    };

public slots:
    void FormShow();
    void gridBusquedaDblClick(int col, int row);
    void btnAltasClick();
    void limpiar();
    void btnSalirClick() { reject(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The capture's token until its outcome is known.
    db::PendingToken saveToken_;
};

extern Tf_candidatos* f_candidatos;
extern Tf_votos* f_votos;
extern Tf_cantidad_votos* f_cantidad_votos;
