/*
 * Registers HomeController under the type name that content files use.
 */
#include "shell/HomeController.h"

#include "engine/core/Content.h"

VOSTREL_COMPONENT(HomeController, "HomeController");
