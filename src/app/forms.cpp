#include "app/startup.h"
#include "core/frm_login.h"
#include "core/frm_menu_principal.h"

namespace app {

const std::vector<std::function<void()>>& form_creators()
{
    static const std::vector<std::function<void()>> creators = {
        [] { f_login = new Tf_login(f_menu_principal); },
    };
    return creators;
}

} // namespace app
