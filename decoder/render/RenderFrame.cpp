#include "render/RenderJob.h"
