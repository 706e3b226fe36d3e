/*
 * Looks up article keys in the ERP and hands the chosen one back through InvClavArt. The caller
 * sets InvClavArt before showing the dialog, FormShow copies it into the edit, and Button1Click
 * fills the grid with the keys that match. Choosing a row writes its key to InvClavArt and
 * accepts; cancelling rejects and leaves it alone.
 */
#include "billing/frm_inv_cons_clave.h"
#include "billing/dmm.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmInvConsClave* FrmInvConsClave = nullptr;

TFrmInvConsClave::TFrmInvConsClave(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmInvConsClave"));
    setWindowTitle(QStringLiteral("Buscar artículo por clave"));
    setModal(true);
    resize(560, 420);
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Clave"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ui::writesNoColumn(Edit1);
    Edit1->setMaxLength(20);
    ui::upperCase(Edit1);
    h->addWidget(Edit1, 1);
    Button1 = new QPushButton(QStringLiteral("Buscar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    h->addWidget(Button1);
    v->addLayout(h);
    cBAnyPos = new QCheckBox(QStringLiteral("Palabras en cualquier posición"), this);
    cBAnyPos->setObjectName(QStringLiteral("cBAnyPos"));
    v->addWidget(cBAnyPos);
    CheckBox2 = new QCheckBox(QStringLiteral("Coincidir mayúsculas y minúsculas"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(true);
    CheckBox2->setEnabled(false);
    v->addWidget(CheckBox2);
    CheckBox3 = new QCheckBox(QStringLiteral("Mostrar la imagen del artículo"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setEnabled(false);
    v->addWidget(CheckBox3);
    sgiNV = new ui::Grid(this);
    sgiNV->setObjectName(QStringLiteral("sgiNV"));
    sgiNV->setCols(2);
    sgiNV->setHeaders({QStringLiteral("Clave"), QStringLiteral("Nombre")});
    sgiNV->setColWidth(0, 120);
    sgiNV->setColWidth(1, 380);
    v->addWidget(sgiNV, 1);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    Button2 = new QPushButton(QStringLiteral("Aceptar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setEnabled(false);
    Button2->setAutoDefault(false);
    b->addWidget(Button2);
    Button3 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAutoDefault(false);
    b->addWidget(Button3);
    v->addLayout(b);

    // Needed for eventFilter to see the keys typed in the edit before the edit itself does.
    Edit1->installEventFilter(this);
    ui::connect(Button1, &QPushButton::clicked, this, &TFrmInvConsClave::Button1Click);
    ui::connect(Button3, &QPushButton::clicked, this, &TFrmInvConsClave::Button3Click);
    ui::connect(sgiNV, &ui::Grid::rowChosen, this, &TFrmInvConsClave::sgiNVDblClick);
}

void TFrmInvConsClave::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        if (!e->spontaneous()) FormShow();
    });
}

// Enter in the edit moves the focus to the search button without running the search, and Escape
// cancels. Returning true uses the key up, so neither the edit nor the dialog acts on it again.
bool TFrmInvConsClave::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded(
        [&] {
            if (o == Edit1 && e->type() == QEvent::KeyPress) {
                const int k = static_cast<QKeyEvent*>(e)->key();
                if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                    Button1->setFocus();
                    return true;
                }
                if (k == Qt::Key_Escape) {
                    Button3Click();
                    return true;
                }
            }
            return QDialog::eventFilter(o, e);
        },
        true);
}

void TFrmInvConsClave::FormShow()
{
    // One heading and one blank line: results of an earlier showing are gone when the dialog opens
    // again.
    sgiNV->setRows(2);
    sgiNV->setCell(0, 1, QString());
    sgiNV->setCell(1, 1, QString());
    Edit1->setText(InvClavArt);
    Edit1->setFocus();
}

void TFrmInvConsClave::Button1Click()
{
    const QString t = Edit1->text().trimmed();
    erp::Query& q = DMM->ZQINV;
    q.sql(QStringLiteral("SELECT c.CLAVE_ARTICULO, a.NOMBRE FROM CLAVES_ARTICULOS c "
                         "JOIN ARTICULOS a ON a.ARTICULO_ID = c.ARTICULO_ID WHERE c.CLAVE_ARTICULO LIKE ?"));
    // For the text AB the pattern is AB% or, with the box ticked, %AB%. An empty text gives % or
    // %%, which lists all the keys.
    q.param(cBAnyPos->isChecked() ? QStringLiteral("%") + t + QStringLiteral("%") : t + QStringLiteral("%"));
    q.open();
    sgiNV->clearRows();
    for (; !q.eof(); q.next())
        sgiNV->addRow({q.str(QStringLiteral("CLAVE_ARTICULO")), q.str(QStringLiteral("NOMBRE"))});
    // No result was added, so just the heading is left; a blank line is put back, which
    // sgiNVDblClick refuses as a choice.
    if (sgiNV->rows() <= sgiNV->fixedRows()) {
        sgiNV->addRow();
        ui::notice(QStringLiteral("No se encontro artículo"));
        return;
    }
    // Selects the first result and moves the focus to the grid, so that the keyboard can go on
    // from there.
    sgiNV->setRow(1);
    sgiNV->setFocus();
}

void TFrmInvConsClave::sgiNVDblClick()
{
    const int r = sgiNV->row();
    // The heading, or no current row at all, is not a choice.
    if (r < sgiNV->fixedRows()) return;
    const QString code = sgiNV->cell(0, r);
    if (code.isEmpty()) return; // the blank row is not a choice
    // Set before accept(), so the key is already there when the modal call returns to the caller.
    InvClavArt = code;
    accept();
}

void TFrmInvConsClave::Button3Click() { reject(); }
