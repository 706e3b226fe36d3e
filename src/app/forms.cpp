#include "app/startup.h"
#include "billing/frm_catalago_fiscal_busqueda.h"
#include "billing/frm_catalogo_fiscal.h"
#include "billing/frm_busqueda_cuotas.h"
#include "billing/frm_cancelaciones.h"
#include "billing/frm_cob_recibos.h"
#include "billing/frm_ConsultaR.h"
#include "billing/frm_cuotas.h"
#include "billing/frm_cuotas_relacion_nivel.h"
#include "billing/frm_mvtos.h"
#include "billing/frm_movimientos_estado_de_cuenta.h"
#include "academics/frm_busqueda_maestros.h"
#include "core/frm_ciclos.h"
#include "core/frm_conf_gral_sistema.h"
#include "students/frm_alum_doctos.h"
#include "students/frm_alumnos.h"
#include "students/frm_busqueda_alumnos.h"
#include "students/frm_busqueda_padres.h"
#include "students/frm_padres.h"
#include "students/frm_busqueda_grado.h"
#include "students/frm_busqueda_grupo.h"
#include "students/frm_busqueda_nivel.h"
#include "students/frm_grados.h"
#include "students/frm_grupos.h"
#include "students/frm_niveles.h"
#include "core/Funciones3.h"
#include "core/frm_login.h"
#include "core/frm_menu_principal.h"
#include "core/frm_update.h"
#include "core/frm_version.h"
#include "platform/ui/modal.h"
#include "reports/frm_reporte_documentos_por_nivel.h"
#include "reports/frm_reporte_fiscal.h"
#include "reports/frm_reporte_grado.h"
#include "reports/frm_reporte_grupos.h"
#include "reports/frm_reporte_materia.h"
#include "reports/frm_reporte_nivel.h"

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
        [] { frmfunciones = new Tfrmfunciones(f_menu_principal); },
        [] { screen(f_reporte_nivel, "Tf_reporte_nivel"); },
        [] { screen(f_reporte_grado, "Tf_reporte_grado"); },
        [] { screen(f_reporte_grupos, "Tf_reporte_grupos"); },
        [] { screen(f_reporte_materia, "Tf_reporte_materia"); },
        [] { screen(f_reporte_fiscal, "Tf_reporte_fiscal"); },
        [] { screen(f_reporte_documentos_por_nivel, "Tf_reporte_documentos_por_nivel"); },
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
        [] { screen(f_cuotas, "Tf_cuotas"); },
        [] { f_busqueda_cuotas = new Tf_busqueda_cuotas(f_menu_principal); },
        [] { screen(f_cuotas_relacion_nivel, "Tf_cuotas_relacion_nivel"); },
        [] { screen(f_mvtos, "Tf_mvtos"); },
        [] { screen(f_padres, "Tf_padres"); },
        [] { f_busqueda_padres = new Tf_busqueda_padres(f_menu_principal); },
        [] { screen(f_alumnos, "Tf_alumnos"); },
        [] { screen(f_catalogo_fiscal, "Tf_catalogo_fiscal"); },
        [] { f_catalago_fiscal_busqueda = new Tf_catalago_fiscal_busqueda(f_menu_principal); },
        [] { screen(f_alum_doctos, "Tf_alum_doctos"); },
        [] { screen(f_movimientos_estado_de_cuenta, "Tf_movimientos_estado_de_cuenta"); },
        [] { screen(F_cob_recibos, "TF_cob_recibos"); },
        [] { screen(FConsultaR, "TFConsultaR"); },
        [] { screen(f_cancelaciones, "Tf_cancelaciones"); },
        [] { screen(Fupdate, "TFupdate"); },
        [] { FVersion = new TFVersion(f_menu_principal); },
    };
    return creators;
}

} // namespace app
