#pragma once
// Builders of the controls the structure catalogue screens share: named buttons,
// edits and radio pairs, and the pick-only parent list with its prompt text.
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <initializer_list>

QPushButton* boton_catalogo(QWidget* parent, const char* name, const QString& text);
// One button of a screen's row of buttons: where it is kept, its name, its caption.
struct BotonCatalogo {
    QPushButton** boton;
    const char* name;
    QString text;
};
// The screen's row of buttons, made and laid out in the order given (the tab order).
QHBoxLayout* fila_botones_catalogo(QWidget* parent, std::initializer_list<BotonCatalogo> botones);
QLineEdit* edit_catalogo(QWidget* parent, const char* name);
QCheckBox* casilla_catalogo(QWidget* parent, const char* name, const QString& text);
// Two radio buttons in a frame of their own, so that each pair is exclusive by itself.
QWidget* par_catalogo(QWidget* parent, QRadioButton*& a, const char* nameA, const QString& textA,
                      QRadioButton*& b, const char* nameB, const QString& textB);
// A list that shows a prompt text (or a text outside its entries) and takes no typing.
QComboBox* lista_catalogo(QWidget* parent, const char* name);
// Shows the text without choosing an entry: the prompt, or a parent that the
// list does not offer.
void muestra_texto(QComboBox* combo, const QString& text);
// A date picker with its calendar, shown as dd/mm/yyyy.
QDateEdit* fecha_catalogo(QWidget* parent, const char* name);

// The waiting panel of a CURP look-up ("Mensaje de espera"), hidden, over the
// form at (x, y).
QWidget* espera_curp(QWidget* parent, const char* name, int x, int y);
// Shows the panel, repainted, until the scope ends, whatever the request does.
class MuestraEspera {
public:
    explicit MuestraEspera(QWidget* panel);
    ~MuestraEspera();
    MuestraEspera(const MuestraEspera&) = delete;
    MuestraEspera& operator=(const MuestraEspera&) = delete;

private:
    QWidget* panel_;
};
