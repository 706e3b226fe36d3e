#pragma once
// The campus reconciliation screens: for the session cycle, a service's
// captured total, what the bank received under its reference and the
// difference (captured minus bank), computed at every showing.
#include "bank/campus.h"
#include <QDialog>
#include <QLabel>

namespace bank {

class TConciliarServicio : public QDialog {
    Q_OBJECT
public:
    QLabel* lblCapturado;
    QLabel* lblBancos;
    QLabel* lblDiferencia;

public slots:
    virtual void FormShow() = 0;

protected:
    TConciliarServicio(const QString& instanceName, const QString& caption, const QString& capturedCaption,
                       QWidget* parent);
    void display(bank::Campus service, const QString& reference);
    void showEvent(QShowEvent* e) override;
};

} // namespace bank

class Tf_conciliar_ahorro : public bank::TConciliarServicio {
    Q_OBJECT
public:
    explicit Tf_conciliar_ahorro(QWidget* parent = nullptr);
public slots:
    void FormShow() override { sumaAhorro(); }
    void sumaAhorro();
};

class Tf_conciliar_votos : public bank::TConciliarServicio {
    Q_OBJECT
public:
    explicit Tf_conciliar_votos(QWidget* parent = nullptr);
public slots:
    void FormShow() override { sumaVotos(); }
    void sumaVotos();
};

class Tf_conciliar_cafeteria : public bank::TConciliarServicio {
    Q_OBJECT
public:
    explicit Tf_conciliar_cafeteria(QWidget* parent = nullptr);
public slots:
    void FormShow() override;
};

extern Tf_conciliar_ahorro* f_conciliar_ahorro;
extern Tf_conciliar_votos* f_conciliar_votos;
extern Tf_conciliar_cafeteria* f_conciliar_cafeteria;
