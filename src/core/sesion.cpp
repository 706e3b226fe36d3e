/*
 * Gives the session object declared in the header its single storage.
 */
#include "core/sesion.h"

core::Session sesion;
