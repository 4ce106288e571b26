#include "talvane/services/OpenProject.h"

namespace {
talvane::shell::OpenProject* g_project = nullptr;
}

talvane::shell::OpenProject* talvane::shell::CurrentProject() { return g_project; }

void talvane::shell::SetCurrentProject(OpenProject* project) { g_project = project; }
