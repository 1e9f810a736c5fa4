// HomeController: the home scene's root component. It has no behaviour of its own; the scene's menu is
// MainMenu. Content: {"type":"HomeController"}.
#pragma once
#include "engine/core/Component.h"

class HomeController : public engine::Component {};
