// The graphics framework in one include: launcher and cells, shader loading
// and programs, uniform setters, textures and projections.
#pragma once

#include "framework/Base.hpp"
#include "framework/GLHacks.hpp"
#include "framework/LoadShaders.hpp"
#include "framework/Projection.hpp"
#include "framework/Shaders.hpp"
#include "framework/Texturing.hpp"
