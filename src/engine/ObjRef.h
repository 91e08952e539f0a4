#pragma once
#include "engine/GameObject.h"

// The short name behaviours use for a weak reference to a scene object: it compares empty as
// soon as the object is removed.
using ObjRef = engine::ObjectRef;
