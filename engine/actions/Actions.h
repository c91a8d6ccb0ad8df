#pragma once
// Every action, for code that builds animations.
#include "engine/actions/Action.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/ColorActions.h"
#include "engine/actions/ProgressActions.h"
#include "engine/actions/TransformActions.h"
#include "engine/actions/Tween.h"
