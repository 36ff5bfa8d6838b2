/*
 * Wraps dlopen and dlsym, appending failures to the caller's strings so that several calls can
 * share one report.
 */
#include "runtime/core/SharedLibrary.h"

#include <dlfcn.h>

namespace rt {

void* openFirstLibrary(std::initializer_list<const char*> names, std::string& tried) {
  for (const char* name : names) {
    if (void* lib = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return lib;
    if (!tried.empty()) tried += "; ";
    // Read at once, because dlerror() reports only the latest failure.
    tried += dlerror();
  }
  return nullptr;
}

void* findFunction(void* lib, const char* name, std::string& missing) {
  void* fn = dlsym(lib, name);
  if (!fn) {
    if (!missing.empty()) missing += ", ";
    missing += name;
  }
  return fn;
}

}  // namespace rt
