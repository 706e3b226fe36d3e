/*
 * Builds modal-script actions that fill in the login form and press its buttons by calling their
 * handlers. Each lambda copies its arguments, so it stays valid after logsIn() returns.
 */
#include "support/login.h"
#include "core/frm_login.h"
#include <QComboBox>

namespace testsupport {

ModalScript::Action logsIn(const QString& user, const QString& pass, int unit)
{
    return [=](QDialog& d) {
        auto& l = static_cast<Tf_login&>(d);
        l.txtUser->setText(user);
        l.txtPass->setText(pass);
        l.btnValidarClick();
        if (unit >= 0 && l.cmbEscuela->count() > unit) l.cmbEscuela->setCurrentIndex(unit);
        l.btnEntrarClick();
        return l.result();
    };
}

ModalScript::Action logsIn(const QString& user, const QString& pass, const QString& unitName)
{
    return [=](QDialog& d) {
        auto& l = static_cast<Tf_login&>(d);
        l.txtUser->setText(user);
        l.txtPass->setText(pass);
        l.btnValidarClick();
        // An unknown name makes findText() answer -1, which clears the selection instead of
        // keeping the earlier one.
        l.cmbEscuela->setCurrentIndex(l.cmbEscuela->findText(unitName));
        l.btnEntrarClick();
        return l.result();
    };
}

} // namespace testsupport
