// The savings page: the bank account that takes the student's savings.
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "students/frm_alumnos.h"
#include "students/frm_alumnos_comun.h"
#include <QGridLayout>

namespace {

// Builds, clears and gates the page that holds the bank, account number and account holder for a
// student's savings. The checkahorro box is the gate: the bank list and the account field start
// disabled, and checkahorroClick enables or disables both together, while the holder's name is not
// tied to it. limpiatab7 puts the page back to unticked, blank and disabled. buildSavings has to
// run before the other two, because it creates the controls they use.
const QStringList& savingsBanks()
{
    static const QStringList b{"Banamex",
                               "Banca Afirme",
                               "Banca Mifel",
                               "Banco Ahorro Famsa",
                               "Banco Amigo",
                               "Banco Autofin México",
                               "Banco Azteca",
                               "Banco del Bajío",
                               "Banco Compartamos",
                               "Bancoppel",
                               "Banco Fácil",
                               "Banco Inbursa",
                               "Banco Invex",
                               "Banco Mercantil del Norte",
                               "Banco Regional de Monterrey",
                               "Banco Santander",
                               "Banco Wal-Mart de México Adelante",
                               "Banjército",
                               "Bank of America México",
                               "Bansí",
                               "BBVA Bancomer",
                               "HSBC México",
                               "ING Bank (México)",
                               "Ixe Banco",
                               "Prudential Bank",
                               "Scotiabank"};
    return b;
}

} // namespace

void Tf_alumnos::buildSavings(QWidget* w)
{
    auto* g = new QGridLayout(w);
    checkahorro = new QCheckBox(QStringLiteral("   Recibir Ahorro por Transferencia Bancaria"), w);
    checkahorro->setObjectName(QStringLiteral("checkahorro"));
    g->addWidget(checkahorro, 0, 0, 1, 2);
    Comboahorro = ui::comboBox(w, "Comboahorro", savingsBanks(), -1);
    Comboahorro->setEnabled(false);
    g->addWidget(new QLabel(QStringLiteral("Banco"), w), 1, 0);
    g->addWidget(Comboahorro, 1, 1);
    tahorroclabe = ui::lineEdit(w, "tahorroclabe");
    ui::digitsOnly(tahorroclabe);
    // A CLABE has 18 digits, so the field takes no more than that; the cap alone does not demand
    // all 18.
    tahorroclabe->setMaxLength(18);
    tahorroclabe->setEnabled(false);
    g->addWidget(new QLabel(QStringLiteral("Clabe Interbancaria"), w), 2, 0);
    g->addWidget(tahorroclabe, 2, 1);
    ttitular_cuenta = ui::lineEdit(w, "ttitular_cuenta");
    g->addWidget(new QLabel(QStringLiteral("Titular cuenta Bancaria"), w), 3, 0);
    g->addWidget(ttitular_cuenta, 3, 1);
    // Row 4 holds nothing and takes the spare height, which keeps rows 0 to 3 together at the top.
    g->setRowStretch(4, 1);
}

void Tf_alumnos::limpiatab7()
{
    const students::student_form::StudentsLock b(this);
    checkahorro->setChecked(false);
    Comboahorro->setCurrentIndex(-1);
    tahorroclabe->clear();
    ttitular_cuenta->clear();
    // Both controls are disabled here directly, so the result does not depend on checkahorroClick
    // running when the box is unticked above.
    Comboahorro->setEnabled(false);
    tahorroclabe->setEnabled(false);
}

// Unticking drops the bank and the account number before disabling them, so no stale value stays
// in a locked control. Ticking only enables them. The holder's name keeps its text in both cases.
void Tf_alumnos::checkahorroClick()
{
    const bool si = checkahorro->isChecked();
    if (!si) {
        Comboahorro->setCurrentIndex(-1);
        tahorroclabe->clear();
    }
    Comboahorro->setEnabled(si);
    tahorroclabe->setEnabled(si);
}
