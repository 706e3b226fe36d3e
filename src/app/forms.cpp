#include "app/startup.h"
#include "core/frm_login.h"
#include "core/frm_menu_principal.h"
#include "platform/ui/modal.h"

namespace app {
namespace {

// Creates a screen into its global instance and lets the menu item of its class
// open it modally.
template <class Form>
void screen(Form*& instance, const char* formClass)
{
    instance = new Form(f_menu_principal);
    Form** where = &instance;
    f_menu_principal->registraPantalla(QString::fromLatin1(formClass), [where] { ui::showModal(**where); });
}

} // namespace

// Every form of the program, in creation order. A new screen adds one line here.
const std::vector<std::function<void()>>& form_creators()
{
    static const std::vector<std::function<void()>> creators = {
        [] { f_login = new Tf_login(f_menu_principal); },
    };
    return creators;
}

} // namespace app
