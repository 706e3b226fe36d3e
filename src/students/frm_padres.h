#pragma once
#include "platform/db/save_token.h"
#include "platform/ui/input_rules.h"
// The family form: adds, changes and deletes families (father, mother, other
// authorised person). Opened from the menu and by the student form, which it
// answers (the student form's modulo "alumnos_reg") with the saved family's id.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

class Tf_padres : public QDialog {
    Q_OBJECT
public:
    explicit Tf_padres(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QTabWidget* oficer;
    // "Datos del papá"
    QLineEdit *tnombrep, *tdomiciliop, *ttelp, *tcelp, *tcorreop, *ttrabajop, *tpuestop, *ttel_trabajop;
    QComboBox* comboescolaridadp;
    QPushButton* bbuscar;
    // "Datos de la Mamá"
    QLineEdit *tnombrem, *tdomiciliom, *ttelm, *tcelm, *tcorreom, *ttrabajom, *tpuestom, *ttel_trabajom;
    QComboBox* comboescolaridadm;
    QPushButton* AdvSmoothButton1;
    // "Otra persona autorizada"
    QLineEdit *tnombreo, *tparentescoo, *ttelefonoo;
    QComboBox* Combohermanos;
    QLabel* lstatus;
    QPushButton *bguardar, *bbajas, *bactualizar, *blimpiar, *bsalir, *bimprimir;

    // The family the form works on; kept across clearing.
    QString id_padres;

public slots:
    void FormShow();
    void limpiarpadres();
    void buscar_padre();
    void bbuscarClick();
    void AdvSmoothButton1Click();
    void bguardarClick();
    void bactualizarClick();
    void bbajasClick();
    void blimpiarClick();
    void bsalirClick();
    void bimprimirClick();
    void activabotones();
    void desactivabotones();

protected:
    void showEvent(QShowEvent* e) override;

private:
    db::PendingToken saveToken_; // a new family's, until its save is known
    ui::ColumnEdits columns() const;
    // The six checks; Guardar asks e-mails before telephones, Actualizar after.
    bool validate(bool emailsFirst);
    // When the student form asked for a family, answers it and closes.
    void answerStudents(const QString& id);
};

extern Tf_padres* f_padres;
