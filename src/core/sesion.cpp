#include "core/sesion.h"

Session sesion;
