#pragma once
// Advising files of students: created, changed, deleted and printed here;
// listed, filtered and loaded back through the advising list. modulo holds
// "asesorias" only while this screen's student search or list is open.
#include "students/catalog_screen.h"
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

class Tf_asesorias : public students::CatalogScreen {
    Q_OBJECT
public:
    explicit Tf_asesorias(QWidget* parent = nullptr);

    QLineEdit* Edit1; // student's name
    QPushButton* bbuscar;
    QLineEdit* Edit2; // matricula (hidden)
    QLineEdit* Edit3; // the student's group id as the search answers it (hidden)
    QLabel* gradeGroupLabel;
    QLabel* lnivel;
    QLabel* lclave;
    QLabel* lciclo;
    QLineEdit* Edit7; // teacher or tutor
    QPushButton* AdvSmoothButton2;
    QPushButton* AdvSmoothButton1;
    QLineEdit* Edit4; // problem
    QLineEdit* Edit5; // referral
    QDateEdit* DateTimePicker1;
    QLineEdit* Edit6;      // loaded file's key (hidden)
    QPlainTextEdit* Memo1; // follow-up
    QPlainTextEdit* Memo2; // subject
    QPlainTextEdit* Memo3; // observations
    QPushButton* btnLimpiar;
    QPushButton* btnImprimir;

    QString modulo;

    // What the list writes into the screen when a file is chosen.
    struct EmployeeRecord {
        QString idasesorias, alumno, matricula, grupo, maestro, problema, canalizacion;
        QDate fecha;
        QString seguimiento, asunto, observacion;
    };
    void loadRecord(const EmployeeRecord& e);

public slots:
    void FormShow() override;
    void limpiar();
    void Edit3Change();
    void bbuscarClick();
    void AdvSmoothButton2Click();
    void AdvSmoothButton1Click();
    void btnImprimirClick();
    void btnLimpiarClick();
    void btnSalirClick();

protected:
    // Trimmed for Altas, as typed for Actualizar.
    bool checks(bool adding) override;
    std::optional<QString> write(students::CatalogWrite w) override;
    void afterWrite(students::CatalogWrite w) override;

private:
    void nuevo();
};

extern Tf_asesorias* f_asesorias;
