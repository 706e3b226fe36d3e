#pragma once
// The academics' search forms that lower layers open through the screen
// registry: the teacher picker of busca_maestro and the subject search of the
// event log (whose answer hook is installed here too).
namespace academics {

// Registers the pickers; called once the forms exist.
void registerPickers();

} // namespace academics
