/*
 * Builds named Qt controls for forms, delegating some to the ui builders and making the rest here.
 * Widgets belong to Qt's parent tree, so callers keep plain pointers. A list comes from
 * lista_catalogo and gets its prompt from muestra_texto; a panel comes hidden from espera_curp and
 * MuestraEspera shows it for one scope.
 */
#include "platform/ui/controles_catalogo.h"
#include "platform/ui/reglas_captura.h"
#include "platform/ui/builders.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QSignalBlocker>

QPushButton* boton_catalogo(QWidget* parent, const char* name, const QString& text)
{
    return ui::button(parent, name, text);
}

QHBoxLayout* fila_botones_catalogo(QWidget* parent, std::initializer_list<BotonCatalogo> botones)
{
    // Has no parent yet: the caller must add it to a layout or widget. Each boton pointer must be
    // non-null, as the new button is stored through it.
    auto* fila = new QHBoxLayout;
    for (const BotonCatalogo& b : botones) {
        *b.boton = boton_catalogo(parent, b.name, b.text);
        fila->addWidget(*b.boton);
    }
    return fila;
}

QLineEdit* edit_catalogo(QWidget* parent, const char* name) { return ui::lineEdit(parent, name); }

QCheckBox* casilla_catalogo(QWidget* parent, const char* name, const QString& text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QWidget* par_catalogo(QWidget* parent, QRadioButton*& a, const char* nameA, const QString& textA,
                      QRadioButton*& b, const char* nameB, const QString& textB)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    // Radio buttons exclude each other among siblings, so both must be children of w, not of
    // parent.
    a = new QRadioButton(textA, w);
    a->setObjectName(QString::fromLatin1(nameA));
    b = new QRadioButton(textB, w);
    b->setObjectName(QString::fromLatin1(nameB));
    h->addWidget(a);
    h->addWidget(b);
    h->addStretch();
    return w;
}

QComboBox* lista_catalogo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // Must stay editable: setEditText in muestra_texto has no effect otherwise.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    solo_lista(c);
    return c;
}

void muestra_texto(QComboBox* combo, const QString& text)
{
    const QSignalBlocker block(combo);
    // Clearing the index also clears the edit text, so it comes before setEditText; slots on the
    // combo hear neither change.
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

QDateEdit* fecha_catalogo(QWidget* parent, const char* name) { return ui::dateEdit(parent, name); }

QWidget* espera_curp(QWidget* parent, const char* name, int x, int y)
{
    auto* p = new QGroupBox(QStringLiteral("Mensaje de espera"), parent);
    p->setObjectName(QString::fromLatin1(name));
    auto* v = new QVBoxLayout(p);
    v->addWidget(new QLabel(QStringLiteral("Buscando CURP, favor de esperar..."), p));
    // The panel overlaps other controls, which would show through without a filled background.
    p->setAutoFillBackground(true);
    p->setGeometry(x, y, 320, 90);
    p->hide();
    return p;
}

MuestraEspera::MuestraEspera(QWidget* panel) : panel_(panel)
{
    panel_->show();
    panel_->raise();
    // Paints at once; update() would wait for the event loop, which a blocking request holds up.
    panel_->repaint();
}

// Also runs on early return or exception; the panel must outlive this object.
MuestraEspera::~MuestraEspera() { panel_->hide(); }
