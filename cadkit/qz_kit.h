#pragma once
// The whole drawing kit in one include.

#include "cadkit/qz_clip.h"
#include "cadkit/qz_database.h"
#include "cadkit/qz_dxf.h"
#include "cadkit/qz_entity.h"
#include "cadkit/qz_file.h"
#include "cadkit/qz_header.h"
#include "cadkit/qz_list.h"
#include "cadkit/qz_plane.h"
#include "cadkit/qz_prim.h"
#include "cadkit/qz_shape.h"
#include "cadkit/qz_space.h"
#include "cadkit/qz_types.h"
