#pragma once
// The students' search forms that core's look-ups (busca_alumno, busca_grupo)
// open through the screen registry.
namespace students {

// Registers the pickers; called once the forms exist.
void registerPickers();

} // namespace students
