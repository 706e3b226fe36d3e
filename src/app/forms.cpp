/*
 * Builds the ordered list of functions that create the program's forms and store each in its
 * global pointer. Nothing is created when the list is built: createForms in startup.cpp walks it
 * by index, after it has made the main window and with the data module created partway through.
 * Entries that go through screen() also register the form under its class name, once with the menu
 * and once with core::screens; the others only fill their global, apart from the inventory query,
 * which registers a menu action of its own. Position in the list therefore decides what already
 * exists when a constructor runs.
 */
#include "academics/frm_asesorias.h"
#include "academics/frm_asignacion_maestros_grupos.h"
#include "academics/frm_asignar_horarios_grupo_materia.h"
#include "academics/frm_asistencia_alumnos_mes.h"
#include "academics/frm_asistencia_registros_consulta.h"
#include "academics/frm_busqueda_calificaciones.h"
#include "academics/frm_busqueda_departamentos.h"
#include "academics/frm_busqueda_fechas_inhabiles.h"
#include "academics/frm_busqueda_maestros.h"
#include "academics/frm_busqueda_maestros_de_tutorias.h"
#include "academics/frm_busqueda_materia.h"
#include "academics/frm_busqueda_reloj_checador.h"
#include "academics/frm_captura_calificaciones.h"
#include "academics/frm_captura_calificaciones_calif.h"
#include "academics/frm_catalogo_calificaciones.h"
#include "academics/frm_crear_departamentos.h"
#include "academics/frm_dias_inhabiles.h"
#include "academics/frm_empleados.h"
#include "academics/frm_honorarios_horas.h"
#include "academics/frm_horarios_admin.h"
#include "academics/frm_incidencias.h"
#include "academics/frm_informe_tutorias.h"
#include "academics/frm_lista_asesorias.h"
#include "academics/frm_maestros_de_tutorias.h"
#include "academics/frm_materias.h"
#include "academics/frm_relacion_asignaturas_maestros.h"
#include "academics/frm_reloj_checador.h"
#include "academics/frm_suplencias.h"
#include "academics/puestos.h"
#include "app/startup.h"
#include "bank/ImportBancomer.h"
#include "bank/ImportSantander.h"
#include "bank/frm_ahorro_captura.h"
#include "bank/frm_ahorro_consulta.h"
#include "bank/frm_cafeteria.h"
#include "bank/frm_candidatos.h"
#include "bank/frm_conciliacion.h"
#include "bank/frm_conciliar_servicio.h"
#include "bank/frm_pizarra.h"
#include "bank/frm_referencia_excel.h"
#include "billing/dmm.h"
#include "billing/erp_lookups.h"
#include "billing/frm_ConsultaR.h"
#include "billing/frm_busqueda_cuotas.h"
#include "billing/frm_busqueda_pagos_libros_uniformes.h"
#include "billing/frm_cancelaciones.h"
#include "billing/frm_cob_facturas.h"
#include "billing/frm_cob_recibos.h"
#include "billing/frm_consulta_inv.h"
#include "billing/frm_cuotas.h"
#include "billing/frm_cuotas_relacion_nivel.h"
#include "billing/frm_genera_recargos.h"
#include "billing/frm_importar_saldos.h"
#include "billing/frm_inv_cons_clave.h"
#include "billing/frm_movimientos_estado_de_cuenta.h"
#include "billing/frm_mvtos.h"
#include "billing/frm_recibos_libros_uniformes.h"
#include "core/Colegios.h"
#include "core/Funciones3.h"
#include "core/frm_autorizaciones.h"
#include "core/frm_ciclos.h"
#include "core/frm_conf_gral_sistema.h"
#include "core/frm_login.h"
#include "core/frm_menu_principal.h"
#include "core/frm_privilegios_usuarios.h"
#include "core/frm_update.h"
#include "core/frm_usuarios.h"
#include "core/frm_version.h"
#include "core/razon_social.h"
#include "core/screen_registry.h"
#include "core/sesion.h"
#include "platform/ui/modal.h"
#include "reports/f_bajas_intra_interciclos.h"
#include "reports/f_concentrado_de_recargos.h"
#include "reports/f_detalle_solicitud.h"
#include "reports/f_reporte_activos_nivel.h"
#include "reports/f_reporte_alumnos.h"
#include "reports/f_reporte_alumnos_activos.h"
#include "reports/f_reporte_alumnos_facturas.h"
#include "reports/f_reporte_asistencia_mes.h"
#include "reports/f_reporte_comparativo_inicio_termino_y_bajas.h"
#include "reports/f_reporte_comparativo_inscripciones.h"
#include "reports/f_reporte_correo_alumnos.h"
#include "reports/f_reporte_cuotas.h"
#include "reports/f_reporte_ingresos_mensualidades.h"
#include "reports/f_reporte_lista_asistencia_alumnos.h"
#include "reports/f_reporte_padres_familia.h"
#include "reports/f_reporte_por_grado.h"
#include "reports/f_reporte_porcentaje_desercion.h"
#include "reports/f_reporte_votos.h"
#include "reports/fr_reporte_ingreso_dia.h"
#include "reports/fr_reporte_saldo_vencido.h"
#include "reports/frmAlumSaldoFavor.h"
#include "reports/frmAlumnoactivoFecha.h"
#include "reports/frmReporteAlumnosPre.h"
#include "reports/frmReporteAlumnosSinCuotasGeneradas.h"
#include "reports/frmReporteCancelaciones.h"
#include "reports/frm_hrtrabajadas.h"
#include "reports/frm_rep_acad_efecmae.h"
#include "reports/frm_reporte_departamentos.h"
#include "reports/frm_reporte_dias_inhabiles.h"
#include "reports/frm_reporte_documentos_por_nivel.h"
#include "reports/frm_reporte_empleados.h"
#include "reports/frm_reporte_fiscal.h"
#include "reports/frm_reporte_grado.h"
#include "reports/frm_reporte_grupo_horarios.h"
#include "reports/frm_reporte_grupos.h"
#include "reports/frm_reporte_historial_clinico.h"
#include "reports/frm_reporte_incidencias.h"
#include "reports/frm_reporte_maestro_asignatura.h"
#include "reports/frm_reporte_maestro_horarios.h"
#include "reports/frm_reporte_maestros_honorarios.h"
#include "reports/frm_reporte_maestros_nominas.h"
#include "reports/frm_reporte_materia.h"
#include "reports/frm_reporte_nivel.h"
#include "reports/frm_reporte_puestos.h"
#include "reports/frm_reporte_reloj.h"
#include "reports/frm_reporte_suplencias.h"
#include "reports/frm_reportes_banco.h"
#include "reports/frmreporteingresos.h"
#include "reports/frmreporterefe.h"
#include "students/frm_alum_doctos.h"
#include "students/frm_alumnos.h"
#include "students/frm_bitacora_de_eventos.h"
#include "students/frm_busqueda_alumnos.h"
#include "students/frm_busqueda_grado.h"
#include "students/frm_busqueda_grupo.h"
#include "students/frm_busqueda_nivel.h"
#include "students/frm_busqueda_padres.h"
#include "students/frm_catalago_fiscal_busqueda.h"
#include "students/frm_catalogo_fiscal.h"
#include "students/frm_grados.h"
#include "students/frm_grupos.h"
#include "students/frm_niveles.h"
#include "students/frm_padres.h"
#include "students/frm_v7_registro.h"
#include "students/frm_v7_validacion.h"

