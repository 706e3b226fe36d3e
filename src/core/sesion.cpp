#include "core/sesion.h"

Sesion sesion;
