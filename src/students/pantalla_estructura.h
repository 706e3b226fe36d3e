#pragma once
// What the level, grade and group catalogue screens share: the title, the
// fields' grid with the search button beside the first field, the hidden key
// Edit3 whose change loads a row, the six buttons, and the catalogue flow of
// Altas, Actualizar and Bajas. Each screen adds its fields, its checks and its row.
#include "students/catalog_screen.h"
#include "students/escritura_estructura.h"
#include "students/estructura.h"
#include "platform/ui/search_dialog.h"
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

struct TextosPantallaEstructura {
    const char* nombre;        // the screen's object name
    QString caption;           // window title
    QString encabezado;        // the title over the fields
    estructura::Tabla tabla;
    QString titulo;            // title of the boxes
    QString modulo;            // audit-log module
    QString duplicado;         // box text when the row exists already
    bool limpiaAlDuplicar;     // after that box: the screen clears, else the first field takes the focus
    bool claveVaciaLimpia;     // an emptied key clears the screen
    QString insertado;
    QString preguntaCambio;
    QString modificado;
    QString preguntaBaja;
    TextosBaja baja;
    std::function<ui::SearchDialog&()> busqueda;   // the screen's search, shown by AdvSmoothButton3
    QString reporte;                               // its report screen's class, opened by "Imprimir"
};

class PantallaEstructura : public CatalogScreen {
    Q_OBJECT
public:
    PantallaEstructura(TextosPantallaEstructura textos, QWidget* parent);

    QLineEdit* Edit3 = nullptr;   // hidden key of the loaded row
    QPushButton* AdvSmoothButton3 = nullptr;
    QPushButton* btnLimpiar = nullptr;
    QPushButton* bimprimir = nullptr;

public slots:
    void FormShow() override;
    void limpiar();
    void Edit3Change();
    void btnLimpiarClick() { limpiar(); }
    void bimprimirClick();
    void btnSalirClick() { close(); }
    void AdvSmoothButton3Click();

protected:
    // The fields' grid, filled by the screen: primeraFila first, then its rows.
    QGridLayout* campos;
    // Row 0: the caption, the first field (see primerCampo) and the search button.
    QLineEdit* primeraFila(const QString& caption, const char* name);
    // A row of the parent list: the caption, the list, and the hidden edit
    // that holds the chosen parent's key.
    QComboBox* filaLista(int row, const QString& caption, QLineEdit*& clave, const char* nombreClave);
    // The parent list from a statement of (clave, texto) rows, then its prompt.
    void llenaLista(const QString& sql, const QString& prompt);
    // The chosen entry's key into the hidden edit.
    void tomaPadre(int index);
    // The parent of a loaded row: its texto (the statement takes :id) shown in
    // the list, its key into the hidden edit.
    void muestraPadre(const QString& sql, const QString& clave);
    // After the fields: the hidden key, the buttons and their connections.
    void terminaForma();

    // The first field: it takes the focus after a clearing, and its text names
    // the row in the audit log. Set by primeraFila.
    QLineEdit* primerCampo = nullptr;

    virtual void llenaListas() {}
    virtual void limpiaCampos() = 0;
    virtual void muestraFila(const estructura::Fila& f) = 0;
    // The checks of a save, each with its box; alta for Altas, else Actualizar.
    virtual bool valida(bool alta) = 0;
    virtual estructura::Fila fila() const = 0;

private:
    bool checks(bool adding) override { return valida(adding); }
    // The writes show their own boxes and audit entries.
    std::optional<QString> write(CatalogWrite w) override;
    EscrituraEstructura escritura();
    QComboBox* lista_ = nullptr;
    QLineEdit* clavePadre_ = nullptr;
    TextosPantallaEstructura t_;
};