namespace app {
namespace {

// Creates a screen into its global instance and lets the menu item of its class
// open it modally; other layers find the instance by its class.
template <class Form> void screen(Form*& instance, const char* formClass)
{
    // The form type is deduced from the global's declared type, while the class name arrives as
    // separate text that the compiler does not compare with it: a misspelt name still builds, but
    // registers the form under a key nobody asks for. The text follows the class and not the
    // variable, as with fm_hrtrabajadas and "Tfm_hrtrabajadas". The main window is passed to the
    // constructor, and the next steps call methods on it, so f_menu_principal must be set before
    // any creator runs; createForms assigns it first.
    instance = new Form(f_menu_principal);
    // Since instance is a reference, this takes the address of the global pointer itself and not
    // of a local copy. Both callbacks below keep that address by value, because where is a local
    // that is gone once this function returns, whereas the global lives on. They look the form up
    // again at each call, so if the global is later given another form, the menu and the registry
    // both reach the new one without registering again. Passing a local pointer to screen() would
    // leave them with a dangling address.
    Form** where = &instance;
    // The first dereference reads the global and the second reaches the form, both only when the
    // menu item is chosen. There is no null test on this path, so the global must point to a live
    // form for as long as the menu can be used; code that deletes a screen and clears its pointer
    // would have to take care of this entry too. The same form object is shown at every opening,
    // so whatever state its members hold from the previous use is still there unless the form
    // resets it.
    f_menu_principal->registerScreen(QString::fromLatin1(formClass), [where] { ui::showModal(**where); });
    // Unlike the menu callback, this one opens nothing: it hands back the current pointer and
    // leaves its use to the caller, and it yields null if the global is null. The declared return
    // type turns the concrete class into QDialog*, so every class given to screen() must derive
    // from QDialog, and callers in other layers can work with the form without including its
    // header. Whoever needs members of the concrete class has to cast the result.
    core::screens::registerForm(QString::fromLatin1(formClass), [where]() -> QDialog* { return *where; });
}

} // namespace

// Every form of the program, in creation order. A new screen adds one line here.
const std::vector<std::function<void()>>& formCreators()
{
    // The order is part of the contract with createForms, which runs the first 98 entries before
    // it creates dm and the rest afterwards. With the present 141 entries, number 98 is
    // f_busqueda_reloj_checador and number 99, FAsistenciaRegistrosConsulta, is the first created
    // with dm in place. A line inserted above that point moves number 98 behind dm, and a removed
    // line pulls number 99 in front of it, so a constructor that uses dm must stay in the later
    // part. The 43 remaining entries run in seven groups, six of 6 and a last one of 7.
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
        [] { screen(f_materias, "Tf_materias"); },
        [] { f_busqueda_materia = new Tf_busqueda_materia(f_menu_principal); },
        [] { f_bitacora_de_eventos = new Tf_bitacora_de_eventos(f_menu_principal); },
        [] { screen(f_v7_registro, "Tf_v7_registro"); },
        [] { screen(f_v7_validacion, "Tf_v7_validacion"); },
        [] { screen(f_reporte_historial_clinico, "Tf_reporte_historial_clinico"); },
        [] { screen(f_relacion_asignaturas_maestros, "Tf_relacion_asignaturas_maestros"); },
        [] { screen(f_asignacion_maestros_grupos, "Tf_asignacion_maestros_grupos"); },
        [] { screen(f_asignar_horarios_grupo_materia, "Tf_asignar_horarios_grupo_materia"); },
        [] { DMM = new TDMM(f_menu_principal); },
        [] { FrmInvConsClave = new TFrmInvConsClave(f_menu_principal); },
        [] {
            // This entry does not use screen() because its menu action is a function taking an
            // argument, not a plain modal opening of the form. The global is filled before the
            // action is registered, so the form exists by the time the menu can call it. No class
            // name is given to core::screens here, hence a lookup of TFRMConsultaInv there finds
            // nothing from this entry. Other entries that only call new go one step further: they
            // leave out the menu registration as well, and the form is reached through its global
            // pointer.
            FRMConsultaInv = new TFRMConsultaInv(f_menu_principal);
            // The key here is the name of the action and not a class name, so the menu has to ask
            // for exactly this text. The warehouse value is read from sesion inside the callback,
            // that is, each time the item is chosen. Reading it outside and capturing the result
            // would freeze whatever sesion held while the forms were being created, which happens
            // in app::run before the main window is shown and the event loop starts, and a later
            // change of the session would go unnoticed.
            f_menu_principal->registerScreen(QStringLiteral("AbreConsultaInventario"),
                                             [] { billing::AbreConsultaInventario(sesion.almacen_microsip); });
        },
        [] { screen(f_recibos_libros_uniformes, "Tf_recibos_libros_uniformes"); },
        [] { f_busqueda_pagos_libros_uniformes = new Tf_busqueda_pagos_libros_uniformes(f_menu_principal); },
        [] { screen(f_importar_saldos, "Tf_importar_saldos"); },
        [] { screen(f_cob_facturas, "Tf_cob_facturas"); },
        [] { screen(f_cancelaciones, "Tf_cancelaciones"); },
        [] { screen(f_captura_calificaciones, "Tf_captura_calificaciones"); },
        [] { f_captura_calificaciones_calif = new Tf_captura_calificaciones_calif(f_menu_principal); },
        [] { f_catalogo_calificaciones = new Tf_catalogo_calificaciones(f_menu_principal); },
        [] { f_busqueda_calificaciones = new Tf_busqueda_calificaciones(f_menu_principal); },
        [] { screen(Fupdate, "TFupdate"); },
        [] { FVersion = new TFVersion(f_menu_principal); },
        [] { screen(FormImportSantander, "TFormImportSantander"); },
        [] { screen(fImportBancomer, "TfImportBancomer"); },
        [] { screen(F_Conciliacion, "TF_Conciliacion"); },
        [] { screen(f_genera_recargos, "Tf_genera_recargos"); },
        [] { screen(f_usuarios, "Tf_usuarios"); },
        [] { screen(f_privilegios_usuarios, "Tf_privilegios_usuarios"); },
        [] { screen(F_Autorizaciones, "TF_Autorizaciones"); },
        [] { screen(frmColegios, "TfrmColegios"); },
        [] { frmBusqueda_colegio = new TfrmBusqueda_colegio(f_menu_principal); },
        [] { screen(frmRazonSocial, "TfrmRazonSocial"); },
        [] { screen(fr_reporte_ingreso_dia, "Tfr_reporte_ingreso_dia"); },
        [] { screen(frmreporteingresos, "Tfrmreporteingresos"); },
        [] { screen(f_reporte_ingresos_mensualidades, "Tf_reporte_ingresos_mensualidades"); },
        [] { screen(frmReporteCancelaciones, "TfrmReporteCancelaciones"); },
        [] { screen(fr_reporte_saldo_vencido, "Tfr_reporte_saldo_vencido"); },
        [] { screen(frmReporteAlumnosSinCuotasGeneradas, "TfrmReporteAlumnosSinCuotasGeneradas"); },
        [] { screen(frmAlumSaldoFavor, "TfrmAlumSaldoFavor"); },
        [] { screen(f_reporte_cuotas, "Tf_reporte_cuotas"); },
        [] { screen(f_concentrado_de_recargos, "Tf_concentrado_de_recargos"); },
        [] { screen(f_reporte_grupo_horarios, "Tf_reporte_grupo_horarios"); },
        [] { screen(f_reporte_maestro_horarios, "Tf_reporte_maestro_horarios"); },
        [] { screen(f_reporte_maestro_asignatura, "Tf_reporte_maestro_asignatura"); },
        [] { screen(form_rep_acad_efecmae, "Tform_rep_acad_efecmae"); },
        [] { screen(f_reporte_empleados, "Tf_reporte_empleados"); },
        [] { screen(f_reporte_maestros_nominas, "Tf_reporte_maestros_nominas"); },
        [] { f_reporte_maestros_honorarios = new Tf_reporte_maestros_honorarios(f_menu_principal); },
        [] { screen(f_reporte_suplencias, "Tf_reporte_suplencias"); },
        [] { screen(f_empleados, "Tf_empleados"); },
        [] { screen(Form_Honorarios_Horas, "TForm_Honorarios_Horas"); },
        [] { screen(f_suplencias, "Tf_suplencias"); },
        [] { screen(f_reporte_departamentos, "Tf_reporte_departamentos"); },
        [] { screen(f_reporte_puestos, "Tf_reporte_puestos"); },
        [] { screen(f_reporte_incidencias, "Tf_reporte_incidencias"); },
        [] { screen(f_reporte_dias_inhabiles, "Tf_reporte_dias_inhabiles"); },
        [] { screen(f_reporte_reloj, "Tf_reporte_reloj"); },
        [] { screen(f_crear_departamentos, "Tf_crear_departamentos"); },
        [] { f_busqueda_departamentos = new Tf_busqueda_departamentos(f_menu_principal); },
        [] { screen(frm_puestos, "Tfrm_puestos"); },
        [] { screen(Form_incidencias, "TForm_incidencias"); },
        [] { screen(f_dias_inhabiles, "Tf_dias_inhabiles"); },
        [] { f_busqueda_fechas_inhabiles = new Tf_busqueda_fechas_inhabiles(f_menu_principal); },
        [] { screen(f_horarios_admin, "Tf_horarios_admin"); },
        [] { screen(f_reloj_checador, "Tf_reloj_checador"); },
        [] { f_busqueda_reloj_checador = new Tf_busqueda_reloj_checador(f_menu_principal); },
        [] { screen(FAsistenciaRegistrosConsulta, "TFAsistenciaRegistrosConsulta"); },
        [] { screen(f_reporte_alumnos, "Tf_reporte_alumnos"); },
        [] { screen(f_bajas_intra_interciclos, "Tf_bajas_intra_interciclos"); },
        [] { screen(f_reporte_porcentaje_desercion, "Tf_reporte_porcentaje_desercion"); },
        [] { screen(f_reporte_comparativo_inicio_termino_y_bajas, "Tf_reporte_comparativo_inicio_termino_y_bajas"); },
        [] { screen(f_reporte_comparativo_inscripciones, "Tf_reporte_comparativo_inscripciones"); },
        [] { screen(f_reporte_por_grado, "Tf_reporte_por_grado"); },
        [] { screen(f_ahorro_captura, "Tf_ahorro_captura"); },
        [] { f_ahorro_captura_cantidad = new Tf_ahorro_captura_cantidad(f_menu_principal); },
        [] { screen(f_ahorro_consulta, "Tf_ahorro_consulta"); },
        [] { screen(f_conciliar_ahorro, "Tf_conciliar_ahorro"); },
        [] { screen(f_candidatos, "Tf_candidatos"); },
        [] { screen(f_votos, "Tf_votos"); },
        [] { f_cantidad_votos = new Tf_cantidad_votos(f_menu_principal); },
        [] { screen(f_conciliar_votos, "Tf_conciliar_votos"); },
        [] { screen(f_pizarra, "Tf_pizarra"); },
        [] { screen(frmCaptCafe, "TfrmCaptCafe"); },
        [] { screen(frmconsultacafe, "Tfrmconsultacafe"); },
        [] { screen(f_conciliar_cafeteria, "Tf_conciliar_cafeteria"); },
        [] { screen(frmReporteMovNoConciliados, "TfrmReporteMovNoConciliados"); },
        [] { screen(frmreporteingresodiarioban, "Tfrmreporteingresodiarioban"); },
        [] { screen(frmReporteSaldoPendientesLU, "TfrmReporteSaldoPendientesLU"); },
        [] { screen(f_reporte_sorteo, "Tf_reporte_sorteo"); },
        [] { screen(f_reporte_votos, "Tf_reporte_votos"); },
        [] { screen(f_asistencia_alumnos_mes, "Tf_asistencia_alumnos_mes"); },
        [] { screen(f_maestros_de_tutorias, "Tf_maestros_de_tutorias"); },
        [] { f_busqueda_maestros_de_tutorias = new Tf_busqueda_maestros_de_tutorias(f_menu_principal); },
        [] { screen(f_informe_tutorias, "Tf_informe_tutorias"); },
        [] { screen(f_asesorias, "Tf_asesorias"); },
        [] { screen(f_lista_asesorias, "Tf_lista_asesorias"); },
        [] { screen(f_reporte_padres_familia, "Tf_reporte_padres_familia"); },
        [] { screen(f_reporte_correo_alumnos, "Tf_reporte_correo_alumnos"); },
        [] { screen(f_reporte_alumnos_facturas, "Tf_reporte_alumnos_facturas"); },
        [] { screen(frmReporteAlumnosPre, "TfrmReporteAlumnosPre"); },
        [] { screen(frmAlumnoactivoFecha, "TfrmAlumnoactivoFecha"); },
        [] { screen(f_detalle_solicitud, "Tf_detalle_solicitud"); },
        [] { screen(f_reporte_alumnos_activos, "Tf_reporte_alumnos_activos"); },
        [] { screen(f_reporte_activos_nivel, "Tf_reporte_activos_nivel"); },
        [] { screen(f_reporte_lista_asistencia_alumnos, "Tf_reporte_lista_asistencia_alumnos"); },
        [] { screen(frmReferenciaExcel, "TfrmReferenciaExcel"); },
        [] { screen(frmreporterefe, "Tfrmreporterefe"); },
        [] { screen(fm_hrtrabajadas, "Tfm_hrtrabajadas"); },
        [] { screen(f_reporte_asistencia_mes, "Tf_reporte_asistencia_mes"); },
    };
    // The list is a function-local static, built on the first call and kept until the program
    // ends, so createForms can hold the reference and index into it without a copy. Later calls
    // return the same list and create nothing. Running an entry is another matter: each run makes
    // a new form and overwrites the global, leaving the earlier object without its pointer, so
    // every entry is meant to run once. createForms ensures this with a single index that only
    // moves forward through all its loops.
    return creators;
}

} // namespace app
