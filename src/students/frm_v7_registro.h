#pragma once
// Registration of a student's father or mother in the parents programme: the
// student by matricula or search, the assigned teacher, the parent's data from
// the family record, then one row of user_encuesta with new credentials.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_v7_registro : public QDialog {
    Q_OBJECT
public:
    explicit Tf_v7_registro(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* EditMatricula;
    QPushButton* bbuscar_alumno;
    QLineEdit *EditNomAl, *EditMaestro;
    QComboBox* Combomaestro;
    QLineEdit *EditNivel, *EditGdo;
    QCheckBox *CheckBoxPapa, *CheckBoxMama;
    QLineEdit *EditNombre, *EditCorreo, *edittelcasa, *EditCel, *EditTelWork;
    QPushButton *bguardar, *bactualizar, *bnuevo, *bsalir;

    int v7reg = 0; // 1 while the student search answers this screen
    QString matricula;
    QString quien; // "pa" or "ma"
    QString id_papa;
    QString grado, grupo;

public slots:
    void FormShow();
    void limpia();
    void consulta();
    void busca_papa();
    void EditMatriculaEnter();
    void bbuscar_alumnoClick();
    void CheckBoxPapaClick();
    void CheckBoxMamaClick();
    void CombomaestroChange();
    void bactualizarClick();
    void bguardarClick();
    void bnuevoClick() { limpia(); }
    void bsalirClick() { close(); }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QList<QLineEdit*> boxes() const;
    void eligePadre(QCheckBox* chosen, QCheckBox* other, const char* prefix);
};

extern Tf_v7_registro* f_v7_registro;
