#include "app/startup.h"
#include "academics/frm_busqueda_maestros.h"
#include "core/frm_ciclos.h"
#include "core/frm_conf_gral_sistema.h"
#include "students/frm_busqueda_alumnos.h"
#include "students/frm_busqueda_grado.h"
#include "students/frm_busqueda_grupo.h"
#include "students/frm_busqueda_nivel.h"
#include "students/frm_grados.h"
#include "students/frm_grupos.h"
#include "students/frm_niveles.h"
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
        [] { screen(f_niveles, "Tf_niveles"); },
        [] { screen(f_grados, "Tf_grados"); },
        [] { screen(f_grupos, "Tf_grupos"); },
        [] { f_busqueda_nivel = new Tf_busqueda_nivel(f_menu_principal); },
        [] { f_busqueda_grado = new Tf_busqueda_grado(f_menu_principal); },
        [] { f_busqueda_grupo = new Tf_busqueda_grupo(f_menu_principal); },
        [] { f_busqueda_alumnos = new Tf_busqueda_alumnos(f_menu_principal); },
        [] { f_busqueda_maestros = new Tf_busqueda_maestros(f_menu_principal); },
        [] { screen(f_ciclos, "Tf_ciclos"); },
        [] { screen(f_conf_gral_sistema, "Tf_conf_gral_sistema"); },
    };
    return creators;
}

} // namespace app
