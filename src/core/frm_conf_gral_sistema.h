#pragma once
// School configuration: creates, changes and deletes the school's configuration
// row, builds its service references, sets where the receipt counter goes on,
// and refreshes the session with the new cycle, mail domain and references.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

class Tf_conf_gral_sistema : public QDialog {
    Q_OBJECT
public:
    explicit Tf_conf_gral_sistema(QWidget* parent = nullptr);

    QLineEdit* tClave;
    QLineEdit* tNombre;
    QPlainTextEdit* tDireccion;
    QComboBox* cmbEstado;
    QComboBox* cmbMunicipio;
    QLineEdit* tRFC;
    QLineEdit* tTelefono;
    QLineEdit* tCP;
    QComboBox* cmbCiclo;
    QComboBox* cmbDominio;
    QComboBox* cmbBanco;
    QComboBox* cmbMCobro;
    QLineEdit* tAhorro;
    QLineEdit* tVotos;
    QLineEdit* tfolio_recibos;
    QLineEdit* tcafeteria;
    QPushButton* btnGuardar;
    QPushButton* btnEliminar;
    QPushButton* btnActualizar;
    QPushButton* btnLimpiar;
    QPushButton* btnSalir;

    bool existe_registro = false;
    QString id_edo;
    QString id_mun;

public slots:
    void FormShow();
    void btnGuardarClick();
    void btnActualizarClick();
    void btnEliminarClick();
    void btnLimpiarClick();
    void btnSalirClick();
    void cmbEstadoChange();
    void limpiar();
    void cargar_ciclos();
    void llenar_estados();
    void llenar_municipios();
    void verificar_datos();
    void cargar_datos();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The checks of a save, in their order; false after the first refusal.
    QString chosenDomain() const;
    bool validate(const QString& chargeModeMessage);
    void findKeys();
    void setReferences();
    // Writes the row; false when the counter refused the folio.
    bool guarda(bool fresh, bool writeFolio);
    void refreshSession();

    // The folio as shown when the row was loaded, to tell a change by the user.
    QString folioLoaded_;
};

extern Tf_conf_gral_sistema* f_conf_gral_sistema;
